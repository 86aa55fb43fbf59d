// Saved values: their stored text byte for byte, when they write the store, and texts that do
// not decode.

#include <gtest/gtest.h>

#include <limits>

#include "core/base64.h"
#include "core/binary_value_stream.h"
#include "core/savable_value.h"
#include "platform/prefs/prefs_store.h"

namespace Pelmora::HCPelmoraCore {
namespace {

using Platform::MemoryPrefs;
using Platform::PrefsStore;

// Holds plain bytes and their Base64 text, the outermost layer of a saved value. The tests climb
// through the layers: Base64 first, then the byte stream that wraps one typed value, then
// SavableValue, which keeps that text in the preferences store. Reading is strict in each layer,
// and a text that fails to decode surfaces as std::invalid_argument from the SavableValue
// constructor, with the stored text left alone.
struct Base64Case {
  std::string plain, encoded;
};

TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  // The plain texts leave 0, 1 and 2 bytes over in the last group, so no padding, "==" and "=" all
  // occur. The last row adds bytes above 0x7F and the "/" character.
  const Base64Case cases[] = {{"", ""},
                              {"f", "Zg=="},
                              {"fo", "Zm8="},
                              {"foo", "Zm9v"},
                              {"foob", "Zm9vYg=="},
                              {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"},
                              {"\xff\xfe", "//4="}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes(c.plain.begin(), c.plain.end());
    EXPECT_EQ(Base64Encode(bytes), c.encoded);
    EXPECT_EQ(Base64Decode(c.encoded), bytes) << c.encoded;
  }
}

TEST(Base64Test, RejectsMalformedText) {
  // In turn: a length that is not a multiple of four, a foreign character, three padding signs,
  // data after the padding, a space, and padding at the front.
  for (const char* bad : {"Zg=", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm 9v", "=Zg="}) {
    EXPECT_THROW(Base64Decode(bad), std::invalid_argument) << bad;
  }
}

// The error says which byte and where, also for a byte that does not print: a NUL must not
// end the message before the position.
TEST(Base64Test, NamesTheUnexpectedByteAndItsPosition) {
  // The texts are std::string because one contains a NUL; its length is given explicitly, as the
  // constructor would otherwise stop at that byte. Positions count from 0. The last literal is
  // split so that the A is not read as part of the hex escape.
  const std::pair<std::string, const char*> cases[] = {
      {"Zm9v!A==", "unexpected character '!' at position 4"},
      {std::string("QQ\0=", 4), "unexpected byte 0x00 at position 2"},
      {"Zm9v\nA==", "unexpected byte 0x0a at position 4"},
      {"Zm9v\xc3\xa9"
       "A=",
       "unexpected byte 0xc3 at position 4"},
  };
  for (const auto& [text, fault] : cases) {
    try {
      Base64Decode(text);
      // Reached only when decoding did not throw.
      ADD_FAILURE() << "decoded: " << fault;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), std::string("not valid Base64: ") + fault);
    }
  }
}

// One value has exactly one text: the bits a padded group leaves over must be zero.
TEST(Base64Test, RejectsNonZeroPaddingBits) {
  // Q is 16 and R is 17, or 010000 and 010001 in bits. One byte uses the first six bits and the
  // top two of the next character, so "QQ==" and "QR==" would both yield 0x41; the left-over 0001
  // is what makes the second one invalid.
  for (const char* bad : {"QR==", "QX==", "Q/==", "Zm9=", "Zm8/Zm9=", "//5=", "//7="}) {
    EXPECT_THROW(Base64Decode(bad), std::invalid_argument) << bad;
  }
  EXPECT_EQ(Base64Decode("QQ=="), (std::vector<uint8_t>{'A'}));
  EXPECT_EQ(Base64Decode("//4="), (std::vector<uint8_t>{0xFF, 0xFE}));
}

struct StoredCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::string text;
};

