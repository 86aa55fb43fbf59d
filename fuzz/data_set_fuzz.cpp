// The data set loader: any text as a scene file (and, split at its first line, as the scene
// list too) is either sound or a list of faults, each one short line; nothing escapes the check,
// nothing hangs and nothing takes memory without bound.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "content/data_set.h"

namespace {

// A data folder of this process, written anew for every input.
const std::filesystem::path& Folder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("pelmora-fuzz-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "scenes");
    return d;
  }();
  return dir;
}

void Write(const std::filesystem::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // A first line that starts with '{' is the scene list; the rest is the one scene file.
  std::string_view list = R"({"scenes": [{"name": "Fuzz", "file": "scenes/a.json"}]})";
  if (!text.empty() && text.front() == '{' && text.find('\n') != std::string_view::npos) {
    list = text.substr(0, text.find('\n'));
    text.remove_prefix(list.size() + 1);
  }
  Write(Folder() / "scenes.json", list);
  Write(Folder() / "scenes/a.json", text);
  try {
    for (const std::string& fault : Pelmora::Content::CheckData(Folder().string())) {
      if (fault.size() > 600) std::abort();
    }
  } catch (...) {
    std::abort();  // a check reports faults, it never throws
  }
  return 0;
}
