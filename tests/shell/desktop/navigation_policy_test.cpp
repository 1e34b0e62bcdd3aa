#include "shell/desktop/navigation_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace tomeliq {
namespace {

TEST(NavigationPolicy, KeepsTheWindowOnTheAppsPage) {
  using enum NavigationTrigger;
  using enum NavigationVerdict;
  struct Row {
    std::string uri;
    NavigationTrigger trigger;
    bool userGesture;
    NavigationVerdict expected;
  };
  const Row rows[] = {
      {"tomeliq://app/", Other, false, Allow},
      {"tomeliq://app/index.html", Other, false, Allow},
      {"tomeliq://app", Other, false, Allow},
      {"tomeliq://app/#section", LinkClicked, true, Allow},
      // History steps never move the window, not even within the app.
      {"tomeliq://app/", BackForward, false, Refuse},
      {"https://example.com/", BackForward, true, Refuse},
      // Look-alike origins are other origins.
      {"tomeliq://app.example.com/", Other, false, Refuse},
      {"tomeliq://app:8080/", Other, false, Refuse},
      {"tomeliq://other/", LinkClicked, true, Refuse},
      {"tomeliq:app/", Other, false, Refuse},
      // A link the user follows goes to the desktop's handler.
      {"https://example.com/a?b=c", LinkClicked, true, OpenExternally},
      {"http://example.com/", LinkClicked, true, OpenExternally},
      {"HTTPS://EXAMPLE.COM/", LinkClicked, true, OpenExternally},
      {"mailto:someone@example.com", LinkClicked, true, OpenExternally},
      // A link with a target opens as a new-window request, still from the user's click.
      {"https://example.com/", Other, true, OpenExternally},
      // Not clicked by the user: a script cannot send the user anywhere.
      {"https://example.com/", Other, false, Refuse},
      {"https://example.com/", LinkClicked, false, Refuse},
      // Other schemes are never handed on.
      {"file:///etc/passwd", LinkClicked, true, Refuse},
      {"javascript:alert(1)", LinkClicked, true, Refuse},
      {"data:text/html,<p>x</p>", LinkClicked, true, Refuse},
      {"ftp://example.com/", LinkClicked, true, Refuse},
      {"about:blank", Other, false, Refuse},
      {"https://", LinkClicked, true, Refuse},
      {"mailto:", LinkClicked, true, Refuse},
      {"", LinkClicked, true, Refuse},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(decideNavigation(row.uri, row.trigger, row.userGesture), row.expected)
        << "uri " << row.uri << " trigger " << static_cast<int>(row.trigger) << " gesture " << row.userGesture;
  }
}

}  // namespace
}  // namespace tomeliq
