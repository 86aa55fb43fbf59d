#include "content/data_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "content/embedded_data.h"

namespace Pelmora::Content {

namespace fs = std::filesystem;

namespace {

// A name a data set may use: relative, no empty, "." or ".." parts, no backslashes.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string TooLarge(uintmax_t size) {
  return "is larger than 16 MiB (" + std::to_string(size) + " bytes)";
}

}  // namespace

std::optional<std::string> DataFiles::Read(const std::string& name, std::string& fault) const {
  if (!SafeName(name)) {
    fault = "is not a file name inside the data folder";
    return std::nullopt;
  }
  if (auto it = _replaced.find(name); it != _replaced.end()) return it->second;
  if (!fromDisk()) {
    std::string_view text = EmbeddedFile("data/" + name);
    if (text.data() == nullptr) {
      fault = "does not exist";
      return std::nullopt;
    }
    if (text.size() > kMaxFileSize) {
      fault = TooLarge(text.size());
      return std::nullopt;
    }
    return std::string(text);
  }
  fs::path path = fs::path(_dir) / name;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    fault = "does not exist";
    return std::nullopt;
  }
  uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    fault = "cannot be read: " + ec.message();
    return std::nullopt;
  }
  if (size > kMaxFileSize) {
    fault = TooLarge(size);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    fault = "cannot be read";
    return std::nullopt;
  }
  std::string out = std::move(text).str();
  // The file may have grown since its size was taken.
  if (out.size() > kMaxFileSize) {
    fault = TooLarge(out.size());
    return std::nullopt;
  }
  return out;
}

std::vector<std::string> DataFiles::List() const {
  std::vector<std::string> out;
  if (!fromDisk()) {
    for (std::string_view n : EmbeddedFileNames()) {
      if (n.starts_with("data/") && n.ends_with(".json")) out.emplace_back(n.substr(5));
    }
  } else {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(_dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") {
        out.push_back(fs::relative(it->path(), _dir, ec).generic_string());
      }
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace Pelmora::Content
