#include "support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace Pelmora::Testing {

namespace {

std::string FindXvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

}  // namespace

Xvfb::Xvfb() {
  std::string exe = FindXvfb();
  if (exe.empty()) {
    _problem = "Xvfb is not installed (Debian package xvfb; tools/deps.sh installs it)";
    return;
  }
  // The server picks a free display number itself and writes it to our pipe (-displayfd), so
  // tests running side by side never race for one.
  int fds[2];
  if (pipe(fds) != 0) {
    _problem = "cannot make a pipe for Xvfb";
    return;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // The child: quiet, in its own process group so that nothing else gets our signals.
    setpgid(0, 0);
    close(fds[0]);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    char fd[16];
    std::snprintf(fd, sizeof fd, "%d", fds[1]);
    execl(exe.c_str(), "Xvfb", "-displayfd", fd, "-screen", "0", "1280x1280x24", "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    _problem = "cannot start Xvfb";
    return;
  }
  _pid = pid;
  // Wait (at most 10 s) for the display number; a server that dies first closes the pipe.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&wait, 1, 10000) > 0) {
    char buf[16];
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (number.empty() || number.find('\n') == std::string::npos) {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
    _problem = "Xvfb did not open a display";
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, ":%d", std::atoi(number.c_str()));
  if (const char* d = std::getenv("DISPLAY")) {
    _hadDisplay = true;
    _previousDisplay = d;
  }
  setenv("DISPLAY", name, 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
}

Xvfb::~Xvfb() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
  if (_hadDisplay) {
    setenv("DISPLAY", _previousDisplay.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace Pelmora::Testing
