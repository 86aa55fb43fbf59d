/*
 * Judges each stored value of a save against a table that maps a key to its rule, and turns every
 * breach into a one-line message instead of stopping at the first. A rule receives the value, the
 * whole save and the limits, because the bound on a dragon count depends on the arena saved beside
 * it. Path keys carry an index in their name, so they are matched by pattern after the table has
 * no entry. Once the values are judged singly, the dragon counts are added up and held against the
 * same room that the clamping uses. The rule table is built once and is the only shared state; the
 * functions change none of their arguments.
 */
#include "app/save_folder_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

#include "content/json_text.h"
#include "core/constants.h"
#include "core/savable_value.h"
#include "economy/upgrade_keys.h"

namespace Pelmora::App {

namespace {

constexpr int32_t kTiers = Constants::TIER_COUNT;

std::string Shown(const SaveValue& value) {
  if (const int32_t* i = std::get_if<int32_t>(&value)) return "the integer " + std::to_string(*i);
  return "the text \"" + Clipped(std::get<std::string>(value)) + "\"";
}

// The money as the game stores it: decimal text with "." ("1234.5", "1e+20"), finite, not negative.
std::optional<std::string> MoneyFault(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // from_chars takes a leading minus but no plus, so the plus is dropped here and "+5" reads as 5.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  std::string shown = "\"";
  shown += Clipped(text);
  shown += '"';
  // The whole text must be consumed, so "12abc" is refused. For a number too large, from_chars
  // still moves past its digits, so "1e999" gets through here and is named by the next test.
  if (t.empty() || end != t.data() + t.size() || (ec != std::errc() && ec != std::errc::result_out_of_range)) {
    return shown + " is not an amount of money (a number such as 1234.5)";
  }
  // Out of range leaves the value at 0, so without the test of ec "1e999" would pass as no money.
  // from_chars also reads "inf" and "nan", which isfinite refuses.
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) return shown + " is not a finite amount of money";
  if (value < 0) return shown + " is a negative amount of money";
  return std::nullopt;
}

// Runs the decoder for T and throws its result away; only whether it throws matters. The caller's
// word in kind ends the message.
template <class T>
std::optional<std::string> SavedValueFault(const std::string& text, const char* kind) {
  try {
    HCPelmoraCore::DecodeSavedValue<T>(text);
    return std::nullopt;
  } catch (const std::exception&) {
    return "\"" + Clipped(text) + "\" is not a saved " + kind;
  }
}

// A high of the int32 maximum stands for no upper bound; the message then leaves out the range and
// the reason, which is why such callers pass an empty one. Range(-1, 0, max, "") gives "-1 is
// below 0", while a 7 against 0..4 gives "7 is outside 0..4" and the reason in brackets.
std::optional<std::string> Range(int32_t v, int64_t low, int64_t high, const std::string& what) {
  if (v >= low && v <= high) return std::nullopt;
  if (high == std::numeric_limits<int32_t>::max()) return std::to_string(v) + " is below " + std::to_string(low);
  return std::to_string(v) + " is outside " + std::to_string(low) + ".." + std::to_string(high) + " (" + what + ")";
}

// The index of "PATH_{i}_CURRENT_MAX_TRUCKS_COUNT", or -1 for any other key.
int64_t PathIndexOf(const std::string& key) {
  static const std::string prefix = "PATH_", suffix = "_CURRENT_MAX_TRUCKS_COUNT";
  // The length test demands at least one character between prefix and suffix, which also keeps the
  // subtraction below from wrapping.
  if (key.size() <= prefix.size() + suffix.size() || key.compare(0, prefix.size(), prefix) != 0 ||
      key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return -1;
  }
  std::string_view digits(key.data() + prefix.size(), key.size() - prefix.size() - suffix.size());
  int64_t index = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // A number too large for int64 or with stray characters gives -1. A minus sign is parsed, so
  // callers must test for index >= 0 and not just for -1.
  return ec == std::errc() && end == digits.data() + digits.size() ? index : -1;
}

// The tier (1..5) of "TRUCKS_WITH_LEVEL{n}_COUNT", or 0.
int32_t TierOf(const std::string& key) {
  for (int32_t tier = 1; tier <= kTiers; ++tier) {
    if (key == Constants::TrucksWithLevelCountKey(tier)) return tier;
  }
  return 0;
}

// The arena whose paths the saved dragons are rebuilt on: the saved one when the game can use it.
int32_t SavedArena(const SaveValues& values, const SaveLimits& limits) {
  // A save without the key counts as arena 0, while a text or an index outside arenaDragons gives
  // -1.
  auto it = values.find(Constants::ARENA_LEVEL);
  if (it == values.end()) return 0;
  const int32_t* arena = std::get_if<int32_t>(&it->second);
  if (!arena || *arena < 0 || static_cast<size_t>(*arena) >= limits.arenaDragons.size()) return -1;
  return *arena;
}

int32_t MostDragons(const SaveLimits& limits) {
  return limits.arenaDragons.empty() ? 0 : *std::max_element(limits.arenaDragons.begin(), limits.arenaDragons.end());
}

// The dragons the saved arena's paths hold; 0 when unknown.
int32_t RoomFor(const SaveValues& values, const SaveLimits& limits) {
  int32_t arena = SavedArena(values, limits);
  // With an unusable arena the roomiest one is the bound, so only counts that fit nowhere are
  // faulted: with arenas of 6 and 10 dragons and a saved arena of 9, the room is 10. The empty
  // test is needed because a save without an arena yields 0 even when there is no list to index.
  return arena < 0 || limits.arenaDragons.empty() ? MostDragons(limits)
                                                  : limits.arenaDragons[static_cast<size_t>(arena)];
}

using Rule = std::function<std::optional<std::string>(const SaveValue&, const SaveValues&, const SaveLimits&)>;

// Checks the type first, so the inner check only sees integers. An empty check accepts any
// integer.
Rule Integer(std::function<std::optional<std::string>(int32_t, const SaveValues&, const SaveLimits&)> check) {
  return [check](const SaveValue& v, const SaveValues& all, const SaveLimits& limits) -> std::optional<std::string> {
    const int32_t* i = std::get_if<int32_t>(&v);
    if (!i) return "must be an integer, not " + Shown(v);
    return check ? check(*i, all, limits) : std::nullopt;
  };
}

// Unlike Integer, this calls check without testing it, so it must not be empty.
Rule Text(std::function<std::optional<std::string>(const std::string&)> check) {
  return [check](const SaveValue& v, const SaveValues&, const SaveLimits&) -> std::optional<std::string> {
    const std::string* s = std::get_if<std::string>(&v);
    if (!s) return "must be a text, not " + Shown(v);
    return check(*s);
  };
}

Rule NotNegative() {
  return Integer([](int32_t v, const SaveValues&, const SaveLimits&) {
    return Range(v, 0, std::numeric_limits<int32_t>::max(), "");
  });
}

// The rule of every key the game reads; keys not here are the game's business elsewhere or none.
const std::map<std::string, Rule>& Rules() {
  // Built on the first call and kept. The limits come in with each call and are not captured, so
  // one table serves any limits.
  static const std::map<std::string, Rule> rules = [] {
    std::map<std::string, Rule> r;
    r[Constants::TRUCK_SPAWN_LEVEL] = NotNegative();
    for (const char* key : {Constants::TIER_01_MERGE_LEVEL, Constants::TIER_02_MERGE_LEVEL,
                            Constants::TIER_03_MERGE_LEVEL, Constants::TIER_04_MERGE_LEVEL}) {
      r[key] = NotNegative();
    }
    r[Constants::INCOME_LEVEL] = Integer([](int32_t v, const SaveValues&, const SaveLimits& l) {
      return l.incomeLevels > 0 ? Range(v, 0, l.incomeLevels - 1, "the income levels of the balance table")
                                : Range(v, 0, std::numeric_limits<int32_t>::max(), "");
    });
    r[Constants::ARENA_LEVEL] = Integer([](int32_t v, const SaveValues&, const SaveLimits& l) {
      return l.arenas > 0 ? Range(v, 0, l.arenas - 1, "the village has " + std::to_string(l.arenas) + " arenas")
                          : Range(v, 0, std::numeric_limits<int32_t>::max(), "");
    });
    r["CURRENT_CAMERA_POINT_INDEX"] = Integer([](int32_t v, const SaveValues&, const SaveLimits& l) {
      return l.cameraViews > 0 ? Range(v, -1, l.cameraViews - 1, "the camera views, -1 for none")
                               : Range(v, -1, std::numeric_limits<int32_t>::max(), "");
    });
    // Only whether it is there counts.
    r[Constants::IS_FIRST_PLAY] = [](const SaveValue&, const SaveValues&, const SaveLimits&) {
      return std::optional<std::string>();
    };
    for (int32_t tier = 1; tier <= kTiers; ++tier) {
      // Bounds one tier alone by the whole room; CheckSaveValues tests the sum.
      r[Constants::TrucksWithLevelCountKey(tier)] = Integer([](int32_t v, const SaveValues& all, const SaveLimits& l) {
        int32_t room = RoomFor(all, l);
        if (room <= 0) return Range(v, 0, std::numeric_limits<int32_t>::max(), "");
        return Range(v, 0, room, "the paths of the saved arena hold " + std::to_string(room) + " dragons");
      });
    }
    r[Constants::CURRENCY] = Text(MoneyFault);
    for (const char* key : {Constants::LEVEL, Constants::TOTAL_LEVEL, "Total Coins"}) {
      r[key] = Text([](const std::string& s) { return SavedValueFault<int32_t>(s, "integer"); });
    }
    for (const char* key : {"Sound", "Music"}) {
      r[key] = Text([](const std::string& s) { return SavedValueFault<bool>(s, "switch"); });
    }
    return r;
  }();
  return rules;
}

}  // namespace

