#pragma once
// The framework's error type. Errors are exceptions that carry a message text
// ("Index out of bounds", "AudioMaster Error"). The exported entries, the
// dispatcher and the lifecycle events trap them: nothing escapes into a host.
#include <stdexcept>
#include <string>

namespace nimbrel::plugin {

class EModuleError : public std::runtime_error {
public:
  explicit EModuleError(const std::string &message) : std::runtime_error(message) {}
};

inline constexpr const char *kIndexOutOfBounds = "Index out of bounds";
inline constexpr const char *kAudioMasterError = "AudioMaster Error";
inline constexpr const char *kTooManyParameters = "Too many parameters";

} // namespace nimbrel::plugin
