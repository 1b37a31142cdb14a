// Where the payload ends: at the end of the file, or before a certificate table that signing
// appended, over small PE images built here.
#include "payload/reader.h"

#include <gtest/gtest.h>

#include "tests/unit/payload/memory_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using payload::kTrailerSize;

void PutU32(std::string& s, size_t at, uint32_t v) {
  payload::WriteU32(reinterpret_cast<uint8_t*>(&s[at]), v);
}

constexpr uint32_t kPeAt = 0x80;
constexpr uint32_t kImageSize = 0x600;  // headers 0x200, one section of 0x400 bytes from 0x200
constexpr size_t kSecurityEntryAt = kPeAt + 24 + 96 + 4 * 8;  // PE32 data directory entry 4

// A PE32 image of kImageSize bytes with one section; the section's last 348 bytes look like a
// trailer, so that only the rule keeps them from being taken for one.
std::string Image() {
  std::string s(kImageSize, '\x5A');
  std::memset(&s[0], 0, 0x200);
  s[0] = 'M';
  s[1] = 'Z';
  PutU32(s, 0x3C, kPeAt);
  std::memcpy(&s[kPeAt], "PE\0\0", 4);
  s[kPeAt + 4] = '\x4C', s[kPeAt + 5] = '\x01';  // i386
  s[kPeAt + 6] = 1;                               // one section
  s[kPeAt + 20] = '\xE0';                         // optional header of 224 bytes
  const size_t optional = kPeAt + 24;
  s[optional] = '\x0B', s[optional + 1] = '\x01';  // PE32
  PutU32(s, optional + 60, 0x200);                // SizeOfHeaders
  PutU32(s, optional + 92, 16);                   // NumberOfRvaAndSizes
  const size_t section = optional + 224;
  std::memcpy(&s[section], ".text\0\0\0", 8);
  PutU32(s, section + 16, 0x400);  // SizeOfRawData
  PutU32(s, section + 20, 0x200);  // PointerToRawData
  auto fake = payload::SerializeTrailer({});
  std::memcpy(&s[kImageSize - kTrailerSize], fake.data(), kTrailerSize);
  return s;
}

// The image, one entry's worth of bytes and a trailer saying entry count 1, payload start kImageSize.
std::string Installer() {
  std::string s = Image() + std::string(532 + 8, '\x11');
  payload::Trailer t;
  t.entry_count = 1;
  t.payload_start = kImageSize;
  auto bytes = payload::SerializeTrailer(t);
  return s + std::string(bytes.begin(), bytes.end());
}

// Appends `padding` zero bytes and a table of `size` bytes, and records it in the security
// directory as (`offset`, `size`) (by default: where it was appended).
std::string Signed(std::string s, size_t padding, uint32_t size = 1552, int64_t offset = -1) {
  s.append(padding, '\0');
  const uint32_t at = offset < 0 ? static_cast<uint32_t>(s.size()) : static_cast<uint32_t>(offset);
  std::string table(size, '\x30');
  PutU32(table, 0, size);
  s += table;
  PutU32(s, kSecurityEntryAt, at);
  PutU32(s, kSecurityEntryAt + 4, size);
  return s;
}

TEST(ReadTrailer, UnsignedInstallerReadsItsLastBytesInOneReadAndItsHeaders) {
  MemoryFile file(Installer());
  payload::TrailerRead r = payload::ReadTrailer(file);
  ASSERT_TRUE(r.trailer);
  EXPECT_EQ(r.trailer->entry_count, 1);
  EXPECT_EQ(r.trailer->payload_start, kImageSize);
  EXPECT_EQ(r.trailer_at, file.Size() - kTrailerSize);
  EXPECT_FALSE(r.certificate_table);
  ASSERT_FALSE(file.reads.empty());
  EXPECT_EQ(file.reads[0], (std::pair<uint64_t, size_t>{file.Size() - kTrailerSize, kTrailerSize}));
  for (size_t i = 1; i < file.reads.size(); ++i)
    EXPECT_LE(file.reads[i].first + file.reads[i].second, 0x200u) << "only the PE headers";
}