std::string Clipped(const std::string& text, size_t bytes) { return Content::ShownInput(text, bytes); }

std::vector<SaveFault> CheckSaveValues(const SaveValues& values, const SaveLimits& limits) {
  std::vector<SaveFault> faults;
  // 64 bits wide, so adding up int32 counts cannot overflow.
  int64_t dragons = 0;
  std::string lastTier;
  for (const auto& [key, value] : values) {
    std::optional<std::string> fault;
    if (auto rule = Rules().find(key); rule != Rules().end()) {
      fault = rule->second(value, values, limits);
    } else if (int64_t index = PathIndexOf(key); index >= 0) {
      const int32_t* v = std::get_if<int32_t>(&value);
      if (!v) {
        fault = "must be an integer, not " + Shown(value);
      } else if (static_cast<size_t>(index) < limits.pathMaxima.size()) {
        // An index beyond pathMaxima has no known bound and gets only the type check. The message
        // counts paths from 1, the key from 0.
        int32_t most = limits.pathMaxima[static_cast<size_t>(index)];
        fault = Range(*v, 0, most, "path " + std::to_string(index + 1) + " holds at most " + std::to_string(most));
      }
    }
    if (fault) faults.push_back({key, *fault});
    if (TierOf(key) != 0) {
      // Negative counts are left out, as they would hide a surplus in the other tiers.
      if (const int32_t* v = std::get_if<int32_t>(&value); v && *v > 0) {
        dragons += *v;
        lastTier = key;
      }
    }
  }
  int32_t room = RoomFor(values, limits);
  // The sum is reported only when no tier has a fault of its own, so one excess is not named
  // twice. With room for 10, counts of 6 and 7 each fit, but their 13 raises a fault on the last
  // tier key with dragons.
  bool eachFits = std::none_of(faults.begin(), faults.end(), [](const SaveFault& f) { return TierOf(f.key) != 0; });
  if (room > 0 && dragons > room && eachFits) {
    faults.push_back({lastTier, "the dragons of every tier add up to " + std::to_string(dragons) + ", more than the " +
                                    std::to_string(room) + " the paths of the saved arena hold"});
  }
  // The loop follows the map's key order, but the fault for the sum was appended at the end. No
  // key has two faults, so ties cannot arise.
  std::sort(faults.begin(), faults.end(), [](const SaveFault& a, const SaveFault& b) { return a.key < b.key; });
  return faults;
}

