#pragma once
// Reads the balance table from its JSON form.

#include <string>
#include <string_view>

#include "economy/game_balance_data.h"

namespace Pelmora::Content {

// Parses `json`; `source` names it in errors. Every field must be present: price tables as
// non-empty arrays of whole, non-negative amounts; incomes as numbers; colours as [r, g, b, a].
// Throws std::runtime_error "<source>: <field>: <fault>" on the first fault, parser faults (a
// number that overflows, a syntax error) included; nothing may nest deeper than an array in a
// field, and a message shows a value only by its kind or a short prefix.
GameBalanceData LoadGameBalanceData(std::string_view json, const std::string& source);

// The table embedded from data/balance.json.
GameBalanceData LoadDefaultGameBalanceData();

}  // namespace Pelmora::Content
