// An installer file in memory for the payload tests, recording each read as (offset, bytes asked).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/platform.h"

class MemoryFile : public platform::File {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() override { return bytes_.size(); }
  void Seek(uint64_t offset) override { at_ = offset; }
  size_t Read(void* buffer, size_t count) override {
    // Logged before the count is cut to what is left, so a test sees the request even when it runs
    // past the end.
    reads.emplace_back(at_, count);
    // The position is compared first because the unsigned difference would wrap beyond the end.
    // With 10 bytes, position 8 and count 4, n is 2.
    size_t n = at_ < bytes_.size() ? std::min<uint64_t>(count, bytes_.size() - at_) : 0;
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }
  void Write(const void*, size_t) override { throw cw::IoError("read only"); }

  std::vector<std::pair<uint64_t, size_t>> reads;

 private:
  std::string bytes_;
  uint64_t at_ = 0;
};
