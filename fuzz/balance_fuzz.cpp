// The balance loader: any text either loads or fails with the loader's own error, one short
// line; nothing else escapes it.

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "content/balance_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    Pelmora::Content::LoadGameBalanceData(text, "fuzz.json");
  } catch (const std::runtime_error& e) {
    if (std::string_view(e.what()).size() > 400) std::abort();
  }
  return 0;
}
