#pragma once
// Content side only: a JSON value as a fault message shows it.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace Pelmora::Content {

// `value` as written, cut to 40 characters; a list of plain values of up to eight entries as
// written, a longer or nested list as "a list of N entries", an object as "an object". Never
// walks into nested values, so a file nested a million levels deep gets its message all the same.
std::string ShortJson(const nlohmann::json& value);

}  // namespace Pelmora::Content
