#pragma once
// PrefsStore: the persistent key-value store of the player's progress. Sets change memory at
// once; Save writes every pending change to the backend in one go.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

namespace Pelmora::Platform {

// One stored value: an integer or a text.
using PrefsValue = std::variant<int32_t, std::string>;

// A store of integer and string values. The base keeps everything in memory; a backend that
// persists overrides Commit.
class PrefsBackend {
 public:
  virtual ~PrefsBackend() = default;

  bool HasKey(const std::string& key) const { return _values.count(key) != 0; }
  // The integer under `key`, or `defaultValue` when absent or not an integer.
  int32_t GetInt(const std::string& key, int32_t defaultValue = 0) const;
  void SetInt(const std::string& key, int32_t value);
  // The string under `key`, or `defaultValue` when absent or not a string.
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetString(const std::string& key, const std::string& value);
  // Writes every change since the last Save that reached the backend; true when they all did.
  // A Save that fails keeps every change pending and puts the store in the failing state. While
  // it fails, a Save tries the backend again only once retrySeconds have passed since its last
  // try (a full disk or a lock then costs the game one try a second, not one per payment), and
  // returns false without trying before that.
  bool Save();
  // A Save now whether or not the retry is due (a quit's last chance). True when nothing is pending.
  bool Flush();
  // A Save when the store is failing and the retry is due; the game session calls it every frame,
  // so that pending changes reach the backend as soon as it takes them again, even when the game
  // changes nothing more.
  void RetryPending();
  // Keys changed since the last successful Save.
  size_t PendingCount() const { return _dirty.size(); }
  // Whether the last try to save failed, so that progress is not being saved until a retry
  // succeeds; front ends show it to the player.
  bool failing() const { return !_failure.empty(); }
  // Why the last try failed (one line, for the player); empty when it did not.
  const std::string& failure() const { return _failure; }

  // Seconds between two tries while the store fails; 1.
  double retrySeconds = 1.0;

 protected:
  using Value = PrefsValue;
  // Persists `changed` (keys of `values`) all together or not at all; true on success, else
  // `why` says what failed. By default Commit, without a word on failure.
  virtual bool Persist(const std::map<std::string, Value>& values, const std::set<std::string>& changed,
                       std::string& why) {
    (void)why;
    return Commit(values, changed);
  }
  // Persists `changed` (keys of `values`); true on success. The in-memory store keeps nothing.
  virtual bool Commit(const std::map<std::string, Value>& values, const std::set<std::string>& changed) {
    (void)values;
    (void)changed;
    return true;
  }
  // For backends that load: sets a value without marking it changed.
  void Load(const std::string& key, Value value) { _values[key] = std::move(value); }

 private:
  bool TryCommit();

  std::map<std::string, Value> _values;
  std::set<std::string> _dirty;
  std::string _failure;                            // why the last try failed; empty when it did not
  std::chrono::steady_clock::time_point _lastTry;  // of the backend, while failing
};

// The in-memory store: nothing outlives the process. Tests use it.
class MemoryPrefs : public PrefsBackend {};

// The engine's store, as the game calls it. Until a backend is installed, and after the engine's
// Reset, it is an empty in-memory store.
class PrefsStore {
 public:
  static bool HasKey(const std::string& key) { return backend().HasKey(key); }
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0) {
    return backend().GetInt(key, defaultValue);
  }
  static void SetInt(const std::string& key, int32_t value) { backend().SetInt(key, value); }
  static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
    return backend().GetString(key, defaultValue);
  }
  static void SetString(const std::string& key, const std::string& value) { backend().SetString(key, value); }
  // Flushes pending changes to disk (see the backend for how durable that is). While a Batch is
  // open it only asks for the flush, which happens once, when the outermost batch closes, and
  // returns true.
  static bool Save();

  // Makes every Save asked for during its life one commit, at its end: one player action (a
  // click with all its listeners) or one frame (its payments) reaches the disk as a whole or
  // not at all. Batches nest; only the outermost one commits. The frame loop and Button::Click
  // open one each.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
  };
  // Whether a Batch is open.
  static bool batching();
  // Whether progress is not being saved now (the last save failed; see PrefsBackend::failing).
  static bool Failing() { return backend().failing(); }

  // Installs `backend` as the store; returns the previous one.
  static std::unique_ptr<PrefsBackend> Use(std::unique_ptr<PrefsBackend> backend);
  static PrefsBackend& backend();
};

}  // namespace Pelmora::Platform
