#pragma once
// The figures the stand-alone timing programs report of repeated
// measurements: the best (the run least disturbed by the machine), the
// median, and a quantile of a distribution. All 0 for no measurement.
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

// The value at quantile q (0..1) of `sorted` (ascending): the element at
// index floor(q x n), the last one for q = 1.
inline double Percentile(const std::vector<double> &sorted, double q) {
  if (sorted.empty())
    return 0;
  const auto at = static_cast<std::size_t>(q * static_cast<double>(sorted.size()));
  return sorted[std::min(sorted.size() - 1, at)];
}

} // namespace nimbrel::bench
