// Removals due at the next start that would take what an installation writes: an uninstall
// whose files were in use left them in the system's list, and a restart after a reinstall would
// delete the reinstalled files (and the fresh uninstaller) with them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/record.h"
#include "platform/platform.h"

namespace install {

// What a kept path is, for the record: a file or folder the installation makes, or a file the
// record lists under its own kind (a shortcut, the settings file, the uninstaller and the record).
enum class KeptAs { kFile, kFolder, kListedElsewhere };

class DueRemovals {
 public:
  // `record`, when given, notes what was due as this installation's own: an earlier one made it
  // and its uninstall was under way.
  DueRemovals(platform::FileSystem& files, Record* record) : files_(files), record_(record) {}

  // Keeps `path` and every folder above it: each removal of them due at the next start is
  // cancelled and noted in the record (the folders as folders, `path` as `as` says). The
  // system's list is read once, on first use. True when `path` itself was due. Never throws.
  bool Keep(const std::string& path, KeptAs as);

 private:
  platform::FileSystem& files_;
  Record* record_;
  std::optional<std::vector<std::string>> due_;
};

}  // namespace install
