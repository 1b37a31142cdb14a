#include "platform/text.h"

namespace platform {
namespace {

// Windows-1252 bytes 0x80-0x9F; the five unassigned ones read as the C1 control of their value,
// as Windows reads them. Every other byte is the Unicode character of its value.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of `unit`; -1 when it needs an escape (U+0081 too, as 0x81 starts one).
int ToByte(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit) return unit == 0x81 ? -1 : 0x80 + i;
  }
  return -1;
}

// The unit of the escape at `text[at]`; -1 when there is none, or it is one the conversion
// never makes (a unit that has its own byte).
long EscapedUnit(std::string_view text, size_t at) {
  if (text.size() - at < kEscapeSize || text[at] != kEscapeByte) return -1;
  const auto b = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (b(1) < 0x80 || b(1) > 0x83 || b(2) < 0x80 || b(3) < 0x80) return -1;
  const char16_t unit = char16_t((b(1) & 0x03) << 14 | (b(2) & 0x7F) << 7 | (b(3) & 0x7F));
  return ToByte(unit) < 0 ? long{unit} : -1;
}

}  // namespace

char16_t Windows1252Unit(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t{byte};
}

Utf16 ToUtf16(std::string_view text) {
  Utf16 out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const long unit = EscapedUnit(text, at);
    if (unit >= 0) {
      out += Utf16Unit(unit);
      at += kEscapeSize;
    } else {
      out += Utf16Unit(Windows1252Unit(static_cast<unsigned char>(text[at])));
      ++at;
    }
  }
  return out;
}

std::string FromUtf16(Utf16View text) {
  std::string out;
  out.reserve(text.size());
  for (Utf16Unit wide_unit : text) {
    const char16_t unit = char16_t(wide_unit);
    const int byte = ToByte(unit);
    if (byte >= 0) {
      out += char(byte);
    } else {
      out += kEscapeByte;
      out += char(0x80 | (unit >> 14));
      out += char(0x80 | ((unit >> 7) & 0x7F));
      out += char(0x80 | (unit & 0x7F));
    }
  }
  return out;
}

size_t CharacterSize(std::string_view text, size_t at) {
  return EscapedUnit(text, at) >= 0 ? kEscapeSize : 1;
}

bool HoldsEscape(std::string_view text) {
  for (size_t at = 0; at < text.size(); ++at) {
    if (EscapedUnit(text, at) >= 0) return true;
  }
  return false;
}

size_t Utf16Length(std::string_view text) {
  size_t units = 0;
  for (size_t at = 0; at < text.size(); at += CharacterSize(text, at)) ++units;
  return units;
}

}  // namespace platform
