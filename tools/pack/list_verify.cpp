#include "tools/pack/list_verify.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "payload/inflate.h"
#include "payload/layout.h"
#include "payload/reader.h"
#include "payload/segments.h"
#include "payload/stored_path.h"
#include "payload/walk.h"
#include "profile/profile.h"
#include "tools/pack/cp1252.h"
#include "tools/pack/host_files.h"
#include "tools/pack/manifest.h"
#include "tools/pack/stream_check.h"

namespace pack {
namespace {

// Eight digits with leading zeros, so 0x1A2B prints as 00001A2B and the CRC column stays aligned.
std::string Hex(uint32_t v) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%08X", v);
  return buffer;
}

// An installer file opened for listing or verifying, with its trailer and the payload's place as
// the installer finds them.
struct Installer {
  explicit Installer(const std::string& path)
      : file(OpenForReading(path, "installer"), "cannot read " + path + ": "),
        found(file.Reading([&] { return payload::FindPayload(file); })) {}

  HostFile file;
  payload::PayloadFound found;
};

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
  // Room for a backslash, an x, two hex digits and the terminating zero.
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
  // The trailing backslash keeps a sibling folder from matching: with a default folder C:\App, the
  // path C:\App2\a.txt is not under it. Both sides are folded, so letter case does not matter, and
  // a path shorter than the prefix simply fails to match.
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
  return "signed: a certificate table of " + std::to_string(in.found.read.certificate_table->size) +
         " bytes follows the payload\n";
}

std::string NoTrailer(const std::string& path, const Installer& in) {
  if (const std::optional<payload::CertificateTable>& table = in.found.read.certificate_table)
    return path + ": signed but damaged, the installer will not start: " +
           payload::Describe(in.found.read.signed_fault) + " (a certificate table of " +
           std::to_string(table->size) + " bytes at offset " + std::to_string(table->offset) + ")";
  if (in.found.read.too_short)
    return path + ": " + std::to_string(in.found.read.file_size) +
           " bytes, too short to carry a payload";
  return path + ": no payload trailer (its last 348 bytes do not open with the signature)";
}

}  // namespace

void List(const std::string& path, std::ostream& os) {
  Installer in(path);
  const std::optional<payload::Trailer>& trailer = in.found.read.trailer;
  if (!trailer) throw PackError(NoTrailer(path, in));
  os << "payload start: " << trailer->payload_start << "\n";
  os << "entries: " << trailer->entry_count << (trailer->entry_count < 0 ? " (none)" : "") << "\n";
  if (in.found.read.certificate_table) os << SignedLine(in);
  if (trailer->entry_count <= 0) return;
  os << "    #  uncompressed    compressed  CRC-32    stored path\n";
  auto print = [&](const payload::EntryPlace& e) {
    char line[96];
    std::snprintf(line, sizeof line, "%5d  %12u  %12u  %s  ", e.index, e.header.uncompressed_size,
                  e.header.compressed_size, Hex(e.header.stored_crc).c_str());
    os << line << EscapedCp1252(e.header.stored_path) << "\n";
    if (e.segments.table)
      os << "       segments: " << e.segments.table->count() << " of "
         << e.segments.table->segment_size << " bytes\n";
    else if (e.segments.tagged())
      os << "       segments: unsound table (" << e.segments.unsound << ")\n";
  };
  const payload::PayloadPlace& place = *in.found.place;
  payload::EntryWalk walk(in.file, place.payload_start, place.entry_count, place.trailer_at);
  while (std::optional<payload::EntryPlace> e = in.file.Reading([&] { return walk.Next(); }))
    print(*e);
  const std::string entry = path + ": entry " + std::to_string(walk.stopped_at());
  switch (walk.stop()) {
    case payload::WalkStop::kHeaderPastTrailer:
      throw PackError(entry + "'s header at offset " + std::to_string(walk.offset()) +
                      " runs past the trailer");
    case payload::WalkStop::kUnsoundPath:
      print(*walk.refused());
      throw PackError(entry + "'s stored path is refused (" +
                      payload::Describe(payload::CheckStoredPath(walk.refused()->header.stored_path)) +
                      "); the installer reads no further");
    case payload::WalkStop::kDataPastTrailer:
      print(*walk.refused());
      throw PackError(entry + "'s compressed bytes run past the trailer");
    default:
      return;
  }
}

