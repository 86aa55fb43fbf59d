#pragma once
// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmora::HCPelmoraCore {

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Throws std::invalid_argument naming the first fault (length, character, padding).
std::vector<uint8_t> Base64Decode(std::string_view text);

}  // namespace Pelmora::HCPelmoraCore
