// The installer file: the stub's program image, then one entry per product file, then a fixed
// trailer that is found only by the end of the file. All integers little-endian; texts are
// Windows-1252 bytes.
//
//   offset 0              +-------------------------------------------+
//                         | program image (extractor.exe as built)    |
//   payload_start         +-------------------------------------------+
//                         | entry 1 header, 532 bytes                 |
//                         |   0  [260] stored path, ends at first 0   |
//                         |             (no 0 byte: all 260 bytes)    |
//                         | 260  [260] segment table (segments.h), or |
//                         |            zero: no table                 |
//                         |   260 [4]  "CWSG"; other bytes: no table  |
//                         |   264 [4]  segment size S (u32, > 0)      |
//                         |   268 [4]  segment count n (u32, 2..63),  |
//                         |            n = ceil(uncompressed / S)     |
//                         |   272 [4*(n-1)] segment k = 1..n-1 starts |
//                         |            at this offset in the stream   |
//                         |            (u32, increasing, > 2,         |
//                         |            < compressed size - 4)         |
//                         |   then zero up to 519                     |
//                         |   (segment 0 starts at 2, after the zlib  |
//                         |   header; the last ends before Adler-32)  |
//                         | 520  [4]   compressed size  (u32, > 0)    |
//                         | 524  [4]   uncompressed size (u32)        |
//                         | 528  [4]   CRC-32 of the inflated file    |
//   payload_start + 532   +-------------------------------------------+
//                         | entry 1 compressed bytes: one zlib stream |
//                         |   (RFC 1950), exactly "compressed size"   |
//   + compressed size     +-------------------------------------------+
//                         | entry 2 header, 532 bytes ... and so on,  |
//                         | no gap or alignment between entries       |
//   file size - 348       +-------------------------------------------+
//                         | trailer, 348 bytes                        |
//                         |   0  [1]   13 (signature length)          |
//                         |   1  [13]  "Cargowrighter", this case     |
//                         |  14  [318] not read (zero)                |
//                         | 332  [4]   entry count (s32; <= 0: none)  |
//                         | 336  [4]   spare value (not interpreted)  |
//                         | 340  [4]   not read (zero)                |
//                         | 344  [4]   payload start (u32)            |
//   file size             +-------------------------------------------+
//
// The whole file stays below 2 GiB: the installer cannot position its own file from 2^31 on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace payload {

constexpr size_t kTrailerSize = 348;      // bytes
constexpr size_t kEntryHeaderSize = 532;  // bytes
constexpr size_t kPathFieldSize = 260;    // bytes of the stored-path field
constexpr size_t kSignatureSize = 14;     // length byte and the 13 letters
constexpr uint64_t kMaxInstallerSize = uint64_t{1} << 31;  // bytes; the file must stay below

// Field offsets inside the trailer and the entry header, in bytes.
constexpr size_t kTrailerEntryCountAt = 332;
constexpr size_t kTrailerSpareAt = 336;
constexpr size_t kTrailerPayloadStartAt = 344;
constexpr size_t kHeaderCompressedSizeAt = 520;
constexpr size_t kHeaderUncompressedSizeAt = 524;
constexpr size_t kHeaderCrcAt = 528;

// The 14 signature bytes: 13, then "Cargowrighter".
extern const std::array<uint8_t, kSignatureSize> kSignature;

struct Trailer {
  int32_t entry_count = 0;     // 0 or less: no entries
  uint32_t payload_start = 0;  // offset of entry 1's header from the start of the file, bytes
  uint32_t spare = 0;          // carried, never interpreted
};

struct EntryHeader {
  std::string stored_path;         // Windows-1252, at most 260 bytes, no zero byte
  uint32_t compressed_size = 0;    // bytes following the header
  uint32_t uncompressed_size = 0;  // bytes of the inflated file
  uint32_t stored_crc = 0;         // CRC-32 of the inflated file
};

// Whether the first 14 of the `trailer` bytes are exactly the signature (case-sensitive, length
// byte included). Reads kSignatureSize bytes.
bool HasSignature(const uint8_t* trailer);

// Parses the last kTrailerSize bytes of an installer file; nullopt when the signature does not
// match. Reads exactly kTrailerSize bytes from `trailer`.
std::optional<Trailer> ParseTrailer(const uint8_t* trailer);

// The kTrailerSize bytes of a trailer carrying `trailer`; every byte not set is zero.
std::array<uint8_t, kTrailerSize> SerializeTrailer(const Trailer& trailer);

// Parses kEntryHeaderSize bytes; never fails (any bytes are some header). The stored path ends at
// the first zero byte, or takes all 260 bytes.
EntryHeader ParseEntryHeader(const uint8_t* header);

// The kEntryHeaderSize bytes of `header`; unread bytes and the rest of the path field are zero.
// Throws cw::Error when the stored path is longer than 260 bytes or holds a zero byte.
std::array<uint8_t, kEntryHeaderSize> SerializeEntryHeader(const EntryHeader& header);

// Offset of the header that follows an entry whose header is at `header_offset`, in bytes.
constexpr uint64_t NextEntryOffset(uint64_t header_offset, uint32_t compressed_size) {
  return header_offset + kEntryHeaderSize + compressed_size;
}

// The file-name part of a stored path: the text after its last "\" or ":", or the whole path.
std::string FileNamePart(const std::string& stored_path);

// Little-endian helpers over raw bytes.
uint32_t ReadU32(const uint8_t* bytes);
void WriteU32(uint8_t* bytes, uint32_t value);

}  // namespace payload