bool Verify(const std::string& path, std::ostream& os) {
  Installer in(path);
  const std::optional<payload::Trailer>& trailer = in.found.read.trailer;
  if (!trailer) {
    os << NoTrailer(path, in) << "\n";
    if (in.found.read.certificate_table) os << "bad: the installer file is damaged\n";
    return false;
  }
  if (in.found.read.certificate_table) os << SignedLine(in);
  bool good = true;
  if (in.found.read.file_size >= payload::kMaxInstallerSize) {
    os << path << ": " << in.found.read.file_size << " bytes; the installer must stay under 2 GiB\n";
    good = false;
  }
  // What the installer checks at start-up: it refuses to start at all on any of these.
  const payload::PayloadPlace& place = *in.found.place;
  if (!in.found.sound()) {
    os << path << ": damaged, the installer will not start: " << payload::Describe(in.found.fault)
       << " (payload start " << place.payload_start << ", entry count " << place.entry_count
       << ", trailer at " << place.trailer_at;
    if (in.found.image_end) os << ", program image ends at " << *in.found.image_end;
    os << ")\n";
    os << "bad: the installer file is damaged\n";
    return false;
  }
  const int32_t count = std::max<int32_t>(place.entry_count, 0);
  int bad = 0;
  std::map<std::string, int32_t> first_of;  // folded stored path -> the first entry holding it
  auto name_of = [](const payload::EntryPlace& e) {
    return "entry " + std::to_string(e.index) + " " + EscapedCp1252(e.header.stored_path);
  };
  auto same_path = [&](const payload::EntryPlace& e) {
    const auto [first, fresh] = first_of.emplace(FoldCaseCp1252(e.header.stored_path), e.index);
    if (fresh) return;
    os << name_of(e) << ": the same stored path as entry " << first->second
       << " (letter case aside); the installer writes one file over the other\n";
    ++bad;
  };
  payload::EntryWalk walk(in.file, place.payload_start, place.entry_count, place.trailer_at);
  while (std::optional<payload::EntryPlace> e = in.file.Reading([&] { return walk.Next(); })) {
    const std::string name = name_of(*e);
    same_path(*e);
    const payload::SegmentTableParse& segments = e->segments;
    const EntryCheck check = in.file.Reading([&] {
      return CheckEntry(in.file, e->data_at, e->header.compressed_size, e->header.uncompressed_size,
                        e->header.stored_crc, segments.table ? &*segments.table : nullptr);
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
    const std::string note = OtherFolderNote(e->header.stored_path);
    if (!note.empty()) os << name << ": note: " << note << "\n";
  }
  // Where the walk stopped, as the installer tells it: the entries from there on are lost.
  const int32_t at = walk.stopped_at();
  const int32_t lost = count - at + 1;
  switch (walk.stop()) {
    case payload::WalkStop::kHeaderPastTrailer:
      os << "entry " << at << ": header at offset " << walk.offset() << " runs past the trailer; "
         << lost << " entries missing\n";
      bad += lost;
      break;
    case payload::WalkStop::kUnsoundPath: {
      // The installer takes such a header for damage and reads no further.
      const std::string& stored = walk.refused()->header.stored_path;
      os << "entry " << at << " " << RefusedPath(stored) << ": stored path refused ("
         << payload::Describe(payload::CheckStoredPath(stored))
         << "); the installer installs nothing from here on, " << lost << " entries\n";
      bad += lost;
      break;
    }
    case payload::WalkStop::kDataPastTrailer:
      same_path(*walk.refused());
      os << name_of(*walk.refused()) << ": its " << walk.refused()->header.compressed_size
         << " compressed bytes run past the trailer\n";
      bad += lost;
      break;
    case payload::WalkStop::kEndsElsewhere:
      // The installer tells this as damage after the last entry.
      os << path << ": damaged after entry " << count << ": the entries end at offset "
         << walk.offset() << ", the trailer begins at " << place.trailer_at << "\n";
      good = false;
      break;
    default:
      break;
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
