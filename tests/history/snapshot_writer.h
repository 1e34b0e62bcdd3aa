#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "fake_clock.h"
#include "history/report_history.h"
#include "store/report_store.h"
#include "temp_folder.h"

namespace tomeliq::testing {

// The text the writer saves in its round `i`: large, so that a kill lands in a snapshot.
inline std::string roundText(int i) {
  std::string s = "round " + std::to_string(i) + "\n";
  while (s.size() < 300000) s += "行 " + std::to_string(std::int64_t{i} * 7919 + static_cast<std::int64_t>(s.size())) + "\n";
  return s;
}

// The file the writer below makes once its first snapshot is in the history.
inline std::string writerStartedMark(const std::string& dbPath) { return dbPath + ".started"; }

// Saves the daily report of 2026-12-20 over and over from round `firstRound` on, each save
// keeping a snapshot (its clock moves five minutes a round), until the process is killed.
// Exits with 2 when a save fails and 3 when the history does.
[[noreturn]] inline void saveRoundsUntilKilled(const std::string& dataDir, const std::string& dbPath,
                                               int firstRound) {
  const FakeClock clock;
  auto history = std::make_shared<ReportHistory>(dbPath, clock.fn());
  const ReportStore store(dataDir, history);
  for (int i = firstRound;; ++i) {
    clock.advance(std::chrono::minutes(5));
    if (!store.SaveReport("daily", 2026, 12, 20, roundText(i), "", "txt")) std::_Exit(2);
    if (i == firstRound) {
      // The listing waits for the snapshot to be written.
      if (!history->listReport(dataDir, "daily:2026-12-20") || !history->problem().empty()) std::_Exit(3);
      std::ofstream(TempFolder::fsPath(writerStartedMark(dbPath)), std::ios::binary) << "started";
    }
  }
}

}  // namespace tomeliq::testing
