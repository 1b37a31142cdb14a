// Compressing the product's files: one zlib stream per manifest entry, with its size and CRC-32;
// several entries at once on worker threads, handed over in manifest order within a memory budget.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/pack/manifest.h"
#include "tools/pack/threads.h"

namespace pack {

struct Compressed {
  std::string error;  // empty on success; else the one line to report
  std::vector<uint8_t> bytes;
  uint32_t size = 0;  // bytes of the source
  uint32_t crc = 0;
};

// Reads `entry`'s source and compresses it whole at zlib `level`; `manifest` names the manifest
// in messages. Never throws for the file: a read failure, a source of 4 GiB or more or a zlib
// failure is told in `error`. Throws std::bad_alloc.
Compressed CompressFile(const ManifestEntry& entry, int level, const std::string& manifest);

// Workers take entries in order and compress them; the caller takes the results in order. An
// entry is started only while fewer than `window` entries and kInFlightBudget source bytes are
// between the one being written and it (the next entry to write always starts). `sizes` are the
// sources' sizes in bytes; the vectors and `manifest` must outlive the pipeline.
class Pipeline {
 public:
  static constexpr uint64_t kInFlightBudget = uint64_t{256} << 20;  // source bytes at once

  Pipeline(const std::vector<ManifestEntry>& entries, const std::vector<uint64_t>& sizes, int level,
           int jobs, const std::string& manifest);
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;
  // Stops the workers once the entries they hold are done.
  ~Pipeline();

  // Waits for entry `i` (called for 0, 1, 2, ... in turn) and hands over its result.
  Compressed Take(size_t i);

 private:
  bool Admissible(size_t i) const;
  void Work();

  const std::vector<ManifestEntry>& entries_;
  const std::vector<uint64_t>& sizes_;
  int level_;
  const std::string& manifest_;
  std::vector<Compressed> results_;
  std::vector<bool> done_;
  size_t window_;
  size_t next_take_ = 0, next_write_ = 0;
  uint64_t in_flight_ = 0;
  bool stop_ = false;
  Mutex mutex_;
  Condition changed_;
  std::vector<Thread> threads_;
};

}  // namespace pack