// Looks at keys alone, so a known key with an unusable value still counts; an empty save gives
// false.
bool HoldsProgress(const SaveValues& values) {
  return std::any_of(values.begin(), values.end(), [](const auto& entry) {
    return Rules().count(entry.first) != 0 || PathIndexOf(entry.first) >= 0;
  });
}

SaveValues ClampedDragonCounts(const SaveValues& values, const SaveLimits& limits) {
  SaveValues changed;
  int64_t room = RoomFor(values, limits);
  if (room <= 0) return changed;
  // With room for 10 and counts of 4, 5 and 6 in tiers 3, 2 and 1, the first two stay and tier 1
  // is cut to 1, the only entry returned. The loop runs on when the room is used up, since lower
  // tiers must then be set to 0.
  for (int32_t tier = kTiers; tier >= 1; --tier) {
    std::string key = Constants::TrucksWithLevelCountKey(tier);
    auto it = values.find(key);
    if (it == values.end()) continue;
    const int32_t* count = std::get_if<int32_t>(&it->second);
    // A text is skipped and takes up no room.
    if (!count) continue;
    // A negative count becomes 0. Since kept never exceeds room, room stays at 0 or above, which
    // clamp needs for its bounds.
    int64_t kept = std::clamp<int64_t>(*count, 0, room);
    room -= kept;
    if (kept != *count) changed[key] = static_cast<int32_t>(kept);
  }
  return changed;
}

}  // namespace Pelmora::App
