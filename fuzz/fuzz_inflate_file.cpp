// InflateEntryToFile over the fake file system with any stream (input: inflate_input.h, the size
// kept under 1 MiB): the result matches the file's CRC, the file holds no more than the entry's
// size, one scratch block shared by every call gives what a fresh one gives, and every file is
// closed whatever happens.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/inflate_input.h"
#include "payload/crc32.h"
#include "payload/inflate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace payload;
  static EntryScratch* shared = new EntryScratch();
  InflateInput in;
  if (!ReadInflateInput(data, size, 1u << 20, in)) return 0;
  fake::FakeFileSystem& files = OutFiles();
  const char kDest[] = "C:\\Out\\entry.bin";
  const char kFresh[] = "C:\\Out\\fresh.bin";
  bool ok =
      InflateEntryToFile(files, in.stream, in.length, in.uncompressed, in.crc, kDest, *shared);
  if (files.open_files != 0) std::abort();
  EntryScratch fresh;
  bool fresh_ok =
      InflateEntryToFile(files, in.stream, in.length, in.uncompressed, in.crc, kFresh, fresh);
  if (files.open_files != 0) std::abort();
  std::string written = files.ReadFile(kDest).value_or("<missing>");
  if (ok != fresh_ok || written != files.ReadFile(kFresh).value_or("<missing>")) std::abort();
  if (written.size() > in.uncompressed) std::abort();
  if (ok && (written.size() != in.uncompressed || Crc32(written.data(), written.size()) != in.crc))
    std::abort();
  return 0;
}
