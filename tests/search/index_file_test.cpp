/*
 * Checks the index's backing file through its public calls: creating it in a folder, appending
 * from several threads at once, reading back by the offset append returned, and letting it go.
 * Offsets are gathered while the threads run and checked only after all have been joined. A second
 * test covers a folder that cannot be created.
 */
#include "search/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.h"

namespace tomeliq {
namespace {

using testing::TempFolder;

// Going through u8string makes the path be read as UTF-8 whatever the platform's narrow encoding
// is.
std::filesystem::path fsPath(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// Only a view: the string must outlive its use, so a temporary may be passed only within a single
// call.
std::span<const std::byte> bytesOf(const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); }

// A failed read becomes the text "(short)", so it shows up as an ordinary mismatch in EXPECT_EQ.
std::string readBack(const IndexFile& file, std::uint64_t at, std::size_t size) {
  std::string out(size, '\0');
  if (!file.read(at, std::as_writable_bytes(std::span(out.data(), out.size())))) return "(short)";
  return out;
}

TEST(IndexFileTest, WhatIsAppendedFromManyThreadsReadsBackWhereItWasPut) {
  TempFolder tmp;
  auto made = IndexFile::create(tmp.at("cache/Brivane"));
  ASSERT_TRUE(made) << made.error().message;
  std::shared_ptr<IndexFile> owned = std::move(*made);
  IndexFile& file = *owned;
  // Texts of several sizes, from an empty one to more than a read of the system's at once.
  const std::vector<std::string> texts = {"", "a", "日本語のテキスト", std::string(4096, 'x'),
                                          std::string(3 << 20, 'y'), "最後"};
  constexpr int kThreads = 4;
  // Sized before the threads start, and each thread writes only its own row, so no lock is needed.
  std::vector<std::vector<std::uint64_t>> at(kThreads, std::vector<std::uint64_t>(texts.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < texts.size(); ++k) {
        // The thread number in front makes equal texts differ between threads, so offsets mixed up
        // between them show. It also makes the empty text one byte long.
        const std::string text = std::to_string(t) + texts[k];
        auto where = file.append(bytesOf(text));
        // UINT64_MAX stands for a failed append and is left for the read after the join to report.
        at[t][k] = where ? *where : UINT64_MAX;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::uint64_t total = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      const std::string text = std::to_string(t) + texts[k];
      total += text.size();
      EXPECT_EQ(readBack(file, at[t][k], text.size()), text) << "thread " << t << ", text " << k;
    }
  }
  // Equal to the sum of the texts, so appends leave neither gaps nor padding between them.
  EXPECT_EQ(file.size(), total);
  // Two bytes are left from there and three are asked for.
  EXPECT_EQ(readBack(file, file.size() - 2, 3), "(short)") << "a read past the end";
  const std::filesystem::path folder = fsPath(tmp.at("cache/Brivane"));
#ifndef _WIN32
  // No name reaches the file, and the folder is this user's alone.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
#endif
  // Closed, it is gone.
  owned.reset();
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(IndexFileTest, AFolderThatCannotBeMadeIsTheError) {
  TempFolder tmp;
  // A regular file stands where the parent folder would have to be.
  tmp.put("file", "not a folder");
  auto made = IndexFile::create(tmp.at("file/Brivane"));
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().message.find(tmp.at("file")), std::string::npos) << made.error().message;
}

}  // namespace
}  // namespace tomeliq
