/*
 * Runs a prepared file dialog and turns its outcome into a path, an empty optional or an Error
 * worded by dialogError.
 */
#include "desktop/com_windows.h"

#include "util/wide_text.h"

namespace tomeliq {

Error dialogError(std::string_view what, HRESULT hr) {
  return Error{std::string(what) + ": " + windowsErrorText(static_cast<unsigned long>(hr))};
}

Result<std::optional<std::string>> showFileDialog(IFileDialog& dialog, HWND owner, std::string_view what) {
  HRESULT hr = dialog.Show(owner);
  // Show reports cancelling as a failure code, so this test must come before FAILED.
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::optional<std::string>();
  if (FAILED(hr)) return std::unexpected(dialogError(what, hr));

  ComPtr<IShellItem> picked;
  hr = dialog.GetResult(picked.put());
  wchar_t* path = nullptr;
  if (SUCCEEDED(hr)) hr = picked->GetDisplayName(SIGDN_FILESYSPATH, &path);
  if (FAILED(hr)) return std::unexpected(dialogError(what, hr));
  std::string chosen = toUtf8(path);
  // The caller owns the buffer GetDisplayName allocates; it is freed once copied.
  CoTaskMemFree(path);
  return std::optional<std::string>(std::move(chosen));
}

}  // namespace tomeliq
