#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using platform::FromUtf16;
using platform::ToUtf16;

TEST(ProgramText, WindowsCharactersKeepTheirBytesAndOthersTravelWhole) {
  struct Case {
    std::u16string wide;
    std::string text;  // program text
  };
  const Case cases[] = {
      {u"C:\\Program Files\\a.txt", "C:\\Program Files\\a.txt"},
      {u"Répertoire €‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ÿ", "R\xE9pertoire \x80\x82\x83\x84\x85\x86\x87\x88"
                                                   "\x89\x8A\x8B\x8C\x8E\x91\x92\x93\x94\x95\x96"
                                                   "\x97\x98\x99\x9A\x9B\x9C\x9E\x9F \xFF"},
      // Four of the five unassigned bytes read as their C1 control and come back as the byte.
      {u"\u008D\u008F\u0090\u009D", "\x8D\x8F\x90\x9D"},
      // The rest need escapes: the fifth, the other C1 controls, every other script.
      {u"\u0081", "\x81\x80\x81\x81"},
      {u"\u0080", "\x81\x80\x81\x80"},
      {u"И", "\x81\x80\x88\x98"},                     // U+0418
      {u"\uFFFF", "\x81\x83\xFF\xFF"},
      {u"\U0001F600", "\x81\x83\xB0\xBD\x81\x83\xBC\x80"},  // a surrogate pair: two escapes
      {u"\xD800", "\x81\x83\xB0\x80"},                      // an unpaired surrogate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FromUtf16(c.wide), c.text);
    EXPECT_EQ(ToUtf16(c.text), c.wide);
    EXPECT_EQ(platform::Utf16Length(c.text), c.wide.size());
    EXPECT_EQ(platform::HoldsEscape(c.text), c.text.find('\x81') != std::string::npos);
  }
  const std::u16string user = u"C:\\users\\Иван\\Desktop\\Łódź.lnk";
  const std::string text = FromUtf16(user);
  EXPECT_EQ(ToUtf16(text), user);
  EXPECT_EQ(text.substr(0, 9), "C:\\users\\");
  EXPECT_EQ(text.find_last_of('\\'), text.size() - 15) << "no escape holds a backslash";
  EXPECT_EQ(platform::CharacterSize(text, 9), platform::kEscapeSize);
  EXPECT_EQ(platform::CharacterSize(text, 0), 1u);
}

TEST(ProgramText, OnlyEscapesTheConversionMakesAreReadAsEscapes) {
  // A stored path of a damaged or hand-made installer must not smuggle a "\" or a "." past the
  // path rule inside an escape: such a 0x81 is U+0081 and its bytes are themselves.
  const std::string climbing = "C:\\a\\\x81\x80\x80\xDC\x81\x80\x80\xAE";  // "\" and "." escaped
  EXPECT_EQ(ToUtf16(climbing), u"C:\\a\\\u0081\u20AC\u20AC\u00DC\u0081\u20AC\u20AC\u00AE");
  EXPECT_FALSE(platform::HoldsEscape(climbing));
  EXPECT_EQ(platform::CharacterSize(climbing, 5), 1u);
  // Cut short, or a unit beyond 16 bits: no escape either.
  EXPECT_EQ(ToUtf16("\x81\x80\x88"), u"\u0081\u20AC\u02C6");
  EXPECT_EQ(ToUtf16("\x81\x84\x80\x80"), u"\u0081\u201E\u20AC\u20AC");
  EXPECT_EQ(ToUtf16(""), u"");
  EXPECT_EQ(FromUtf16(u""), "");
}

}  // namespace
