// Trailer and entry-header parsing over any bytes: parsing never reads past the record, and what
// the writer makes of a parsed record parses back to the same values. The whole input is also an
// installer file whose trailer is looked for, signed or not: whatever is found lies in the file and
// carries the signature; a signed file's is followed only by zero bytes up to a table that ends
// the file, and the file's last bytes carry none.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "payload/layout.h"
#include "payload/reader.h"

namespace {

class MemoryFile : public platform::File {
 public:
  MemoryFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() override { return size_; }
  void Seek(uint64_t offset) override { at_ = offset; }
  size_t Read(void* buffer, size_t count) override {
    size_t n = at_ < size_ ? static_cast<size_t>(std::min<uint64_t>(count, size_ - at_)) : 0;
    if (n) std::memcpy(buffer, data_ + at_, n);
    at_ += n;
    return n;
  }
  void Write(const void*, size_t) override { std::abort(); }

 private:
  const uint8_t* data_;
  size_t size_;
  uint64_t at_ = 0;
};

void CheckTrailerRead(const uint8_t* data, size_t size) {
  using namespace payload;
  MemoryFile file(data, size);
  TrailerRead r = ReadTrailer(file);
  if (r.file_size != size || r.too_short != (size < kTrailerSize)) std::abort();
  if (r.too_short) return;
  const uint64_t trailer_end = r.trailer_at + kTrailerSize;
  if (trailer_end > size) std::abort();
  const bool signature_at_end = HasSignature(data + size - kTrailerSize);
  if (!r.certificate_table) {
    if (r.trailer_at != size - kTrailerSize || r.trailer.has_value() != signature_at_end ||
        r.signed_fault != SignedFault::kNone)
      std::abort();
    return;
  }
  // Signed: a trailer only just before a table that ends the file, none at the end; else a fault.
  const CertificateTable& t = *r.certificate_table;
  if (t.size == 0 || r.trailer.has_value() != (r.signed_fault == SignedFault::kNone)) std::abort();
  if (!r.trailer) return;
  if (signature_at_end || !HasSignature(data + r.trailer_at) || t.offset + t.size != size ||
      t.offset < trailer_end || t.offset - trailer_end > kMaxPadding)
    std::abort();
  for (uint64_t i = trailer_end; i < t.offset; ++i)
    if (data[i] != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  CheckTrailerRead(data, size);
  if (size >= kTrailerSize) {
    auto t = ParseTrailer(data + size - kTrailerSize);
    if (t.has_value() != HasSignature(data + size - kTrailerSize)) std::abort();
    if (t) {
      auto bytes = SerializeTrailer(*t);
      auto back = ParseTrailer(bytes.data());
      if (!back || back->entry_count != t->entry_count || back->payload_start != t->payload_start ||
          back->spare != t->spare)
        std::abort();
    }
  }
  if (size >= kEntryHeaderSize) {
    EntryHeader h = ParseEntryHeader(data);
    if (h.stored_path.size() > kPathFieldSize || h.stored_path.find('\0') != std::string::npos)
      std::abort();
    if (std::memcmp(h.stored_path.data(), data, h.stored_path.size()) != 0) std::abort();
    auto bytes = SerializeEntryHeader(h);
    EntryHeader back = ParseEntryHeader(bytes.data());
    if (back.stored_path != h.stored_path || back.compressed_size != h.compressed_size ||
        back.uncompressed_size != h.uncompressed_size || back.stored_crc != h.stored_crc)
      std::abort();
  }
  std::string path(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  std::string name = FileNamePart(path);
  if (name.find_first_of("\\:") != std::string::npos) std::abort();
  if (path.compare(path.size() - name.size(), name.size(), name) != 0) std::abort();
  return 0;
}
