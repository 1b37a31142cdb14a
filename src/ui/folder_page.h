// The installation-folder page's logic: the disk-space figure of a drive, how it is written, and
// the folder that a folder picked with Browse stands for.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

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

// Whether the folder box's text can be installed into: a drive path, that is a letter (A-Z,
// a-z), ":" and "\" before anything else. Empty, relative ("Glim"), drive-relative ("C:Glim"),
// network ("\\server\share") and "C:/..." texts are refused: Next tells the user and stays on the
// page. Never fails.
bool IsDrivePath(const std::string& folder);

}  // namespace ui
