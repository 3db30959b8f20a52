#pragma once
// The toolkit's error kinds, as C++ exceptions carrying their message text:
// a general error, an invalid operation, and the failed assignment of one
// persistent object to another.
#include <stdexcept>
#include <string>

namespace nimbrel::gui {

class EGuiError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class EInvalidOperation : public EGuiError {
public:
  using EGuiError::EGuiError;
};

class EConvertError : public EGuiError {
public:
  using EGuiError::EGuiError;
};

} // namespace nimbrel::gui
