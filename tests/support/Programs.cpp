/*
 * Finds helper programs by walking PATH, starts them through posix_spawn with stdout and stderr
 * sent to /dev/null, and waits for them; RunProgram is Spawn followed by a blocking wait for the
 * exit status.
 */
#include "tests/support/Programs.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ; // posix_spawn hands it on

namespace nimbrel::test {


namespace x11test {

std::string FindProgram(const char *name) {
  const char *path = std::getenv("PATH");
  const std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  // Testing start <= dirs.size() lets an empty last entry, as after a trailing colon, be reached;
  // empty entries are skipped, not taken as the current folder.
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    // For "/a::/b" the entries are "/a", "" and "/b".
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::string full = dir + "/" + name;
    if (!dir.empty() && access(full.c_str(), X_OK) == 0)
      return full;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return {};
}

pid_t Spawn(const std::vector<std::string> &args, int fd3) {
  if (args.empty())
    return -1;
  std::vector<char *> argv;
  for (const std::string &a : args)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  // Only descriptors 1 and 2 are redirected; stdin stays the parent's.
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  if (fd3 >= 0)
    posix_spawn_file_actions_adddup2(&io, fd3, 3);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so args[0] must be a full path; on failure it returns an
  // error number and no pid is reported.
  if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&io);
  return pid;
}

int RunProgram(const std::vector<std::string> &args) {
  const pid_t pid = Spawn(args);
  if (pid < 0)
    return -1;
  int status = 0;
  pid_t waited;
  // waitpid is retried for as long as a signal interrupts it.
  while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (waited != pid)
    return -1; // not reaped: no status to report, and certainly no success
  // A program killed by a signal gives -1, like one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace x11test

} // namespace nimbrel::test
