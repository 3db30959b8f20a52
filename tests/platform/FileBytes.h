#pragma once
// Reads a whole file for comparison with embedded bytes.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace nimbrel::test {

inline std::vector<std::uint8_t> ReadFileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace nimbrel::test
