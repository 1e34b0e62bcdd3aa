#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/shell_context.h"
#include "test_env.h"

namespace tomeliq {

// A window shell's context whose folder chooser gives a prepared answer and remembers how it
// was opened.
class FakeShell : public ShellContext {
 public:
  explicit FakeShell(Result<std::optional<std::string>> answer) : answer_(std::move(answer)) {}

  Result<std::optional<std::string>> chooseFolder(const std::string& title, const std::string& startDir) override {
    std::lock_guard lock(mutex_);
    calls.push_back({title, startDir});
    return answer_;
  }

  // With `saveAnswer` set, the shell has a save dialog that gives it.
  [[nodiscard]] bool hasSaveDialog() const override { return saveAnswer.has_value(); }
  Result<std::optional<std::string>> chooseSaveFile(const std::string& title, const std::string& suggestedName) override {
    std::lock_guard lock(mutex_);
    saveCalls.push_back({title, suggestedName});
    return saveAnswer.value_or(std::optional<std::string>());
  }

  void postEvent(std::string_view name, std::string_view dataJson) override {
    std::lock_guard lock(mutex_);
    events.push_back({std::string(name), std::string(dataJson)});
  }

  // Held while reading `events`, which the watcher's thread appends to.
  std::mutex& mutex() { return mutex_; }

  struct Call {
    std::string title, startDir;
  };
  std::vector<Call> calls;
  std::optional<Result<std::optional<std::string>>> saveAnswer;
  struct SaveCall {
    std::string title, suggestedName;
  };
  std::vector<SaveCall> saveCalls;
  struct Event {
    std::string name, dataJson;
  };
  std::vector<Event> events;

 private:
  std::mutex mutex_;
  Result<std::optional<std::string>> answer_;
};

// Desktop services that start nothing and remember what they were asked.
struct FakeDesktop {
  std::vector<std::string> fonts{"Yu Gothic UI", "Noto Sans CJK JP"};
  Status openResult{};
  std::vector<std::string> opened;

  DesktopServices services() {
    return DesktopServices{
        .installedFonts = [this] { return fonts; },
        .openFolder =
            [this](const std::string& folder) {
              opened.push_back(folder);
              return openResult;
            },
    };
  }
};

// An App over a temporary home: settings file under home/xdg, data folder home/data.
class AppTest : public ::testing::Test {
 protected:
  AppTest() : app(std::make_unique<App>(home.configFile(), settingsWith(home / "data"), desktop.services())) {}

  static AppConfig settingsWith(const std::string& dataDir) {
    return AppConfig{dataDir, "txt", "日報", "Yu Gothic UI", 14};
  }

  IsolatedHome home;
  FakeDesktop desktop;
  std::unique_ptr<App> app;
};

}  // namespace tomeliq
