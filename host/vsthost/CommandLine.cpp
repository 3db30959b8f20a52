/*
 * Turns the tool's argument list into a TOptions value. The first argument picks the command, and
 * "help" returns at once. Each later argument starting with "--" is an option, written as
 * "--name=value" or "--name value"; it is checked against the command's allowed set and parsed
 * within fixed ranges. All other arguments are kept as positional files, and the command decides
 * how many it takes. Any malformed input throws EUsageError with a one-line message that names the
 * option or command.
 */
#include "host/vsthost/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace nimbrel::vsthost {

namespace {

// from_chars must consume the whole text and accepts no leading '+' or spaces, so "12" passes
// while "12x", "+3" and "" are rejected. The range check is inclusive at both ends. Every caller's
// bounds lie within int, so the narrowing cast keeps the value.
int ParseInt(const std::string &what, const std::string &text, long long lo, long long hi) {
  long long v = 0;
  const char *end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end)
    throw EUsageError(what + ": '" + text + "' is not a whole number");
  if (v < lo || v > hi)
    throw EUsageError(what + ": " + text + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  return static_cast<int>(v);
}

// strtod skips leading whitespace, but the end pointer must reach the end of the text, so trailing
// junk is refused. isfinite rejects "inf" and "nan", which strtod would otherwise accept. The
// bounds are inclusive.
double ParseReal(const std::string &what, const std::string &text, double lo, double hi) {
  // strtod accepts the C locale's decimal point only, which is what we want.
  char *end = nullptr;
  const double v = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v))
    throw EUsageError(what + ": '" + text + "' is not a number");
  if (v < lo || v > hi)
    throw EUsageError(what + ": " + text + " is outside the allowed range");
  return v;
}

// Splits "A<sep>B" at the first separator.
std::pair<std::string, std::string> Split(const std::string &what, const std::string &text, char sep) {
  // Only the first separator splits, so "3=a=b" for --param-text gives the index "3" and the text
  // "a=b".
  const auto at = text.find(sep);
  if (at == std::string::npos)
    throw EUsageError(what + ": expected '" + std::string(1, sep) + "' in '" + text + "'");
  return {text.substr(0, at), text.substr(at + 1)};
}

// Both coordinates are limited to -32768..32767, so "10,-4" passes and "10" fails in Split because
// it has no comma.
std::pair<int, int> ParsePoint(const std::string &what, const std::string &text) {
  auto [x, y] = Split(what, text, ',');
  return {ParseInt(what, x, -32768, 32767), ParseInt(what, y, -32768, 32767)};
}

TCommand ParseCommand(const std::string &name) {
  if (name == "info")
    return TCommand::Info;
  if (name == "render")
    return TCommand::Render;
  if (name == "snapshot")
    return TCommand::Snapshot;
  if (name == "demo")
    return TCommand::Demo;
  if (name == "help" || name == "--help" || name == "-h")
    return TCommand::Help;
  throw EUsageError("unknown command '" + name + "' (info, render, snapshot, demo)");
}

// This is the table of options per command. Info and any name not listed get false, so info
// accepts no options at all. Help never reaches this table.
bool Allowed(TCommand c, const std::string &option) {
  const bool audio = c == TCommand::Render;
  const bool editor = c == TCommand::Snapshot;
  if (option == "--program" || option == "--param" || option == "--param-text")
    return audio || editor;
  if (option == "--block" || option == "--seconds")
    return audio;
  if (option == "--rate")
    return audio || editor;
  if (option == "--click" || option == "--drag" || option == "--ticks")
    return editor;
  if (option == "--plugins")
    return c == TCommand::Demo;
  return false;
}

} // namespace

