/*
 * Finds a sox executable by walking the directories on PATH, and runs a given sox as a child
 * process through posix_spawn. The arguments go to it directly, with no shell between.
 * WriteSpectrogram then waits for the child and reports success only on a normal exit with status
 * 0.
 */
#include "host/vsthost/Spectrogram.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char **environ;

namespace nimbrel::vsthost {

std::string FindSox() {
  const char *path = std::getenv("PATH");
  if (path == nullptr)
    return {};
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // find returns npos after the last directory, which is clamped to the string's end; start then
    // passes size, so the loop stops. A trailing colon yields one empty entry, and empty entries
    // such as the middle of "a::b" are skipped.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      const std::string candidate = dir + "/sox";
      if (::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    start = end + 1;
  }
  return {};
}

bool WriteSpectrogram(const std::string &sox, const std::string &wav, const std::string &png,
                      const std::string &title) {
  std::vector<std::string> args = {sox, "-V1", wav, "-n", "spectrogram", "-t", title, "-o", png};
  std::vector<char *> argv;
  for (auto &a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // argv points into the strings held by args, so args must stay alive until the spawn has copied
  // them; no file actions or spawn attributes are set.
  if (::posix_spawn(&pid, sox.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace nimbrel::vsthost
