#pragma once
// Runs a piece of a test in a forked child, for what must not touch the test process: lowered
// resource limits, or being killed.

#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

namespace Pelmora::Testing {

// The exit code of a child whose body threw (its message is written to the pipe).
inline constexpr int kChildThrew = 125;

struct ChildResult {
  int exitCode = -1;   // the child's exit code; -1 when it did not exit normally
  std::string output;  // what it wrote to its pipe
};

// Writes all of `text` to `fd`.
inline void WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The end of a forked child: runs `body` with `pipeFd` and exits with its result, without
// running the test process's exit handlers. An exception ends the child too (its message goes
// to the pipe, the code is kChildThrew): it must never unwind into the child's copy of the
// test, which would then run on, and run the rest of the suite, as a second test process.
[[noreturn]] inline void RunAsChild(int pipeFd, const std::function<int(int pipeFd)>& body) {
  int code = kChildThrew;
  try {
    code = body(pipeFd);
  } catch (const std::exception& e) {
    WriteAll(pipeFd, e.what());
  } catch (...) {
    WriteAll(pipeFd, "an unknown exception");
  }
  ::_exit(code);
}

// Forks; the child runs `body` with the write end of a pipe (see RunAsChild). The parent
// collects the output and the exit code.
inline ChildResult RunInChild(const std::function<int(int pipeFd)>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    ::close(fds[0]);
    RunAsChild(fds[1], body);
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

}  // namespace Pelmora::Testing