// The trailer of a signed file lies just before its certificate table, never inside or after it;
// a file whose PE header records no table ends with its trailer.
TEST(ReadTrailer, WhereThePayloadEnds) {
  using F = payload::SignedFault;
  const std::string unsigned_file = Installer();
  const uint64_t trailer_at = unsigned_file.size() - kTrailerSize;
  const uint32_t two_signatures = 1552 + 1880;  // one table, each certificate 8-byte aligned
  const auto trailer = payload::SerializeTrailer({1, static_cast<uint32_t>(unsigned_file.size()), 0});
  const std::string second_trailer(trailer.begin(), trailer.end());
  enum Kind { kSigned, kDamaged, kUnsigned };  // kUnsigned: no table recorded, no trailer at the end
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    F fault = F::kNone;
  };
  std::vector<Case> cases;
  for (size_t padding = 0; padding <= payload::kMaxPadding; ++padding)
    cases.push_back({"signed, padding", Signed(unsigned_file, padding), kSigned});
  cases.push_back({"two signatures in one table", Signed(unsigned_file, 4, two_signatures), kSigned});
  {
    // Table and directory grown over an entry's worth of bytes and a second trailer at the end.
    std::string grown = Signed(unsigned_file, 4);
    const uint32_t size = static_cast<uint32_t>(grown.size() + 540 + kTrailerSize -
                                                (unsigned_file.size() + 4));
    grown += std::string(540, '\x22') + second_trailer;
    PutU32(grown, unsigned_file.size() + 4, size);
    PutU32(grown, kSecurityEntryAt + 4, size);
    cases.push_back({"a table grown with a trailer inside it", grown, kDamaged, F::kTrailerAtEnd});
  }
  cases.push_back({"a trailer after the table", Signed(unsigned_file, 4) + second_trailer, kDamaged,
                   F::kTrailerAtEnd});
  {
    // A table recorded in the header of an installer that still ends with its trailer.
    std::string s = unsigned_file;
    PutU32(s, kSecurityEntryAt, 0x700);
    PutU32(s, kSecurityEntryAt + 4, static_cast<uint32_t>(s.size() - 0x700));
    cases.push_back({"a table over the payload and its trailer", s, kDamaged, F::kTrailerAtEnd});
  }
  cases.push_back({"table not reaching the end", Signed(unsigned_file, 0) + std::string(16, '\0'),
                   kDamaged, F::kTableNotAtEnd});
  {
    std::string past = Signed(unsigned_file, 0);
    PutU32(past, kSecurityEntryAt + 4, 1552 + 8);
    cases.push_back({"table size past the end", past, kDamaged, F::kTableNotAtEnd});
  }
  {
    std::string huge = Signed(unsigned_file, 0);
    PutU32(huge, kSecurityEntryAt, 0xFFFFFFF0u);
    cases.push_back({"table offset past the end", huge, kDamaged, F::kTableNotAtEnd});
  }
  {
    // The recorded table starts 100 bytes into the trailer and runs to the end of the file.
    std::string overlap = Signed(unsigned_file, 0);
    PutU32(overlap, kSecurityEntryAt, static_cast<uint32_t>(trailer_at + 100));
    PutU32(overlap, kSecurityEntryAt + 4, static_cast<uint32_t>(overlap.size() - trailer_at - 100));
    cases.push_back({"table overlapping the trailer", overlap, kDamaged, F::kNoTrailerBeforeTable});
  }
  // Trailer-like bytes at the end of the image, the table right after it: a signed stub.
  cases.push_back({"table right after the image", Signed(Image(), 0), kDamaged, F::kNoTrailerBeforeTable});
  cases.push_back({"eight bytes of padding", Signed(unsigned_file, 8), kDamaged, F::kNoTrailerBeforeTable});
  {
    std::string dirty = Signed(unsigned_file, 3);
    dirty[unsigned_file.size() + 1] = 1;
    cases.push_back({"padding that is not all zero", dirty, kDamaged, F::kNoTrailerBeforeTable});
  }
  {
    std::string no_pe = Signed(unsigned_file, 0);
    no_pe[kPeAt + 1] = 'X';
    cases.push_back({"no PE signature", no_pe, kUnsigned});
  }
  {
    std::string far = Signed(unsigned_file, 0);
    PutU32(far, 0x3C, 0x7FFFFFF0u);
    cases.push_back({"PE header offset past the end", far, kUnsigned});
  }
  // A DOS header whose PE header would lie in bytes of a certificate table.
  cases.push_back({"no PE header after the DOS header",
                   Signed(unsigned_file, 0).substr(0, 64) + std::string(kTrailerSize, '\x30'),
                   kUnsigned});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " (" + std::to_string(c.bytes.size()) + " bytes)");
    MemoryFile file(c.bytes);
    payload::TrailerRead r = payload::ReadTrailer(file);
    EXPECT_FALSE(r.too_short);
    EXPECT_EQ(r.file_size, c.bytes.size());
    EXPECT_EQ(r.signed_fault, c.fault);
    switch (c.kind) {
      case kSigned:
        ASSERT_TRUE(r.trailer);
        EXPECT_EQ(r.trailer->entry_count, 1);
        EXPECT_EQ(r.trailer->payload_start, kImageSize);
        EXPECT_EQ(r.trailer_at, trailer_at);
        ASSERT_TRUE(r.certificate_table);
        EXPECT_EQ(r.certificate_table->offset + r.certificate_table->size, c.bytes.size());
        EXPECT_LE(r.certificate_table->offset - (trailer_at + kTrailerSize), payload::kMaxPadding);
        break;
      case kDamaged:
        EXPECT_FALSE(r.trailer);
        EXPECT_TRUE(r.certificate_table);
        break;
      case kUnsigned:
        EXPECT_FALSE(r.trailer);
        EXPECT_FALSE(r.certificate_table);
        EXPECT_EQ(r.trailer_at, c.bytes.size() - kTrailerSize);
        break;
    }
  }
}

