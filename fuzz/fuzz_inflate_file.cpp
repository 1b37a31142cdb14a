// InflateEntryToFile over the fake file system with any stream (same input as fuzz_inflate): the
// result matches the file's CRC, the file holds no more than the entry's size, one scratch block
// shared by every call gives what a fresh one gives, and every file is closed whatever happens.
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
  static EntryScratch* shared = new EntryScratch();
  if (size < 8) return 0;
  uint32_t uncompressed = ReadU32(data) % (1u << 20);
  uint32_t crc = ReadU32(data + 4);
  const char kDest[] = "C:\\Out\\entry.bin";
  const char kFresh[] = "C:\\Out\\fresh.bin";
  bool ok = InflateEntryToFile(*files, data + 8, size - 8, uncompressed, crc, kDest, *shared);
  if (files->open_files != 0) std::abort();
  EntryScratch fresh;
  bool fresh_ok = InflateEntryToFile(*files, data + 8, size - 8, uncompressed, crc, kFresh, fresh);
  if (files->open_files != 0) std::abort();
  std::string written = files->ReadFile(kDest).value_or("<missing>");
  if (ok != fresh_ok || written != files->ReadFile(kFresh).value_or("<missing>")) std::abort();
  if (written.size() > uncompressed) std::abort();
  if (ok && (written.size() != uncompressed || Crc32(written.data(), written.size()) != crc))
    std::abort();
  return 0;
}
