#include "install/record.h"

#include <cstring>

#include "payload/crc32.h"
#include "profile/profile.h"

namespace install {
namespace {

constexpr char kFirstLine[] = "Cargowrighter uninstall record 1";
// No line the installation writes comes near it (a path of 260 characters, each escaped at most
// to four bytes): a longer one is no record's.
constexpr size_t kLongestLine = 4096;
// Read in blocks of this many bytes, whatever the record's size.
constexpr size_t kReadBlock = 64 * 1024;
constexpr int64_t kFlushEveryMs = 1000;

struct Tag {
  const char* word;
  std::vector<std::string> Record::*list;
};
// By Item.
constexpr Tag kTags[] = {{"Shortcut", &Record::shortcuts},
                         {"File", &Record::files},
                         {"Folder", &Record::folders},
                         {"Found", &Record::found},
                         {"Settings", &Record::settings}};

// CRC-32 as eight upper-case hex digits. (No printf: the stub would carry the whole of it.)
struct Hex8 {
  explicit Hex8(uint32_t value) {
    for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = "0123456789ABCDEF"[value & 0xF];
  }
  char digits[8];
};

std::string EndLine(uint32_t crc) {
  std::string line = "End ";
  line.append(Hex8(crc).digits, 8);
  line += "\r\n";
  return line;
}

// Takes a record's bytes as they come, line by line, into `record`.
class LineReader {
 public:
  explicit LineReader(Record& record) : record_(record) {}

  // False once the record is known to be damaged.
  bool Take(const char* data, size_t size) {
    const char* const end = data + size;
    while (data < end && !stopped_) {
      const char* stop = static_cast<const char*>(std::memchr(data, '\n', size_t(end - data)));
      stop = stop ? stop + 1 : end;
      if (const void* zero = std::memchr(data, '\0', size_t(stop - data))) {
        // What a power cut leaves past the last flush: the record ends with the last whole line.
        stop = static_cast<const char*>(zero);
        stopped_ = true;
      }
      line_.append(data, size_t(stop - data));
      data = stop;
      if (line_.size() > kLongestLine) return false;
      const size_t n = line_.size();
      if (!stopped_ && n >= 2 && line_[n - 1] == '\n' && line_[n - 2] == '\r') {
        if (!Line()) return false;
        line_.clear();
      }
    }
    return true;
  }

  // The end: nullopt when the record is damaged (no first line, among others).
  std::optional<RecordEnd> Finish() {
    if (!first_done_) return std::nullopt;
    RecordEnd end;
    end.kept = kept_;
    end.kept_crc = crc_;
    end.sealed = sealed_ && !stopped_ && line_.empty();
    return end;
  }

 private:
  // One whole line, CR LF included; false when it is no record's.
  bool Line() {
    const size_t length = line_.size() - 2;
    bool known = false;
    sealed_ = false;
    if (!first_done_) {
      known = line_.compare(0, length, kFirstLine) == 0 && length == sizeof kFirstLine - 1;
      first_done_ = true;
    } else if (length == 12 && line_.compare(0, 4, "End ") == 0) {
      // Seals every byte before it.
      if (line_.compare(4, 8, Hex8(crc_).digits, 8) != 0) return false;
      known = sealed_ = true;
    } else {
      for (const Tag& tag : kTags) {
        const size_t word = std::char_traits<char>::length(tag.word);
        if (length > word + 1 && line_.compare(0, word, tag.word) == 0 && line_[word] == ' ') {
          (record_.*tag.list).emplace_back(line_, word + 1, length - word - 1);
          known = true;
          break;
        }
      }
    }
    if (!known) return false;
    crc_ = payload::Crc32(line_.data(), line_.size(), crc_);
    kept_ += line_.size();
    return true;
  }

