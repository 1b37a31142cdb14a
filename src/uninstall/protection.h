// What the uninstaller may remove, judged by what the file system says each item is rather than
// by how the record spells it. Windows reaches one folder by many names: another drive letter
// (Wine's Z: holds C:'s files), a share onto a local disk, a subst drive, a junction or link on
// the way. path_rules.h judges the names first; this judges the items they reach, on the very
// handle the item is then removed through.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "install/paths.h"
#include "platform/platform.h"

namespace uninstall {

class Protection {
 public:
  // What an item is removed as.
  enum class Role {
    kFile,        // below a place of the product's files, deeper than any kept folder on its way
    kSystemFile,  // right in the system folder (the companion programs)
    kOwnFile,     // right in the Windows folder: the settings file, the record, the uninstaller
    kShortcut,    // below the desktop or the Programs menu, no other kept folder between
    kFolder,      // no root, kept folder or folder above one, nor in the Windows folder's tree
  };

  // `kept`: the folders never removed nor taken as places (KeptFolders); `windows` and `system`:
  // the system's names of its two folders, whose whole trees are protected but for the
  // product's own items right in them; `shell`: the folders shortcuts lie in. Reads the
  // identities of all of them (and of the folders above the kept ones) now.
  Protection(platform::FileSystem& files, const std::vector<std::string>& kept,
             const std::string& windows, const std::string& system,
             const std::vector<std::string>& shell);

  // Takes `folder` as a place of the product's files when it is a folder, no link, and none of
  // the protected ones (a drive or share root, a kept folder, one above a kept folder, one in
  // the Windows folder's tree). False when it is not taken.
  bool AddPlace(const std::string& folder);

  // Whether `item`, opened as itself from `path`, may be removed as `role`. An item whose
  // place the system cannot tell is never removed.
  bool Allows(const platform::Item& item, Role role, const std::string& path);

 private:
  using Ids = std::vector<platform::ItemIdentity>;
  // Reads into ids_ the identities of the folders `final_path` lies in, outermost first, its
  // root left out; false when it names a root or no full path, or one of them cannot be told.
  bool Way(const std::string& final_path);
  // Whether one of ids_ is the Windows or the system folder.
  bool InWindows() const;
  bool Protected(const platform::ItemIdentity& id) const;

  platform::FileSystem& files_;
  std::optional<platform::ItemIdentity> windows_folder_, system_folder_;
  Ids windows_;                              // the Windows and system folders
  Ids kept_, above_, shell_;
  install::PathSet places_{/*fold_case=*/false};  // by Key (protection.cpp)
  // The folder of the last final path Way read, its answer and ids_: the record lists a
  // folder's files together, so each folder's way is read about once.
  std::string last_folder_;
  bool last_known_ = false;
  Ids ids_;
};

}  // namespace uninstall
