/*
 * Turns one bool, int or uint into a fixed run of records and back. The WriteBoxedValue overloads
 * and ReadBoxedValue specializations pick a Primitive and convert to or from a raw uint32_t, and
 * Write and Read do the rest. Read checks the fields in the order Write puts them, so a change of
 * layout has to be made in both. A mismatch or an early end leaves through Reader::Fail as
 * std::invalid_argument.
 */
#include "core/binary_value_stream.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace Pelmora::HCPelmoraCore {

namespace {

constexpr uint8_t kHeaderRecord = 0;
constexpr uint8_t kSystemClassWithMembersAndTypes = 4;
constexpr uint8_t kMessageEnd = 11;
constexpr uint8_t kBinaryTypePrimitive = 0;
constexpr uint8_t kPrimitiveBoolean = 1;
constexpr uint8_t kPrimitiveInt32 = 8;
constexpr uint8_t kPrimitiveUInt32 = 15;
constexpr std::string_view kMemberName = "m_value";

struct Primitive {
  std::string_view className;
  uint8_t code;
  // Bytes the value takes in the stream; at most 4, since it is shifted out of and into a
  // uint32_t.
  size_t size;
};

constexpr Primitive kBoolean{"System.Boolean", kPrimitiveBoolean, 1};
constexpr Primitive kInt32{"System.Int32", kPrimitiveInt32, 4};
constexpr Primitive kUInt32{"System.UInt32", kPrimitiveUInt32, 4};

// Lowest byte first on any machine. Through the unsigned cast, -1 goes out as FF FF FF FF.
void PutInt32(std::vector<uint8_t>& out, int32_t v) {
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// The length takes one byte and must stay below 128, because Reader::String refuses a set high
// bit. "System.Int32" goes out as 12 and its 12 characters.
void PutString(std::vector<uint8_t>& out, std::string_view s) {
  out.push_back(static_cast<uint8_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

std::vector<uint8_t> Write(const Primitive& type, uint32_t raw) {
  std::vector<uint8_t> out;
  // The fixed fields add up to 38 bytes, so an int takes 38 + 12 + 4 = 54 and the vector does not
  // regrow.
  out.reserve(40 + type.className.size() + type.size);
  out.push_back(kHeaderRecord);
  PutInt32(out, 1);   // root object id
  PutInt32(out, -1);  // header id
  PutInt32(out, 1);   // major version
  PutInt32(out, 0);   // minor version
  out.push_back(kSystemClassWithMembersAndTypes);
  PutInt32(out, 1);  // object id
  PutString(out, type.className);
  PutInt32(out, 1);  // member count
  PutString(out, kMemberName);
  out.push_back(kBinaryTypePrimitive);
  out.push_back(type.code);
  // Only the low type.size bytes go out: the int 300 as 2C 01 00 00, a true as 01.
  for (size_t i = 0; i < type.size; ++i) out.push_back(static_cast<uint8_t>(raw >> (8 * i)));
  out.push_back(kMessageEnd);
  return out;
}

// A cursor over the caller's vector, which is held by reference and so must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : _bytes(bytes) {}

  uint8_t Byte(const char* what) {
    Need(1, what);
    return _bytes[_at++];
  }
  int32_t Int32(const char* what) {
    Need(4, what);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{_bytes[_at + static_cast<size_t>(i)]} << (8 * i);
    _at += 4;
    return static_cast<int32_t>(v);
  }
  std::string String(const char* what) {
    size_t start = _at;
    uint8_t n = Byte(what);
    // The error points at `start`, the length byte, because Byte has already moved _at past it.
    if (n & 0x80) Fail(start, std::string(what) + " is longer than the stream's strings may be");
    Need(n, what);
    std::string s(_bytes.begin() + static_cast<std::ptrdiff_t>(_at),
                  _bytes.begin() + static_cast<std::ptrdiff_t>(_at + n));
    _at += n;
    return s;
  }
  // `at` comes from the caller because the read has already moved _at past the value.
  void Expect(int32_t got, int32_t want, size_t at, const char* what) {
    if (got != want) Fail(at, std::string(what) + " is " + std::to_string(got) + ", expected " + std::to_string(want));
  }
  size_t at() const { return _at; }
  bool AtEnd() const { return _at == _bytes.size(); }
  [[noreturn]] void Fail(size_t at, const std::string& message) const {
    throw std::invalid_argument("not a saved value: " + message + " (byte " + std::to_string(at) + ")");
  }

 private:
  void Need(size_t n, const char* what) {
    // _at never passes the end, so the subtraction cannot wrap.
    if (_bytes.size() - _at < n) Fail(_at, std::string("the stream ends before ") + what);
  }
  const std::vector<uint8_t>& _bytes;
  size_t _at = 0;
};

// Takes r.at() in a statement of its own before each field: the order in which arguments are
// evaluated is unspecified, and the error must name the field's first byte.
uint32_t Read(const std::vector<uint8_t>& bytes, const Primitive& want) {
  Reader r(bytes);
  size_t at = r.at();
  r.Expect(r.Byte("the header record"), kHeaderRecord, at, "the first record type");
  at = r.at();
  // Only the id the writer uses is read, so that one value has exactly one stored text.
  int32_t rootId = r.Int32("the root object id");
  r.Expect(rootId, 1, at, "the root object id");
  at = r.at();
  r.Expect(r.Int32("the header id"), -1, at, "the header id");
  at = r.at();
  r.Expect(r.Int32("the major version"), 1, at, "the major version");
  at = r.at();
  r.Expect(r.Int32("the minor version"), 0, at, "the minor version");
  at = r.at();
  r.Expect(r.Byte("the class record"), kSystemClassWithMembersAndTypes, at, "the second record type");
  at = r.at();
  r.Expect(r.Int32("the object id"), rootId, at, "the object id");
  at = r.at();
  std::string className = r.String("the class name");
  if (className != want.className) {
    bool known = className == kBoolean.className || className == kInt32.className || className == kUInt32.className;
    r.Fail(at, "it holds " + (known ? className : "an unknown type \"" + className + "\"") + ", expected " +
                   std::string(want.className));
  }
  at = r.at();
  r.Expect(r.Int32("the member count"), 1, at, "the member count");
  at = r.at();
  if (r.String("the member name") != kMemberName) r.Fail(at, "the member is not \"m_value\"");
  at = r.at();
  r.Expect(r.Byte("the member's binary type"), kBinaryTypePrimitive, at, "the member's binary type");
  at = r.at();
  r.Expect(r.Byte("the member's primitive type"), want.code, at, "the member's primitive type");
  at = r.at();
  uint32_t raw = 0;
  for (size_t i = 0; i < want.size; ++i) raw |= uint32_t{r.Byte("the value")} << (8 * i);
  // Write stores a bool as 0 or 1 only; accepting 2 would give true a second stored form.
  if (want.code == kPrimitiveBoolean && raw > 1) r.Fail(at, "the bool value is " + std::to_string(raw));
  at = r.at();
  r.Expect(r.Byte("the message end"), kMessageEnd, at, "the last record type");
  if (!r.AtEnd()) r.Fail(r.at(), "bytes follow the message end");
  return raw;
}

}  // namespace

std::vector<uint8_t> WriteBoxedValue(bool value) { return Write(kBoolean, value ? 1 : 0); }
// Negative ints travel as their 32-bit pattern: -1 becomes 0xFFFFFFFF here, and the cast in
// ReadBoxedValue<int32_t> turns it back.
std::vector<uint8_t> WriteBoxedValue(int32_t value) { return Write(kInt32, static_cast<uint32_t>(value)); }
std::vector<uint8_t> WriteBoxedValue(uint32_t value) { return Write(kUInt32, value); }

template <>
bool ReadBoxedValue<bool>(const std::vector<uint8_t>& bytes) {
  return Read(bytes, kBoolean) != 0;
}
template <>
int32_t ReadBoxedValue<int32_t>(const std::vector<uint8_t>& bytes) {
  return static_cast<int32_t>(Read(bytes, kInt32));
}
template <>
uint32_t ReadBoxedValue<uint32_t>(const std::vector<uint8_t>& bytes) {
  return Read(bytes, kUInt32);
}

}  // namespace Pelmora::HCPelmoraCore
