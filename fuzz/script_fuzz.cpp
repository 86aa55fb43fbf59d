// The script parser: any text either parses into commands or fails with one short line per bad
// line, quoting no more than a little of the input and no raw control byte.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    Pelmora::App::ParseScript(text, "fuzz.txt");
  } catch (const Pelmora::App::ScriptError& e) {
    for (const std::string& line : e.lines()) {
      if (line.size() > 400) std::abort();
      for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
      }
    }
  }
  return 0;
}
