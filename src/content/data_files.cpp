/*
 * Reads data files by relative name and lists the .json ones, from a folder or from the text
 * embedded in the program. Read vets the name, then tries the replacement texts, then goes to the
 * one source that fromDisk() selects. On disk it goes through ReadBoundedFile, which examines the
 * path and hands an open stream to ReadBoundedStream; the status that comes back is turned into
 * fault wording.
 */
#include "content/data_files.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <istream>
#include <system_error>

#include "content/embedded_data.h"

namespace Pelmora::Content {

namespace fs = std::filesystem;

namespace {

// A name a data set may use: relative, no empty, "." or ".." parts, no backslashes.
bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // The bound is inclusive so that a trailing slash is caught: for "a/" start reaches 2, the size,
  // and the empty last part is refused.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string_view part(name.data() + start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string TooLarge(uintmax_t size) { return "is larger than 16 MiB (" + std::to_string(size) + " bytes)"; }

}  // namespace

BoundedRead ReadBoundedStream(std::istream& in, uintmax_t maxBytes) {
  BoundedRead r;
  std::array<char, 1 << 16> chunk;
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // The last read usually falls short and sets the fail bit, yet its bytes count, so gcount() is
    // appended before the loop tests the stream again.
    r.text.append(chunk.data(), static_cast<size_t>(in.gcount()));
    if (r.text.size() > maxBytes) {
      r.status = BoundedRead::Status::TooLarge;
      // This is the number of bytes read so far, not the stream's full length, which is unknown
      // here.
      r.size = r.text.size();
      r.text.clear();
      return r;
    }
  }
  // Plain end of input sets the eof and fail bits but not bad, so it still counts as Ok.
  if (in.bad()) {
    r.status = BoundedRead::Status::Unreadable;
    r.reason = "a read failed";
    r.text.clear();
  }
  return r;
}

BoundedRead ReadBoundedFile(const fs::path& file, uintmax_t maxBytes) {
  BoundedRead r;
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  if (ec || !fs::exists(st)) {
    r.status = BoundedRead::Status::Missing;
    r.reason = ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message();
    return r;
  }
  if (fs::is_directory(st)) {
    r.status = BoundedRead::Status::Folder;
    return r;
  }
  // A regular file tells its size; a pipe or a device is read up to the bound.
  if (fs::is_regular_file(st)) {
    // A failed size query is not fatal: the stream read below applies the bound again, which also
    // covers a file that grows meanwhile.
    uintmax_t size = fs::file_size(file, ec);
    if (!ec && size > maxBytes) {
      r.status = BoundedRead::Status::TooLarge;
      r.size = size;
      return r;
    }
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.status = BoundedRead::Status::Unreadable;
    r.reason = std::make_error_code(std::errc::permission_denied).message();
    return r;
  }
  return ReadBoundedStream(in, maxBytes);
}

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
  // Through symbolic links too, the file must lie inside the data folder.
  std::error_code realEc, rootEc;
  fs::path real = fs::canonical(path, realEc), root = fs::canonical(_dir, rootEc);
  // Paths are compared part by part, not as text: with root /a/data, the file /a/data2/x stops
  // matching at "data" and is refused.
  if (realEc || rootEc || std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first != root.end()) {
    fault = "is not a file name inside the data folder (a link leads out of it)";
    return std::nullopt;
  }
  BoundedRead read = ReadBoundedFile(path, kMaxFileSize);
  switch (read.status) {
    case BoundedRead::Status::Ok: return std::move(read.text);
    case BoundedRead::Status::TooLarge: fault = TooLarge(read.size); break;
    case BoundedRead::Status::Missing:
    case BoundedRead::Status::Folder: fault = "does not exist"; break;
    case BoundedRead::Status::Unreadable: fault = "cannot be read: " + read.reason; break;
  }
  return std::nullopt;
}

std::vector<std::string> DataFiles::List() const {
  std::vector<std::string> out;
  if (!fromDisk()) {
    for (std::string_view n : EmbeddedFileNames()) {
      // Dropping the five characters of "data/" gives the form Read takes, which puts the prefix
      // back.
      if (n.starts_with("data/") && n.ends_with(".json")) out.emplace_back(n.substr(5));
    }
  } else {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(_dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (it->is_regular_file(ec) && it->path().extension() == ".json") {
        // generic_string() writes forward slashes on every platform; SafeName refuses backslashes.
        out.push_back(fs::relative(it->path(), _dir, ec).generic_string());
      }
    }
  }
  // Directory iteration has no specified order, so sorting keeps the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace Pelmora::Content
