#pragma once
// The figures the stand-alone timing programs report of repeated
// measurements: the best (the run least disturbed by the machine) and the
// median. Both 0 for no measurement.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace nimbrel::bench {

inline double Best(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

inline double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

} // namespace nimbrel::bench
