#include "ui/folder_page.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "install/paths.h"
#include "payload/stored_path.h"
#include "platform/text.h"
#include "profile/profile.h"
#include "ui/texts.h"
#include "uninstall/path_rules.h"
#include "uninstall/uninstaller.h"

namespace ui {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Rounds to hundredths the way the product always has: by 0.01, nearest integer with ties to
// even, times 0.01, all in double.
double RoundToHundredths(double value) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double rounded = std::nearbyint(value / 0.01) * 0.01;
  std::fesetround(saved);
  return rounded;
}

bool IsNetworkPath(const std::string& path) {
  return path.size() > 2 && path[0] == '\\' && path[1] == '\\';
}

// Whether `folder` is `other`, lies in it or holds it (by whole names, letter case aside).
bool InOrAround(const std::string& folder, const std::string& other) {
  return !other.empty() && (install::SamePath(folder, other) || uninstall::IsUnder(folder, other) ||
                            uninstall::IsUnder(other, folder));
}

// Puts the short aliases of `folder` (tidied and checked) at their long names, as the system
// gives them for the deepest part of it that exists (every alias holds a "~": "PROGRA~1", or
// Wine's "PROG~FBU"). False when a name of an alias's form is left, which the uninstaller's
// rules refuse: in a part that does not exist yet, on a share (not looked up), or not resolved.
bool TakeLongNames(std::string& folder, platform::FileSystem& files) {
  if (folder.find('~') == std::string::npos) return true;
  if (!IsNetworkPath(folder)) {
    for (size_t end = folder.size(); end > 3; end = folder.rfind('\\', end - 1)) {
      if (std::optional<std::string> long_part = files.LongPathName(folder.substr(0, end))) {
        folder.replace(0, end, *long_part);
        break;
      }
    }
  }
  return !uninstall::HasShortAlias(folder);
}

}  // namespace

std::optional<double> DiskSpaceFigure(platform::FileSystem& files, const std::string& path) {
  const std::optional<platform::DiskSpace> space = files.GetDiskSpace(path);
  if (!space) return std::nullopt;
  double figure = static_cast<double>(space->total_free);
  for (int i = 0; i < 3; ++i) figure /= 1024.0;
  return RoundToHundredths(figure);
}

std::string FormatFigure(double figure, char decimal_separator) {
  char text[64];
#ifdef _WIN32
  // The C runtime's own formatter: the portable one would add some 40 KB to the installer.
  _snprintf(text, sizeof text, "%.15G", figure);
  text[sizeof text - 1] = '\0';
#else
  std::snprintf(text, sizeof text, "%.15G", figure);
#endif
  std::string out;
  // "%.15G" already drops trailing zeros and a lone point; only its exponent ("E+20", or
  // "E+020" from the C runtime) differs from the general format, which writes "1E20" and "1E-5".
  const char* p = text;
  for (; *p && *p != 'E'; ++p) out += *p == '.' ? decimal_separator : *p;
  if (*p == 'E') {
    out += 'E';
    const int exponent = std::atoi(p + 1);
    out += std::to_string(exponent);
  }
  return out;
}

std::string FreeSpaceText(platform::FileSystem& files, platform::System& system) {
  const std::optional<double> figure = DiskSpaceFigure(files, "C:\\");
  if (!figure) return std::string();
  return FormatFigure(*figure, system.DecimalSeparator()) + kFreeSpaceUnit;
}

std::string BrowsedInstallFolder(const std::string& picked) {
  if (picked == profile::kStandardProductFolder) return picked;
  std::string folder = picked;
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder + profile::kProductFolderName;
}

