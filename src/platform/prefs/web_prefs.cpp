/*
 * Keeps the whole save as one JSON text. The constructor decodes that text into the base store's
 * values, and a commit encodes every value again, whatever changed, and passes the text to the
 * page's JavaScript. The kept copy follows only what was loaded or accepted by the page.
 */
#include "platform/prefs/web_prefs.h"

#include <emscripten.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Pelmora::Platform {

namespace {

// Hands the record to the page, which writes it in one IndexedDB transaction; false when the
// page has no database (private windows of some browsers), so the change stays pending.
EM_JS(int, pelmora_put_save, (const char* text),
      { return Module.pelmoraPutSave ? (Module.pelmoraPutSave(UTF8ToString(text)) ? 1 : 0) : 0; });

}  // namespace

WebPrefs::WebPrefs(const std::string& text) {
  // A first visit loads nothing and leaves the record at its initial "{}".
  if (text.empty()) return;
  for (auto& [key, value] : Decode(text)) Load(key, std::move(value));
  _record = text;
}

std::string WebPrefs::Encode(const Values& values) {
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      doc[key] = *i;
    } else {
      doc[key] = std::get<std::string>(value);
    }
  }
  return doc.dump();
}

WebPrefs::Values WebPrefs::Decode(const std::string& text) {
  // With exceptions off, a syntax error yields a discarded value, so bad JSON and a non-object top
  // level end in the same exception.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    throw std::invalid_argument("the saved record is not a JSON object of keys and values");
  }
  Values values;
  for (const auto& [key, value] : doc.items()) {
    // The parser stores -5 as signed but 7 as unsigned, so each kind has its own range check;
    // 3000000000 passes neither and is refused, not wrapped.
    if (value.is_number_integer() && !value.is_number_unsigned() &&
        value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
        value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
      values[key] = static_cast<int32_t>(value.get<int64_t>());
    } else if (value.is_number_unsigned() &&
               value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      values[key] = static_cast<int32_t>(value.get<uint64_t>());
    } else if (value.is_string()) {
      values[key] = value.get<std::string>();
    } else {
      std::string shown = key.substr(0, 80);
      throw std::invalid_argument("the saved value of \"" + shown + "\" is neither a whole number nor a text");
    }
  }
  return values;
}

bool WebPrefs::Commit(const std::map<std::string, Value>& values, const std::set<std::string>&) {
  std::string text = Encode(values);
  if (pelmora_put_save(text.c_str()) == 0) return false;
  // Replaced only after the page took the text; a refusal leaves the previous record.
  _record = std::move(text);
  return true;
}

}  // namespace Pelmora::Platform
