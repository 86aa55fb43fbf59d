/*
 * Runs numbered pieces of work in forked processes, at most `jobs` at a time, and returns their
 * exit codes by index. Each child writes its progress as doubles into its own pipe, and the parent
 * polls the pipes and reports the sum over finished and running work. A pipe that reaches its end
 * marks the run as over; only then is the process waited for and its place given to the next.
 */
#include "app/parallel_runs.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "app/command_line.h"

namespace Pelmora::App {

namespace {

struct Child {
  int index = -1;
  pid_t pid = -1;
  int fd = -1;  // read end of its progress pipe; -1 once it closed
  double done = 0;
};

[[noreturn]] void RunChild(int index, int fd, const RunWork& work) {
  int code = 1;
  try {
    ProgressReport report = [fd](double done) {
      // One double is far below PIPE_BUF, so each write arrives whole.
      ssize_t ignored = ::write(fd, &done, sizeof done);
      (void)ignored;
    };
    code = work(index, report);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora: run %d: %s\n", index + 1, e.what());
  } catch (...) {
    std::fprintf(stderr, "pelmora: run %d failed\n", index + 1);
  }
  // _exit does not flush stdio buffers, so this must come first or the child's output is lost.
  std::fflush(stdout);
  std::fflush(stderr);
  ::close(fd);
  ::_exit(code);
}

int Reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // The shell's convention: a run killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 1;
}

}  // namespace

std::vector<int> RunInProcesses(int count, int jobs, const RunWork& work, const ProgressSum& progress) {
  std::vector<int> codes(static_cast<size_t>(std::max(count, 0)), 0);
  std::vector<Child> running;
  double finishedDone = 0;  // the final amounts of the runs that ended
  int next = 0;
  jobs = std::max(1, jobs);
  // Text still buffered at the fork would be copied into each child and printed again by its
  // flush.
  std::fflush(stdout);
  std::fflush(stderr);
  while (next < count || !running.empty()) {
    while (next < count && static_cast<int>(running.size()) < jobs) {
      int fds[2];
      if (::pipe(fds) != 0) throw RunError(std::string("cannot start a run: ") + std::strerror(errno));
      pid_t pid = ::fork();
      if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw RunError(std::string("cannot start a run: ") + std::strerror(errno));
      }
      if (pid == 0) {
        ::close(fds[0]);
        for (const Child& c : running) ::close(c.fd);
        RunChild(next, fds[1], work);
      }
      ::close(fds[1]);
      // The parent's write end is closed by now; left open, it would keep the pipe from ever
      // reaching its end.
      running.push_back({next, pid, fds[0], 0});
      ++next;
    }
    std::vector<pollfd> polls;
    for (const Child& c : running) polls.push_back({c.fd, POLLIN, 0});
    int ready = ::poll(polls.data(), polls.size(), 200);
    if (ready < 0 && errno != EINTR)
      throw RunError(std::string("waiting for the runs failed: ") + std::strerror(errno));
    bool changed = false;
    for (size_t i = 0; i < polls.size(); ++i) {
      if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Child& c = running[i];
      double buffer[64];
      ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n > 0) {
        // Only the newest amount matters: 24 bytes hold three doubles, and index 2 is the last.
        c.done = buffer[static_cast<size_t>(n) / sizeof(double) - 1];
        changed = true;
      } else if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        ::close(c.fd);
        c.fd = -1;
      }
    }
    // Goes backwards so that erasing does not shift entries still to be visited. Erasing waits
    // until here because the loop above needs `polls` and `running` to match by index.
    for (size_t i = running.size(); i-- > 0;) {
      if (running[i].fd >= 0) continue;
      codes[static_cast<size_t>(running[i].index)] = Reap(running[i].pid);
      finishedDone += running[i].done;
      running.erase(running.begin() + static_cast<long>(i));
      changed = true;
    }
    if (changed && progress) {
      double sum = finishedDone;
      for (const Child& c : running) sum += c.done;
      progress(sum);
    }
  }
  return codes;
}

}  // namespace Pelmora::App
