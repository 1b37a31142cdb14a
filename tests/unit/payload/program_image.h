// A stand-in for the installer program in front of a payload: the smallest PE headers that say
// where the image ends, and filler.
#pragma once

#include <cstdint>
#include <string>

namespace programimage {

// Little-endian fields, written through replace() so the string's bounds are known at every write.
inline void PutU16(std::string& s, size_t at, uint16_t v) {
  const char bytes[2] = {char(v & 0xFF), char(v >> 8)};
  s.replace(at, 2, bytes, 2);
}
inline void PutU32(std::string& s, size_t at, uint32_t v) {
  char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = char((v >> (8 * i)) & 0xFF);
  s.replace(at, 4, bytes, 4);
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

// `file` (opening with ProgramImage's headers) signed as signing leaves it: `padding` zero bytes,
// then a certificate table of `table_size` bytes (its first 4 bytes its length), recorded in the
// security directory.
inline std::string Signed(std::string file, size_t padding, uint32_t table_size = 64) {
  constexpr size_t kDirectory = 88 + 96 + 8 * 4;  // the security entry of the PE32 header
  PutU32(file, 88 + 92, 16);                       // NumberOfRvaAndSizes
  file.append(padding, '\0');
  PutU32(file, kDirectory, static_cast<uint32_t>(file.size()));
  PutU32(file, kDirectory + 4, table_size);
  std::string table(table_size, '\x30');
  PutU32(table, 0, table_size);
  return file + table;
}

// A signed file grown after signing, as the signature allows: `extra` appended to its certificate
// table, whose length and directory size take it in.
inline std::string GrownTable(std::string signed_file, const std::string& extra) {
  constexpr size_t kDirectory = 88 + 96 + 8 * 4;
  const uint32_t at = uint8_t(signed_file[kDirectory]) | uint8_t(signed_file[kDirectory + 1]) << 8 |
                      uint8_t(signed_file[kDirectory + 2]) << 16 |
                      uint32_t(uint8_t(signed_file[kDirectory + 3])) << 24;
  signed_file += extra;
  const uint32_t size = static_cast<uint32_t>(signed_file.size() - at);
  PutU32(signed_file, at, size);
  PutU32(signed_file, kDirectory + 4, size);
  return signed_file;
}

}  // namespace programimage
