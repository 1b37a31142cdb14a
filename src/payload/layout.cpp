/*
 * Converts the payload's trailer and entry headers between their fixed-size byte form and structs.
 * Both directions use the same field offsets and go through ReadU32 and WriteU32, so a change to
 * one side must be matched in the other. The parsers take bare pointers, so the caller must supply
 * a whole record.
 */
#include "payload/layout.h"

#include <cstring>

#include "platform/error.h"
#include "profile/profile.h"

namespace payload {

static_assert(sizeof(profile::kInstallerName) - 1 == kSignatureSize - 1,
              "the signature is a length byte and 13 letters");

const std::array<uint8_t, kSignatureSize> kSignature = [] {
  std::array<uint8_t, kSignatureSize> s{};
  s[0] = static_cast<uint8_t>(kSignatureSize - 1);
  // Copies the letters without their terminating zero; the assertion above keeps the lengths in
  // step.
  std::memcpy(s.data() + 1, profile::kInstallerName, kSignatureSize - 1);
  return s;
}();

// Built byte by byte, lowest first, so neither alignment nor the host's byte order matters: 78 56
// 34 12 gives 0x12345678.
uint32_t ReadU32(const uint8_t* b) {
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

void WriteU32(uint8_t* b, uint32_t v) {
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
  b[2] = static_cast<uint8_t>(v >> 16);
  b[3] = static_cast<uint8_t>(v >> 24);
}

bool HasSignature(const uint8_t* trailer) {
  return std::memcmp(trailer, kSignature.data(), kSignatureSize) == 0;
}

// Only the signature is checked; the numbers are returned as stored, so count bytes FF FF FF FF
// give -1.
std::optional<Trailer> ParseTrailer(const uint8_t* trailer) {
  if (!HasSignature(trailer)) return std::nullopt;
  Trailer t;
  t.entry_count = static_cast<int32_t>(ReadU32(trailer + kTrailerEntryCountAt));
  t.spare = ReadU32(trailer + kTrailerSpareAt);
  t.payload_start = ReadU32(trailer + kTrailerPayloadStartAt);
  return t;
}

std::array<uint8_t, kTrailerSize> SerializeTrailer(const Trailer& trailer) {
  std::array<uint8_t, kTrailerSize> out{};
  std::memcpy(out.data(), kSignature.data(), kSignatureSize);
  WriteU32(out.data() + kTrailerEntryCountAt, static_cast<uint32_t>(trailer.entry_count));
  WriteU32(out.data() + kTrailerSpareAt, trailer.spare);
  WriteU32(out.data() + kTrailerPayloadStartAt, trailer.payload_start);
  return out;
}

EntryHeader ParseEntryHeader(const uint8_t* header) {
  EntryHeader h;
  // A path that fills the whole field has no terminating zero, so the search stops at the field's
  // end.
  const void* zero = std::memchr(header, 0, kPathFieldSize);
  size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - header)
                       : kPathFieldSize;
  h.stored_path.assign(reinterpret_cast<const char*>(header), length);
  h.compressed_size = ReadU32(header + kHeaderCompressedSizeAt);
  h.uncompressed_size = ReadU32(header + kHeaderUncompressedSizeAt);
  h.stored_crc = ReadU32(header + kHeaderCrcAt);
  return h;
}

std::array<uint8_t, kEntryHeaderSize> SerializeEntryHeader(const EntryHeader& header) {
  if (header.stored_path.size() > kPathFieldSize)
    throw cw::Error("stored path longer than 260 bytes");
  // ParseEntryHeader would cut the path at this byte and return a shorter one.
  if (header.stored_path.find('\0') != std::string::npos)
    throw cw::Error("stored path holds a zero byte");
  std::array<uint8_t, kEntryHeaderSize> out{};
  std::memcpy(out.data(), header.stored_path.data(), header.stored_path.size());
  WriteU32(out.data() + kHeaderCompressedSizeAt, header.compressed_size);
  WriteU32(out.data() + kHeaderUncompressedSizeAt, header.uncompressed_size);
  WriteU32(out.data() + kHeaderCrcAt, header.stored_crc);
  return out;
}

// Cuts after the last backslash or colon: "a\b.txt" gives "b.txt", "C:b.txt" too, and "a\" an
// empty name.
std::string FileNamePart(const std::string& stored_path) {
  size_t cut = stored_path.find_last_of("\\:");
  return cut == std::string::npos ? stored_path : stored_path.substr(cut + 1);
}

}  // namespace payload
