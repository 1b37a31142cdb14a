#include "tools/pack/compression.h"

#include <zlib.h>

#include <memory>

#include "payload/crc32.h"
#include "tools/pack/host_files.h"

namespace pack {
namespace {

constexpr size_t kReadChunk = 1 << 20;  // bytes read from a source at a time

}  // namespace

Compressed CompressFile(const ManifestEntry& entry, int level, const std::string& manifest) {
  Compressed out;
  std::string problem;
  FilePtr file = OpenRegularFile(entry.source, problem);
  if (!file) {
    out.error = Where(entry, manifest) + ": " + problem;
    return out;
  }
  FILE* const f = file.get();
  z_stream z{};
  if (deflateInit(&z, level) != Z_OK) {
    out.error = Where(entry, manifest) + ": out of memory";
    return out;
  }
  std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&z, deflateEnd);
  std::vector<uint8_t> in(kReadChunk);
  uint8_t buffer[64 * 1024];
  uint64_t total = 0;
  uint32_t crc = 0;
  int flush;
  do {
    size_t n = std::fread(in.data(), 1, in.size(), f);
    if (std::ferror(f)) {
      out.error = Where(entry, manifest) + ": cannot read: " + Reason();
      return out;
    }
    total += n;
    if (total > UINT32_MAX) {
      out.error = Where(entry, manifest) + ": file of 4 GiB or more";
      return out;
    }
    crc = payload::Crc32(in.data(), n, crc);
    flush = std::feof(f) ? Z_FINISH : Z_NO_FLUSH;
    z.next_in = in.data();
    z.avail_in = static_cast<uInt>(n);
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      out.bytes.insert(out.bytes.end(), buffer, buffer + (sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  out.size = static_cast<uint32_t>(total);
  out.crc = crc;
  return out;
}

Pipeline::Pipeline(const std::vector<ManifestEntry>& entries, const std::vector<uint64_t>& sizes,
                   int level, int jobs, const std::string& manifest)
    : entries_(entries), sizes_(sizes), level_(level), manifest_(manifest),
      results_(entries.size()), done_(entries.size(), false),
      window_(static_cast<size_t>(jobs) * 4) {
  for (int i = 0; i < jobs; ++i) threads_.emplace_back([this] { Work(); });
}

Pipeline::~Pipeline() {
  {
    std::lock_guard<Mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (Thread& t : threads_) t.join();
}

Compressed Pipeline::Take(size_t i) {
  std::unique_lock<Mutex> lock(mutex_);
  changed_.wait(lock, [&] { return done_[i]; });
  Compressed result = std::move(results_[i]);
  in_flight_ -= sizes_[i];
  next_write_ = i + 1;
  changed_.notify_all();
  return result;
}

bool Pipeline::Admissible(size_t i) const {
  return i == next_write_ ||
         (i - next_write_ < window_ && in_flight_ + sizes_[i] <= kInFlightBudget);
}

void Pipeline::Work() {
  for (;;) {
    size_t i;
    {
      std::unique_lock<Mutex> lock(mutex_);
      changed_.wait(lock, [&] {
        return stop_ || next_take_ >= entries_.size() || Admissible(next_take_);
      });
      if (stop_ || next_take_ >= entries_.size()) return;
      i = next_take_++;
      in_flight_ += sizes_[i];
    }
    Compressed result;
    try {
      result = CompressFile(entries_[i], level_, manifest_);
    } catch (const std::bad_alloc&) {
      result.error = Where(entries_[i], manifest_) + ": out of memory";
    }
    {
      std::lock_guard<Mutex> lock(mutex_);
      results_[i] = std::move(result);
      done_[i] = true;
    }
    changed_.notify_all();
  }
}

}  // namespace pack
