#include "payload/pe_image.h"

#include <algorithm>
#include <cstring>

#include "payload/layout.h"
#include "payload/reader.h"

namespace payload {
namespace {

// Offsets and sizes in bytes.
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeOffsetAt = 0x3C;     // e_lfanew in the DOS header
constexpr size_t kCoffSize = 24;         // "PE\0\0" and the file header
constexpr size_t kSectionCountAt = 6;    // from "PE\0\0"
constexpr size_t kOptionalSizeAt = 20;   // from "PE\0\0"
constexpr size_t kSizeOfHeadersAt = 60;  // in the optional header
constexpr size_t kChecksumAt = 64;       // in the optional header
constexpr size_t kSecurityEntry = 4;     // data directory entry of the certificate table
constexpr size_t kSectionHeaderSize = 40;
constexpr size_t kSectionRawSizeAt = 16;
constexpr size_t kSectionRawOffsetAt = 20;
constexpr size_t kMaxSections = 96;      // what the Windows loader accepts
constexpr size_t kOptionalRead = 112 + 8 * (kSecurityEntry + 1);  // up to PE32+'s entry 4

uint16_t ReadU16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

// Reads `count` bytes at `offset` when they lie within `file_size`; false, nothing read, if not.
bool ReadWithin(platform::File& file, uint64_t file_size, uint64_t offset, uint8_t* buffer,
                size_t count) {
  if (!EndsBy(offset, count, file_size)) return false;
  file.Seek(offset);
  ReadExact(file, buffer, count);
  return true;
}

class ImageFile : public platform::File {
 public:
  explicit ImageFile(const std::string& image) : image_(image) {}
  uint64_t Size() override { return image_.size(); }
  void Seek(uint64_t offset) override { at_ = offset; }
  size_t Read(void* buffer, size_t count) override {
    const size_t n =
        at_ < image_.size() ? static_cast<size_t>(std::min<uint64_t>(count, image_.size() - at_)) : 0;
    std::memcpy(buffer, image_.data() + at_, n);
    at_ += n;
    return n;
  }
  void Write(const void*, size_t) override { throw cw::IoError("The program image is read only"); }

 private:
  const std::string& image_;
  uint64_t at_ = 0;
};

}  // namespace

std::optional<PeLayout> ReadPeLayout(platform::File& file, uint64_t file_size) {
  uint8_t dos[kDosHeaderSize];
  if (!ReadWithin(file, file_size, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return std::nullopt;
  const uint64_t pe_at = ReadU32(dos + kPeOffsetAt);
  uint8_t pe[kCoffSize + kOptionalRead] = {};
  if (!ReadWithin(file, file_size, pe_at, pe, kCoffSize) || ReadU32(pe) != 0x00004550)
    return std::nullopt;
  const size_t sections = ReadU16(pe + kSectionCountAt);
  const size_t optional_size = ReadU16(pe + kOptionalSizeAt);
  // The optional header's fields are read where they lie, as the system reads them, whatever
  // size the file header gives it; that size only places the section table.
  const uint64_t optional_at = pe_at + kCoffSize;
  const size_t optional_read = static_cast<size_t>(
      std::min<uint64_t>(kOptionalRead, file_size - std::min(file_size, optional_at)));
  uint8_t* const optional = pe + kCoffSize;
  if (optional_read < 2 || !ReadWithin(file, file_size, optional_at, optional, optional_read))
    return std::nullopt;
  size_t directories_at;  // in the optional header, after NumberOfRvaAndSizes
  switch (ReadU16(optional)) {
    case 0x10B: directories_at = 96; break;   // PE32
    case 0x20B: directories_at = 112; break;  // PE32+
    default: return std::nullopt;
  }
  if (optional_read < directories_at) return std::nullopt;
  PeLayout layout;
  layout.checksum_at = optional_at + kChecksumAt;
  const size_t entry_at = directories_at + 8 * kSecurityEntry;
  if (optional_read >= entry_at + 8 && ReadU32(optional + directories_at - 4) > kSecurityEntry) {
    layout.security_entry_at = optional_at + entry_at;
    layout.table.offset = ReadU32(optional + entry_at);
    layout.table.size = ReadU32(optional + entry_at + 4);
  }

  const uint64_t sections_at = optional_at + optional_size;
  layout.image_end = std::max<uint64_t>(ReadU32(optional + kSizeOfHeadersAt),
                                        sections_at + sections * kSectionHeaderSize);
  if (sections > kMaxSections || layout.image_end > file_size) {
    // An image that does not fit its file leaves no room for a payload.
    layout.image_end = std::max(layout.image_end, file_size);
    return layout;
  }
  // The section table ends by image_end, so within the file.
  uint8_t section[kSectionHeaderSize * kMaxSections];
  file.Seek(sections_at);
  ReadExact(file, section, sections * kSectionHeaderSize);
  for (size_t i = 0; i < sections; ++i) {
    const uint8_t* s = section + i * kSectionHeaderSize;
    const uint64_t raw_size = ReadU32(s + kSectionRawSizeAt);
    if (raw_size) layout.image_end = std::max(layout.image_end, ReadU32(s + kSectionRawOffsetAt) + raw_size);
  }
  return layout;
}

std::optional<PeLayout> ReadPeLayout(const std::string& image) {
  ImageFile file(image);
  return ReadPeLayout(file, image.size());
}

}  // namespace payload
