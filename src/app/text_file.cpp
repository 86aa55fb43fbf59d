#include "app/text_file.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "app/command_line.h"

namespace Pelmora::App {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
  fs::path temp = file.string() + ".partial";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      fs::remove(temp, ec);
      throw RunError("cannot write " + file.string());
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw RunError("cannot write " + file.string() + ": " + ec.message());
  }
}

std::optional<std::string> ReadFile(const fs::path& file, uintmax_t maxBytes, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) {
    error = "cannot be read: it is a folder";
    return std::nullopt;
  }
  uintmax_t size = fs::file_size(file, ec);
  if (ec) {
    error = "cannot be read: " + ec.message();
    return std::nullopt;
  }
  if (size > maxBytes) {
    error = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot be read";
    return std::nullopt;
  }
  return text.str();
}

}  // namespace Pelmora::App
