/*
 * Keeps the player's values in memory, records which keys changed, and hands both to the backend's
 * Persist when a save is due. PrefsStore works on the one backend held by the engine context and
 * puts saves off while a batch is open. TryCommit is the only caller of Persist and empties _dirty
 * only on success, so a failed save drops nothing.
 */
#include "platform/prefs/prefs_store.h"

#include "platform/engine/engine_context_internal.h"
#include "platform/log/log.h"

namespace Pelmora::Platform {

namespace {
std::unique_ptr<PrefsBackend>& Current() { return Context().prefs; }

// Open batches, and whether a Save was asked for inside them. Batches are scoped on the main
// thread, so none is open when the engine resets.
int g_batchDepth = 0;
bool g_saveAsked = false;
}  // namespace

bool PrefsStore::Save() {
  if (g_batchDepth > 0) {
    g_saveAsked = true;
    return true;
  }
  return backend().Save();
}

PrefsStore::Batch::Batch() { ++g_batchDepth; }

PrefsStore::Batch::~Batch() {
  // With two nested batches, the inner close takes the depth from 2 to 1 and returns, leaving
  // g_saveAsked set for the outer one.
  if (--g_batchDepth > 0 || !g_saveAsked) return;
  g_saveAsked = false;
  backend().Save();
}

bool PrefsStore::batching() { return g_batchDepth > 0; }

int32_t PrefsBackend::GetInt(const std::string& key, int32_t defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const int32_t* v = std::get_if<int32_t>(&it->second);
  return v ? *v : defaultValue;
}

void PrefsBackend::SetInt(const std::string& key, int32_t value) {
  _values[key] = value;
  // Marked even when the value is the same as before, so the next save writes it again.
  _dirty.insert(key);
}

std::string PrefsBackend::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : defaultValue;
}

void PrefsBackend::SetString(const std::string& key, const std::string& value) {
  _values[key] = value;
  _dirty.insert(key);
}

bool PrefsBackend::Save() {
  if (_dirty.empty()) return true;
  if (failing() && std::chrono::steady_clock::now() - _lastTry < std::chrono::duration<double>(retrySeconds)) {
    return false;
  }
  return TryCommit();
}

bool PrefsBackend::Flush() { return _dirty.empty() || TryCommit(); }

void PrefsBackend::RetryPending() {
  if (failing()) Save();
}

bool PrefsBackend::TryCommit() {
  std::string why;
  if (!Persist(_values, _dirty, why)) {
    // failing() is just a non-empty _failure, so an empty reason would hide the failure and stop
    // the retries.
    if (why.empty()) why = "the save was refused";
    // One line when saving starts to fail or fails in a new way, not one per try.
    if (why != _failure) Log::Error("Progress is not being saved: " + why + "; the changes are kept and tried again");
    _failure = why;
    _lastTry = std::chrono::steady_clock::now();
    return false;
  }
  // Must come before the clear below, which ends the failing state.
  if (failing()) Log::Warning("Progress is being saved again: every kept change was saved");
  _failure.clear();
  _dirty.clear();
  return true;
}

std::unique_ptr<PrefsBackend> PrefsStore::Use(std::unique_ptr<PrefsBackend> backend) {
  std::unique_ptr<PrefsBackend> previous = std::move(Current());
  // Null installs an empty MemoryPrefs, so backend() has an object to dereference. Pending changes
  // are not flushed here; they leave with the returned backend.
  Current() = backend ? std::move(backend) : std::make_unique<MemoryPrefs>();
  return previous;
}

PrefsBackend& PrefsStore::backend() { return *Current(); }

}  // namespace Pelmora::Platform
