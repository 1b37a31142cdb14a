// Removals due at the next start that would take what an installation writes: an uninstall
// whose files were in use left them in the system's list, and a restart after a reinstall would
// delete the reinstalled files (and the fresh uninstaller) with them. A rename due onto one of
// them would put another file in its place: cancelled too.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/paths.h"
#include "install/record.h"
#include "platform/platform.h"

namespace install {

// What a kept path is, for the record: a file or folder the installation makes, or a file the
// record lists under its own kind (a shortcut, the settings file, the uninstaller and the record).
enum class KeptAs { kFile, kFolder, kListedElsewhere };

class DueRemovals {
 public:
  // `record`, when given, notes what was due as this installation's own: an earlier one made it
  // and its uninstall was under way. Of the folders, only those at or below one of `own_folders`
  // (the installation folder, the Programs-menu folder) or equal to one of `own_exactly` (the
  // maker's folder above the default one): an uninstall of ours schedules no others, so a
  // removal due of any other folder (one above the installation folder, the Windows folder) is
  // cancelled and the folder stays nobody's.
  DueRemovals(platform::FileSystem& files, Journal* record,
              std::vector<std::string> own_folders = {},
              std::vector<std::string> own_exactly = {})
      : files_(files),
        record_(record),
        own_folders_(std::move(own_folders)),
        own_exactly_(std::move(own_exactly)) {}

  // Keeps `path` and every folder above it: each removal of them due at the next start, and each
  // rename due onto one of them, is cancelled; what was due for removal is noted in the record
  // (the folders as folders, `path` as `as` says). The system's list is read once, on first use;
  // each call then costs the same whatever it holds. True when `path` itself was due for removal.
  // Never throws.
  bool Keep(const std::string& path, KeptAs as);

 private:
  bool OwnFolder(const std::string& folder) const;

  platform::FileSystem& files_;
  Journal* record_;
  const std::vector<std::string> own_folders_, own_exactly_;
  bool read_ = false;
  PathSet removals_;   // due for removal
  PathSet renames_;    // due to have a file renamed onto them
  PathSet cancelled_;  // taken off the list already
};

}  // namespace install
