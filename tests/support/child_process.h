#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process: lowered
// resource limits, or being killed.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace Pelmora::Testing {

struct ChildResult {
  int exitCode = -1;   // the child's exit code; -1 when it did not exit normally
  std::string output;  // what it wrote to its pipe
};

// Forks; the child runs `body` with the write end of a pipe and exits with its result, without
// running the test process's exit handlers. The parent collects the output and the exit code.
inline ChildResult RunInChild(const std::function<int(int pipeFd)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int code = body(fds[1]);
    ::_exit(code);
  }
  ::close(fds[1]);
  ChildResult result;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.output.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

// Writes all of `text` to `fd`.
inline void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace Pelmora::Testing
