#pragma once
// Where authored data files come from: a data folder on disk, or the copy of data/ embedded in
// the program. File names are relative to the data folder ("scenes/village.json").

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Pelmora::Content {

// A whole file read with a bound on its size: the one reader of data files, scripts and save
// files. It reads what it is given to the end (a regular file, a pipe, a device such as
// /dev/stdin, standard input), never more than the bound and one byte.
struct BoundedRead {
  enum class Status { Ok, Missing, Folder, TooLarge, Unreadable };
  Status status = Status::Ok;
  std::string text;    // the file's text when Ok
  uintmax_t size = 0;  // TooLarge: the size when the file tells it, else the bytes read
  std::string reason;  // Missing, Unreadable: the system's words ("No such file or directory")
};
BoundedRead ReadBoundedFile(const std::filesystem::path& file, uintmax_t maxBytes);
// The same for a stream already open (standard input).
BoundedRead ReadBoundedStream(std::istream& in, uintmax_t maxBytes);

class DataFiles {
 public:
  // Largest file read; larger ones are refused. 16 MiB.
  static constexpr size_t kMaxFileSize = 16u << 20;

  // The embedded data.
  DataFiles() = default;
  // The files under `dataDir`; an empty string means the embedded data.
  explicit DataFiles(std::string dataDir) : _dir(std::move(dataDir)) {}
  // Texts that stand in for files of the data (by file name), for trying a change of the data
  // without writing it (the sim's --set); the other files as above.
  using Replaced = std::map<std::string, std::string>;
  DataFiles(std::string dataDir, Replaced replaced) : _dir(std::move(dataDir)), _replaced(std::move(replaced)) {}

  // Whether the files come from a folder on disk.
  bool fromDisk() const { return !_dir.empty(); }
  // The folder, or "" for the embedded data.
  const std::string& dir() const { return _dir; }

  // The text of `name`, or nullopt with `fault` saying why (missing, too large, unreadable, or a
  // name that leaves the data folder: absolute, or with a ".." part).
  std::optional<std::string> Read(const std::string& name, std::string& fault) const;
  // Every .json file name, sorted.
  std::vector<std::string> List() const;

 private:
  std::string _dir;
  Replaced _replaced;
};

}  // namespace Pelmora::Content
