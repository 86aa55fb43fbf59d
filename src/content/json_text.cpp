/*
 * Parses JSON while noting keys repeated within one object, and turns raw input and JSON values
 * into short strings for messages. Repeated keys pass through ShownInput, so control bytes in them
 * come out escaped.
 */
#include "content/json_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace Pelmora::Content {

namespace {
std::string Cut(std::string s) {
  if (s.size() > 40) s = s.substr(0, 37) + "...";
  return s;
}
}  // namespace

std::string ShownInput(std::string_view input, size_t shown) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  size_t i = 0;
  for (; i < input.size(); ++i) {
    auto c = static_cast<unsigned char>(input[i]);
    const bool control = c < 0x20 || c == 0x7f;
    // Counted as shown: a run of control bytes must not grow four times past the bound.
    if (out.size() + (control ? 4 : 1) > shown) break;
    if (control) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (i < input.size()) out += "...";
  return out;
}

std::string KindOfJson(const nlohmann::json& value) {
  if (value.is_object()) return "an object";
  if (value.is_array()) return "a list";
  if (value.is_string()) return "a text";
  if (value.is_boolean()) return "true or false";
  if (value.is_number()) return "a number";
  return "null";
}

nlohmann::json ParseJsonNoDuplicates(std::string_view text, std::vector<std::string>& duplicates) {
  using nlohmann::json;
  // The keys of each object being read, innermost last.
  std::vector<std::set<std::string>> open;
  // Each object start pushes a fresh key set and its end pops it, so {"a":{"a":1}} passes while
  // {"a":1,"a":2} is noted. Returning true keeps every value, and syntax errors still leave as the
  // parser's exception.
  auto check = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      open.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      if (!open.empty()) open.pop_back();
    } else if (event == json::parse_event_t::key && !open.empty()) {
      const std::string& key = parsed.get_ref<const std::string&>();
      // A key is noted again at each further repeat, up to 20 entries in the list.
      if (!open.back().insert(key).second && duplicates.size() < 20) {
        std::string quoted = "\"";
        quoted += ShownInput(key);
        duplicates.push_back(quoted += '"');
      }
    }
    return true;
  };
  return json::parse(text.begin(), text.end(), check);
}

std::string ShortJson(const nlohmann::json& value) {
  if (value.is_object()) return "an object";
  if (!value.is_array()) return Cut(value.dump());
  if (value.size() > 8) return "a list of " + std::to_string(value.size()) + " entries";
  std::string out = "[";
  for (size_t i = 0; i < value.size(); ++i) {
    // One nested list or object is enough to give the count instead: [1,[2]] becomes "a list of 2
    // entries".
    if (value[i].is_structured()) return "a list of " + std::to_string(value.size()) + " entries";
    if (i) out += ',';
    out += value[i].dump();
  }
  return Cut(out + "]");
}

}  // namespace Pelmora::Content
