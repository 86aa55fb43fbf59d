// The forked child of a test: whatever its body does, it ends in the child and never runs on in
// the test process's copy of the test.

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/child_process.h"

namespace Pelmora::Testing {
namespace {

TEST(ChildProcessTest, ABodyThatThrowsEndsTheChildWithItsOwnCode) {
  ChildResult result = RunInChild([](int out) -> int {
    WriteAll(out, "before;");
    throw std::runtime_error("boom");
  });
  EXPECT_EQ(result.exitCode, kChildThrew);
  EXPECT_EQ(result.output, "before;boom") << "the child says what it threw";
}

TEST(ChildProcessTest, TheBodysResultIsTheExitCode) {
  ChildResult result = RunInChild([](int out) {
    WriteAll(out, "done");
    return 7;
  });
  EXPECT_EQ(result.exitCode, 7);
  EXPECT_EQ(result.output, "done");
}

}  // namespace
}  // namespace Pelmora::Testing
