#include "tools/pack/cp1252.h"

#include <gtest/gtest.h>

#include "platform/text.h"
#include "tests/unit/pack/utf8.h"

namespace {

TEST(Cp1252, FromUtf8) {
  struct Case {
    const char* utf8;
    const char* cp1252;  // nullptr: refused
  };
  const Case cases[] = {
      {"C:\\Program Files\\a.exe", "C:\\Program Files\\a.exe"},
      {Utf8(u8"D\u00c9MO \u00e9\u00e0\u00ff"), "D\xC9MO \xE9\xE0\xFF"},
      {Utf8(u8"\u20ac \u2013 \u2019 \u0153 \u0178"), "\x80 \x96 \x92 \x9C \x9F"},
      {Utf8(u8"\u4e2d"), nullptr},     // not in the code page
      {Utf8(u8"\u0081"), nullptr},     // C1 control
      {"\xC3", nullptr},               // cut sequence
      {"\xC0\xAF", nullptr},           // overlong
      {"\xED\xA0\x80", nullptr},       // surrogate
      {"\xE9t\xE9", nullptr},          // Windows-1252 given as if UTF-8
      {Utf8(u8"\U0001F600"), nullptr},
  };
  for (const Case& c : cases) {
    auto got = pack::Utf8ToCp1252(c.utf8);
    if (c.cp1252) {
      ASSERT_TRUE(got) << c.utf8;
      EXPECT_EQ(*got, c.cp1252);
    } else {
      EXPECT_FALSE(got) << c.utf8;
    }
  }
  std::string bad;
  // The length is given because a string built from the bare literal would stop at the zero byte
  // and hold just "a".
  EXPECT_FALSE(pack::Utf8ToCp1252(std::string("a\0b", 3), &bad));
  EXPECT_EQ(bad, "U+0000");
  EXPECT_FALSE(pack::Utf8ToCp1252(Utf8(u8"x\u4e2d"), &bad));
  EXPECT_EQ(bad, "U+4E2D");
}

TEST(Cp1252, ToUtf8RoundTripsEveryByte) {
  // Starts at 1 because U+0000 is refused on the way back.
  for (int b = 1; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    std::string utf8 = pack::Cp1252ToUtf8(one);
    bool unassigned = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    // Windows-1252 assigns no character to these five bytes, so no round trip is asked of them.
    if (!unassigned) {
      EXPECT_EQ(pack::Utf8ToCp1252(utf8), one) << b;
    }
  }
  EXPECT_EQ(pack::Cp1252ToUtf8("\x80\xE9"), Utf8(u8"\u20ac\u00e9"));
}

// What list and verify print of a stored path: controls and unassigned bytes escaped, a character
// Windows-1252 lacks (as the installer carries it) shown as itself.
TEST(Cp1252, EscapedShowsControlsAsEscapesAndCarriedCharactersWhole) {
  const std::string ivan = platform::FromUtf16(u"\u0418\u0432\u0430\u043D");  // 4 escapes
  const std::string face = platform::FromUtf16(u"\U0001F600");               // a surrogate pair
  const std::string lone = platform::FromUtf16(std::u16string(1, char16_t(0xD800)));
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"C:\\a\x07" "b", "C:\\a\\x07b"},
      {"\x7F\x8D\x81", "\\x7F\\x8D\\x81"},  // a 0x81 that opens no escape is the byte
      {"\xE9t\xE9", Utf8(u8"\u00e9t\u00e9")},
      {"C:\\users\\" + ivan + "\\a.txt", Utf8(u8"C:\\users\\\u0418\u0432\u0430\u043D\\a.txt")},
      {face + "\x07", std::string(Utf8(u8"\U0001F600")) + "\\x07"},
      {lone + "x", "\\uD800x"},
  };
  for (const Case& c : cases) EXPECT_EQ(pack::EscapedCp1252(c.bytes), c.shown);
}

}  // namespace
