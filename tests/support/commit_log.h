#pragma once
// An in-memory store that keeps, for every commit, the keys it carried: what one action or one
// frame made durable together.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/prefs/prefs_store.h"

namespace Pelmora::Testing {

class CommitLog : public Platform::PrefsBackend {
 public:
  explicit CommitLog(std::vector<std::set<std::string>>& commits) : _commits(commits) {}

 protected:
  bool Commit(const std::map<std::string, Value>& values, const std::set<std::string>& changed) override {
    (void)values;
    _commits.push_back(changed);
    return true;
  }

 private:
  std::vector<std::set<std::string>>& _commits;
};

}  // namespace Pelmora::Testing
