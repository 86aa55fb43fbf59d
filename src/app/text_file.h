#pragma once
// Reading and writing whole text files for the commands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace Pelmora::App {

// Writes `text` to `file` through a temporary file beside it, so that a reader never sees half
// of it. Throws RunError when it cannot.
void WriteFile(const std::filesystem::path& file, const std::string& text);

// The whole file ("-": standard input; a pipe or /dev/stdin read as well), or nothing when it
// cannot be read or is larger than `maxBytes`; `error` then says why ("cannot be read: No such
// file or directory", "larger than 16 MiB").
std::optional<std::string> ReadFile(const std::filesystem::path& file, uintmax_t maxBytes, std::string& error);

}  // namespace Pelmora::App
