// The stub's walk of its unwind table: the entry covering an address under each pointer encoding
// and CIE form the table may use, dropped functions' entries passed over, and a table in a form
// the walk does not read giving nothing rather than a wrong entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "app/stub_unwind.h"

namespace {

// An .eh_frame table written in place (pc-relative values depend on where each field lies).
struct Table {
  alignas(8) unsigned char bytes[1024] = {};
  size_t size = 0;

  uintptr_t At(size_t offset) const { return reinterpret_cast<uintptr_t>(bytes + offset); }
  template <typename T>
  void Put(T value) {
    std::memcpy(bytes + size, &value, sizeof value);
    size += sizeof value;
  }
  size_t Open() {
    const size_t at = size;
    Put<uint32_t>(0);
    return at;
  }
  void Close(size_t at) {
    while ((size - at) % 4) Put<uint8_t>(0);  // padding: no-op call-frame instructions
    const uint32_t length = static_cast<uint32_t>(size - at - 4);
    std::memcpy(bytes + at, &length, 4);
  }
  // A CIE: version, augmentation and its data; code alignment 1, data alignment -4, return
  // address column 8 (136 from version 3 on), no instructions.
  size_t Cie(const char* augmentation, std::initializer_list<uint8_t> data, uint8_t version = 1) {
    const size_t at = Open();
    Put<uint32_t>(0);
    Put<uint8_t>(version);
    for (const char* a = augmentation;; ++a) {
      Put<char>(*a);
      if (!*a) break;
    }
    Put<uint8_t>(1);
    Put<uint8_t>(0x7C);
    if (version == 1) {
      Put<uint8_t>(8);
    } else {  // a ULEB128 of two bytes
      Put<uint8_t>(0x88);
      Put<uint8_t>(0x01);
    }
    if (augmentation[0] == 'z') {
      Put<uint8_t>(static_cast<uint8_t>(data.size()));
      for (uint8_t b : data) Put<uint8_t>(b);
    }
    Close(at);
    return at;
  }
  void PutValue(uint8_t encoding, uintptr_t value) {
    switch (encoding & 0x0F) {
      case 0x00: Put<uintptr_t>(value); break;
      case 0x02: Put<uint16_t>(static_cast<uint16_t>(value)); break;
      case 0x03: Put<uint32_t>(static_cast<uint32_t>(value)); break;
      case 0x0B: Put<int32_t>(static_cast<int32_t>(value)); break;
      default: ADD_FAILURE() << "no such format in these tests";
    }
  }
  // An FDE of `cie` covering [begin, begin + length), both in `encoding` (begin relative to its
  // own field for a pc-relative one; begin 0 writes a dropped function's entry).
  size_t Fde(size_t cie, uint8_t encoding, uintptr_t begin, uintptr_t length, bool z = true) {
    const size_t at = Open();
    Put<uint32_t>(static_cast<uint32_t>(at + 4 - cie));
    PutValue(encoding, (encoding & 0x70) == 0x10 ? begin - At(size) : begin);
    PutValue(encoding, length);
    if (z) Put<uint8_t>(0);  // no augmentation data
    Close(at);
    return at;
  }
  void End() { Put<uint32_t>(0); }
};

constexpr uint8_t kPcRelSdata4 = 0x1B, kUdata4 = 0x03, kUdata2 = 0x02, kAbsolute = 0x00;

TEST(StubUnwind, FindsTheEntryCoveringAnAddressWhateverItsEncoding) {
  Table t;
  const uintptr_t code = t.At(0) + 0x10000;  // pc-relative entries point near the table
  // A dropped function's entry comes first: read, it would cover the first 4 GiB.
  const size_t absolute4 = t.Cie("zR", {kUdata4});
  t.Fde(absolute4, kUdata4, 0, 0xFFFFFFFFu);
  const size_t pcrel = t.Cie("zR", {kPcRelSdata4});
  const size_t a = t.Fde(pcrel, kPcRelSdata4, code + 0x100, 0x40);
  const size_t b = t.Fde(pcrel, kPcRelSdata4, code, 0x100);  // out of address order
  // Personality and handler-table encodings before the FDE encoding; a version 3 CIE, whose
  // return address column is a ULEB128.
  const size_t with_personality =
      t.Cie("zPLR", {0x9B, 0x11, 0x22, 0x33, 0x44, kPcRelSdata4, kUdata4}, 3);
  const size_t c = t.Fde(with_personality, kUdata4, 0x12340000, 0x20);
  const size_t two_bytes = t.Cie("zR", {kUdata2});
  t.Fde(two_bytes, kUdata2, 0x10000, 0xFFFF);  // its start as far as two bytes hold it: zero
  const size_t d = t.Fde(two_bytes, kUdata2, 0x4000, 0x10);
  const size_t plain = t.Cie("", {});  // no augmentation: absolute pointers
  const size_t e = t.Fde(plain, kAbsolute, 0x50000, 0x8, false);
  t.End();

  struct Case {
    const char* name;
    uintptr_t pc;
    const unsigned char* fde;  // nullptr: none
    uintptr_t function;
  };
  const Case cases[] = {
      {"first byte of a function", code, t.bytes + b, code},
      {"inside", code + 0x80, t.bytes + b, code},
      {"last byte", code + 0xFF, t.bytes + b, code},
      {"next function's first byte", code + 0x100, t.bytes + a, code + 0x100},
      {"past the last function", code + 0x140, nullptr, 0},
      {"before the first", code - 1, nullptr, 0},
      {"CIE with personality", 0x12340010, t.bytes + c, 0x12340000},
      {"two-byte encoding", 0x400F, t.bytes + d, 0x4000},
      {"two-byte encoding, past its end", 0x4010, nullptr, 0},
      {"no augmentation", 0x50007, t.bytes + e, 0x50000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const stub::FrameEntry found = stub::FindFrameEntry(t.bytes, k.pc);
    EXPECT_EQ(found.fde, k.fde);
    EXPECT_EQ(found.function, k.function);
  }
}

TEST(StubUnwind, FindsNothingInAnEmptyTableOrOneItCannotRead) {
  Table empty;
  empty.End();
  EXPECT_EQ(stub::FindFrameEntry(empty.bytes, empty.At(0)).fde, nullptr);

  // An augmentation letter the walk does not know: it cannot tell where the FDE encoding is,
  // so it gives nothing rather than guess, even where a later entry would cover the address.
  Table unknown;
  const uintptr_t code = unknown.At(0) + 0x1000;
  const size_t odd = unknown.Cie("zXR", {0, kPcRelSdata4});
  unknown.Fde(odd, kPcRelSdata4, code, 0x10);
  const size_t good = unknown.Cie("zR", {kPcRelSdata4});
  unknown.Fde(good, kPcRelSdata4, code, 0x10);
  unknown.End();
  EXPECT_EQ(stub::FindFrameEntry(unknown.bytes, code).fde, nullptr);

  // A 64-bit length, which a 32-bit table never has.
  Table wide;
  wide.Put<uint32_t>(0xFFFFFFFFu);
  wide.Put<uint64_t>(16);
  wide.End();
  EXPECT_EQ(stub::FindFrameEntry(wide.bytes, wide.At(0)).fde, nullptr);
}

}  // namespace
