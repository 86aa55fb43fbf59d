#pragma once
// The browser's store of the player's progress: the whole save as one record of the page's
// IndexedDB database, so a Save is one IndexedDB transaction (all of it or none of it).
//
// Why not SQLite in the browser: no Debian package carries SQLite's source to compile to
// WebAssembly, and IndexedDB already is the browser's transactional, persistent store.
//
// The page reads the record before the game starts and hands it over as text
// (Module.pelmoraSave); each Save hands the new text back to the page, which puts it in one
// transaction. Durability: a returned Save has started its transaction; the browser commits it
// within milliseconds, and a tab closed or a browser crashed in that window loses that last
// Save only, never the record's consistency. A record that cannot be read is kept aside by the
// page under a name of its own ("unreadable-<time>"), never overwritten, and the game starts
// from a new save, saying so.

#include <map>
#include <string>

#include "platform/prefs/prefs_store.h"

namespace Pelmora::Platform {

class WebPrefs : public PrefsBackend {
 public:
  using Values = std::map<std::string, std::variant<int32_t, std::string>>;

  // Loads `text`, the record as the page read it (empty: a first visit). Throws
  // std::invalid_argument saying what is wrong when it cannot be read.
  explicit WebPrefs(const std::string& text);

  // The record as last loaded or saved.
  const std::string& record() const { return _record; }

  // The record's text for `values`: a JSON object of keys to whole numbers and texts.
  static std::string Encode(const Values& values);
  // The values of a record's text; throws std::invalid_argument saying what is wrong.
  static Values Decode(const std::string& text);

 protected:
  bool Commit(const std::map<std::string, Value>& values, const std::set<std::string>& changed) override;

 private:
  std::string _record = "{}";
};

}  // namespace Pelmora::Platform