  Record& record_;
  std::string line_;  // the line being read, up to its CR LF
  bool first_done_ = false;
  bool sealed_ = false;   // the last whole line was an End line
  bool stopped_ = false;  // a zero byte was met
  uint64_t kept_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace

void TidyPaths(Record& record) {
  for (const Tag& tag : kTags) {
    for (std::string& path : record.*tag.list) path = TidySeparators(path);
  }
}

void MergeRecord(Record& into, const Record& earlier) {
  PathSet made;
  for (const std::string& folder : into.folders) made.Insert(folder);
  for (const std::string& folder : earlier.folders) made.Insert(folder);
  for (const Tag& tag : kTags) {
    std::vector<std::string>& list = into.*tag.list;
    PathSet listed;
    for (const std::string& path : list) listed.Insert(path);
    for (const std::string& path : earlier.*tag.list)
      if (listed.Insert(path)) list.push_back(path);
  }
  std::vector<std::string> found;
  for (const std::string& folder : into.found)
    if (!made.Contains(folder)) found.push_back(folder);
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
  text += EndLine(payload::Crc32(text.data(), text.size()));
  return text;
}

std::optional<Record> ParseRecord(const std::string& text) {
  Record record;
  LineReader reader(record);
  if (!reader.Take(text.data(), text.size()) || !reader.Finish()) return std::nullopt;
  return record;
}

std::string UninstallerPath(const std::string& windows_folder) {
  return windows_folder + profile::kUninstallerName;
}

std::string RecordPath(const std::string& windows_folder) {
  return windows_folder + profile::kUninstallRecordName;
}

RecordState ReadRecord(platform::FileSystem& files, const std::string& path, Record& record,
                       RecordEnd* end) {
  if (files.KindOf(path) == platform::PathKind::kNone) return RecordState::kMissing;
  Record read;
  LineReader reader(read);
  try {
    std::unique_ptr<platform::File> file = files.OpenRead(path);
    std::string block(kReadBlock, '\0');
    for (;;) {
      const size_t got = file->Read(&block[0], block.size());
      if (got == 0) break;
      if (!reader.Take(block.data(), got)) return RecordState::kDamaged;
    }
  } catch (const cw::Error&) {
    return RecordState::kDamaged;
  }
  const std::optional<RecordEnd> ended = reader.Finish();
  if (!ended) return RecordState::kDamaged;
  if (end) *end = *ended;
  record = std::move(read);
  return RecordState::kRead;
}

void WriteRecord(platform::FileSystem& files, const std::string& path, const Record& record) {
  const std::string text = FormatRecord(record);
  std::unique_ptr<platform::File> file = files.Create(path);
  file->Write(text.data(), text.size());
  file->Flush();
}

void Journal::Open(platform::FileSystem& files, platform::Clock& clock, const std::string& path) {
  clock_ = &clock;
  Record earlier;
  RecordEnd end;
  if (ReadRecord(files, path, earlier, &end) == RecordState::kRead) {
    // Its items first, as they stand on disk; a folder one installation found and a later one
    // made (it had gone meanwhile) is made.
    for (const std::string& folder : earlier.folders) Add(Item::kFolder, folder);
    for (int i = 0; i < 5; ++i) {
      for (const std::string& item : earlier.*kTags[i].list) Add(static_cast<Item>(i), item);
    }
    file_ = files.OpenToAppend(path, end.kept);
    crc_ = end.kept_crc;
    written_ = end.kept;
  } else {
    file_ = files.Create(path);
    const std::string first = std::string(kFirstLine) + "\r\n";
    if (!Append(first)) throw cw::IoError("Cannot write file \"" + path + "\".");
  }
  opened_ = true;
  // On disk before the first item is made.
  flushed_at_ = clock.TickMs() - kFlushEveryMs;
  FlushIfDue();
}

bool Journal::Append(const std::string& text) {
  if (file_) {
    try {
      file_->Write(text.data(), text.size());
      crc_ = payload::Crc32(text.data(), text.size(), crc_);
      written_ += text.size();
      unflushed_ = true;
      return true;
    } catch (const cw::Error&) {
      file_.reset();
    }
  }
  // Kept for Seal, which tries once more from the last whole line on disk.
  if (opened_) unwritten_ += text;
  return false;
}

// Out of line: called from every place that makes an item, and the stub is counted in bytes.
__attribute__((noinline)) bool Journal::Add(Item item, const std::string& path) {
  const int i = static_cast<int>(item);
  if (item == Item::kFound && listed_[static_cast<int>(Item::kFolder)].Contains(path)) return false;
  if (!listed_[i].Insert(path)) return false;
  (record_.*kTags[i].list).push_back(path);

  if (opened_) {
    std::string line = kTags[i].word;
    line += ' ';
    line += path;
    line += "\r\n";
    Append(line);
    FlushIfDue();
  }
  return true;
}

bool Journal::Has(Item item, const std::string& path) const {
  return listed_[static_cast<int>(item)].Contains(path);
}

void Journal::FlushIfDue() {
  if (!file_ || !unflushed_ || !clock_) return;
  const int64_t now = clock_->TickMs();
  if (now - flushed_at_ < kFlushEveryMs) return;
  file_->Flush();  // refused: the lines are with the system all the same
  flushed_at_ = now;
  unflushed_ = false;
}

void Journal::Seal(platform::FileSystem& files, const std::string& path) {
  if (opened_) {
    if (!file_) {
      // A write failed on the way (a full disk, say): what is on disk up to it stays, the rest
      // follows it now if it can.
      std::string rest;
      rest.swap(unwritten_);
      file_ = files.OpenToAppend(path, written_);
      if (!Append(rest)) throw cw::IoError("Cannot write file \"" + path + "\".");
    }
    if (!Append(EndLine(crc_))) throw cw::IoError("Cannot write file \"" + path + "\".");
    file_->Flush();
    file_.reset();
    return;
  }
  // Never written ahead (it could not be opened): the whole record, whose items include an
  // earlier record's read when it was opened.
  WriteRecord(files, path, record_);
}

}  // namespace install
