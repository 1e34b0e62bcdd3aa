/*
 * Checks that a folder is made absolute and tidied before it is quoted for explorer.exe. Relative
 * rows depend on the process's working folder, so the test moves it to C:\windows first and
 * WorkingFolder's destructor moves it back.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "desktop/open_folder.h"
#include "util/wide_text.h"

namespace tomeliq {
namespace {

// The working folder for the test's lifetime.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::wstring& folder) {
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    old_ = old;
    SetCurrentDirectoryW(folder.c_str());
  }
  ~WorkingFolder() { SetCurrentDirectoryW(old_.c_str()); }

 private:
  std::wstring old_;
};

TEST(ExplorerCommandLineForFolder, MakesTheFolderAbsoluteAndQuotesIt) {
  WorkingFolder cwd(L"C:\\windows");
  struct Row {
    std::string folder;
    std::string expected;
  };
  // Being absolute, the result cannot begin like a switch: "-x" lands below the working folder,
  // and "/select,C:\x" takes only the drive from it. A trailing backslash is dropped except for
  // the root C:\, where it is part of the path and gets doubled by the quoting.
  const Row rows[] = {
      {"C:/Users/a//Documents/./DailyReport", R"(explorer.exe "C:\Users\a\Documents\DailyReport")"},
      {R"(C:\Users\a\Documents\..\日報\)", R"(explorer.exe "C:\Users\a\日報")"},
      {"C:\\", R"(explorer.exe "C:\\")"},
      {"reports\\2026", R"(explorer.exe "C:\windows\reports\2026")"},
      {"-x", R"(explorer.exe "C:\windows\-x")"},
      {"/select,C:\\x", R"(explorer.exe "C:\select,C:\x")"},
      {"a & calc.exe", R"(explorer.exe "C:\windows\a & calc.exe")"},
  };
  for (const Row& row : rows) {
    const Result<std::string> line = explorerCommandLineForFolder(row.folder);
    ASSERT_TRUE(line.has_value()) << row.folder << ": " << line.error().message;
    EXPECT_EQ(*line, row.expected) << "folder: " << row.folder;
  }
}

}  // namespace
}  // namespace tomeliq
