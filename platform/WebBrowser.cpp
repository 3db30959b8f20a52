/*
 * Checks that an address is an http or https web address and hands it to the opener installed by
 * SetUrlOpener, or to SystemOpenWebAddress when none is installed. The installed opener is a
 * process-wide std::function behind its own mutex; SetUrlOpener swaps it and returns the previous
 * one.
 */
#include "platform/WebBrowser.h"

#include <mutex>

namespace nimbrel::platform {
namespace {

constexpr std::size_t kMaxUrlLength = 2048;

std::mutex &OpenerMutex() {
  static std::mutex mutex;
  return mutex;
}

TUrlOpener &CurrentOpener() {
  static TUrlOpener opener;
  return opener;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

} // namespace

bool IsOpenableWebAddress(std::string_view url) {
  if (url.size() > kMaxUrlLength)
    return false;
  std::size_t schemeLength = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeLength = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeLength = 7;
  else
    return false;
  if (url.size() == schemeLength)
    return false; // no host
  for (char c : url) {
    // Where char is signed, bytes above 0x7F are negative, so the first test already refuses them.
    if (c <= ' ' || c >= 0x7F) // controls, space, DEL and anything outside ASCII
      return false;
  }
  return true;
}

TUrlOpener SetUrlOpener(TUrlOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  TUrlOpener previous = std::move(CurrentOpener());
  CurrentOpener() = std::move(opener);
  return previous;
}

bool OpenWebAddress(std::string_view url) {
  if (!IsOpenableWebAddress(url))
    return false;
  TUrlOpener opener;
  {
    // Copy under the lock and call outside it, so an opener may itself install
    // another one without deadlocking.
    std::lock_guard<std::mutex> lock(OpenerMutex());
    opener = CurrentOpener();
  }
  // An empty opener, the state before any install or after installing an empty one, falls back to
  // the system opener.
  if (opener)
    return opener(url);
  return SystemOpenWebAddress(url);
}

} // namespace nimbrel::platform