TEST(ReadTrailer, FileShorterThanATrailer) {
  MemoryFile file(std::string(kTrailerSize - 1, '\0'));
  payload::TrailerRead r = payload::ReadTrailer(file);
  EXPECT_TRUE(r.too_short);
  EXPECT_FALSE(r.trailer);
  EXPECT_TRUE(file.reads.empty());
}

// The places a signed file's reader, the uninstaller image and the packer take from the headers.
TEST(ReadPeLayout, TellsTheTableWhereverItLiesAndWhereItAndTheChecksumAreRecorded) {
  const std::string s = Signed(Installer(), 0, 1552, 1234);
  MemoryFile file(s);
  const std::optional<payload::PeLayout> d = payload::ReadPeLayout(file, s.size());
  ASSERT_TRUE(d);
  EXPECT_TRUE(d->Signed());
  EXPECT_EQ(d->table.offset, 1234u);
  EXPECT_EQ(d->table.size, 1552u);
  EXPECT_EQ(d->image_end, kImageSize);
  EXPECT_EQ(d->security_entry_at, std::optional<uint64_t>(kSecurityEntryAt));
  EXPECT_EQ(d->checksum_at, kPeAt + 24 + 64);
  // The same from memory.
  const std::optional<payload::PeLayout> m = payload::ReadPeLayout(s);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->table.offset, 1234u);
  EXPECT_EQ(m->security_entry_at, d->security_entry_at);

  std::string plus = Installer();
  plus[kPeAt + 24] = '\x0B', plus[kPeAt + 25] = '\x02';  // PE32+: the directories 16 bytes later
  PutU32(plus, kPeAt + 24 + 108, 16);
  PutU32(plus, kSecurityEntryAt + 16, 4321);
  PutU32(plus, kSecurityEntryAt + 20, 8);
  const std::optional<payload::PeLayout> p = payload::ReadPeLayout(plus);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->table.offset, 4321u);
  EXPECT_EQ(p->security_entry_at, std::optional<uint64_t>(kSecurityEntryAt + 16));
  EXPECT_EQ(p->checksum_at, kPeAt + 24 + 64);

  std::string few = Installer();
  PutU32(few, kPeAt + 24 + 92, 4);  // NumberOfRvaAndSizes: no entry 4
  PutU32(few, kSecurityEntryAt, 1234);
  PutU32(few, kSecurityEntryAt + 4, 8);
  const std::optional<payload::PeLayout> f = payload::ReadPeLayout(few);
  ASSERT_TRUE(f);
  EXPECT_FALSE(f->Signed());
  EXPECT_FALSE(f->security_entry_at);

  const std::optional<payload::PeLayout> plain = payload::ReadPeLayout(Installer());
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->Signed());
  EXPECT_TRUE(plain->security_entry_at);
}

