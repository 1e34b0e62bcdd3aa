#include "shell/desktop/navigation_policy.h"

#include <array>
#include <cctype>

namespace tomeliq {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

bool isExternalLink(std::string_view uri) {
  static constexpr std::array<std::string_view, 3> kPrefixes = {"http://", "https://", "mailto:"};
  for (auto prefix : kPrefixes) {
    if (startsWithNoCase(uri, prefix) && uri.size() > prefix.size()) return true;
  }
  return false;
}

}  // namespace

bool isAppUri(std::string_view uri) {
  if (!uri.starts_with(kAppOrigin)) return false;
  const auto rest = uri.substr(kAppOrigin.size());
  // "tomeliq://app.evil/" or "tomeliq://app:80/" is another origin.
  return rest.empty() || rest.front() == '/';
}

NavigationVerdict decideNavigation(std::string_view uri, NavigationTrigger trigger, bool userGesture) {
  if (trigger == NavigationTrigger::BackForward) return NavigationVerdict::Refuse;
  if (isAppUri(uri)) return NavigationVerdict::Allow;
  // Only the user's own click hands a link on; a script alone cannot send the user anywhere.
  if (userGesture && isExternalLink(uri)) {
    return NavigationVerdict::OpenExternally;
  }
  return NavigationVerdict::Refuse;
}

}  // namespace tomeliq
