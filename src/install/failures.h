// What an installation could not do, gathered on the way for the user to be told at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace install {

// What could not be installed (nothing is rolled back).
struct Failures {
  std::vector<std::string> files;      // destination paths not written in full or not verified
  std::vector<std::string> shortcuts;  // link paths that could not be saved
  // Link paths saved without the working folder or the icon, which the link object refused.
  std::vector<std::string> shortcuts_incomplete;
  // Entries unread_first to unread_last (numbered from 1; 0 when none) whose headers could not
  // be read: the installer file ends before them, so where they were to go is not known.
  int32_t unread_first = 0, unread_last = 0;
  // When the last counted entry ends elsewhere than at the trailer (entries left over, or a size
  // that led the walk astray), the entry count: 0 for a trailer that counts no entries (or
  // fewer) over a payload that is not empty. nullopt when the walk ended at the trailer or was
  // cut short by an unread header (then the range above tells it).
  std::optional<int32_t> damaged_after;
  std::vector<std::string> programs;  // companion programs that could not be ended
  bool empty() const {
    return files.empty() && shortcuts.empty() && shortcuts_incomplete.empty() && unread_first == 0 && !damaged_after &&
           programs.empty();
  }
};

}  // namespace install
