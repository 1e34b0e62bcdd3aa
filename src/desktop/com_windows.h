#pragma once

// Windows only: what the system's file dialogs need of COM, and showing one.

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <string_view>

#include "util/error.h"

namespace tomeliq {

// Releases a COM interface when it goes out of scope.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  T** put() { return &p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }

 private:
  T* p_ = nullptr;
};

// COM for this thread for the object's lifetime, in the apartment the dialogs need; a thread
// already in another apartment keeps it.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  [[nodiscard]] HRESULT result() const { return hr_ == RPC_E_CHANGED_MODE ? S_OK : hr_; }

 private:
  HRESULT hr_;
};

// "<what>: <the system's text for hr>".
[[nodiscard]] Error dialogError(std::string_view what, HRESULT hr);

// Shows the set-up `dialog` modal to `owner` until the user closes it: the picked item's
// full path, nothing when cancelled, or the dialog's error named by `what`.
[[nodiscard]] Result<std::optional<std::string>> showFileDialog(IFileDialog& dialog, HWND owner, std::string_view what);

}  // namespace tomeliq
