// The input of the inflation fuzzers: uncompressed size (u32, little-endian, reduced modulo
// `max_size`), stored CRC (u32), then the compressed bytes; and the fake folder they write to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "payload/layout.h"
#include "platform/fake/fake_files.h"

struct InflateInput {
  uint32_t uncompressed;
  uint32_t crc;
  const uint8_t* stream;
  size_t length;
};

// False for an input too short to hold the two values.
inline bool ReadInflateInput(const uint8_t* data, size_t size, uint32_t max_size,
                             InflateInput& in) {
  if (size < 8) return false;
  in = {payload::ReadU32(data) % max_size, payload::ReadU32(data + 4), data + 8, size - 8};
  return true;
}

// One fake file system for the whole run, holding the folder C:\Out.
inline fake::FakeFileSystem& OutFiles() {
  static fake::FakeFileSystem* files = [] {
    auto* f = new fake::FakeFileSystem();
    f->record_reads = false;
    f->MakeFolders("C:\\Out");
    return f;
  }();
  return *files;
}
