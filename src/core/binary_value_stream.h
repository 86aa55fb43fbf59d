#pragma once
// The binary stream of one boxed bool, int or uint as the game's saved values store it: a
// serialization header, one system-class record with a single member "m_value", and the
// message end. All integers little-endian.

#include <cstdint>
#include <vector>

namespace Pelmora::HCPelmoraCore {

std::vector<uint8_t> WriteBoxedValue(bool value);
std::vector<uint8_t> WriteBoxedValue(int32_t value);
std::vector<uint8_t> WriteBoxedValue(uint32_t value);

// Read the stream back; throw std::invalid_argument naming the byte offset of the first fault
// or the type found when it is not the one asked for.
template <class T>
T ReadBoxedValue(const std::vector<uint8_t>& bytes);

}  // namespace Pelmora::HCPelmoraCore
