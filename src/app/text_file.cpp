/*
 * Writes and reads whole files: output goes to a sibling file that takes the final name by a
 * rename, and input comes from a size-limited read whose status becomes either the text or an
 * error phrase.
 */
#include "app/text_file.h"

#include <fstream>
#include <iostream>
#include <system_error>

#include "app/command_line.h"
#include "content/data_files.h"

namespace Pelmora::App {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& text) {
  fs::path temp = file.string() + ".partial";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here brings a late write failure, such as a full disk, into the stream state before
    // the check; left to the destructor, it would go unnoticed.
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
  Content::BoundedRead read =
      file == "-" ? Content::ReadBoundedStream(std::cin, maxBytes) : Content::ReadBoundedFile(file, maxBytes);
  switch (read.status) {
    case Content::BoundedRead::Status::Ok: return std::move(read.text);
    case Content::BoundedRead::Status::Folder: error = "cannot be read: it is a folder"; break;
    case Content::BoundedRead::Status::Missing:
    case Content::BoundedRead::Status::Unreadable: error = "cannot be read: " + read.reason; break;
    case Content::BoundedRead::Status::TooLarge:
      // Whole MiB, rounded down: a limit of 16777216 bytes gives 16.
      error = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
      break;
  }
  return std::nullopt;
}

}  // namespace Pelmora::App
