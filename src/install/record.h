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
//   Settings <full path>                    the settings file, once written
//   End <CRC-32, 8 hex digits>              last line: CRC-32 of every byte before "End"
//
// A record whose first or last line is wrong, whose CRC-32 does not match or that holds an
// unknown line is damaged as a whole: a half-written record is never half believed.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

std::string FormatRecord(const Record& record);
// nullopt when `text` is no whole record (see above).
std::optional<Record> ParseRecord(const std::string& text);

// The uninstaller and its record, in the Windows folder.
std::string UninstallerPath(const std::string& windows_folder);
std::string RecordPath(const std::string& windows_folder);

enum class RecordState { kMissing, kDamaged, kRead };
// Reads the record at `path` into `record` (kRead only). A file that cannot be opened or read
// counts as missing when nothing is there and as damaged otherwise. Never throws.
RecordState ReadRecord(platform::FileSystem& files, const std::string& path, Record& record);
// Writes the whole record. Throws cw::IoError (the file may then be half written, which reads
// back as damaged).
void WriteRecord(platform::FileSystem& files, const std::string& path, const Record& record);

}  // namespace install
