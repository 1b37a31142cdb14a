#include "install/due_removals.h"

namespace install {

bool DueRemovals::OwnFolder(const std::string& folder) const {
  for (const std::string& own : own_exactly_)
    if (SamePath(folder, own)) return true;
  for (const std::string& own : own_folders_) {
    if (own.empty() || folder.size() < own.size()) continue;
    if (SamePath(folder.substr(0, own.size()), own) &&
        (folder.size() == own.size() || folder[own.size()] == '\\'))
      return true;
  }
  return false;
}

bool DueRemovals::Keep(const std::string& path, KeptAs as) {
  try {
    if (!read_) {
      read_ = true;
      for (const std::string& due : files_.RemovalsAtRestart()) removals_.Insert(due);
      for (const std::string& onto : files_.RenamesOntoAtRestart()) renames_.Insert(onto);
    }
    if (removals_.empty() && renames_.empty()) return false;
    bool path_due = false;
    // "C:\a", "C:\a\b", ... then the path itself: the folders outermost first, as the record
    // lists a folder after the one above it.
    for (size_t cut = path.find('\\', 3);; cut = path.find('\\', cut + 1)) {
      const bool whole = cut == std::string::npos;
      const std::string part = whole ? path : path.substr(0, cut);
      const bool removal = removals_.Contains(part);
      // Each is taken off the list once, the first time it is kept.
      const bool due = (removal || renames_.Contains(part)) && cancelled_.Insert(part);
      if (due) files_.CancelRemovalAtRestart(part);
      if (due && removal) {
        const KeptAs part_as = whole ? as : KeptAs::kFolder;
        if (record_ && part_as == KeptAs::kFile) record_->Add(Item::kFile, part);
        if (record_ && part_as == KeptAs::kFolder && OwnFolder(part))
          record_->Add(Item::kFolder, part);
        if (whole) path_due = true;
      }
      if (whole) break;
    }
    return path_due;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace install
