// The progress as readable JSON, apart from the SQLite save folder so that the browser build,
// which keeps its save in IndexedDB, exports and imports the same files with the same checks.

#include <limits>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/save_folder.h"

namespace Pelmora::App {

using nlohmann::json;

namespace {

constexpr const char* kFormatName = "pelmora-save";
constexpr int kFormatVersion = 1;

std::string Where(const std::string& source, const std::string& where, const std::string& what) {
  return source + ": " + where + ": " + what;
}

}  // namespace

std::string SaveFolder::ToJson(const SaveValues& values) {
  nlohmann::ordered_json doc;
  doc["format"] = kFormatName;
  doc["version"] = kFormatVersion;
  nlohmann::ordered_json& out = doc["values"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values) {
    if (const int32_t* i = std::get_if<int32_t>(&value)) {
      out[key] = *i;
    } else {
      out[key] = std::get<std::string>(value);
    }
  }
  return doc.dump(2) + "\n";
}

SaveValues SaveFolder::FromJson(const std::string& text, const std::string& source) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser's message carries the line and column.
    std::string what = e.what();
    if (size_t at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
    throw UsageError(source + ": not JSON: " + what);
  }
  if (!doc.is_object()) throw UsageError(source + ": the file must hold one JSON object");
  auto format = doc.find("format");
  if (format == doc.end() || !format->is_string() || *format != kFormatName) {
    throw UsageError(Where(source, "format", std::string("must be \"") + kFormatName + "\" (a file of save export)"));
  }
  auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || *version != kFormatVersion) {
    throw UsageError(Where(source, "version", "must be " + std::to_string(kFormatVersion)));
  }
  for (const auto& [field, value] : doc.items()) {
    (void)value;
    if (field != "format" && field != "version" && field != "values") {
      throw UsageError(Where(source, field, "unknown field"));
    }
  }
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    throw UsageError(Where(source, "values", "must be an object of keys and values"));
  }
  SaveValues result;
  for (const auto& [key, value] : values->items()) {
    std::string where = "values.\"" + key + "\"";
    if (key.empty()) throw UsageError(Where(source, "values", "a key is empty"));
    if (key.find('\0') != std::string::npos) throw UsageError(Where(source, where, "the key holds a NUL character"));
    if (value.is_number_integer()) {
      if (value.is_number_unsigned() ? value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                                     : (value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                        value.get<int64_t>() > std::numeric_limits<int32_t>::max())) {
        throw UsageError(Where(source, where, "the integer " + value.dump() + " is outside -2147483648..2147483647"));
      }
      result[key] = static_cast<int32_t>(value.get<int64_t>());
    } else if (value.is_string()) {
      result[key] = value.get<std::string>();
    } else {
      throw UsageError(Where(source, where, "must be a whole number or a text, not " + value.dump()));
    }
  }
  return result;
}

}  // namespace Pelmora::App
