#pragma once

#include "app/shell_context.h"

namespace tomeliq {

class EventHub;

// A browser page cannot show this machine's folder chooser: asking for one answers an error
// that tells the user to type the folder instead. Events go to every open page's stream.
class WebShellContext final : public ShellContext {
 public:
  explicit WebShellContext(EventHub& events) : events_(events) {}

  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                const std::string& startDir) override;
  void postEvent(std::string_view name, std::string_view dataJson) override;

 private:
  EventHub& events_;
};

inline constexpr const char* kNoFolderChooserMessage =
    "ブラウザ版ではフォルダ選択ダイアログを使えません。保存先フォルダのパスを入力してください。";

}  // namespace tomeliq
