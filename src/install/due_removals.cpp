/*
 * Checks a path's folders from the outermost down, then the path itself, against a cached list of
 * pending removals that shrinks as parts are kept.
 */
#include "install/due_removals.h"

#include "install/paths.h"

namespace install {

bool DueRemovals::Keep(const std::string& path, KeptAs as) {
  try {
    // If this read throws, due_ stays unset and the next call reads again.
    if (!due_) due_ = files_.RemovalsAtRestart();
    if (due_->empty()) return false;
    bool path_due = false;
    // "C:\a", "C:\a\b", ... then the path itself: the folders outermost first, as the record
    // lists a folder after the one above it.
    for (size_t cut = path.find('\\', 3);; cut = path.find('\\', cut + 1)) {
      // npos marks the last round, the path itself; searching from index 3 skips the backslash of
      // a root such as "C:\".
      const std::string part = cut == std::string::npos ? path : path.substr(0, cut);
      bool was_due = false;
      for (auto it = due_->begin(); it != due_->end();) {
        if (SamePath(*it, part)) {
          // The scan goes on after a match, so a path listed twice is cleared whole but cancelled
          // and recorded once.
          it = due_->erase(it);
          was_due = true;
        } else {
          ++it;
        }
      }
      if (was_due) {
        files_.CancelRemovalAtRestart(part);
        // Only the last part takes `as`, so folders above a kListedElsewhere file are still
        // recorded.
        const KeptAs part_as = cut == std::string::npos ? as : KeptAs::kFolder;
        if (record_ && part_as != KeptAs::kListedElsewhere) {
          AddOnce(part_as == KeptAs::kFile ? record_->files : record_->folders, part);
        }
        if (cut == std::string::npos) path_due = true;
      }
      if (cut == std::string::npos) break;
    }
    return path_due;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace install
