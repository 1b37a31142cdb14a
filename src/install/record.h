// The record of what an installation made, kept beside the uninstaller in the Windows folder so
// that the uninstaller removes exactly that and nothing else.
//
// The file is Windows-1252 text, one item per line ending in CR LF; a name with characters that
// Windows-1252 lacks (a user folder C:\users\Иван) keeps their escapes (platform/text.h), so it is
// held whole and a record written before reads as it always did:
//
//   Cargowrighter uninstall record 1        first line, always
//   Shortcut <full path of a link file>     each shortcut saved
//   File <full path>                        each file created (written in full or in part), not
//                                           one that was there and was replaced
//   Folder <full path>                      each folder created, after the folder above it
//   Found <full path>                       each folder an entry went into that was there
//                                           already (never removed; the files listed in it are)
//   Settings <full path>                    the settings file
//   End <CRC-32, 8 hex digits>              the seal: CRC-32 of every byte before "End"
//
// It is written ahead, as a database writes its log: an installation writes the first line
// before it makes anything, each item's line before the item is made (handed to the system as it
// is written, so a killed process loses none; flushed to disk about once a second, so a power
// cut loses at most the last second's), and the End line once it has ended. An installation
// over an earlier one appends its lines after the earlier record's, its End line sealing every
// byte before it, the earlier ones included; each installation's lines come in the order it made
// its items, and a path is listed once.
//
// A record without an End line after its last line is unsealed: an installation that was cut
// off. Its items count as any record's, up to its last complete line; what lies past that (a line
// cut in the middle, the zero bytes a power cut can leave) is not part of it. A record whose first
// line is wrong, whose End line does not match the CRC-32 of the bytes before it or that holds an
// unknown line is damaged as a whole: a damaged record is never half believed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/paths.h"
#include "platform/platform.h"

namespace install {

struct Record {
  std::vector<std::string> shortcuts;  // link files saved
  std::vector<std::string> files;      // files created
  std::vector<std::string> folders;    // folders created, each after its parent
  std::vector<std::string> settings;   // the settings file (once)
  std::vector<std::string> found;      // folders written into that were there (none of `folders`)
  bool empty() const {
    return shortcuts.empty() && files.empty() && folders.empty() && settings.empty() &&
           found.empty();
  }
};

// Adds every item of `earlier` that `into` lacks, after `into`'s own: an installation over an
// earlier one keeps what the earlier one made. A folder either one made is made, not found.
void MergeRecord(Record& into, const Record& earlier);

// Every path of `record` in the form TidySeparators gives (a record of an earlier installer may
// hold doubled backslashes); the order stays.
void TidyPaths(Record& record);

// The whole record sealed, each kind's lines together.
std::string FormatRecord(const Record& record);
// nullopt when `text` is damaged (see above); an unsealed record reads.
std::optional<Record> ParseRecord(const std::string& text);

// The uninstaller and its record, in the Windows folder.
std::string UninstallerPath(const std::string& windows_folder);
std::string RecordPath(const std::string& windows_folder);

enum class RecordState { kMissing, kDamaged, kRead };
// How a record that read ends.
struct RecordEnd {
  bool sealed = false;    // its last line is an End line, and nothing follows it
  uint64_t kept = 0;      // bytes up to the end of its last complete line: what it holds
  uint32_t kept_crc = 0;  // CRC-32 of those bytes
};
// Reads the record at `path` into `record` (kRead only), line by line: the file is never held
// whole, whatever its size. A file that cannot be opened or read counts as missing when nothing
// is there and as damaged otherwise. `end`, when given, is set for kRead. Never throws but
// std::bad_alloc.
RecordState ReadRecord(platform::FileSystem& files, const std::string& path, Record& record,
                       RecordEnd* end = nullptr);
// Writes the whole record, sealed. Throws cw::IoError (the file may then be half written, which
// reads back as damaged or unsealed).
void WriteRecord(platform::FileSystem& files, const std::string& path, const Record& record);

enum class Item { kShortcut, kFile, kFolder, kFound, kSettings };

// The record an installation writes ahead as it goes (see above), with its items kept in memory
// too, each kind once in a set so that adding the 60,000th costs what adding the first did.
class Journal {
 public:
  // Holds items in memory only until Open.
  Journal() = default;
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // Starts writing the record at `path`: an earlier record that reads (sealed or not) is kept,
  // its items taken as this installation's, and the lines that follow go after its last
  // complete one; anything else there is replaced. `clock` paces the flushes to disk. Throws
  // cw::IoError when the file cannot be written (the items are then kept in memory, and Seal
  // writes them whole).
  void Open(platform::FileSystem& files, platform::Clock& clock, const std::string& path);

  // Lists `path` as `item` unless it is listed already (letter case aside), writing its line at
  // once; a folder listed as made is not listed as found (readers drop a Found line for a folder
  // that a Folder line names, so one found first and made later counts as made). True when it
  // was added. A write that fails stops the writing ahead: the lines from it on wait for Seal.
  // Throws std::bad_alloc.
  bool Add(Item item, const std::string& path);
  bool Has(Item item, const std::string& path) const;
  // Flushes what was written to disk when the last flush was a second or more ago. Never throws.
  void FlushIfDue();

  // Closes the record with its End line, flushed to disk; after a write that failed on the way,
  // the lines that waited go first, after the last whole line on disk. When the record could not
  // be opened, writes it whole instead (an earlier record's items included, when Open read one).
  // Throws cw::IoError (the record is then left as it stands: unsealed, or half written).
  void Seal(platform::FileSystem& files, const std::string& path);

  const Record& record() const { return record_; }

 private:
  // Writes `text` through to the system; false when it fails, and from then on it and every
  // later line wait in `unwritten_`.
  bool Append(const std::string& text);

  Record record_;
  PathSet listed_[5];  // by Item
  std::unique_ptr<platform::File> file_;
  platform::Clock* clock_ = nullptr;
  bool opened_ = false;    // Open wrote or found the first line
  uint32_t crc_ = 0;       // of every byte written
  uint64_t written_ = 0;   // bytes on disk that read as whole lines
  std::string unwritten_;  // lines not written, after a write failed
  int64_t flushed_at_ = 0;
  bool unflushed_ = false;
};

}  // namespace install
