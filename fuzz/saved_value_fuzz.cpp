// Saved texts: a text that decodes as a bool, an int or a uint is exactly the text that value
// is saved as; every other text is refused with the decoding error.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "core/savable_value.h"

namespace {

template <class T>
void Check(const std::string& text) {
  try {
    T value = Pelmora::HCPelmoraCore::DecodeSavedValue<T>(text);
    if (Pelmora::HCPelmoraCore::EncodeSavedValue(value) != text) std::abort();
  } catch (const std::invalid_argument&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Check<bool>(text);
  Check<int32_t>(text);
  Check<uint32_t>(text);
  return 0;
}