FolderFault CheckInstallFolder(const std::string& folder, platform::FileSystem& files,
                               platform::System& system) {
  const bool drive =
      folder.size() >= 3 && IsLetter(folder[0]) && folder[1] == ':' && folder[2] == '\\';
  const bool network = folder.size() > 2 && folder[0] == '\\' && folder[1] == '\\';
  if (!drive && !network) return FolderFault::kNotComplete;
  if (!system.FitsAnsiCodePage(folder)) return FolderFault::kCodePage;

  // The folder without one "\" at its end ("C:" for a drive root), and its names after the drive
  // or the leading "\\" of a network path.
  std::string_view base = folder;
  if (base.back() == '\\') base.remove_suffix(1);
  if (base.back() == '\\') return FolderFault::kNotComplete;  // "\" doubled at the end
  const std::string_view names = base.size() > 3 ? base.substr(drive ? 3 : 2) : std::string_view();
  if (network) {
    // "\\server\share" at least; "\\?\" and "\\.\" name the system's own namespaces.
    const std::string_view server = names.substr(0, names.find('\\'));
    if (server.size() == names.size() || server == "?" || server == ".") {
      return FolderFault::kNotComplete;
    }
  }
  for (std::string_view rest = names; !rest.empty();) {
    const size_t cut = rest.find('\\');
    const std::string_view name = rest.substr(0, cut);
    if (name.find('/') != std::string_view::npos) return FolderFault::kReservedCharacter;
    switch (payload::CheckStoredName(name)) {
      case payload::PathFault::kNone: break;
      case payload::PathFault::kControlCharacter:
      case payload::PathFault::kReservedCharacter: return FolderFault::kReservedCharacter;
      case payload::PathFault::kDotName:
      case payload::PathFault::kTrailingDotOrSpace: return FolderFault::kNameEnd;
      case payload::PathFault::kDeviceName: return FolderFault::kDeviceName;
      default: return FolderFault::kNotComplete;  // an empty name: "\" doubled inside
    }
    if (cut == std::string_view::npos) break;
    rest = rest.substr(cut + 1);
  }

  // Everything the product puts right in the folder: its files and its subfolders.
  size_t longest = 0;
  for (const char* file : profile::kApplicationFiles) {
    longest = std::max(longest, std::strlen(file));
  }
  for (const char* sub : profile::kProductSubfolders) {
    longest = std::max(longest, std::strlen(sub) - 1);  // after its "\"
  }
  if (platform::Utf16Length(folder) + 1 + longest > kMaxPathCharacters) {
    return FolderFault::kTooLong;
  }
  if (network) return FolderFault::kNone;

  if (files.KindOf(folder.substr(0, 3)) != platform::PathKind::kFolder) {
    return FolderFault::kNoDrive;
  }
  // Each folder from the drive down, until one that does not exist yet (the installation makes
  // the rest); then the product's subfolders.
  std::string path = folder.substr(0, base.size());
  for (size_t end = 3; end <= base.size(); ++end) {
    if (end < base.size() && base[end] != '\\') continue;
    const platform::PathKind kind = files.KindOf(path.substr(0, end));
    if (kind == platform::PathKind::kFile) return FolderFault::kFileInTheWay;
    if (kind == platform::PathKind::kNone) return FolderFault::kNone;
  }
  for (const char* sub : profile::kProductSubfolders) {
    if (files.KindOf(path + sub) == platform::PathKind::kFile) return FolderFault::kFileInTheWay;
  }
  return FolderFault::kNone;
}

std::string TidyInstallFolder(const std::string& typed) {
  size_t begin = 0;
  size_t end = typed.size();
  while (begin < end && static_cast<unsigned char>(typed[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(typed[end - 1]) <= ' ') --end;
  std::string folder;
  for (size_t i = begin; i < end; ++i) {
    const char c = typed[i] == '/' ? '\\' : typed[i];
    if (c == '\\' && folder.size() > 1 && folder.back() == '\\') continue;
    folder += c;
  }
  while (folder.size() > 1 && folder.back() == '\\' && !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  return folder;
}

FolderChoice ChooseInstallFolder(const std::string& typed, platform::Platform& platform) {
  FolderChoice choice{TidyInstallFolder(typed)};
  std::string& folder = choice.folder;
  FolderFault& fault = choice.fault;
  fault = CheckInstallFolder(folder, platform.files, platform.system);
  if (fault != FolderFault::kNone) return choice;
  // The uninstaller's rules refuse a path spelt with an alias: the installation writes the long
  // names it stands for, checked in their turn.
  if (!TakeLongNames(folder, platform.files)) {
    fault = FolderFault::kShortName;
    return choice;
  }
  fault = CheckInstallFolder(folder, platform.files, platform.system);
  if (fault != FolderFault::kNone) return choice;
  // A root holds every folder: the uninstaller never empties one. It keeps the Windows folder's
  // whole tree but for the few files the product puts right there, so a product folder inside
  // it would never be taken back either.
  const std::string windows = platform.system.WindowsFolder();
  const std::string system = platform.system.SystemFolder();
  if (uninstall::IsProtectedFolder(folder, {})) {
    fault = FolderFault::kDriveRoot;
  } else if (InOrAround(folder, windows) || InOrAround(folder, system)) {
    fault = FolderFault::kWindowsFolder;
  } else if (uninstall::IsProtectedFolder(folder, uninstall::KeptFolders(platform))) {
    fault = FolderFault::kKnownFolder;
  }
  return choice;
}

std::string FolderRefusal(FolderFault fault, profile::Language language) {
  const profile::TextPair* reason;
  switch (fault) {
    case FolderFault::kCodePage: reason = &kFolderCodePage; break;
    case FolderFault::kReservedCharacter: reason = &kFolderReservedCharacter; break;
    case FolderFault::kNameEnd: reason = &kFolderNameEnd; break;
    case FolderFault::kDeviceName: reason = &kFolderDeviceName; break;
    case FolderFault::kTooLong: reason = &kFolderTooLong; break;
    case FolderFault::kNoDrive: reason = &kFolderNoDrive; break;
    case FolderFault::kFileInTheWay: reason = &kFolderFileInTheWay; break;
    case FolderFault::kShortName: reason = &kFolderShortName; break;
    case FolderFault::kDriveRoot: reason = &kFolderDriveRoot; break;
    case FolderFault::kWindowsFolder: reason = &kFolderWindows; break;
    case FolderFault::kKnownFolder: reason = &kFolderKnown; break;
    default: return kFolderRefused.In(language);
  }
  return std::string(reason->In(language)) + kFolderRetry.In(language);
}

}  // namespace ui
