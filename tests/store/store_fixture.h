#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "store/report_store.h"
#include "util/bytes_hash.h"
#include "util/file_io.h"
#include "util/file_version.h"
#include "temp_folder.h"

namespace tomeliq::testing {

// A store over "<temp>/data", which does not exist until a test or the store makes it.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { oldMask_ = ::umask(022); }
  void TearDown() override { ::umask(oldMask_); }

  // Paths relative to the data folder.
  void put(const std::string& rel, const std::string& content = "") const { tmp.put("data/" + rel, content); }
  [[nodiscard]] std::string read(const std::string& rel) const { return tmp.read("data/" + rel); }
  [[nodiscard]] std::vector<std::string> names(const std::string& rel) const { return tmp.names("data/" + rel); }
  [[nodiscard]] std::string full(const std::string& rel) const { return tmp.at("data/" + rel); }

  TempFolder tmp;
  ReportStore store{tmp.at("data")};

 private:
  mode_t oldMask_ = 0;
};

using Names = std::vector<std::string>;

// The version a record of the file at `path` should carry: its stamp and the hash of its bytes.
[[nodiscard]] inline std::optional<FileVersion> versionWithHash(const std::string& path) {
  std::optional<FileVersion> version = fileVersionOf(path).value();
  if (version) version->hash = hashBytes(readFile(path).value());
  return version;
}

}  // namespace tomeliq::testing