TOptions ParseCommandLine(const std::vector<std::string> &args) {
  if (args.empty())
    throw EUsageError("no command given (info, render, snapshot, demo)");
  TOptions o;
  o.command = ParseCommand(args[0]);
  if (o.command == TCommand::Help)
    return o;

  std::vector<std::string> positional;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string arg = args[i];
    // Arguments not starting with "--" are positional. This includes a lone "-" and single-dash
    // words such as "-x".
    if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      positional.push_back(arg);
      continue;
    }
    std::string value;
    bool hasValue = false;
    // The name ends at the first '=', so "--param=3=0.5" gives the name "--param" and the value
    // "3=0.5".
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      hasValue = true;
    }
    // The name is checked before any value is read, so an unknown final option reports itself
    // rather than a missing value.
    if (!Allowed(o.command, arg))
      throw EUsageError("unknown option '" + arg + "' for " + args[0]);
    if (!hasValue) {
      if (i + 1 >= args.size())
        throw EUsageError(arg + ": missing value");
      // Without '=', the next argument is consumed as the value even when it starts with "--".
      value = args[++i];
    }
    // Options may repeat. A later --program, --block, --rate, --seconds or --plugins replaces the
    // earlier value. --param, --param-text and the gestures append, keeping the order given.
    if (arg == "--program") {
      o.program = ParseInt(arg, value, 0, 1 << 20);
    } else if (arg == "--param") {
      auto [index, v] = Split(arg, value, '=');
      TSetting s;
      s.kind = TSetting::HostValue;
      s.index = ParseInt(arg, index, 0, 1 << 20);
      s.value = static_cast<float>(ParseReal(arg, v, 0.0, 1.0));
      o.settings.push_back(s);
    } else if (arg == "--param-text") {
      auto [index, text] = Split(arg, value, '=');
      TSetting s;
      s.kind = TSetting::Text;
      s.index = ParseInt(arg, index, 0, 1 << 20);
      // The limit is checked after Split, so only the text after the first '=' counts toward the
      // 255 characters.
      if (text.size() > 255)
        throw EUsageError(arg + ": text longer than 255 characters");
      s.text = text;
      o.settings.push_back(s);
    } else if (arg == "--block") {
      o.block = ParseInt(arg, value, 1, 65536);
    } else if (arg == "--rate") {
      o.rate = ParseReal(arg, value, 1000.0, 768000.0);
      // The flag records that the rate came from the command line, since TOptions also holds a
      // default.
      o.rateGiven = true;
    } else if (arg == "--seconds") {
      o.seconds = ParseReal(arg, value, 0.001, 3600.0);
      o.secondsGiven = true;
    } else if (arg == "--click") {
      TGesture g;
      g.kind = TGesture::Click;
      std::tie(g.x1, g.y1) = ParsePoint(arg, value);
      o.gestures.push_back(g);
    } else if (arg == "--drag") {
      // "0,0:10,5" splits at the colon first, and each half is then parsed as a point.
      auto [from, to] = Split(arg, value, ':');
      TGesture g;
      g.kind = TGesture::Drag;
      std::tie(g.x1, g.y1) = ParsePoint(arg, from);
      std::tie(g.x2, g.y2) = ParsePoint(arg, to);
      o.gestures.push_back(g);
    } else if (arg == "--ticks") {
      TGesture g;
      g.kind = TGesture::Ticks;
      g.ticks = ParseInt(arg, value, 0, 100000);
      o.gestures.push_back(g);
    } else if (arg == "--plugins") {
      o.pluginDir = value;
    }
  }

  // Positional counts are checked only after all options are read, so options may appear before,
  // between or after the file names. For render, two names are PLUGIN OUT and three are PLUGIN IN
  // OUT.
  switch (o.command) {
  case TCommand::Info:
    if (positional.size() != 1)
      throw EUsageError("info takes one plug-in file");
    o.plugin = positional[0];
    break;
  case TCommand::Render:
    if (positional.size() == 2) {
      o.plugin = positional[0];
      o.output = positional[1];
    } else if (positional.size() == 3) {
      o.plugin = positional[0];
      o.input = positional[1];
      o.output = positional[2];
    } else {
      throw EUsageError("render takes PLUGIN [IN.wav] OUT.wav");
    }
    break;
  case TCommand::Snapshot:
    if (positional.size() != 2)
      throw EUsageError("snapshot takes PLUGIN OUT.png");
    o.plugin = positional[0];
    o.output = positional[1];
    break;
  case TCommand::Demo:
    if (!positional.empty())
      throw EUsageError("demo takes no file arguments");
    break;
  case TCommand::Help:
    break;
  }
  return o;
}

const char *UsageText() {
  return "usage:\n"
         "  vsthost info PLUGIN\n"
         "  vsthost render PLUGIN [IN.wav] OUT.wav [--program N] [--param I=V] [--param-text I=TEXT]\n"
         "                 [--block N] [--rate HZ] [--seconds S]\n"
         "  vsthost snapshot PLUGIN OUT.png [--program N] [--param I=V] [--param-text I=TEXT]\n"
         "                 [--click X,Y] [--drag X1,Y1:X2,Y2] [--ticks N]\n"
         "  vsthost demo [--plugins DIR]\n"
         "Parameter values V are the host's 0..1 scale; without IN.wav a built-in test\n"
         "signal (a tone pair, then a sweep) is rendered.\n";
}

} // namespace nimbrel::vsthost
