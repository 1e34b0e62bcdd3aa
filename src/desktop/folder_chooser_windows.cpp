/*
 * Shows the system's folder picker. showFolderChooser starts COM for the thread, creates the
 * dialog, lets configureFolderChooser set its options, title and start folder, and leaves the
 * showing to showFileDialog; the first failing step ends the call with its error.
 */
#include "desktop/folder_chooser_windows.h"

#include "desktop/com_windows.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr const char* kWhat = "folder chooser";

Error chooserError(HRESULT hr) { return dialogError(kWhat, hr); }

Result<std::wstring> absoluteFolder(const std::string& folder) {
  const std::wstring wide = toWide(folder.empty() ? std::string(".") : folder);
  // Asked with no buffer, the function returns the size including the terminator; on success the
  // second call returns the length without it. For C:\ab that is 6, then 5, and the resize drops
  // the spare character.
  DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (length == 0) return std::unexpected(chooserError(HRESULT_FROM_WIN32(GetLastError())));
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return std::unexpected(chooserError(HRESULT_FROM_WIN32(GetLastError())));
  full.resize(length);
  return full;
}

}  // namespace

Status configureFolderChooser(IFileOpenDialog& dialog, const std::string& title, const std::string& startDir) {
  FILEOPENDIALOGOPTIONS options = 0;
  HRESULT hr = dialog.GetOptions(&options);
  if (SUCCEEDED(hr)) {
    // The flags are added to the dialog's present options, so its defaults stay in force.
    hr = dialog.SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                           FOS_NOCHANGEDIR);
  }
  if (SUCCEEDED(hr)) hr = dialog.SetTitle(toWide(title).c_str());
  if (FAILED(hr)) return std::unexpected(chooserError(hr));

  const std::wstring start = TRY(absoluteFolder(startDir));
  ComPtr<IShellItem> folder;
  hr = SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(folder.put()));
  if (SUCCEEDED(hr)) hr = dialog.SetFolder(&*folder);
  if (FAILED(hr)) return std::unexpected(chooserError(hr));
  return {};
}

Result<std::optional<std::string>> showFolderChooser(HWND owner, const std::string& title,
                                                     const std::string& startDir) {
  // Declared before dialog so that it is destroyed after it: the interface must be released before
  // COM is closed for the thread.
  ComScope com;
  if (FAILED(com.result())) return std::unexpected(chooserError(com.result()));
  ComPtr<IFileOpenDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                reinterpret_cast<void**>(dialog.put()));
  if (FAILED(hr)) return std::unexpected(chooserError(hr));
  TRY(configureFolderChooser(*dialog, title, startDir));
  return showFileDialog(*dialog, owner, kWhat);
}

}  // namespace tomeliq
