// The rules a recorded path must keep before the uninstaller touches it. The record is sealed by
// a CRC-32 only and the settings file not at all: anyone who can write them can make them say
// anything, so every path is judged by its names, never by a string prefix.
#pragma once

#include <string>
#include <vector>

namespace uninstall {

// Whether `path` is a full path of the form the installation writes: "X:\" and one or more
// names, each one Windows makes as written (the stored-path rule: no empty, "." or ".." name,
// no reserved character, no device name, under 260 bytes). A UNC path "\\server\share\..." of
// such names is sound only at or below `unc_folder` when that is one too (an installation
// folder on a share). "\\?\" and "\\.\" forms never are, nor a name of the form of a short
// alias ("DOCUME~1"), which the system would resolve to a name the rules never saw.
bool IsSoundPath(const std::string& path, const std::string& unc_folder = "");

// Whether a name of `path` has the form of a short (8.3) alias, "DOCUME~1" or "PROGRA~2.TXT": the
// system resolves it to another name, which the rules would not see.
bool HasShortAlias(const std::string& path);

// Whether `path` lies below `folder` by whole names (letter case aside).
bool IsUnder(const std::string& path, const std::string& folder);

// Whether `folder` may never be removed nor taken as a place of the product's files: a drive or
// a share's root, one of `kept` (the Windows, system and shell folders, the user's known
// folders) or any folder above one of them.
bool IsProtectedFolder(const std::string& folder, const std::vector<std::string>& kept);

}  // namespace uninstall
