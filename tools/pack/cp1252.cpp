#include "tools/pack/cp1252.h"

#include <cstdint>
#include <cstdio>

#include "platform/text.h"

namespace pack {
namespace {

// The code point of byte `b`; an unassigned byte of 0x80 to 0x9F keeps its own value.
uint32_t FromByte(unsigned char b) { return platform::Windows1252Unit(b); }

// One of the five bytes of 0x80 to 0x9F that Windows-1252 leaves without a character.
bool Unassigned(unsigned char b) { return b >= 0x80 && b < 0xA0 && FromByte(b) == b; }

// The byte of code point `cp`; none for U+0000 and for the C1 controls of the unassigned bytes,
// which a stored path may not hold.
std::optional<unsigned char> ToByte(uint32_t cp) {
  if (cp == 0) return std::nullopt;
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
  for (int b = 0x80; b < 0xA0; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    if (!Unassigned(byte) && FromByte(byte) == cp) return byte;
  }
  return std::nullopt;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string CodePoint(uint32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Decodes the UTF-8 sequence at `text[i]` into `cp` and its byte count; false when it is not
// UTF-8 (a stray byte, a cut sequence, an overlong form, a surrogate, a value past U+10FFFF).
bool DecodeUtf8(const std::string& text, size_t i, uint32_t& cp, size_t& length) {
  auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    cp = b, length = 1;
  } else if ((b & 0xE0) == 0xC0) {
    cp = b & 0x1F, length = 2;
  } else if ((b & 0xF0) == 0xE0) {
    cp = b & 0x0F, length = 3;
  } else if ((b & 0xF8) == 0xF0) {
    cp = b & 0x07, length = 4;
  } else {
    return false;
  }
  if (i + length > text.size()) return false;
  for (size_t k = 1; k < length; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  return cp >= kMin[length] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
}

void AppendEscape(std::string& out, const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  out += buffer;
}

}  // namespace

std::optional<std::string> Utf8ToCp1252(const std::string& text, std::string* bad) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t length = 0;
    if (!DecodeUtf8(text, i, cp, length)) {
      if (bad) *bad = "invalid UTF-8 at byte " + std::to_string(i + 1);
      return std::nullopt;
    }
    auto byte = ToByte(cp);
    if (!byte) {
      if (bad) *bad = CodePoint(cp);
      return std::nullopt;
    }
    out += static_cast<char>(*byte);
    i += length;
  }
  return out;
}

std::string Cp1252ToUtf8(const std::string& bytes) {
  std::string out;
  for (char c : bytes) AppendUtf8(out, FromByte(static_cast<unsigned char>(c)));
  return out;
}

std::string FoldCaseCp1252(std::string path) {
  for (char& c : path) {
    auto b = static_cast<unsigned char>(c);
    if (b >= 'a' && b <= 'z') b -= 0x20;
    else if (b >= 0xE0 && b <= 0xFE && b != 0xF7) b -= 0x20;  // a-grave to thorn
    else if (b == 0x9A || b == 0x9C || b == 0x9E) b -= 0x10;  // s, oe, z with caron/ligature
    else if (b == 0xFF) b = 0x9F;                             // y with diaeresis
    c = static_cast<char>(b);
  }
  return path;
}

std::string EscapedUtf8(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    uint32_t cp = 0;
    size_t length = 0;
    if (!DecodeUtf8(text, i, cp, length)) {
      AppendEscape(out, "\\x%02X", static_cast<unsigned char>(text[i]));
      ++i;
      continue;
    }
    if (cp < 0x20 || cp == 0x7F) {
      AppendEscape(out, "\\x%02X", cp);
    } else if (cp >= 0x80 && cp < 0xA0) {
      AppendEscape(out, "\\u%04X", cp);
    } else {
      out.append(text, i, length);
    }
    i += length;
  }
  return out;
}

std::string EscapedCp1252(const std::string& bytes) {
  std::string out;
  for (size_t at = 0; at < bytes.size();) {
    if (platform::CharacterSize(bytes, at) == platform::kEscapeSize) {
      // Characters Windows-1252 lacks, as the installer carries them (platform/text.h): shown as
      // themselves, as the installer's failure report shows them. A surrogate pair is two escapes.
      size_t end = at;
      while (end < bytes.size() && platform::CharacterSize(bytes, end) == platform::kEscapeSize)
        end += platform::kEscapeSize;
      const platform::Utf16 units = platform::ToUtf16(std::string_view(bytes).substr(at, end - at));
      for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
          AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
          ++i;
        } else if (unit >= 0xD800 && unit < 0xE000) {
          AppendEscape(out, "\\u%04X", unit);  // a surrogate alone is no character
        } else {
          AppendUtf8(out, unit);
        }
      }
      at = end;
      continue;
    }
    const auto b = static_cast<unsigned char>(bytes[at++]);
    if (b < 0x20 || b == 0x7F || Unassigned(b)) {
      AppendEscape(out, "\\x%02X", b);
    } else {
      AppendUtf8(out, FromByte(b));
    }
  }
  return out;
}

}  // namespace pack
