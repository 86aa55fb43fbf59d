#pragma once
// A throwaway data folder for loader tests: files written by name, removed with the folder.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace Pelmora::Testing {

class DataDir {
 public:
  DataDir() {
    static std::atomic<int> counter{0};
    _path = std::filesystem::temp_directory_path() /
            ("pelmora-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~DataDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  // Writes `text` to `name` (folders made as needed).
  void Write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = _path / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void WriteAll(const std::map<std::string, std::string>& files) const {
    for (const auto& [name, text] : files) Write(name, text);
  }

  std::string path() const { return _path.string(); }

 private:
  std::filesystem::path _path;
};

}  // namespace Pelmora::Testing
