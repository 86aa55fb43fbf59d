// Base64: a text that decodes is the one text of its bytes (it encodes back to itself), and
// every other text is refused with the decoder's error.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "core/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    std::vector<uint8_t> bytes = Pelmora::HCPelmoraCore::Base64Decode(text);
    if (Pelmora::HCPelmoraCore::Base64Encode(bytes) != text) std::abort();
  } catch (const std::invalid_argument&) {}
  return 0;
}
