#pragma once
// The saved form of the money: the shortest text with "." that reads back to the same double.
// Saves written by older builds used the device's culture; they still read.

#include <optional>
#include <string>

namespace Pelmora::HCPelmoraCore {

// The money as saved: "." and the shortest text that reads back to the same double.
std::string MoneyToText(double money);
// A saved money text: read with "." first, then in the current culture (older saves); absent
// when it is neither, or not finite.
std::optional<double> MoneyFromText(const std::string& text);

}  // namespace Pelmora::HCPelmoraCore
