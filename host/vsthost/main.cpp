// vsthost: our command-line VST 2 host.
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "host/vsthost/Commands.h"

namespace {

// <directory of this executable>/../plugins
std::string DefaultPluginDir() {
  // Resolves this executable's path through the Linux /proc link; on any error the fallback is a
  // plugins directory relative to the working directory.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec)
    return "plugins";
  // Two parent_path calls go from /a/bin/vsthost to /a, giving /a/plugins.
  return (self.parent_path().parent_path() / "plugins").string();
}

} // namespace

int main(int argc, char **argv) {
  // Skips argv[0], the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  nimbrel::vsthost::TOptions options;
  try {
    options = nimbrel::vsthost::ParseCommandLine(args);
  } catch (const nimbrel::vsthost::EUsageError &e) {
    std::cerr << "vsthost: " << e.what() << '\n' << nimbrel::vsthost::UsageText();
    // Exit codes: 2 for a usage error, 1 for any other thrown error, otherwise whatever the
    // command returns.
    return 2;
  }
  try {
    switch (options.command) {
    case nimbrel::vsthost::TCommand::Help:
      std::cout << nimbrel::vsthost::UsageText();
      return 0;
    case nimbrel::vsthost::TCommand::Info:
      return nimbrel::vsthost::RunInfo(options, std::cout);
    case nimbrel::vsthost::TCommand::Render:
      return nimbrel::vsthost::RunRender(options, std::cout);
    case nimbrel::vsthost::TCommand::Snapshot:
      return nimbrel::vsthost::RunSnapshot(options, std::cout);
    case nimbrel::vsthost::TCommand::Demo:
      return nimbrel::vsthost::RunDemo(options.pluginDir.empty() ? DefaultPluginDir() : options.pluginDir, "out",
                                       std::cout);
    }
  } catch (const std::exception &e) {
    std::cerr << "vsthost: " << e.what() << '\n';
    return 1;
  }
  // Reached only when command holds a value that none of the cases handles.
  return 1;
}
