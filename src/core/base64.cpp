#include "core/base64.h"

#include <stdexcept>
#include <string>

namespace Pelmora::HCPelmoraCore {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A byte of the text as an error names it: a printable one as itself, any other by its value,
// so that a NUL or a line break never cuts or splits the message.
std::string Shown(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) return std::string("character '") + c + "'";
  const char* digits = "0123456789abcdef";
  return std::string("byte 0x") + digits[byte >> 4] + digits[byte & 15];
}
}  // namespace

std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<uint8_t> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    throw std::invalid_argument("not valid Base64: its length " + std::to_string(text.size()) +
                                " is not a multiple of 4");
  }
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    for (size_t j = 0; j < 4; ++j) {
      size_t at = i + j;
      char c = text[at];
      int s = Sextet(c);
      if (s < 0) {
        bool inPadding = c == '=' && at >= text.size() - padding;
        if (!inPadding) {
          throw std::invalid_argument("not valid Base64: unexpected " + Shown(c) + " at position " +
                                      std::to_string(at));
        }
        s = 0;
      }
      v = (v << 6) | static_cast<uint32_t>(s);
    }
    // The bits a padded group leaves over must be zero, or two texts would decode alike.
    bool last = i + 4 == text.size();
    uint32_t unused = !last || padding == 0 ? 0 : padding == 1 ? v & 0xFFu : v & 0xFFFFu;
    if (unused != 0) {
      throw std::invalid_argument("not valid Base64: non-zero bits in the padded group at position " +
                                  std::to_string(i));
    }
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
  }
  // The padding's bytes go (erase, not resize: the vector only shrinks here).
  out.erase(out.end() - static_cast<std::ptrdiff_t>(padding), out.end());
  return out;
}

}  // namespace Pelmora::HCPelmoraCore
