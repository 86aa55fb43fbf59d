/*
 * Builds the fault lines a collector gathers and joins them with newlines into the message of the
 * exception that carries them.
 */
#include "content/data_error.h"

namespace Pelmora::Content {

namespace {
std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}
}  // namespace

void Faults::Add(std::string_view file, std::string_view where, std::string_view what) {
  std::string line(file);
  line += ": ";
  if (!where.empty()) {
    line += where;
    line += ": ";
  }
  line += what;
  _lines.push_back(std::move(line));
}

// The base class is initialised before the member, so the lines are joined before they are moved
// away.
DataError::DataError(std::vector<std::string> faults) : std::runtime_error(Joined(faults)), _faults(std::move(faults)) {
  if (_faults.empty()) _faults.push_back("unknown data fault");
}

}  // namespace Pelmora::Content
