/*
 * Configures a real Windows folder chooser without showing it, then reads back its options and
 * start folder. The fixture starts COM and creates the dialog before a test body, and takes both
 * down afterwards in reverse order.
 */
#include "desktop/folder_chooser_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "util/wide_text.h"

namespace tomeliq {
namespace {

// A new chooser on a thread in COM's single-threaded apartment, released at the end.
class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                           reinterpret_cast<void**>(&dialog_))));
  }
  void TearDown() override {
    // The dialog must be released while COM is still running. The pointer is null if its creation
    // failed, and googletest calls TearDown in that case too.
    if (dialog_ != nullptr) dialog_->Release();
    CoUninitialize();
  }

  // The folder the chooser will open at, as a file-system path.
  std::wstring startFolder() const {
    IShellItem* folder = nullptr;
    if (FAILED(dialog_->GetFolder(&folder))) return L"(none)";
    wchar_t* path = nullptr;
    std::wstring text = L"(no path)";
    // A folder with no place in the file system has no such path, and the placeholder text stays.
    // The returned string belongs to the caller and is freed with COM's allocator.
    if (SUCCEEDED(folder->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      text = path;
      CoTaskMemFree(path);
    }
    folder->Release();
    return text;
  }

  IFileOpenDialog* dialog_ = nullptr;
};

TEST_F(ChooserTest, PicksFileSystemFoldersOnlyFromTheStartFolder) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  // Mixed separators and ".." must resolve back to the Windows folder itself.
  const std::string start = toUtf8(windows) + "/system32/..";  // made absolute and clean
  ASSERT_TRUE(configureFolderChooser(*dialog_, "日報・月報の保存先フォルダを選択", start));

  FILEOPENDIALOGOPTIONS options = 0;
  ASSERT_TRUE(SUCCEEDED(dialog_->GetOptions(&options)));
  EXPECT_TRUE(options & FOS_PICKFOLDERS);
  EXPECT_TRUE(options & FOS_FORCEFILESYSTEM);
  // Compared without regard to letter case, as Windows paths may differ in it and still name the
  // same folder; -1 means the string is null-terminated.
  EXPECT_TRUE(CompareStringOrdinal(startFolder().c_str(), -1, windows, -1, TRUE) == CSTR_EQUAL)
      << toUtf8(startFolder());
}

TEST_F(ChooserTest, RelativeStartFolderIsTakenFromTheWorkingFolder) {
  wchar_t cwd[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, cwd), 0u);
  ASSERT_TRUE(configureFolderChooser(*dialog_, "title", "."));
  EXPECT_TRUE(CompareStringOrdinal(startFolder().c_str(), -1, cwd, -1, TRUE) == CSTR_EQUAL) << toUtf8(startFolder());
}

TEST_F(ChooserTest, StartFolderThatDoesNotExistIsAnError) {
  const Status configured = configureFolderChooser(*dialog_, "title", "C:\\tomeliq-no-such-folder\\x");
  ASSERT_FALSE(configured);
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // system's own wording open.
  EXPECT_EQ(configured.error().message.rfind("folder chooser: ", 0), 0u) << configured.error().message;
}

}  // namespace
}  // namespace tomeliq
