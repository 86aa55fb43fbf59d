// The progress as readable JSON, apart from the SQLite save folder so that the browser build,
// which keeps its save in IndexedDB, exports and imports the same files with the same checks.

#include <limits>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/save_folder.h"
#include "app/save_folder_check.h"

namespace Pelmora::App {

using nlohmann::json;

namespace {

constexpr const char* kFormatName = "pelmora-save";
constexpr int kFormatVersion = 1;

std::string Where(const std::string& source, const std::string& where, const std::string& what) {
  return source + ": " + where + ": " + what;
}

// Levels of a save file's JSON: the document, "values", a value; the rest is headroom.
constexpr int kMaxJsonDepth = 16;

// Where a key of "values" is, for a message.
std::string KeyPlace(const std::string& key) { return "values.\"" + Clipped(key) + "\""; }

// A value of the wrong kind, for a message: numbers and words as written (cut short), the rest
// by its kind (a dump of a deep value would recurse without bound).
std::string Described(const json& value) {
  if (value.is_array()) return "an array";
  if (value.is_object()) return "an object";
  return Clipped(value.dump());
}

// `message` with every piece in single quotes (the library quotes the input so) cut to 80 bytes.
std::string QuotePiecesClipped(const std::string& message) {
  std::string out;
  size_t at = 0;
  while (at < message.size()) {
    size_t open = message.find('\'', at);
    size_t close = open == std::string::npos ? std::string::npos : message.find('\'', open + 1);
    if (close == std::string::npos) {
      out += Clipped(message.substr(at), 400);
      break;
    }
    out += message.substr(at, open + 1 - at) + Clipped(message.substr(open + 1, close - open - 1)) + "'";
    at = close + 1;
  }
  return out;
}

// The same, where the message quotes the input read last ("...; last read: '...'", and perhaps
// "; expected ':'" after it): that piece may hold quotes of its own, so it runs to the closing
// quote of the library's words after it, or to the message's end, and is cut as one (a NUL byte
// in the input ends the library's message early, closing quote and all). The library's words come
// first, so the first marker is its own; the input may hold another.
std::string QuoteClipped(const std::string& message) {
  const std::string lead = "last read: '";
  const std::string expected = "'; expected ";
  constexpr size_t kExpectedBytes = 40;  // the longest of the library's "; expected ..." and more
  size_t read = message.find(lead);
  if (read == std::string::npos) return QuotePiecesClipped(message);
  std::string token = message.substr(read + lead.size());
  std::string tail = "'";
  if (size_t end = token.rfind(expected); end != std::string::npos && token.size() - end <= kExpectedBytes) {
    tail = Clipped(token.substr(end), kExpectedBytes);
    token.resize(end);
  } else if (!token.empty() && token.back() == '\'') {
    token.pop_back();
  }
  return QuotePiecesClipped(message.substr(0, read)) + lead + Clipped(token) + tail;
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
    // A value nested deeper than the format's three levels is cut off at once: nothing of the
    // game is that deep, and no reader below may recurse without bound.
    json::parser_callback_t depth = [&source](int level, json::parse_event_t, json&) {
      if (level > kMaxJsonDepth) {
        throw UsageError(source + ": values nested deeper than " + std::to_string(kMaxJsonDepth) +
                         " levels; a save holds integers and texts only");
      }
      return true;
    };
    doc = json::parse(text, depth);
  } catch (const json::exception& e) {
    // The library's message without its prefix, every piece of the input in it cut short; the
    // parser's carries the line and column.
    std::string what = e.what();
    if (size_t at = what.find("] "); what.compare(0, 16, "[json.exception.") == 0 && at != std::string::npos) {
      what = what.substr(at + 2);
    }
    if (e.id == 406) what = "a number is too large for a save (" + QuoteClipped(what) + ")";
    throw UsageError(source + ": not JSON: " + QuoteClipped(what));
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
      throw UsageError(Where(source, Clipped(field), "unknown field"));
    }
  }
  auto values = doc.find("values");
  if (values == doc.end() || !values->is_object()) {
    throw UsageError(Where(source, "values", "must be an object of keys and values"));
  }
  SaveValues result;
  for (const auto& [key, value] : values->items()) {
    std::string where = KeyPlace(key);
    if (key.empty()) throw UsageError(Where(source, "values", "a key is empty"));
    if (key.find('\0') != std::string::npos) throw UsageError(Where(source, where, "the key holds a NUL character"));
    if (value.is_number_integer()) {
      if (value.is_number_unsigned()
              ? value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
              : (value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                 value.get<int64_t>() > std::numeric_limits<int32_t>::max())) {
        throw UsageError(Where(source, where, "the integer " + value.dump() + " is outside -2147483648..2147483647"));
      }
      result[key] = static_cast<int32_t>(value.get<int64_t>());
    } else if (value.is_string()) {
      result[key] = value.get<std::string>();
    } else {
      throw UsageError(Where(source, where, "must be a whole number or a text, not " + Described(value)));
    }
  }
  return result;
}

}  // namespace Pelmora::App