// Independently written expectations: the full stored texts of three values.
TEST(SavedValueBytesTest, MatchTheStoredLayout) {
  const StoredCase cases[] = {
      {"bool true", WriteBoxedValue(true), "AAEAAAD/////AQAAAAAAAAAEAQAAAA5TeXN0ZW0uQm9vbGVhbgEAAAAHbV92YWx1ZQABAQs="},
      {"int 3", WriteBoxedValue(int32_t{3}),
       "AAEAAAD/////AQAAAAAAAAAEAQAAAAxTeXN0ZW0uSW50MzIBAAAAB21fdmFsdWUACAMAAAAL"},
      {"uint max", WriteBoxedValue(std::numeric_limits<uint32_t>::max()),
       "AAEAAAD/////AQAAAAAAAAAEAQAAAA1TeXN0ZW0uVUludDMyAQAAAAdtX3ZhbHVlAA//////Cw=="},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(c.bytes), c.text) << c.name;
  // The size depends on the type's name and the value: 38 fixed bytes, 14 for System.Boolean and 1
  // for the value make 53. For System.Int32 it is 38 + 12 + 4 = 54.
  EXPECT_EQ(cases[0].bytes.size(), 53u);
  EXPECT_EQ(cases[1].bytes.size(), 54u);
  EXPECT_EQ(cases[2].bytes.size(), 55u);
  EXPECT_EQ(cases[0].bytes[51], 1) << "true is the single byte 1";
  // The four value bytes end just before the last byte of the 55.
  EXPECT_EQ(std::vector<uint8_t>(cases[2].bytes.begin() + 50, cases[2].bytes.begin() + 54),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
  // Base64 turns each started group of three bytes into four characters: 53 and 54 bytes both need
  // 18 groups, so 72, and 55 bytes need 19, so 76.
  EXPECT_EQ(EncodeSavedValue(false).size(), 72u);
  EXPECT_EQ(EncodeSavedValue(int32_t{0}).size(), 72u);
  EXPECT_EQ(EncodeSavedValue(uint32_t{0}).size(), 76u);
}

TEST(SavedValueBytesTest, RoundTripsEdgeValues) {
  for (int32_t v : {0, 1, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    EXPECT_EQ(DecodeSavedValue<int32_t>(EncodeSavedValue(v)), v);
  }
  // 0x80000000 has just the top bit set and would turn negative if it passed through a signed
  // type.
  for (uint32_t v : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(DecodeSavedValue<uint32_t>(EncodeSavedValue(v)), v);
  for (bool v : {false, true}) EXPECT_EQ(DecodeSavedValue<bool>(EncodeSavedValue(v)), v);
}

TEST(SavedValueBytesTest, RejectsStreamsThatAreNotTheAskedType) {
  std::vector<uint8_t> good = WriteBoxedValue(int32_t{5});
  // Copies the good stream and changes one byte, so each rejection can be traced to that byte
  // alone.
  auto with = [&](size_t at, uint8_t b) {
    auto v = good;
    v[at] = b;
    return v;
  };
  // One byte short, and below one byte too long: the stream must end exactly where the value does.
  const std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  std::vector<uint8_t> trailing(good.begin(), good.end());
  trailing.insert(trailing.end(), uint8_t{0});
  // Positions count from 0 in a 54-byte stream, so 53 is its last byte.
  const std::vector<uint8_t> bad[] = {with(0, 1),  with(5, 0),     with(17, 5), with(53, 12), with(48, 15),
                                      with(47, 1), with(40, 0x4D), truncated,   trailing};
  for (const auto& b : bad) EXPECT_THROW(ReadBoxedValue<int32_t>(b), std::invalid_argument);
  EXPECT_THROW(ReadBoxedValue<bool>(good), std::invalid_argument);
  // Both types take four bytes, so the stored type name has to be compared, not just the size.
  EXPECT_THROW(ReadBoxedValue<uint32_t>(good), std::invalid_argument);
  // The same call is already required to throw above; this one checks the wording, which names
  // both types and the place.
  try {
    ReadBoxedValue<bool>(good);
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "not a saved value: it holds System.Int32, expected System.Boolean (byte 22)");
  }
  // Root and object id 2 together describe the same value as 1 and 1; only the written one is read.
  auto otherRoot = with(1, 2);
  otherRoot[18] = 2;
  EXPECT_THROW(ReadBoxedValue<int32_t>(otherRoot), std::invalid_argument);
  auto boolTwo = WriteBoxedValue(true);
  // A bool is stored as 0 or 1; another non-zero byte is refused and not taken as true.
  boolTwo[51] = 2;
  EXPECT_THROW(ReadBoxedValue<bool>(boolTwo), std::invalid_argument);
}

class SavableValueTest : public ::testing::Test {
 protected:
  // A new in-memory store for every test keeps values from one test out of the next.
  void SetUp() override { PrefsStore::Use(std::make_unique<MemoryPrefs>()); }
};

TEST_F(SavableValueTest, FirstRunWritesTheDefaultWithoutNotifying) {
  SavableValue<int32_t> level("Level", 0);
  // The key was missing, so the constructor itself has stored the default.
  EXPECT_EQ(PrefsStore::GetString("Level"), EncodeSavedValue(int32_t{0}));
  EXPECT_EQ(level.Value(), 0);
  EXPECT_EQ(level.PrevValue(), 0);
}

TEST_F(SavableValueTest, LaterRunReadsTheStoredValue) {
  PrefsStore::SetString("Level", EncodeSavedValue(int32_t{3}));
  // Clears the pending writes, so that the count checked after loading belongs to the constructor
  // alone.
  PrefsStore::Save();
  int notified = 0;
  SavableValue<int32_t> level("Level", 0);
  Platform::Subscription listening = level.OnChanged.Add([&] { ++notified; });
  EXPECT_EQ(level.Value(), 3);
  // The previous value starts as the default given to the constructor, not as the value read from
  // the store.
  EXPECT_EQ(level.PrevValue(), 0);
  EXPECT_EQ(PrefsStore::backend().PendingCount(), 0u) << "loading writes nothing";
  level.SetValue(4);
  // From the first assignment on it is the value that was replaced.
  EXPECT_EQ(level.PrevValue(), 3);
  EXPECT_EQ(PrefsStore::GetString("Level"), EncodeSavedValue(int32_t{4}));
  EXPECT_EQ(notified, 1);
}

TEST_F(SavableValueTest, AssigningTheSameValueStillWritesAndNotifies) {
  SavableValue<bool> sound("Sound", true);
  int notified = 0;
  Platform::Subscription listening = sound.OnChanged.Add([&] { ++notified; });
  // The constructor has just written the default; saving it first means that the one pending write
  // counted below comes from SetValue.
  PrefsStore::Save();
  sound.SetValue(true);
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(PrefsStore::backend().PendingCount(), 1u);
  EXPECT_EQ(sound.PrevValue(), true);
}

TEST_F(SavableValueTest, EmptyKeyIsRefused) {
  try {
    SavableValue<uint32_t> v("", 0);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Empty storeKeyPath in savableValue");
  }
}

TEST_F(SavableValueTest, UndecodableTextIsRaisedAndLeftInTheStore) {
  struct Case {
    const char* stored;
  };
  // The first text fails as Base64. The second is valid Base64 but decodes to three bytes, far too
  // few for a saved value.
  for (Case c : {Case{"not base64!"}, Case{"AAAA"}, Case{""}}) {
    PrefsStore::SetString("Total Coins", c.stored);
    PrefsStore::Save();
    try {
      SavableValue<int32_t> v("Total Coins", 0);
      ADD_FAILURE() << "no error for " << c.stored;
    } catch (const std::invalid_argument& e) {
      // rfind with position 0 can match only at the start, so this checks the prefix; the reason
      // after it differs from text to text.
      EXPECT_EQ(std::string(e.what()).rfind("The saved value \"Total Coins\" cannot be read: ", 0), 0u) << e.what();
    }
    // Only a missing key gets the default written. Writing it here would destroy the player's
    // stored text.
    EXPECT_EQ(PrefsStore::GetString("Total Coins"), c.stored) << "the unreadable text is not overwritten";
  }
  // A value of another type is just as unreadable.
  PrefsStore::SetString("Sound", EncodeSavedValue(int32_t{1}));
  // The text decodes without fault as an int, but the bool asked for does not match the stored
  // type.
  EXPECT_THROW(SavableValue<bool>("Sound", true), std::invalid_argument);
}

}  // namespace
}  // namespace Pelmora::HCPelmoraCore
