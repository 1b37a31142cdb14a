// A stand-in for the installer program in front of a payload: the smallest PE headers that say
// where the image ends, and filler.
#pragma once

#include <cstdint>
#include <string>

namespace programimage {

inline void PutU16(std::string& s, size_t at, uint16_t v) {
  s[at] = char(v & 0xFF);
  s[at + 1] = char(v >> 8);
}
inline void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// `size` bytes whose PE headers end the image at `size`: 512 bytes of headers (an "MZ" header
// pointing at "PE\0\0" at 64, a COFF header, a PE32 optional header) and, past 512, one section
// of raw data up to `size`. Below 512 bytes there is room for no headers: filler only.
inline std::string ProgramImage(uint32_t size, char filler = 'M') {
  std::string s(size, filler);
  if (size < 512) return s;
  std::fill(s.begin(), s.begin() + 512, '\0');
  s[0] = 'M';
  s[1] = 'Z';
  PutU32(s, 0x3C, 64);
  s.replace(64, 4, std::string("PE\0\0", 4));
  PutU16(s, 68, 0x14C);                // i386
  PutU16(s, 70, size > 512 ? 1 : 0);   // sections
  PutU16(s, 84, 224);                  // optional header size
  PutU16(s, 88, 0x10B);                // PE32
  PutU32(s, 88 + 60, 512);             // SizeOfHeaders
  const size_t section = 88 + 224;
  s.replace(section, 5, ".data");
  PutU32(s, section + 16, size - 512);  // SizeOfRawData
  PutU32(s, section + 20, 512);         // PointerToRawData
  return s;
}

}  // namespace programimage
