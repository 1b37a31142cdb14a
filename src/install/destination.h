// Where each payload entry goes, and the folders made for it before it is written. Both run on
// the thread that walks the payload and keeps the record.
#pragma once

#include <string>

#include "install/context.h"
#include "platform/platform.h"

namespace install {

// Where an entry with `stored_path` goes:
// - the stored path itself when `install_folder` is the default installation folder byte for
//   byte;
// - else, for a stored path under the default folder (letter case aside, up to a "\"),
//   install_folder followed by the same relative path (subfolders kept);
// - else install_folder + "\" + its file-name part when that is one of the application files
//   (exact case), and system_folder + "\" + file-name part for anything else.
std::string DestinationFor(const std::string& stored_path, const std::string& install_folder,
                           const std::string& system_folder);

// Creates `path` and every missing folder above it; true when it exists afterwards. A drive root
// such as "C:" counts as existing. Each folder it creates is added to `made`, when given (which
// may throw std::bad_alloc).
bool ForceDirectories(platform::FileSystem& files, const std::string& path,
                      PathSet* made = nullptr);

// Makes `folder` with its missing parents through the context's files (which record what they
// create), after cancelling any removal of it or its parents due at the next start; a folder
// that was there is noted as found in the context's record. False when it does not exist
// afterwards.
bool MakeFolder(Context& context, const std::string& folder);

// Readies `destination` for an entry's file, before it is written: cancels its removal at the
// next start, makes its folder (as MakeFolder) and notes the file in the context's record when
// this installation creates it (nothing is there yet, or only a file due for removal). A file
// that is there already is the user's or an earlier installation's: replacing it does not make it
// ours. In a folder this run made, nothing can be there but what the run wrote: the file system
// is not asked. A folder that cannot be made is not told here; writing the entry then fails and
// is told as any write. Never throws.
void PrepareDestination(Context& context, const std::string& destination);

}  // namespace install
