#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "app/shell_context.h"

namespace tomeliq {

class GtkFileDialogs;

// The window's side of the push channel: events from any thread are handed to the page on
// the UI thread by script evaluation, in the order they were posted.
class PageEvents : public std::enable_shared_from_this<PageEvents> {
 public:
  // Made on the UI thread with the window's web view.
  explicit PageEvents(WebKitWebView* view) : view_(view) {}

  // From any thread; dropped once detached.
  void post(std::string_view name, std::string_view dataJson);

  // UI thread, before the web view goes: later events are dropped.
  void detach() { view_ = nullptr; }

 private:
  struct Pending;
  static gboolean deliverOnUiThread(gpointer data);

  WebKitWebView* view_;  // UI thread only
};

// What the desktop window lends the application: GTK's file dialogs and the page's events.
class DesktopShellContext final : public ShellContext {
 public:
  DesktopShellContext(std::shared_ptr<GtkFileDialogs> dialogs, std::shared_ptr<PageEvents> events)
      : dialogs_(std::move(dialogs)), events_(std::move(events)) {}

  [[nodiscard]] Result<std::optional<std::string>> chooseFolder(const std::string& title,
                                                                const std::string& startDir) override;
  [[nodiscard]] bool hasSaveDialog() const override { return true; }
  [[nodiscard]] Result<std::optional<std::string>> chooseSaveFile(const std::string& title,
                                                                  const std::string& suggestedName) override;
  void postEvent(std::string_view name, std::string_view dataJson) override { events_->post(name, dataJson); }

 private:
  std::shared_ptr<GtkFileDialogs> dialogs_;
  std::shared_ptr<PageEvents> events_;
};

}  // namespace tomeliq
