/*
 * Creates the system's save dialog, sets it up through configureSaveDialog and passes it to
 * showFileDialog, which gives the result. A COM failure on the way ends the call as a dialogError.
 */
#include "desktop/save_dialog_windows.h"

#include "desktop/com_windows.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

constexpr const char* kWhat = "save dialog";

}  // namespace

Status configureSaveDialog(IFileSaveDialog& dialog, const std::string& title, const std::string& suggestedName) {
  static const COMDLG_FILTERSPEC kTypes[] = {{L"Markdown (*.md)", L"*.md"}, {L"すべてのファイル (*.*)", L"*.*"}};
  FILEOPENDIALOGOPTIONS options = 0;
  // Each later call runs only while `hr` is a success, so the first failure is the one reported.
  HRESULT hr = dialog.GetOptions(&options);
  if (SUCCEEDED(hr)) {
    // Added to the options the dialog already has, so its defaults stay. FOS_NOCHANGEDIR keeps
    // browsing from moving the process's working folder.
    hr = dialog.SetOptions(options | FOS_OVERWRITEPROMPT | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  }
  if (SUCCEEDED(hr)) hr = dialog.SetTitle(toWide(title).c_str());
  if (SUCCEEDED(hr)) hr = dialog.SetFileTypes(2, kTypes);
  if (SUCCEEDED(hr)) hr = dialog.SetDefaultExtension(L"md");
  if (SUCCEEDED(hr)) hr = dialog.SetFileName(toWide(suggestedName).c_str());
  if (FAILED(hr)) return std::unexpected(dialogError(kWhat, hr));
  return {};
}

Result<std::optional<std::string>> showSaveDialog(HWND owner, const std::string& title,
                                                  const std::string& suggestedName) {
  // Declared before `dialog`, hence destroyed after it: the interface pointer must go before COM
  // does.
  ComScope com;
  if (FAILED(com.result())) return std::unexpected(dialogError(kWhat, com.result()));
  ComPtr<IFileSaveDialog> dialog;
  HRESULT hr = CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                reinterpret_cast<void**>(dialog.put()));
  if (FAILED(hr)) return std::unexpected(dialogError(kWhat, hr));
  TRY(configureSaveDialog(*dialog, title, suggestedName));
  return showFileDialog(*dialog, owner, kWhat);
}

}  // namespace tomeliq
