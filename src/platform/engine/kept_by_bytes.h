#pragma once
// A memo of what a pure function gave, kept by the bytes of its inputs (so that a hit gives the
// very same result) for the whole process: a long game builds the same scenes again, and each
// build would work the same things out anew. Shared by every engine of the process, hence the
// lock. Bounded in memory: when full it starts over, and a value larger than an eighth of the
// budget is not kept.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Pelmora::Platform {

template <class Value>
class KeptByBytes {
 public:
  explicit KeptByBytes(size_t budget) : _budget(budget) {}

  // A copy of the value kept for `key`, or none.
  std::optional<Value> Find(const std::string& key) const {
    std::lock_guard lock(_mutex);
    auto it = _entries.find(key);
    if (it == _entries.end()) return std::nullopt;
    return it->second;
  }

  // Keeps `value` for `key`; it counts as `bytes` against the budget, with the key.
  void Keep(std::string key, Value value, size_t bytes) {
    bytes += key.size();
    if (bytes > _budget / 8) return;
    std::lock_guard lock(_mutex);
    if (_bytes + bytes > _budget) {
      _entries.clear();
      _bytes = 0;
    }
    if (_entries.emplace(std::move(key), std::move(value)).second) _bytes += bytes;
  }

 private:
  const size_t _budget;
  mutable std::mutex _mutex;
  std::unordered_map<std::string, Value> _entries;
  size_t _bytes = 0;
};

}  // namespace Pelmora::Platform
