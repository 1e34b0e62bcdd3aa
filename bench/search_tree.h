#pragma once

#include <cstdint>
#include <string>

namespace tomeliq::bench {

// A data folder of `years` years of Japanese work reports (365 daily reports of about
// 1.6 kB and 12 monthly reports a year, mixed full- and half-width forms), made once per
// process for each size under the temporary folder and removed at exit.
struct SearchTree {
  std::string root;
  int years = 0;
  int reports = 0;
  std::uint64_t bytes = 0;  // the reports' text in all
};

[[nodiscard]] const SearchTree& searchTree(int years);

}  // namespace tomeliq::bench
