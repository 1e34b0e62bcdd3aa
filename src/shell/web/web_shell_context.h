#pragma once

#include "app/shell_context.h"

namespace tomeliq {

// A browser page cannot show this machine's folder chooser: asking for one answers an error
// that tells the user to type the folder instead.
class WebShellContext final : public ShellContext {
 public:
  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                const std::string& startDir) override;
};

inline constexpr const char* kNoFolderChooserMessage =
    "ブラウザ版ではフォルダ選択ダイアログを使えません。保存先フォルダのパスを入力してください。";

}  // namespace tomeliq
