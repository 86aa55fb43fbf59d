/*
 * Turns the balance table's JSON text into a GameBalanceData, or throws at the first fault.
 * Parsing runs with a callback that remembers the latest top-level key and refuses deep nesting,
 * so even faults found during the parse can name a field. A Reader then looks each field up by
 * name, checks its kind and range, and only then converts it. Keys that no lookup asks for are
 * ignored.
 */
#include "content/balance_loader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "content/embedded_data.h"
#include "content/json_text.h"

namespace Pelmora::Content {

using nlohmann::json;

namespace {

// The table is an object of fields, each a number or an array of numbers: nothing nests deeper.
constexpr int kMaxDepth = 2;
// The longest part of a value or a parser message an error shows.
constexpr size_t kShownBytes = 40;

// The limit counts bytes of the original text and the dots come on top: a 41-byte text cut at 40
// comes out 43 bytes long.
std::string Shortened(const std::string& text, size_t bytes) {
  return text.size() <= bytes ? text : text.substr(0, bytes) + "...";
}

// A value as an error shows it: scalars by their text (cut short), containers by their kind.
std::string Describe(const json& v) {
  if (v.is_array()) return "an array of " + std::to_string(v.size()) + " items";
  if (v.is_object()) return "an object";
  return Shortened(ShortJson(v), kShownBytes);
}

// Typed access to the fields of the parsed table. It keeps references, not copies, so both the
// JSON root and the source name must outlive it; the loader below holds them for the whole read.
class Reader {
 public:
  Reader(const json& root, const std::string& source) : _root(root), _source(source) {}

  [[noreturn]] void Fail(const std::string& field, const std::string& fault) const {
    throw std::runtime_error(_source + ": " + field + ": " + fault);
  }

  // The result points into the root document. Fail never returns, so the iterator is dereferenced
  // only when the key was found.
  const json& Field(const char* name) const {
    auto it = _root.find(name);
    if (it == _root.end()) Fail(name, "is missing");
    return *it;
  }

  // Prices are kept as int64_t, so each entry is tested for sign and size first, and a fault names
  // the entry by index, as in "arenaGradeCost[2]".
  GameBalanceData::Prices Prices(const char* name) const {
    const json& v = Field(name);
    if (!v.is_array()) Fail(name, "must be an array of prices");
    if (v.empty()) Fail(name, "is empty");
    GameBalanceData::Prices out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      const json& p = v[i];
      std::string at = std::string(name) + "[" + std::to_string(i) + "]";
      // The parser stores integers without a minus sign as unsigned and those with one as signed,
      // hence a separate limit for each. -5 is stopped by the first test and 9223372036854775808
      // by the second. Values written as 5.0 or 1e3 are stored as floats and fall to the next
      // branch, even though they are whole.
      if (p.is_number_unsigned() || p.is_number_integer()) {
        if (p.is_number_integer() && !p.is_number_unsigned() && p.get<int64_t>() < 0) Fail(at, "is negative");
        if (p.is_number_unsigned() && p.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
          Fail(at, "is larger than 2^63 - 1");
        }
        out.push_back(p.get<int64_t>());
      } else if (p.is_number_float()) {
        Fail(at, "must be a whole amount, not " + Describe(p));
      } else {
        Fail(at, "must be a number, not " + Describe(p));
      }
    }
    return out;
  }

