// Inflation of any stream, as the packer checks it and as the installer writes it: input =
// uncompressed size (u32, little-endian, kept under 4 MiB), stored CRC (u32), then the
// compressed bytes. The packer's strict check and the installer's lenient inflation to a file
// must agree, and never read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "payload/crc32.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "platform/fake/fake_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  static fake::FakeFileSystem* files = [] {
    auto* f = new fake::FakeFileSystem();
    f->record_reads = false;
    f->MakeFolders("C:\\Out");
    return f;
  }();
  static EntryScratch* scratch = new EntryScratch();
  if (size < 8) return 0;
  uint32_t uncompressed = ReadU32(data) % (4u << 20);
  uint32_t crc = ReadU32(data + 4);
  const uint8_t* stream = data + 8;
  size_t length = size - 8;
  const char kDest[] = "C:\\Out\\entry.bin";
  StreamCheck check = VerifyEntryStream(stream, length, uncompressed, crc);
  bool installed = InflateEntryToFile(*files, stream, length, uncompressed, crc, kDest, *scratch);
  const std::string written = files->ReadFile(kDest).value_or("");
  if (written.size() > uncompressed) std::abort();  // never more than asked, even on failure
  const bool whole = written.size() == uncompressed;
  if (installed && (!whole || Crc32(written.data(), written.size()) != crc)) std::abort();
  if (check == StreamCheck::kOk && !installed) std::abort();
  if (check == StreamCheck::kCrcMismatch && (installed || !whole)) std::abort();
  if ((check == StreamCheck::kLong || check == StreamCheck::kTrailingBytes) && !whole)
    std::abort();  // the installer writes these in full
  return 0;
}
