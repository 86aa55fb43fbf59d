// The reader of save import: any text either gives values or is refused with our own message,
// each line of it short; values read write out and read back the same, and checking them
// against the game's bounds never throws.

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/command_line.h"
#include "app/save_folder.h"
#include "app/save_folder_check.h"

namespace {

using Pelmora::App::SaveFolder;

// The longest line of a refusal: the file's name, fixed words and at most 80 bytes of the input
// per quoted piece.
constexpr size_t kLongestLine = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Pelmora::App::SaveValues values;
  try {
    values = SaveFolder::FromJson(text, "in.json");
  } catch (const Pelmora::App::UsageError& e) {
    std::istringstream lines(e.what());
    for (std::string line; std::getline(lines, line);) {
      if (line.size() > kLongestLine || line.rfind("in.json: ", 0) != 0) std::abort();
    }
    return 0;
  }
  if (SaveFolder::FromJson(SaveFolder::ToJson(values), "again.json") != values) std::abort();
  const Pelmora::App::SaveLimits limits{4, 10, 4, {15, 20, 25, 30}, {7, 8, 10}};
  Pelmora::App::CheckSaveValues(values, limits);
  Pelmora::App::ClampedDragonCounts(values, limits);
  return 0;
}
