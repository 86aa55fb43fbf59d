/*
 * Keeps play statistics as one text of name=value pairs joined by semicolons, and lays them out as
 * labelled lines for display. Encode and Decode both walk the fields through Visit, so a name or
 * field changed there changes for both. Decode throws on malformed text instead of returning
 * partial results.
 */
#include "economy/game_statistics.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/number_notation.h"

namespace Pelmora::Economy {

namespace {

// Every field with its name, in the stored order; `Visit` gives one visitor both.
template <class S, class V>
void Visit(S& s, V&& v) {
  // These names are the stored keys: after a rename, Decode skips the old entry and the field
  // keeps its default.
  v("played", s.timePlayed);
  v("sessions", s.sessions);
  v("earned", s.moneyEarned);
  v("spent", s.moneySpent);
  v("payments", s.payments);
  v("dragons", s.dragonsBought);
  v("income", s.incomeUpgrades);
  v("arena", s.arenaUpgrades);
  v("merge1", s.merges[0]);
  v("merge2", s.merges[1]);
  v("merge3", s.merges[2]);
  v("merge4", s.merges[3]);
  v("tier", s.highestTier);
  v("boost", s.boostTime);
  v("away", s.timeAway);
  v("earnedAway", s.earnedAway);
  v("first", s.firstPlayed);
}

template <class T>
void Append(std::string& out, const char* name, T value) {
  char buf[32];
  // Without a precision, to_chars writes the shortest text that reads back to the same
  // floating-point value.
  auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
  if (!out.empty()) out += ';';
  out += name;
  out += '=';
  out.append(buf, end);
}

// Succeeds only if the whole text is a number of at least 0, so "12x" and "" fail; on failure the
// target is left untouched.
template <class T>
bool Read(std::string_view text, T& value) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  if constexpr (std::is_floating_point_v<T>) {
    // from_chars also accepts "inf" and "nan", which must not get into the totals.
    if (!std::isfinite(v) || v < 0) return false;
  } else {
    if (v < 0) return false;
  }
  value = v;
  return true;
}

}  // namespace

std::string GameStatistics::Encode() const {
  std::string out;
  out.reserve(256);
  Visit(*this, [&](const char* name, auto value) { Append(out, name, value); });
  return out;
}

GameStatistics GameStatistics::Decode(std::string_view text) {
  GameStatistics s;
  size_t at = 0;
  // A trailing semicolon leaves one empty field at the very end, which is skipped below, as is an
  // empty text.
  while (at <= text.size()) {
    size_t end = text.find(';', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view field = text.substr(at, end - at);
    at = end + 1;
    if (field.empty()) continue;
    size_t eq = field.find('=');
    if (eq == std::string_view::npos) {
      throw std::invalid_argument(std::string(kStatisticsKey) + ": '" + std::string(field) + "' is not name=value");
    }
    std::string_view name = field.substr(0, eq), value = field.substr(eq + 1);
    Visit(s, [&](const char* known, auto& target) {
      // A name that matches no field is ignored, and a repeated name overwrites the earlier value.
      if (name != known) return;
      if (!Read(value, target)) {
        throw std::invalid_argument(std::string(kStatisticsKey) + ": " + known + ": not a number of at least 0: '" +
                                    std::string(value) + "'");
      }
    });
  }
  return s;
}

std::string DurationText(double seconds) {
  // Negative, NaN and infinite durations show as 0s; fractions of a second are cut off.
  int64_t s = seconds > 0 && std::isfinite(seconds) ? static_cast<int64_t>(seconds) : 0;
  char buf[48];
  if (s < 60) {
    std::snprintf(buf, sizeof buf, "%llds", static_cast<long long>(s));
  } else if (s < 3600) {
    std::snprintf(buf, sizeof buf, "%lldm %02llds", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  } else {
    // Seconds are dropped from an hour up: 3725 gives "1h 02m".
    std::snprintf(buf, sizeof buf, "%lldh %02lldm", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60));
  }
  return buf;
}

std::vector<std::pair<std::string, std::string>> GameStatistics::Lines() const {
  auto money = [](double v) { return HCPelmoraCore::MoneyText::Format(v, 1, 1, true); };
  std::string merged;
  // Each entry reads from-tier>to-tier:count, so counts 5, 0, 2, 1 give "1>2:5 2>3:0 3>4:2 4>5:1".
  for (size_t i = 0; i < merges.size(); ++i) {
    if (i) merged += ' ';
    merged += std::to_string(i + 1);
    merged += '>';
    merged += std::to_string(i + 2) + ":" + std::to_string(merges[i]);
  }
  std::string first = "-";
  if (firstPlayed > 0) {
    std::time_t t = static_cast<std::time_t>(firstPlayed);
    std::tm tm{};
    // Uses UTC, so the date shown does not depend on the device's time zone; the dash stays if the
    // conversion fails.
    if (gmtime_r(&t, &tm)) {
      char buf[16];
      std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
      first = buf;
    }
  }
  return {{"Time played", DurationText(timePlayed)},
          {"Sessions", std::to_string(sessions)},
          {"Money earned", money(moneyEarned)},
          {"Money spent", money(moneySpent)},
          {"Payments", std::to_string(payments)},
          {"Dragons bought", std::to_string(dragonsBought)},
          {"Merges", merged},
          {"Highest tier", highestTier > 0 ? std::to_string(highestTier) : "-"},
          {"Income upgrades", std::to_string(incomeUpgrades)},
          {"Arena upgrades", std::to_string(arenaUpgrades)},
          {"Boost time", DurationText(boostTime)},
          {"Time away", DurationText(timeAway)},
          {"Earned away", money(earnedAway)},
          {"First played", first}};
}

}  // namespace Pelmora::Economy
