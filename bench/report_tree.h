#pragma once

#include <string>

namespace tomeliq::bench {

// A data folder of twenty years (2007 to 2026), or of `years` up to 2026, made once per
// process under the temporary folder and removed at exit: 365 titled daily reports and 12
// monthly reports per year, plus files and folders the store must ignore.
struct ReportTree {
  std::string root;     // the data folder
  int dailyCount = 0;
  int monthlyCount = 0;
  int firstYear = 0;
  int lastYear = 0;
};

[[nodiscard]] const ReportTree& reportTree(int years = 20);

}  // namespace tomeliq::bench
