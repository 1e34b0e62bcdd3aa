/*
 * Configures a real shell save dialog but never shows it, then reads the options and the file name
 * back from the same COM object, so the test runs without a user.
 */
#include "desktop/save_dialog_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "util/wide_text.h"

namespace tomeliq {
namespace {

TEST(SaveDialog, AsksBeforeReplacingAndSuggestsTheMarkdownName) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  IFileSaveDialog* dialog = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                         reinterpret_cast<void**>(&dialog))));
  ASSERT_TRUE(configureSaveDialog(*dialog, "日報の書き出し先を選択", "日報_20270101-20270131.md"));

  FILEOPENDIALOGOPTIONS options = 0;
  ASSERT_TRUE(SUCCEEDED(dialog->GetOptions(&options)));
  EXPECT_TRUE(options & FOS_OVERWRITEPROMPT) << "replacing a file is the dialog's own question";
  EXPECT_TRUE(options & FOS_FORCEFILESYSTEM);
  wchar_t* name = nullptr;
  ASSERT_TRUE(SUCCEEDED(dialog->GetFileName(&name)));
  EXPECT_EQ(toUtf8(name), "日報_20270101-20270131.md");
  // GetFileName hands over memory from COM's allocator that the caller has to free, and the dialog
  // is released before CoUninitialize closes the apartment it lives in.
  CoTaskMemFree(name);
  dialog->Release();
  CoUninitialize();
}

}  // namespace
}  // namespace tomeliq
