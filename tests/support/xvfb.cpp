#include "support/xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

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

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace

Xvfb::Xvfb() {
  std::string exe = FindXvfb();
  if (exe.empty()) {
    _problem = "Xvfb is not installed (Debian package xvfb; tools/deps.sh installs it)";
    return;
  }
  // A display number that no server holds, starting well above the usual ones.
  int display = -1;
  for (int n = 90 + static_cast<int>(getpid() % 200); n < 600; ++n) {
    if (!Exists("/tmp/.X" + std::to_string(n) + "-lock") && !Exists("/tmp/.X11-unix/X" + std::to_string(n))) {
      display = n;
      break;
    }
  }
  if (display < 0) {
    _problem = "no free X display number for Xvfb";
    return;
  }
  char name[16];
  std::snprintf(name, sizeof name, ":%d", display);
  pid_t pid = fork();
  if (pid == 0) {
    // The child: quiet, in its own process group so that nothing else gets our signals.
    setpgid(0, 0);
    int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    execl(exe.c_str(), "Xvfb", name, "-screen", "0", "1280x1280x24", "-nolisten", "tcp", "-noreset",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    _problem = "cannot start Xvfb";
    return;
  }
  _pid = pid;
  // Wait for its socket; a server that died or never listens is reported, not waited on forever.
  std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
  for (int i = 0; i < 200; ++i) {
    if (Exists(socket)) break;
    int status = 0;
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
      _pid = -1;
      _problem = "Xvfb exited at start";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!Exists(socket)) {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
    _problem = "Xvfb did not open its display";
    return;
  }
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
