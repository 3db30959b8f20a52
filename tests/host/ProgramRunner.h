/*
 * Runs the built vsthost program as a child process inside a TScratchDir. Its standard output and
 * error go to files in that directory and are read back after the child ends. RunVsthost prepends
 * the binary path to the given arguments, blocks until the child exits, and returns the exit code
 * and both texts in a TRunResult. Slurp reads a whole file into a string.
 */
#pragma once
// Runs the built vsthost program in a scratch directory and captures its
// exit code and output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fixtures.h"

extern char **environ; // posix_spawn hands it on

namespace nimbrel::test {


namespace host_test {

struct TRunResult {
  // Stays -1 when posix_spawn fails, so a failed start is told apart from any real exit status.
  int exitCode = -1;
  std::string out, err;
};

inline std::string Slurp(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline TRunResult RunVsthost(const std::vector<std::string> &args, const host_test::TScratchDir &dir) {
  std::vector<std::string> all = {NIMBREL_VSTHOST_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // argv points into the strings of all, so all must outlive the posix_spawn call.
  for (auto &a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Relative paths among the arguments, such as the output picture, resolve inside the scratch
  // directory.
  posix_spawn_file_actions_addchdir_np(&actions, dir.Path().c_str());
  pid_t pid = 0;
  TRunResult r;
  if (posix_spawn(&pid, all[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal reports 128 plus the signal number, as shells do; for example,
    // signal 11 gives 139.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Both files are read even when the spawn failed, so out and err may come back empty.
  r.out = Slurp(out);
  r.err = Slurp(err);
  return r;
}

} // namespace host_test

} // namespace nimbrel::test
