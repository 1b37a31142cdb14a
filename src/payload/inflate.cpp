#include "payload/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <new>

#include "payload/crc32.h"

namespace payload {
namespace {

// Bytes produced per inflate call at most when the caller gives no block: zlib copies the last
// 32 KiB of every call's output into its window, and each chunk is one write, so large chunks
// save both.
constexpr size_t kOutChunk = EntryScratch::kEntryScratchBytes;
constexpr size_t kInChunk = size_t{1} << 30;  // zlib counts input in uInt

// The zlib state; released however the run ends.
class Inflater {
 public:
  Inflater() = default;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater() {
    if (ready_) inflateEnd(&z_);
  }
  // Z_OK, or zlib's error (Z_MEM_ERROR when out of memory).
  int Init() {
    int r = inflateInit(&z_);
    ready_ = r == Z_OK;
    return r;
  }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ready_ = false;
};

// Inflates the stream and hands each produced chunk, cut at `limit` bytes in all, to `sink`.
// Lenient: asks zlib for no more than the bytes still missing and stops once `limit` bytes were
// handed over, as the installer does: whatever the stream holds after them is never decoded.
// Strict: goes on to the end of the stream and reports longer output or trailing compressed bytes.
// The chunks pass through `out` (`out_size` bytes); only what inflate produced is handed on.
template <class Sink>
StreamCheck Run(const uint8_t* data, size_t size, uint64_t limit, bool strict, uint8_t* out,
                size_t out_size, Sink&& sink) {
  Inflater inflater;
  int init = inflater.Init();
  if (init == Z_MEM_ERROR) return StreamCheck::kNoMemory;
  if (init != Z_OK) return StreamCheck::kCorrupt;
  z_stream& z = inflater.z();
  size_t fed = 0;  // input bytes handed to zlib so far
  uint64_t written = 0;
  for (;;) {
    if (z.avail_in == 0 && fed < size) {
      size_t n = std::min(size - fed, kInChunk);
      z.next_in = const_cast<Bytef*>(data + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    const size_t room =
        strict ? out_size : static_cast<size_t>(std::min<uint64_t>(out_size, limit - written));
    z.next_out = out;
    z.avail_out = static_cast<uInt>(room);
    int r = inflate(&z, Z_NO_FLUSH);
    size_t produced = room - z.avail_out;
    uint64_t take = std::min<uint64_t>(produced, limit - written);
    if (take) sink(out, static_cast<size_t>(take));
    written += take;
    // An error zlib reports in the call that produced the last bytes fails the entry: a wrong
    // Adler-32 when the stream ends right there and its check value is at hand.
    if (r == Z_MEM_ERROR) return StreamCheck::kNoMemory;
    if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) return StreamCheck::kCorrupt;
    if (!strict && written == limit) return StreamCheck::kOk;
    if (produced > take) return StreamCheck::kLong;
    if (r == Z_OK) continue;
    if (r == Z_STREAM_END) {
      if (written < limit) return StreamCheck::kShort;
      if (z.avail_in != 0 || fed < size) return StreamCheck::kTrailingBytes;
      return StreamCheck::kOk;
    }
    // Z_BUF_ERROR: no progress, the input ran out before the stream's end.
    if (z.avail_in == 0 && fed == size) return StreamCheck::kShort;
    return StreamCheck::kCorrupt;
  }
}

}  // namespace

bool InflateEntryToFile(platform::FileSystem& files, const uint8_t* compressed, size_t size,
                        uint32_t uncompressed_size, uint32_t stored_crc,
                        const std::string& destination, EntryScratch& scratch,
                        const BetweenChunks& between_chunks) {
  bool failed = false;
  // What `between_chunks` throws is the caller's, not a failure of the stream or the file.
  std::exception_ptr caller_error;
  auto between = [&] {
    if (!between_chunks) return;
    try {
      between_chunks();
    } catch (...) {
      caller_error = std::current_exception();
      throw;
    }
  };
  try {
    std::unique_ptr<platform::File> file = files.Create(destination);
    if (uncompressed_size != 0) {
      StreamCheck result =
          Run(compressed, size, uncompressed_size, /*strict=*/false, scratch.data(),
              EntryScratch::kEntryScratchBytes, [&](const uint8_t* p, size_t n) {
                file->Write(p, n);
                between();
              });
      failed = result != StreamCheck::kOk;
    }
    // The file is closed here, before the check reads it back.
  } catch (const std::exception&) {  // cw::IoError from the file, std::bad_alloc, or the caller's
    if (caller_error) std::rethrow_exception(caller_error);
    failed = true;
  }
  if (failed) return false;
  return ComputeFileCRC32(files, destination, scratch.data(), EntryScratch::kEntryScratchBytes,
                          between_chunks) == stored_crc;
}

const char* Describe(StreamCheck check) {
  switch (check) {
    case StreamCheck::kOk: return "correct";
    case StreamCheck::kEmpty: return "no compressed bytes";
    case StreamCheck::kCorrupt: return "corrupt zlib stream";
    case StreamCheck::kShort: return "stream ends before the uncompressed size";
    case StreamCheck::kLong: return "stream yields more than the uncompressed size";
    case StreamCheck::kTrailingBytes: return "compressed bytes continue after the stream's end";
    case StreamCheck::kCrcMismatch: return "CRC-32 mismatch";
    case StreamCheck::kNoMemory: return "out of memory";
  }
  return "unknown";
}

StreamCheck VerifyEntryStream(const uint8_t* compressed, size_t size, uint32_t uncompressed_size,
                              uint32_t stored_crc) {
  if (size == 0) return StreamCheck::kEmpty;
  uint32_t crc = 0;
  StreamCheck result;
  try {
    std::unique_ptr<uint8_t[]> out(new uint8_t[kOutChunk]);
    result = Run(compressed, size, uncompressed_size, /*strict=*/true, out.get(), kOutChunk,
                 [&](const uint8_t* p, size_t n) { crc = Crc32(p, n, crc); });
  } catch (const std::bad_alloc&) {
    return StreamCheck::kNoMemory;
  }
  if (result == StreamCheck::kOk && crc != stored_crc) return StreamCheck::kCrcMismatch;
  return result;
}

}  // namespace payload
