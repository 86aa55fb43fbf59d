/*
 * Walks the argument list once, storing the window's options in a WindowOptions and passing every
 * other argument on in its order. Options that take a value pull the next argument through
 * ValueOf, which moves the loop's index, and the parsers check it before the loop goes on.
 * Combinations are checked only after the walk, so the order of options on the command line does
 * not matter. Every rejection goes through Fail and leaves as std::invalid_argument.
 */
#include "render/window_options.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace Pelmora::Render {

namespace {

constexpr int kMaxSide = 16384;  // pixels; larger than any texture llvmpipe or a GPU takes

[[noreturn]] void Fail(const std::string& option, const std::string& what) {
  throw std::invalid_argument(option + ": " + what);
}

// Moves the caller's `i` onto the value, so the loop's own ++i then steps past it. The next
// argument is taken whatever it looks like: in "--size --window" the value is "--window", which
// ParseSize rejects.
const std::string& ValueOf(const std::vector<std::string>& args, size_t& i, const std::string& option,
                           const char* expected) {
  if (i + 1 >= args.size()) Fail(option, std::string("missing value; expected ") + expected);
  return args[++i];
}

// The whole text must be the number: "720px" stops before `end` and fails, as do a leading space
// or '+', and a value too large for int. A minus sign parses, so callers check the range.
bool ParseInt(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

void ParseSize(const std::string& text, WindowOptions& o) {
  // Splits at the first 'x'; in "720x1280x2" the height part is "1280x2", which ParseInt refuses.
  size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string::npos || !ParseInt(std::string_view(text).substr(0, x), w) ||
      !ParseInt(std::string_view(text).substr(x + 1), h)) {
    Fail("--size", "expected WIDTHxHEIGHT in pixels such as 720x1280, got '" + text + "'");
  }
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    Fail("--size", "each side must be 1.." + std::to_string(kMaxSide) + " pixels, got '" + text + "'");
  }
  // Written only once both sides have passed, so a rejected size leaves the options as they were.
  o.width = w;
  o.height = h;
  o.sizeGiven = true;
}

double ParseSeconds(const std::string& text) {
  size_t used = 0;
  double v = 0;
  try {
    v = std::stod(text, &used);
  } catch (const std::exception&) {
    // std::stod throws on text without a number and on out-of-range values; 0 then differs from
    // the length of any non-empty text, so the check below reports it.
    used = 0;
  }
  // Empty text needs its own test because `used` and the size are both 0. std::stod also accepts
  // "nan" and "inf", hence isfinite.
  if (used != text.size() || text.empty() || !std::isfinite(v) || v < 0 || v > 24 * 3600) {
    Fail("--after", "expected seconds from 0 to 86400 such as 2.5, got '" + text + "'");
  }
  return v;
}

}  // namespace

WindowOptions ParseWindowOptions(const std::vector<std::string>& args, std::vector<std::string>& rest) {
  WindowOptions o;
  // Kept apart from the value because "--after 0" equals the default and must still be refused
  // without --screenshot.
  bool afterGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    // Bound to the option's own element, so `a` still names the option after ValueOf has moved
    // `i`.
    const std::string& a = args[i];
    if (a == "--window") {
      o.window = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--disable-sound") {
      o.disableSound = true;
    } else if (a == "--disable-music") {
      o.disableMusic = true;
    } else if (a == "--size") {
      ParseSize(ValueOf(args, i, a, "WIDTHxHEIGHT such as 720x1280"), o);
    } else if (a == "--screenshot") {
      o.screenshotPath = ValueOf(args, i, a, "the PNG file to write");
      // A leading '-' means the file name was probably forgotten: "--screenshot --after 2" would
      // otherwise write to a file called "--after".
      if (o.screenshotPath.empty() || o.screenshotPath[0] == '-') {
        Fail(a, "expected the PNG file to write, got '" + o.screenshotPath + "'");
      }
    } else if (a == "--after") {
      o.screenshotAfter = ParseSeconds(ValueOf(args, i, a, "seconds such as 2.5"));
      afterGiven = true;
    } else if (a == "--bench-frames") {
      const std::string& v = ValueOf(args, i, a, "a number of frames such as 600");
      // 0 is refused because benchFrames uses it for "off".
      if (!ParseInt(v, o.benchFrames) || o.benchFrames < 1) {
        Fail(a, "expected a whole number of frames above 0, got '" + v + "'");
      }
    } else {
      rest.push_back(a);
    }
  }
  if (afterGiven && o.screenshotPath.empty()) Fail("--after", "only goes with --screenshot FILE");
  if (o.headless && (o.window || o.fullscreen)) {
    Fail("--headless", "cannot go with --window or --fullscreen");
  }
  if (o.headless && (!o.screenshotPath.empty() || o.benchFrames > 0)) {
    Fail("--headless", "cannot go with --screenshot or --bench-frames, which draw the game");
  }
  if (!o.screenshotPath.empty() && o.benchFrames > 0) {
    Fail("--bench-frames", "cannot go with --screenshot; run them one at a time");
  }
  return o;
}

const char* WindowOptionsHelp() {
  return "  --window            open a window (fail when there is no display)\n"
         "  --fullscreen        start full screen (F11 switches)\n"
         "  --size WxH          window size in pixels; 720x1280\n"
         "  --headless          play in the terminal, without a window\n"
         "  --disable-sound     mute the sound effects for this run (the saved switch stays)\n"
         "  --disable-music     mute the music for this run (the saved switch stays)\n"
         "  --screenshot FILE   render the game, write FILE (PNG) and exit\n"
         "  --after SECONDS     with --screenshot: game seconds to play first at 1/60 s frames; 0\n"
         "  --bench-frames N    draw N frames, then report frame times (p50, p99) and memory\n";
}

}  // namespace Pelmora::Render
