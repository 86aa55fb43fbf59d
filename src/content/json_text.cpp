#include "content/json_text.h"

#include <nlohmann/json.hpp>

namespace Pelmora::Content {

namespace {
std::string Cut(std::string s) {
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
}  // namespace

std::string ShortJson(const nlohmann::json& value) {
  if (value.is_object()) return "an object";
  if (!value.is_array()) return Cut(value.dump());
  if (value.size() > 8) return "a list of " + std::to_string(value.size()) + " entries";
  std::string out = "[";
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i].is_structured()) return "a list of " + std::to_string(value.size()) + " entries";
    out += (i ? "," : "") + value[i].dump();
  }
  return Cut(out + "]");
}

}  // namespace Pelmora::Content
