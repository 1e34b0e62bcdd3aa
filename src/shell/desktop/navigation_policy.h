#pragma once

#include <string_view>

namespace tomeliq {

// The app's own origin: every page file is served under it.
inline constexpr std::string_view kAppScheme = "tomeliq";
inline constexpr std::string_view kAppOrigin = "tomeliq://app";
inline constexpr std::string_view kAppPageUri = "tomeliq://app/";

enum class NavigationTrigger { LinkClicked, BackForward, Other };

enum class NavigationVerdict {
  Allow,           // stays on the app's page
  OpenExternally,  // refused here, handed to the user's browser or mail program
  Refuse,
};

// What the web view does with a request to show `uri`. The window never leaves the app's
// page: history steps are refused, and a link the user clicks (a user gesture) to the web or
// to a mail address goes to the desktop's handler instead.
[[nodiscard]] NavigationVerdict decideNavigation(std::string_view uri, NavigationTrigger trigger,
                                                 bool userGesture);

// Whether `uri` lies in the app's own origin (exactly "tomeliq://app", then a path).
[[nodiscard]] bool isAppUri(std::string_view uri);

}  // namespace tomeliq
