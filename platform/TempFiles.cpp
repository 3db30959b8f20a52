// The parts of the temporary-file layer that do not depend on the system:
// the prefix rule and the convenience overloads.
#include "platform/TempFiles.h"

#include <system_error>

namespace nimbrel::platform {

namespace {

// 1 to 32 characters of letters, digits, '-', '_' and '.': a prefix can never
// name another folder or smuggle in a path.
bool IsValidTempFilePrefix(std::string_view prefix) {
  constexpr std::size_t kMaxPrefixLength = 32;
  if (prefix.empty() || prefix.size() > kMaxPrefixLength)
    return false;
  for (char c : prefix) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.';
    if (!ok)
      return false;
  }
  return true;
}

} // namespace

std::filesystem::path CreateTempFile(const std::filesystem::path &folder, std::string_view prefix,
                                     std::error_code &ec) {
  ec.clear();
  if (!IsValidTempFilePrefix(prefix)) {
    ec = std::make_error_code(std::errc::invalid_argument);
    return {};
  }
  return detail::CreateFileIn(folder, prefix, ec);
}

std::filesystem::path CreateTempFile(std::string_view prefix, std::error_code &ec) {
  return CreateTempFile(TempDirectory(), prefix, ec);
}

std::filesystem::path CreateTempFile(std::string_view prefix) {
  std::error_code ec;
  std::filesystem::path path = CreateTempFile(prefix, ec);
  if (ec)
    throw std::system_error(ec, "cannot create a temporary file");
  return path;
}

} // namespace nimbrel::platform
