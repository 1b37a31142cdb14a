/*
 * Turns the lists of installed items into text sealed by a checksum, and back. WriteRecord formats
 * the lists and writes them out; ReadRecord loads the file and hands it to ParseRecord, which
 * checks the seal before it looks at any line. One table, kTags, ties each line's word to its list
 * and drives merging, formatting and parsing alike. WriteRecord does not look at what the path
 * already holds, so a caller that wants to keep an earlier record's items merges them first.
 */
#include "install/record.h"

#include "install/paths.h"
#include "payload/crc32.h"
#include "payload/reader.h"
#include "profile/profile.h"

namespace install {
namespace {

constexpr char kFirstLine[] = "Cargowrighter uninstall record 1";
// The largest record that is read: some thousand paths of 260 characters.
constexpr uint64_t kMaxRecordBytes = 4u << 20;

struct Tag {
  const char* word;
  std::vector<std::string> Record::*list;
};
// The rows set the order of lines in the file, though parsing accepts the items in any order. A
// list without a row here would be neither merged, written nor read.
constexpr Tag kTags[] = {{"Shortcut", &Record::shortcuts},
                         {"File", &Record::files},
                         {"Folder", &Record::folders},
                         {"Found", &Record::found},
                         {"Settings", &Record::settings}};

// The CRC-32 of `size` bytes as eight upper-case hex digits. (No printf: the stub would carry
// the whole of it.)
struct Hex8 {
  Hex8(const char* data, size_t size) {
    uint32_t value = payload::Crc32(data, size);
    // Filled from the last digit back, lowest four bits first: 0x1A2B becomes 00001A2B. There is
    // no closing zero, so users pass the length 8.
    for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 0xF];
  }
  char digits[8];
};

}  // namespace

void MergeRecord(Record& into, const Record& earlier) {
  for (const Tag& tag : kTags) {
    for (const std::string& path : earlier.*tag.list) AddOnce(into.*tag.list, path);
  }
  // Done after the merge, when `folders` is complete: a folder made by the earlier installation is
  // already there for the later one, and would otherwise stand in both lists.
  std::vector<std::string> found;
  for (const std::string& folder : into.found) {
    bool made = false;
    for (const std::string& f : into.folders) made = made || SamePath(f, folder);
    if (!made) found.push_back(folder);
  }
  into.found.swap(found);
}

std::string FormatRecord(const Record& record) {
  std::string text = kFirstLine;
  text += "\r\n";
  for (const Tag& tag : kTags) {
    for (const std::string& path : record.*tag.list) {
      text += tag.word;
      text += ' ';
      text += path;
      text += "\r\n";
    }
  }
  // Taken before "End " is appended, so that it covers the same bytes ParseRecord checks.
  const Hex8 crc(text.data(), text.size());
  text += "End ";
  text.append(crc.digits, 8);
  text += "\r\n";
  return text;
}

std::optional<Record> ParseRecord(const std::string& text) {
  // The last line, "End XXXXXXXX\r\n", seals every byte before it.
  constexpr size_t kEndLine = 4 + 8 + 2;
  // Keeps the subtraction below from wrapping around on a text shorter than 14 bytes.
  if (text.size() < kEndLine) return std::nullopt;
  const size_t end_at = text.size() - kEndLine;
  if (text.compare(end_at, 4, "End ") != 0 || text[text.size() - 2] != '\r' ||
      text.back() != '\n' ||
      text.compare(end_at + 4, 8, Hex8(text.data(), end_at).digits, 8) != 0) {
    return std::nullopt;
  }
  Record record;
  const char* at = text.data();
  const char* const end = at + end_at;
  bool first = true;
  while (at < end) {
    const char* eol = at;
    while (eol < end && *eol != '\r') ++eol;
    // Reading eol[1] stays inside the text even for the last byte before `end`: it is then the "E"
    // of the last line, and the test fails.
    if (eol >= end || eol[1] != '\n') return std::nullopt;
    const size_t length = size_t(eol - at);
    bool known = false;
    if (first) {
      known = length == sizeof kFirstLine - 1 && text.compare(size_t(at - text.data()), length,
                                                               kFirstLine) == 0;
      first = false;
    } else {
      for (const Tag& tag : kTags) {
        const size_t word = std::char_traits<char>::length(tag.word);
        // An empty path is refused: "File " has length 5, which is not above 4 + 1. "File C:\a"
        // has 9 and yields the 4 characters after the space.
        if (length > word + 1 && std::char_traits<char>::compare(at, tag.word, word) == 0 &&
            at[word] == ' ') {
          (record.*tag.list).emplace_back(at + word + 1, length - word - 1);
          known = true;
          break;
        }
      }
    }
    if (!known) return std::nullopt;
    at = eol + 2;
  }
  // Reached with `first` still set when the text is a last line alone, with nothing before it.
  if (first) return std::nullopt;
  return record;
}

std::string UninstallerPath(const std::string& windows_folder) {
  return windows_folder + profile::kUninstallerName;
}

std::string RecordPath(const std::string& windows_folder) {
  return windows_folder + profile::kUninstallRecordName;
}

RecordState ReadRecord(platform::FileSystem& files, const std::string& path, Record& record) {
  if (files.KindOf(path) == platform::PathKind::kNone) return RecordState::kMissing;
  std::string text;
  try {
    std::unique_ptr<platform::File> file = files.OpenRead(path);
    const uint64_t size = file->Size();
    // Checked before the buffer is sized, so an oversized file costs no memory.
    if (size > kMaxRecordBytes) return RecordState::kDamaged;
    text.resize(size_t(size));
    payload::ReadExact(*file, reinterpret_cast<uint8_t*>(&text[0]), text.size());
  } catch (const std::exception&) {
    return RecordState::kDamaged;
  }
  std::optional<Record> parsed = ParseRecord(text);
  if (!parsed) return RecordState::kDamaged;
  // Assigned only once the whole text has parsed; on the other results the caller's record is
  // unchanged.
  record = *parsed;
  return RecordState::kRead;
}

void WriteRecord(platform::FileSystem& files, const std::string& path, const Record& record) {
  const std::string text = FormatRecord(record);
  std::unique_ptr<platform::File> file = files.Create(path);
  file->Write(text.data(), text.size());
}

}  // namespace install
