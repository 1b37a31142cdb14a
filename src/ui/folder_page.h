// The installation-folder page's logic: the disk-space figure of a drive, how it is written, the
// folder that a folder picked with Browse stands for, and which folders can be installed into.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "profile/language.h"

namespace ui {

// The drive's total free space (whatever quota applies to the user) in units of 1024^3 bytes,
// rounded to hundredths (ties to even). nullopt when the system cannot report the drive's counts
// (no such drive, not ready).
std::optional<double> DiskSpaceFigure(platform::FileSystem& files, const std::string& path);

// `figure` in the general number format: at most 15 significant digits, no thousands separator,
// trailing zeros of the fraction dropped, no separator for a whole number, `decimal_separator`
// between the whole part and the fraction.
std::string FormatFigure(double figure, char decimal_separator);

// The text of the free-space label: drive C:'s total free space in units of 1024^3 bytes,
// formatted, then " Go"; empty when the drive cannot be queried.
std::string FreeSpaceText(platform::FileSystem& files, platform::System& system);

// The installation folder that `picked` (a file-system path from the folder picker) stands for:
// the standard product folder itself when `picked` is exactly that (letter case included),
// otherwise `picked`, a backslash unless it already ends with one, and the product folder name.
std::string BrowsedInstallFolder(const std::string& picked);

// Why the folder box's text cannot be installed into; kNone when it can. The first fault found,
// in this order.
enum class FolderFault {
  kNone,
  kNotComplete,        // neither "X:\..." nor "\\server\share...", or an empty name ("C:\a\\b")
  kCodePage,           // a character the system's ANSI code page cannot hold
  kReservedCharacter,  // one of < > : " | ? * / or a control character in a name
  kNameEnd,            // a name ending in a space or a dot ("." and ".." too)
  kDeviceName,         // CON, PRN, AUX, NUL, COM1-9, LPT1-9, ..., also with an extension
  kTooLong,            // a product file's path would pass kMaxPathCharacters
  kNoDrive,            // the drive does not exist or is not ready
  kFileInTheWay,       // the folder, a folder above it or a product subfolder is a file
  // Faults of a folder the uninstaller could not empty again (ChooseInstallFolder):
  kShortName,          // a short alias ("PROGRA~1") the system cannot resolve to its long name
  kDriveRoot,          // a drive's root ("C:\") or a share's ("\\server\share")
  kWindowsFolder,      // the Windows or system folder, a folder in it or above it
  kKnownFolder,        // a known folder of the user or the system (Desktop, Documents, Program
                       // Files, ...; uninstall::KeptFolders) or a folder above one
};

// The longest path Windows takes, in characters, without its terminating zero.
inline constexpr size_t kMaxPathCharacters = 259;

// Checks the installation folder `folder` before anything is installed: a drive path ("X:\" and
// names; a drive root too) or a network path ("\\server\share" and names), one "\" allowed at
// the end, whose names Windows creates as written and where the product's files fit. An existing
// folder is fine, and so is a missing one whose drive exists and that no file stands in for. A
// network path is not looked up: a server that does not answer would hold the window for the
// network's time-out, and the installation tells what it could not write. Never fails.
FolderFault CheckInstallFolder(const std::string& folder, platform::FileSystem& files,
                               platform::System& system);

// The folder box's text as the installation uses it, tidied once: spaces (and control
// characters) around it dropped, "/" read as "\", a run of "\" made one but for the two that open
// a network path, and no "\" at the end but a drive root's ("C:\"). Never fails.
std::string TidyInstallFolder(const std::string& typed);

// What the folder box's text `typed` stands for: the folder the installation writes into, and
// why it cannot (kNone when it can).
struct FolderChoice {
  std::string folder;  // tidied, short aliases at their long names; what the box should hold
  FolderFault fault = FolderFault::kNone;
};

// Tidies `typed`, checks it (CheckInstallFolder), takes a short alias at its long name through
// the deepest part of the folder that exists, checks the result again, then refuses what the
// uninstaller would leave whole: a root, the Windows folder's tree, a known folder or a folder
// above one. Never fails.
FolderChoice ChooseInstallFolder(const std::string& typed, platform::Platform& platform);

// The message that tells `fault` (any but kNone) in `language`. Never fails.
std::string FolderRefusal(FolderFault fault, profile::Language language);

}  // namespace ui
