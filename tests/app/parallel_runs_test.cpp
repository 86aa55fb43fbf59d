/*
 * Checks that RunInProcesses returns exit codes in index order, sums the progress of its runs, and
 * keeps a run that throws or aborts from spoiling its neighbours.
 */
#include "app/parallel_runs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Pelmora::App {
namespace {

TEST(RunInProcesses, RunsEveryIndexAndCollectsExitCodesAndProgress) {
  double lastSum = 0;
  int reports = 0;
  std::vector<int> codes = RunInProcesses(
      5, 2,
      [](int index, const ProgressReport& report) {
        for (int step = 1; step <= 10; ++step) report(step * 10.0);
        return index == 3 ? 7 : 0;
      },
      [&](double sum) {
        EXPECT_GE(sum, lastSum);
        lastSum = sum;
        ++reports;
      });
  EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 7, 0}));
  // Five runs each end at 100, so the last sum must be 5 * 100 = 500.
  EXPECT_DOUBLE_EQ(lastSum, 500.0);
  EXPECT_GT(reports, 0);
}

TEST(RunInProcesses, ARunThatThrowsOrDiesFailsAloneWithoutTakingTheOthers) {
  ::testing::internal::CaptureStderr();
  std::vector<int> codes = RunInProcesses(
      3, 3,
      [](int index, const ProgressReport&) -> int {
        if (index == 0) throw std::runtime_error("no village");
        if (index == 1) std::abort();
        return 0;
      },
      nullptr);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(codes[0], 1);
  // std::abort ends the run by a signal, so there is no returned value to report; a code of 128 or
  // more marks that.
  EXPECT_GE(codes[1], 128);
  EXPECT_EQ(codes[2], 0);
  EXPECT_NE(err.find("pelmora: run 1: no village"), std::string::npos) << err;
}

}  // namespace
}  // namespace Pelmora::App
