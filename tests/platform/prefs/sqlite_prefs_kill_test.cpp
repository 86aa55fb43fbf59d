// The store killed with SIGKILL while it saves: a child saves three keys together in a loop and
// acknowledges each Save that returned; the parent kills it at a random moment and reopens the
// file. Set PELMORA_PREFS_KILLS for more rounds than the suite's few dozen (tools/prefs_kill.sh).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "platform/log/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "support/child_process.h"

namespace Pelmora::Platform {
namespace {

namespace fs = std::filesystem;

// Saves A, B and C = n together for n = 1, 2, ... after what the file holds, and writes each
// n to `ack` once its Save returned true. Never returns (an exception ends the child: RunAsChild).
[[noreturn]] void SaveForever(const fs::path& file, int ack) {
  SqlitePrefs prefs(file);
  for (int32_t n = prefs.GetInt("A") + 1;; ++n) {
    prefs.SetInt("A", n);
    prefs.SetString("B", std::to_string(n));
    prefs.SetInt("C", n);
    if (!prefs.Save()) ::_exit(3);
    if (::write(ack, &n, sizeof n) != sizeof n) ::_exit(4);
  }
}

TEST(SqlitePrefsKillTest, AcknowledgedSavesSurviveSigkill) {
  const char* env = std::getenv("PELMORA_PREFS_KILLS");
  const int kills = env ? std::atoi(env) : 30;
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  // Mostly within the first saves, sometimes long enough for several background checkpoints.
  std::uniform_int_distribution<int> delayMicros(0, 50000);

  fs::path dir = fs::temp_directory_path() / ("pelmora-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::path file = dir / "prefs.db";
  int32_t acknowledged = 0;
  for (int round = 0; round < kills; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      Testing::RunAsChild(fds[1], [&](int ack) -> int { SaveForever(file, ack); });
    }
    ::close(fds[1]);
    // Read acknowledgements until the moment comes, so the child never waits on a full pipe.
    auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(delayMicros(random));
    int32_t n = 0;
    while (std::chrono::steady_clock::now() < until) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, 0) > 0 && ::read(fds[0], &n, sizeof n) == sizeof n) acknowledged = n;
    }
    ::kill(pid, SIGKILL);
    while (::read(fds[0], &n, sizeof n) == sizeof n) acknowledged = n;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child stopped by itself, code "
                                     << WEXITSTATUS(status);

    LogCapture log;
    SqlitePrefs reopened(file);
    ASSERT_TRUE(reopened.movedAside().empty()) << "round " << round << ": " << log.messages().front();
    EXPECT_TRUE(log.entries().empty()) << "round " << round;
    int32_t a = reopened.GetInt("A");
    EXPECT_GE(a, acknowledged) << "round " << round << ": an acknowledged save was lost";
    EXPECT_EQ(reopened.HasKey("B"), reopened.HasKey("A")) << "round " << round;
    EXPECT_EQ(reopened.HasKey("C"), reopened.HasKey("A")) << "round " << round;
    if (reopened.HasKey("A")) {
      EXPECT_EQ(reopened.GetString("B"), std::to_string(a)) << "round " << round;
    }
    EXPECT_EQ(reopened.GetInt("C"), a) << "round " << round;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(acknowledged, 0) << "no save was acknowledged in any round";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace Pelmora::Platform
