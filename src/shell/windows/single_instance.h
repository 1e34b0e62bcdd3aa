#pragma once

// Windows only: one running Tomeliq per settings file (so, per user), whose control window later
// starts talk to.

#include <windows.h>

#include <string>

#include "util/error.h"

namespace tomeliq {

// The hidden top-level window of the running program, titled with its instanceName(): a later
// start asks it to bring the app window forward (kReopenMessage), and WM_CLOSE, as from the
// session's end or a test, stops the program as closing its window would.
inline constexpr wchar_t kControlWindowClass[] = L"jp.brivane.Tomeliq.Control";
inline constexpr UINT kReopenMessage = WM_APP + 1;

// What the starts that share `configFile` share: the settings, and so the data folder. Starts
// with other settings (another user, or a test's own %AppData%) run side by side.
[[nodiscard]] std::wstring instanceName(const std::string& configFile);

// The claim on being the running Tomeliq of `name`: a named mutex of the session, held for the
// process's lifetime.
class InstanceClaim {
 public:
  // Claims the name, or learns that another start holds it.
  [[nodiscard]] static Result<InstanceClaim> take(const std::wstring& name);
  InstanceClaim(InstanceClaim&& other) noexcept : mutex_(other.mutex_), first_(other.first_) { other.mutex_ = nullptr; }
  InstanceClaim& operator=(InstanceClaim&&) = delete;
  ~InstanceClaim();

  // True when no other Tomeliq of this user was running.
  [[nodiscard]] bool first() const { return first_; }

 private:
  InstanceClaim(HANDLE mutex, bool first) : mutex_(mutex), first_(first) {}
  HANDLE mutex_;
  bool first_;
};

// Asks the running Tomeliq to bring its window forward (or open it again), letting it take the
// foreground, which this start was given by the user. Waits a while for its control window,
// which a start that has only just claimed the name may not have made yet.
[[nodiscard]] Status handOverToRunning(const std::wstring& name);

// Asks the running Tomeliq of `name` to end, as closing its window would, and waits (bounded)
// until it has. Fails with "起動中の Tomeliq はありません。" when none runs.
[[nodiscard]] Status askRunningToQuit(const std::wstring& name);

}  // namespace tomeliq