  // Negative numbers are accepted here. The size test comes before the cast because converting a
  // double beyond float's range is undefined: 1e39 is refused, as float ends near 3.4e38.
  float Number(const char* name) const {
    const json& v = Field(name);
    if (!v.is_number()) Fail(name, "must be a number, not " + Describe(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Fail(name, "is out of range");
    return static_cast<float>(d);
  }

  GameBalanceData::Color Colour(const char* name) const {
    const json& v = Field(name);
    if (!v.is_array() || v.size() != 4) Fail(name, "must be a colour [r, g, b, a]");
    float c[4];
    for (size_t i = 0; i < 4; ++i) {
      if (!v[i].is_number()) Fail(name, "must be a colour [r, g, b, a] of numbers");
      double d = v[i].get<double>();
      // Written as a negated range so that a NaN, which fails every comparison, would be refused
      // too.
      if (!(d >= 0.0 && d <= 1.0)) Fail(name, "components must lie in 0..1");
      c[i] = static_cast<float>(d);
    }
    return {c[0], c[1], c[2], c[3]};
  }

 private:
  const json& _root;
  const std::string& _source;
};

}  // namespace

GameBalanceData LoadGameBalanceData(std::string_view text, const std::string& source) {
  json root;
  std::string field;  // the field being parsed, to name it in errors
  // The root object starts at depth 0, its keys and the containers they hold come at depth 1, and
  // anything opened inside those is at depth 2. So {"a": [1, [2]]} stops at the inner array, with
  // "a" as the field named.
  auto check = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1) field = Shortened(parsed.get<std::string>(), kShownBytes);
    bool opens = event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
    if (opens && depth >= kMaxDepth) {
      // This is not a json::exception, so it passes the catch below and keeps its own message.
      throw std::runtime_error(source + ": " + (field.empty() ? "" : field + ": ") +
                               "is nested deeper than the balance table allows");
    }
    return true;
  };
  try {
    root = json::parse(text.begin(), text.end(), check);
  } catch (const json::exception& e) {
    // Any fault of the parser (syntax, a number that overflows): its message, cut short.
    throw std::runtime_error(source + ": " + (field.empty() ? "" : field + ": ") +
                             "not valid JSON: " + Shortened(e.what(), 160));
  }
  // The depth limit alone lets a bare number or a top-level array through the parse, so the root's
  // kind is tested here.
  if (!root.is_object()) throw std::runtime_error(source + ": the balance table must be a JSON object");
  Reader r(root, source);
  // Every value is checked for its kind before it is converted, so no conversion throws.
  GameBalanceData d;
  // The order of these reads decides which fault is reported when a table has several.
  d.addTruckGradeCost = r.Prices("addTruckGradeCost");
  d.incomeGradeCost = r.Prices("incomeGradeCost");
  d.arenaGradeCost = r.Prices("arenaGradeCost");
  d.tier01MergeCost = r.Prices("tier01MergeCost");
  d.tier02MergeCost = r.Prices("tier02MergeCost");
  d.tier03MergeCost = r.Prices("tier03MergeCost");
  d.tier04MergeCost = r.Prices("tier04MergeCost");
  d.tier01StartIncome = r.Number("tier01StartIncome");
  d.tier02StartIncome = r.Number("tier02StartIncome");
  d.tier03StartIncome = r.Number("tier03StartIncome");
  d.tier04StartIncome = r.Number("tier04StartIncome");
  d.tier05StartIncome = r.Number("tier05StartIncome");
  d.tier01AddIncomeOnGrade = r.Number("tier01AddIncomeOnGrade");
  d.tier02AddIncomeOnGrade = r.Number("tier02AddIncomeOnGrade");
  d.tier03AddIncomeOnGrade = r.Number("tier03AddIncomeOnGrade");
  d.tier04AddIncomeOnGrade = r.Number("tier04AddIncomeOnGrade");
  d.tier05AddIncomeOnGrade = r.Number("tier05AddIncomeOnGrade");
  d.tier02mergeColor = r.Colour("tier02mergeColor");
  d.tier03mergeColor = r.Colour("tier03mergeColor");
  d.tier04mergeColor = r.Colour("tier04mergeColor");
  d.tier05mergeColor = r.Colour("tier05mergeColor");
  d.tier01moneyColor = r.Colour("tier01moneyColor");
  d.tier02moneyColor = r.Colour("tier02moneyColor");
  d.tier03moneyColor = r.Colour("tier03moneyColor");
  d.tier04moneyColor = r.Colour("tier04moneyColor");
  d.tier05moneyColor = r.Colour("tier05moneyColor");
  return d;
}

// An empty view counts as not embedded, so the error speaks of the build instead of a JSON syntax
// fault.
GameBalanceData LoadDefaultGameBalanceData() {
  std::string_view text = EmbeddedFile("data/balance.json");
  if (text.empty()) throw std::runtime_error("data/balance.json is not embedded in this build");
  return LoadGameBalanceData(text, "data/balance.json");
}

}  // namespace Pelmora::Content
