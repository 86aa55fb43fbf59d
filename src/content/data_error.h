#pragma once
// Faults found in authored data, one line each: "file: object/component.field: what is wrong".

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmora::Content {

// Collects fault lines in the order they were found.
class Faults {
 public:
  // Adds "file: where: what", or "file: what" when `where` is empty.
  void Add(std::string_view file, std::string_view where, std::string_view what);
  // Adds a line already in that form.
  void AddLine(std::string line) { _lines.push_back(std::move(line)); }
  bool empty() const { return _lines.empty(); }
  size_t size() const { return _lines.size(); }
  const std::vector<std::string>& lines() const { return _lines; }
  std::vector<std::string> Take() { return std::move(_lines); }

 private:
  std::vector<std::string> _lines;
};

// Thrown when a data set cannot be used; what() is every fault, one per line.
class DataError : public std::runtime_error {
 public:
  explicit DataError(std::vector<std::string> faults);
  // Each fault line, never empty.
  const std::vector<std::string>& faults() const { return _faults; }

 private:
  std::vector<std::string> _faults;
};

}  // namespace Pelmora::Content
