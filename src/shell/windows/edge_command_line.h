#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tomeliq {

// `argument` written so that the Windows command-line parser (CommandLineToArgvW, and the
// C runtime's, which Edge uses) reads it back as one argument, unchanged.
[[nodiscard]] std::string quoteWindowsArgument(std::string_view argument);

// The arguments after the program's own name that open `url` in an app window of Edge on a
// profile of its own in `profileDir`, without first-run pages, default-browser prompts, sync
// or extensions.
[[nodiscard]] std::vector<std::string> edgeAppWindowArguments(std::string_view url, std::string_view profileDir);

// The whole command line for CreateProcessW: `edgePath`, then those arguments, each quoted.
[[nodiscard]] std::string edgeAppWindowCommandLine(std::string_view edgePath, std::string_view url,
                                                   std::string_view profileDir);

// Shown when Edge is missing and the page has been handed to the default browser instead.
inline constexpr const char* kNoEdgeMessage =
    "Microsoft Edge が見つからないため、既定のブラウザーで開きました。"
    "アプリのウィンドウで使うには Microsoft Edge が必要です。";

}  // namespace tomeliq