// Where the program image ends by its PE headers, whatever the headers hold.
TEST(ProgramImageEnd, ByTheHeaders) {
  auto with = [](std::function<void(std::string&)> change) {
    std::string s = Image() + std::string(2000, '\x11');
    change(s);
    return s;
  };
  const size_t optional = kPeAt + 24, section = optional + 224;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<uint64_t> end;
  } cases[] = {
      {"headers and one section", with([](std::string&) {}), kImageSize},
      {"a section of no raw data counts nothing",
       with([&](std::string& s) { PutU32(s, section + 16, 0); }), 0x200},
      {"headers larger than the sections reach",
       with([&](std::string& s) { PutU32(s, optional + 60, 0x700); }), 0x700},
      {"a section past the end of the file: at least the file's size",
       with([&](std::string& s) { PutU32(s, section + 20, 0x100000); }), 0x100400},
      {"PE32+", with([&](std::string& s) { s[optional] = '\x0B', s[optional + 1] = '\x02'; }),
       kImageSize},
      {"more sections than the loader takes: its section table's end, past the file",
       with([&](std::string& s) { s[kPeAt + 6] = 97; }), section + 97 * 40},
      {"no MZ", with([](std::string& s) { s[0] = 'X'; }), std::nullopt},
      {"e_lfanew past the file", with([](std::string& s) { PutU32(s, 0x3C, 0x7FFFFFF0); }),
       std::nullopt},
      {"no PE signature", with([&](std::string& s) { s[kPeAt + 1] = 'X'; }), std::nullopt},
      {"unknown optional header", with([&](std::string& s) { s[optional + 1] = '\x07'; }),
       std::nullopt},
      {"too short for a DOS header", std::string(40, 'M'), std::nullopt},
  };
  for (const Case& c : cases) {
    MemoryFile file(c.bytes);
    EXPECT_EQ(payload::ProgramImageEnd(file), c.end) << c.name;
  }
}

// The payload lies between the program image and the trailer, with room for the counted headers.
TEST(CheckPayloadPlace, Table) {
  using F = payload::PayloadPlaceFault;
  struct Case {
    const char* name;
    std::optional<uint64_t> image_end;
    uint32_t start;
    int32_t count;
    F fault;
  } cases[] = {
      // The trailer lies at 10000 in each case.
      {"one header right after the image", 9468, 9468, 1, F::kNone},
      {"many small entries", 1000, 1000, 16, F::kNone},
      {"no entries, start at the trailer", 10000, 10000, 0, F::kNone},
      {"negative count needs no room", 10000, 10000, -7, F::kNone},
      {"a gap after the image (certificates of a signed stub)", 5000, 6000, 2, F::kNone},
      {"no PE headers", std::nullopt, 1000, 1, F::kNoProgramImage},
      {"start 0", 1000, 0, 1, F::kStartInImage},
      {"start one byte inside the image", 1000, 999, 1, F::kStartInImage},
      {"start one byte past the trailer", 1000, 10001, 1, F::kStartPastTrailer},
      {"start at the top of the range", 1000, 0xFFFFFFFFu, 1, F::kStartPastTrailer},
      {"one header too many", 1000, 1000, 17, F::kTooManyEntries},
      {"a header that would overlap the trailer", 9469, 9469, 1, F::kTooManyEntries},
      {"the largest count", 1000, 1000, INT32_MAX, F::kTooManyEntries},
      // Nothing is read for a count of 0 or less: its start is never refused.
      {"no entries, start 0", 1000, 0, 0, F::kNone},
      {"no entries, start inside the image", 1000, 999, 0, F::kNone},
      {"no entries, start past the trailer", 1000, 10001, 0, F::kNone},
      {"negative count, start at the top of the range", 1000, 0xFFFFFFFFu, -1, F::kNone},
      {"the lowest count, start 0", 1000, 0, INT32_MIN, F::kNone},
      {"no entries and no PE headers", std::nullopt, 10000, 0, F::kNoProgramImage},
      // The uninstaller is the image: it must lie wholly before the trailer, whatever the count.
      {"no entries, the image reaching into the trailer", 10001, 10001, 0, F::kImagePastTrailer},
      {"an image ending past the file", 20000, 1000, 1, F::kImagePastTrailer},
  };
  for (const Case& c : cases) {
    payload::TrailerRead read;
    read.file_size = 10000 + kTrailerSize;
    read.trailer_at = 10000;
    read.trailer = payload::Trailer{c.count, c.start, 0};
    EXPECT_EQ(payload::CheckPayloadPlace(read, c.image_end), c.fault) << c.name;
  }
}

}  // namespace
