/*
 * Pins the byte layout that the packer's writer and the installer's parser share, using buffers in
 * memory and no files. The parser is fed hand-built trailers and entry headers, serialized
 * trailers are compared with expected bytes, and the writer's appended entries are read back
 * through the same parser. An installer is the program image, then for each entry a 532-byte
 * header and its compressed stream, then a 348-byte trailer that says where the entries start. The
 * offsets are written as literals, so a layout change shows up here.
 */
#include "payload/layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "payload/writer.h"
#include "platform/error.h"

namespace {

using payload::kEntryHeaderSize;
using payload::kTrailerSize;

// Builds the trailer by hand instead of through SerializeTrailer, so an offset wrong in both
// writer and parser cannot cancel out. `signature14` must have 14 readable bytes; it is copied by
// length, so zeros inside it are kept.
std::array<uint8_t, kTrailerSize> TrailerWith(const char* signature14, int32_t count,
                                               uint32_t start) {
  std::array<uint8_t, kTrailerSize> t{};
  std::memcpy(t.data(), signature14, 14);
  payload::WriteU32(t.data() + 332, static_cast<uint32_t>(count));
  payload::WriteU32(t.data() + 344, start);
  return t;
}

TEST(ParseTrailer, Signature) {
  struct Case {
    const char* name;
    const char* signature;  // 14 bytes: length byte and letters
    int32_t count;
    bool valid;
  };
  // The literal is split after \x0D because a hex escape takes every hex digit that follows, and
  // the C and a of the name are hex digits. The signature alone decides validity: a zero or
  // negative count still parses.
  const Case cases[] = {
      {"exact", "\x0D" "Cargowrighter", 3, true},
      {"count zero", "\x0D" "Cargowrighter", 0, true},
      {"count negative", "\x0D" "Cargowrighter", -5, true},
      {"one letter in another case", "\x0D" "CargoWrighter", 3, false},
      {"all upper case", "\x0D" "CARGOWRIGHTER", 3, false},
      {"length byte 12", "\x0C" "Cargowrighter", 3, false},
      {"length byte 14", "\x0E" "Cargowrighter", 3, false},
      {"last letter differs", "\x0D" "Cargowrightex", 3, false},
      {"resource data", "\x00\x00\x01\x00PADDINGXXPA", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = TrailerWith(c.signature, c.count, 123456);
    auto t = payload::ParseTrailer(bytes.data());
    // Stops the test on a mismatch, so the optional is not dereferenced when empty.
    ASSERT_EQ(t.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(t->entry_count, c.count);
      EXPECT_EQ(t->payload_start, 123456u);
    }
  }
}

TEST(SerializeTrailer, FieldsAtTheirOffsetsAndEveryOtherByteZero) {
  // Values whose bytes differ expose a swapped byte order, and the start has its top bit set, so a
  // signed reading would show.
  payload::Trailer t;
  t.entry_count = -2;
  t.payload_start = 0x89ABCDEFu;
  t.spare = 0x01020304u;
  auto b = payload::SerializeTrailer(t);
  std::vector<uint8_t> expected(kTrailerSize, 0);
  std::memcpy(expected.data(), "\x0D" "Cargowrighter", 14);
  const uint8_t count[] = {0xFE, 0xFF, 0xFF, 0xFF}, spare[] = {4, 3, 2, 1},
                start[] = {0xEF, 0xCD, 0xAB, 0x89};
  std::memcpy(&expected[332], count, 4);
  std::memcpy(&expected[336], spare, 4);
  std::memcpy(&expected[344], start, 4);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), expected);
  auto back = payload::ParseTrailer(b.data());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->entry_count, -2);
  EXPECT_EQ(back->payload_start, 0x89ABCDEFu);
  EXPECT_EQ(back->spare, 0x01020304u);
}

