#include "tools/pack/list_verify.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <ostream>
#include <vector>

#include "payload/inflate.h"
#include "payload/layout.h"
#include "payload/reader.h"
#include "payload/segments.h"
#include "payload/stored_path.h"
#include "tools/pack/cp1252.h"
#include "tools/pack/host_files.h"
#include "tools/pack/manifest.h"
#include "tools/pack/stream_check.h"
#include "profile/profile.h"

namespace pack {
namespace {

std::string Hex(uint32_t v) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%08X", v);
  return buffer;
}

// An installer file opened for listing or verifying, with its trailer.
struct Installer {
  explicit Installer(const std::string& path)
      : file(OpenForReading(path, "installer"), "cannot read " + path + ": "),
        end(file.Reading([&] { return payload::ReadTrailer(file); })) {}

  // The entry header at `offset`; nullopt when it does not end before the trailer.
  std::optional<payload::EntryHeader> HeaderAt(uint64_t offset) {
    return file.Reading([&] { return payload::ReadEntryHeaderAt(file, offset, end.trailer_at); });
  }
  void ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
    file.Seek(offset);
    file.Reading([&] { payload::ReadExact(file, buffer, size); });
  }

  HostFile file;
  payload::TrailerRead end;
};

// The segment table in the header at `offset` of an entry of `h`'s sizes.
payload::SegmentTableParse TableAt(Installer& in, uint64_t offset, const payload::EntryHeader& h) {
  std::array<uint8_t, payload::kSegmentTableSize> field;
  in.ReadAt(offset + payload::kSegmentTableAt, field.data(), field.size());
  return payload::ParseSegmentTable(field.data(), h.compressed_size, h.uncompressed_size);
}

// Whether a stored path reads as text: no control character, no unassigned byte.
bool Printable(const std::string& path) {
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
      return false;
  return true;
}

// A refused stored path as a vendor can read it: the text, escaped, when it reads as one; else
// (the bytes of a header that is no header, say) every byte as "\xNN".
std::string RefusedPath(const std::string& path) {
  if (Printable(path)) return EscapedCp1252(path);
  std::string out;
  char byte[5];
  for (unsigned char c : path) {
    std::snprintf(byte, sizeof byte, "\\x%02X", c);
    out += byte;
  }
  return out;
}

// Where an entry stored outside the default folder goes when the user picks another folder, or
// an empty text for one stored under it (it keeps its place below the chosen folder).
std::string OtherFolderNote(const std::string& stored_path) {
  const std::string under = FoldCaseCp1252(std::string(profile::kDefaultInstallFolder) + "\\");
  if (FoldCaseCp1252(stored_path.substr(0, under.size())) == under) return {};
  const std::string name = payload::FileNamePart(stored_path);
  for (const char* file : profile::kApplicationFiles)
    if (name == file)
      return "stored outside the default folder: with another installation folder it goes "
             "straight into that folder";
  return "stored outside the default folder: with another installation folder it goes to the "
         "system folder";
}

// The line that tells a signed installer.
std::string SignedLine(const Installer& in) {
  return "signed: a certificate table of " + std::to_string(in.end.certificate_table->size) +
         " bytes follows the payload\n";
}

std::string NoTrailer(const std::string& path, const Installer& in) {
  if (in.end.too_short)
    return path + ": " + std::to_string(in.end.file_size) + " bytes, too short to carry a payload";
  return path + ": no payload trailer (its last 348 bytes do not open with the signature)";
}

}  // namespace

void List(const std::string& path, std::ostream& os) {
  Installer in(path);
  const std::optional<payload::Trailer>& trailer = in.end.trailer;
  if (!trailer) throw PackError(NoTrailer(path, in));
  os << "payload start: " << trailer->payload_start << "\n";
  os << "entries: " << trailer->entry_count << (trailer->entry_count < 0 ? " (none)" : "") << "\n";
  if (in.end.certificate_table) os << SignedLine(in);
  if (trailer->entry_count <= 0) return;
  os << "    #  uncompressed    compressed  CRC-32    stored path\n";
  uint64_t offset = trailer->payload_start;
  for (int32_t i = 1; i <= trailer->entry_count; ++i) {
    const std::optional<payload::EntryHeader> h = in.HeaderAt(offset);
    if (!h)
      throw PackError(path + ": entry " + std::to_string(i) + "'s header at offset " +
                      std::to_string(offset) + " runs past the trailer");
    char line[96];
    std::snprintf(line, sizeof line, "%5d  %12u  %12u  %s  ", i, h->uncompressed_size,
                  h->compressed_size, Hex(h->stored_crc).c_str());
    os << line << EscapedCp1252(h->stored_path) << "\n";
    const payload::SegmentTableParse segments = TableAt(in, offset, *h);
    if (segments.table)
      os << "       segments: " << segments.table->count() << " of "
         << segments.table->segment_size << " bytes\n";
    else if (segments.tagged())
      os << "       segments: unsound table (" << segments.unsound << ")\n";
    if (!payload::EndsBy(offset + payload::kEntryHeaderSize, h->compressed_size, in.end.trailer_at))
      throw PackError(path + ": entry " + std::to_string(i) + "'s compressed bytes run past the trailer");
    offset = payload::NextEntryOffset(offset, h->compressed_size);
  }
}

