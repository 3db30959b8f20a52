/*
 * Picks an editor's UI scale and parses the textual sources it may come from. All of them pass
 * through Number, which takes only a fully consumed, positive, finite, locale-free decimal.
 * ChooseUiScale tries them in this order: the environment override, the host's factor, the
 * desktop's factor, then 1.
 */
#include "gui/UiScale.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace nimbrel::gui {
namespace {

// This rejects zero, negatives, NaN and infinities.
bool Usable(double v) { return v > 0.0 && std::isfinite(v); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

std::optional<double> Number(std::string_view s) {
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, so "1.5x" fails. from_chars takes no leading whitespace or
  // '+', which is why callers trim first.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !Usable(v))
    return std::nullopt;
  return v;
}

const char *Environment(const char *name) {
#ifdef _WIN32
  return std::getenv(name);
#else
  return ::secure_getenv(name); // a set-user-id host's environment is not the user's word
#endif
}

} // namespace

std::optional<double> ParseScale(std::string_view text) {
  text = Trim(text);
  bool percent = false;
  if (!text.empty() && text.back() == '%') {
    percent = true;
    // Trimming again accepts "150 %"; "150%" parses as 150 and becomes 1.5.
    text = Trim(text.substr(0, text.size() - 1));
  }
  std::optional<double> v = Number(text);
  if (v && percent)
    *v /= 100.0;
  return v;
}

std::optional<double> XftDpiOf(std::string_view database) {
  constexpr std::string_view kName = "Xft.dpi";
  std::optional<double> dpi;
  while (!database.empty()) {
    const std::size_t end = database.find('\n');
    std::string_view line = database.substr(0, end);
    // A last line with no newline is still read, because npos takes the rest of the text.
    database = end == std::string_view::npos ? std::string_view{} : database.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != kName)
      continue;
    // Number gives no value for a malformed entry, so a later bad entry clears an earlier good
    // one.
    dpi = Number(Trim(line.substr(colon + 1))); // a later entry wins, as in the server's database
  }
  return dpi;
}

double GdkScale() {
  const char *text = Environment("GDK_SCALE");
  if (!text)
    return 0.0;
  const std::optional<double> v = Number(Trim(text));
  // Only whole factors are kept: "2" gives 2, while "1.5" or "0" gives 0.
  return v && *v >= 1.0 && *v == std::floor(*v) ? *v : 0.0;
}

double ChooseUiScale(double hostScale, double desktopScale) {
  // An unparsable override falls through to the host's and then the desktop's factor instead of
  // counting as 1.
  if (const char *text = Environment("NIMBREL_UI_SCALE"))
    if (const std::optional<double> user = ParseScale(text))
      return *user;
  if (Usable(hostScale))
    return hostScale;
  if (Usable(desktopScale))
    return desktopScale;
  return 1.0;
}

} // namespace nimbrel::gui
