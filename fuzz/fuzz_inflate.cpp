// Inflation of any stream (input: inflate_input.h, the size kept under 4 MiB), as the packer
// checks it and as the installer writes it: the packer's strict check and the installer's
// lenient inflation to a file must agree, and never read or write out of bounds.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/inflate_input.h"
#include "payload/crc32.h"
#include "payload/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  static EntryScratch* scratch = new EntryScratch();
  InflateInput in;
  if (!ReadInflateInput(data, size, 4u << 20, in)) return 0;
  fake::FakeFileSystem& files = OutFiles();
  const char kDest[] = "C:\\Out\\entry.bin";
  StreamCheck check = VerifyEntryStream(in.stream, in.length, in.uncompressed, in.crc);
  bool installed =
      InflateEntryToFile(files, in.stream, in.length, in.uncompressed, in.crc, kDest, *scratch);
  const std::string written = files.ReadFile(kDest).value_or("");
  if (written.size() > in.uncompressed) std::abort();  // never more than asked, even on failure
  const bool whole = written.size() == in.uncompressed;
  if (installed && (!whole || Crc32(written.data(), written.size()) != in.crc)) std::abort();
  if (check == StreamCheck::kOk && !installed) std::abort();
  if (check == StreamCheck::kCrcMismatch && (installed || !whole)) std::abort();
  if ((check == StreamCheck::kLong || check == StreamCheck::kTrailingBytes) && !whole)
    std::abort();  // the installer writes these in full
  return 0;
}