bool Verify(const std::string& path, std::ostream& os) {
  Installer in(path);
  const std::optional<payload::Trailer>& trailer = in.end.trailer;
  if (!trailer) {
    os << NoTrailer(path, in) << "\n";
    return false;
  }
  if (in.end.certificate_table) os << SignedLine(in);
  bool good = true;
  if (in.end.file_size >= payload::kMaxInstallerSize) {
    os << path << ": " << in.end.file_size << " bytes; the installer must stay under 2 GiB\n";
    good = false;
  }
  // What the installer checks at start-up: it refuses to start at all on any of these.
  const std::optional<uint64_t> image_end =
      in.file.Reading([&] { return payload::ProgramImageEnd(in.file); });
  const payload::PayloadPlaceFault place = payload::CheckPayloadPlace(in.end, image_end);
  if (place != payload::PayloadPlaceFault::kNone) {
    os << path << ": damaged, the installer will not start: " << payload::Describe(place)
       << " (payload start " << trailer->payload_start << ", entry count "
       << trailer->entry_count << ", trailer at " << in.end.trailer_at;
    if (image_end) os << ", program image ends at " << *image_end;
    os << ")\n";
    os << "bad: the installer file is damaged\n";
    return false;
  }
  int32_t count = std::max<int32_t>(trailer->entry_count, 0);
  uint64_t offset = trailer->payload_start;
  int bad = 0;
  bool walked = true;  // every counted entry's header was found
  std::map<std::string, int32_t> first_of;  // folded stored path -> the first entry holding it
  for (int32_t i = 1; i <= count; ++i) {
    std::string name = "entry " + std::to_string(i);
    const std::optional<payload::EntryHeader> h = in.HeaderAt(offset);
    if (!h) {
      os << name << ": header at offset " << offset << " runs past the trailer; "
         << (count - i + 1) << " entries missing\n";
      bad += count - i + 1;
      walked = false;
      break;
    }
    const payload::PathFault fault = payload::CheckStoredPath(h->stored_path);
    if (fault != payload::PathFault::kNone) {
      // The installer takes such a header for damage and reads no further.
      os << name << " " << RefusedPath(h->stored_path) << ": stored path refused (" << payload::Describe(fault)
         << "); the installer installs nothing from here on, " << (count - i + 1)
         << " entries\n";
      bad += count - i + 1;
      walked = false;
      break;
    }
    name += " " + EscapedCp1252(h->stored_path);
    const auto [first, fresh] = first_of.emplace(FoldCaseCp1252(h->stored_path), i);
    if (!fresh) {
      os << name << ": the same stored path as entry " << first->second
         << " (letter case aside); the installer writes one file over the other\n";
      ++bad;
    }
    const uint64_t data = offset + payload::kEntryHeaderSize;
    if (!payload::EndsBy(data, h->compressed_size, in.end.trailer_at)) {
      os << name << ": its " << h->compressed_size << " compressed bytes run past the trailer\n";
      bad += count - i + 1;
      walked = false;
      break;
    }
    const payload::SegmentTableParse segments = TableAt(in, offset, *h);
    const EntryCheck check = in.file.Reading([&] {
      return CheckEntry(in.file, data, h->compressed_size, h->uncompressed_size, h->stored_crc,
                        segments.table ? &*segments.table : nullptr);
    });
    if (check.stream != payload::StreamCheck::kOk) {
      os << name << ": " << payload::Describe(check.stream) << "\n";
      ++bad;
    } else if (!segments.unsound.empty() || !check.segments.empty()) {
      // The installer takes a table that does not hold for damage to the entry.
      os << name << ": segment table " << (segments.unsound.empty() ? "does not match the stream: "
                                                                     : "unsound: ")
         << (segments.unsound.empty() ? check.segments : segments.unsound) << "\n";
      ++bad;
    }
    const std::string note = OtherFolderNote(h->stored_path);
    if (!note.empty()) os << name << ": note: " << note << "\n";
    offset = payload::NextEntryOffset(offset, h->compressed_size);
  }
  if (walked && count > 0 && offset != in.end.trailer_at) {
    // The installer tells this as damage after the last entry.
    os << path << ": damaged after entry " << count << ": the entries end at offset " << offset
       << ", the trailer begins at " << in.end.trailer_at << "\n";
    good = false;
  }
  if (bad) good = false;
  if (good)
    os << "ok: " << count << " entries verified\n";
  else if (bad)
    os << "bad: " << bad << " of " << count << " entries failed\n";
  else
    os << "bad: the installer file is damaged\n";
  return good;
}

}  // namespace pack