TEST(EntryHeader, StoredPathEndsAtTheFirstZeroOrTakesAll260Bytes) {
  struct Case {
    const char* name;
    std::string field;  // first bytes of the path field, rest zero
    std::string path;
  };
  const Case cases[] = {
      {"empty", std::string(), ""},
      {"ordinary", "C:\\Program Files\\Vantorel\\a.exe", "C:\\Program Files\\Vantorel\\a.exe"},
      {"bytes after the zero ignored", std::string("C:\\a\0junk", 9), "C:\\a"},
      {"no zero byte", std::string(260, 'x'), std::string(260, 'x')},
      {"Windows-1252 byte", "C:\\D\xC9MO", "C:\\D\xC9MO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<uint8_t, kEntryHeaderSize> h{};
    std::memcpy(h.data(), c.field.data(), c.field.size());
    // Nonzero filler right behind the path field: with a 260-byte path and no zero, a parser that
    // ran past the field would return extra Z characters.
    std::memset(h.data() + 260, 0x5A, 260);  // unread bytes: anything
    payload::WriteU32(h.data() + 520, 100);
    payload::WriteU32(h.data() + 524, 200);
    payload::WriteU32(h.data() + 528, 0xDEADBEEF);
    auto e = payload::ParseEntryHeader(h.data());
    EXPECT_EQ(e.stored_path, c.path);
    EXPECT_EQ(e.compressed_size, 100u);
    EXPECT_EQ(e.uncompressed_size, 200u);
    EXPECT_EQ(e.stored_crc, 0xDEADBEEFu);
  }
}

// A path of exactly 260 bytes fits without a terminator. An embedded zero is refused because
// reading it back would cut "a\0b" to "a".
TEST(EntryHeader, WriterRefusesPathsThatDoNotFit) {
  payload::EntryHeader h;
  h.stored_path = std::string(260, 'x');
  auto b = payload::SerializeEntryHeader(h);
  EXPECT_EQ(payload::ParseEntryHeader(b.data()).stored_path, h.stored_path);
  h.stored_path = std::string(261, 'x');
  EXPECT_THROW(payload::SerializeEntryHeader(h), cw::Error);
  h.stored_path = std::string("a\0b", 3);
  EXPECT_THROW(payload::SerializeEntryHeader(h), cw::Error);
}

// Whichever separator comes last wins, so both "a:b\\c" and "a\\b:c" give "c".
TEST(FileNamePart, TextAfterTheLastBackslashOrColon) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Vantorel\\Glimfold.exe", "Glimfold.exe"},
      {"Glimfold.exe", "Glimfold.exe"},
      {"C:Glimfold.exe", "Glimfold.exe"},
      {"C:\\dir\\", ""},
      {"a:b\\c", "c"},
      {"a\\b:c", "c"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(payload::FileNamePart(path), name) << path;
}

// A program image of 1,000,000 bytes carrying one empty file.
TEST(Writer, WorkedExampleOfOneEmptyFile) {
  std::vector<uint8_t> image(1000000, 0x90);
  auto file = payload::BuildInstaller(image, {{"C:\\Program Files\\Vantorel\\empty.txt", ""}});
  // 1,000,000 image + 532 header + 8 stream + 348 trailer = 1,000,888.
  ASSERT_EQ(file.size(), 1000888u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin()));
  auto header = payload::ParseEntryHeader(&file[1000000]);
  EXPECT_EQ(header.stored_path, "C:\\Program Files\\Vantorel\\empty.txt");
  EXPECT_EQ(header.compressed_size, 8u);
  EXPECT_EQ(header.uncompressed_size, 0u);
  EXPECT_EQ(header.stored_crc, 0u);
  // Even an empty file has a stream: two bytes of zlib header, an empty final block (03 00) and
  // the big-endian Adler-32 of no data, which is 1.
  const std::vector<uint8_t> stream = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  EXPECT_EQ(std::vector<uint8_t>(&file[1000532], &file[1000540]), stream);
  auto trailer = payload::ParseTrailer(&file[1000540]);
  ASSERT_TRUE(trailer);
  EXPECT_EQ(trailer->entry_count, 1);
  EXPECT_EQ(trailer->payload_start, 1000000u);
  EXPECT_EQ(trailer->spare, 0u);
  // Unread header bytes are zero.
  EXPECT_TRUE(std::all_of(&file[1000000 + 260], &file[1000000 + 520], [](uint8_t b) { return !b; }));
}

TEST(Writer, SecondHeaderFollowsTheFirstEntrysCompressedBytes) {
  std::vector<uint8_t> out(50, 0);
  payload::EntryHeader first;
  first.stored_path = "C:\\one";
  // AppendEntry fills in compressed_size from the bytes it is given, here 100; the next header
  // then starts at 50 + 532 + 100 = 682.
  payload::AppendEntry(out, first, std::vector<uint8_t>(100, 0xAB));
  payload::EntryHeader second;
  second.stored_path = "C:\\two";
  payload::AppendEntry(out, second, std::vector<uint8_t>(8, 0xCD));
  EXPECT_EQ(payload::NextEntryOffset(50, 100), 50u + 632u);
  EXPECT_EQ(payload::ParseEntryHeader(&out[50]).compressed_size, 100u);
  EXPECT_EQ(payload::ParseEntryHeader(&out[50 + 632]).stored_path, "C:\\two");
  EXPECT_EQ(out.size(), 50u + 632u + 540u);
}

}  // namespace
