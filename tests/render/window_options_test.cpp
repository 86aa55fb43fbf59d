/*
 * Feeds argument lists to ParseWindowOptions and checks what comes out: the filled WindowOptions,
 * the words handed back through `rest`, and the std::invalid_argument thrown for bad input.
 * Accepted lines have a test each; refused ones are BadCase rows run through one parameterised
 * test. That test compares the whole message, so a new wording in the parser needs the same change
 * in its row.
 */
#include "render/window_options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Pelmora::Render {
namespace {

TEST(WindowOptionsTest, TakesTheWindowsOptionsAndLeavesTheRestInOrder) {
  std::vector<std::string> rest;
  // The words the parser does not know are mixed in among its own on purpose: each must come back
  // with its value, in the order given, and not be refused.
  WindowOptions o = ParseWindowOptions({"--seed", "7", "--size", "1080x1920", "--fullscreen", "--disable-music",
                                        "--save-dir", "/tmp/x", "--disable-sound", "--window"},
                                       rest);
  EXPECT_EQ(o.width, 1080);
  EXPECT_EQ(o.height, 1920);
  EXPECT_TRUE(o.sizeGiven);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_TRUE(o.window);
  EXPECT_TRUE(o.disableMusic);
  EXPECT_TRUE(o.disableSound);
  EXPECT_FALSE(o.headless);
  EXPECT_EQ(rest, (std::vector<std::string>{"--seed", "7", "--save-dir", "/tmp/x"}));
}

TEST(WindowOptionsTest, DefaultsAreAPortraitWindowWithSound) {
  std::vector<std::string> rest;
  WindowOptions o = ParseWindowOptions({}, rest);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  // sizeGiven stays false although width and height are filled in, which tells the default
  // 720x1280 from the same size asked for with --size.
  EXPECT_FALSE(o.sizeGiven || o.fullscreen || o.window || o.headless || o.disableSound || o.disableMusic);
  EXPECT_TRUE(o.screenshotPath.empty());
  EXPECT_EQ(o.benchFrames, 0);
  EXPECT_TRUE(rest.empty());
}

TEST(WindowOptionsTest, ScreenshotAndBench) {
  std::vector<std::string> rest;
  WindowOptions shot = ParseWindowOptions({"--screenshot", "out.png", "--after", "2.5", "--size", "360x640"}, rest);
  EXPECT_EQ(shot.screenshotPath, "out.png");
  EXPECT_DOUBLE_EQ(shot.screenshotAfter, 2.5);
  EXPECT_EQ(shot.width, 360);
  WindowOptions bench = ParseWindowOptions({"--bench-frames", "600"}, rest);
  EXPECT_EQ(bench.benchFrames, 600);
  // An option takes its value with it: had 600 been left behind, it would stand here.
  EXPECT_TRUE(rest.empty());
}

// One refused command line. The name becomes part of the test's name, so it must be unique and
// made of letters and digits.
struct BadCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // the error says exactly this
};
// Cases print as their names.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class WindowOptionsErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(WindowOptionsErrorTest, NamesTheOptionAndWhatIsWrong) {
  std::vector<std::string> rest;
  try {
    ParseWindowOptions(GetParam().args, rest);
    // FAIL returns from the test and does not throw, so the handler below sees the parser's
    // exception only. An exception of another type is not caught here and fails the test.
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

// Each row has one fault, so the message cannot come from another check: the rows with a bad
// --after value also give a valid --screenshot. Form and range are told apart: "720" has no height
// and gets the format message, while "0x1280" is read as width 0 by height 1280, not as a
// hexadecimal number, and breaks the 1..16384 range.
INSTANTIATE_TEST_SUITE_P(
    Errors, WindowOptionsErrorTest,
    ::testing::Values(
        BadCase{"SizeWithoutValue", {"--size"}, "--size: missing value; expected WIDTHxHEIGHT such as 720x1280"},
        BadCase{"SizeNotWxH", {"--size", "720"}, "--size: expected WIDTHxHEIGHT in pixels such as 720x1280, got '720'"},
        BadCase{"SizeWithJunk",
                {"--size", "720x12a"},
                "--size: expected WIDTHxHEIGHT in pixels such as 720x1280, got '720x12a'"},
        BadCase{"SizeZero", {"--size", "0x1280"}, "--size: each side must be 1..16384 pixels, got '0x1280'"},
        BadCase{"SizeHuge", {"--size", "720x99999"}, "--size: each side must be 1..16384 pixels, got '720x99999'"},
        BadCase{
            "ScreenshotWithoutFile", {"--screenshot"}, "--screenshot: missing value; expected the PNG file to write"},
        BadCase{"ScreenshotFileLooksLikeAnOption",
                {"--screenshot", "--after"},
                "--screenshot: expected the PNG file to write, got '--after'"},
        BadCase{"AfterNegative",
                {"--screenshot", "a.png", "--after", "-1"},
                "--after: expected seconds from 0 to 86400 such as 2.5, got '-1'"},
        BadCase{"AfterNotANumber",
                {"--screenshot", "a.png", "--after", "soon"},
                "--after: expected seconds from 0 to 86400 such as 2.5, got 'soon'"},
        BadCase{"AfterAlone", {"--after", "3"}, "--after: only goes with --screenshot FILE"},
        BadCase{
            "BenchZero", {"--bench-frames", "0"}, "--bench-frames: expected a whole number of frames above 0, got '0'"},
        BadCase{"BenchFraction",
                {"--bench-frames", "2.5"},
                "--bench-frames: expected a whole number of frames above 0, got '2.5'"},
        BadCase{"HeadlessWindow", {"--headless", "--window"}, "--headless: cannot go with --window or --fullscreen"},
        BadCase{"HeadlessScreenshot",
                {"--headless", "--screenshot", "a.png"},
                "--headless: cannot go with --screenshot or --bench-frames, which draw the game"},
        BadCase{"ScreenshotAndBench",
                {"--screenshot", "a.png", "--bench-frames", "5"},
                "--bench-frames: cannot go with --screenshot; run them one at a time"}),
    [](const ::testing::TestParamInfo<BadCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace Pelmora::Render
