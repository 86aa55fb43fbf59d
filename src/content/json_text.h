#pragma once
// Content side only: a JSON value as a fault message shows it.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Pelmora::Content {

// `value` as written, cut to 40 characters; a list of plain values of up to eight entries as
// written, a longer or nested list as "a list of N entries", an object as "an object". Never
// walks into nested values, so a file nested a million levels deep gets its message all the same.
std::string ShortJson(const nlohmann::json& value);

// A piece of outside input (a name, a key, a word of a script) as a message quotes it: at most
// `shown` bytes as written (a control byte is written as \xNN, four bytes), then "...", so that
// no line grows without bound and no raw control byte reaches a terminal.
std::string ShownInput(std::string_view input, size_t shown = 80);

// A value as a message names it without showing it ("a text", "a list", ...): for fields that
// hold a secret, whose value a message must never echo.
std::string KindOfJson(const nlohmann::json& value);

// Parses JSON text as nlohmann::json::parse does (throwing its parse_error), and lists in
// `duplicates` every key that appears a second time in one object ("name" in "objects[3]"...:
// just the key, quoted as ShownInput does), where the parser would silently keep the last.
nlohmann::json ParseJsonNoDuplicates(std::string_view text, std::vector<std::string>& duplicates);

}  // namespace Pelmora::Content
