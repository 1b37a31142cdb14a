// The one product this installer installs: every name, path, file, shortcut and registry value.
// Read-only data; texts are Windows-1252 bytes. An item that begins with "\" is appended to a
// folder path that has no trailing backslash. The values come from the product's one source,
// src/profile/product.ini, through the build (identity.h, made by make_identity.py).
#pragma once

#include <array>
#include <cstddef>

#include "identity.h"

namespace profile {

// Identity and captions.
inline constexpr const char kApplicationTitle[] = CW_ID_APPLICATION_TITLE;
inline constexpr const char kCaptionEnglish[] = CW_ID_CAPTION_ENGLISH;
inline constexpr const char kCaptionFrench[] = CW_ID_CAPTION_FRENCH;
inline constexpr const char kProductDisplayName[] = CW_ID_DISPLAY_NAME;
// The installer's own name: the payload signature, and a word of some interface texts.
inline constexpr const char kInstallerName[] = "Cargowrighter";

// Installation folder.
inline constexpr const char kDefaultInstallFolder[] = CW_ID_DEFAULT_INSTALL_FOLDER;
inline constexpr const char kStandardProductFolder[] = CW_ID_STANDARD_PRODUCT_FOLDER;
inline constexpr const char kProductFolderName[] = CW_ID_PRODUCT_FOLDER_NAME;
inline constexpr std::array<const char*, CW_ID_SUBFOLDER_COUNT> kProductSubfolders = {
    CW_ID_SUBFOLDERS};
inline constexpr const char kRequiredSpaceText[] = CW_ID_REQUIRED_SPACE;

// Product files, in the order the extraction run tests a name against them (exact match).
inline constexpr std::array<const char*, CW_ID_APPLICATION_FILE_COUNT> kApplicationFiles = {
    CW_ID_APPLICATION_FILES};
inline constexpr const char kMainProgram[] = CW_ID_MAIN_PROGRAM;
inline constexpr std::array<const char*, CW_ID_COMPANION_COUNT> kCompanionPrograms = {
    CW_ID_COMPANIONS};

// Settings file (appended to the Windows folder) and the Programs-menu folder levels.
inline constexpr const char kSettingsFile[] = CW_ID_SETTINGS_FILE;
inline constexpr const char kProgramsFolderLevel1[] = CW_ID_PROGRAMS_FOLDER_LEVEL1;
inline constexpr const char kProgramsFolderLevel2[] = CW_ID_PROGRAMS_FOLDER_LEVEL2;

// Shortcuts, in the order they are made. Row 0 is the desktop shortcut (made only when the
// desktop check box is checked); the others go into the Programs menu.
enum class LinkFolder { kDesktop, kPrograms };
struct Shortcut {
  const char* target;        // appended to the installation folder
  LinkFolder folder;         // the shell folder the link path is appended to
  const char* link_path;     // appended to the shell folder's path
  const char* settings_key;  // key in section "ShortCut" of the settings file
};
inline constexpr std::array<Shortcut, CW_ID_SHORTCUT_COUNT> kShortcuts = {{CW_ID_SHORTCUTS}};

// Uninstall entry under HKEY_LOCAL_MACHINE.
inline constexpr const char kUninstallKey[] = CW_ID_UNINSTALL_KEY;
inline constexpr const char kUninstallDisplayName[] = CW_ID_UNINSTALL_DISPLAY_NAME;
inline constexpr const char kUninstallerName[] = CW_ID_UNINSTALL_UNINSTALLER;  // in the Windows folder
// What the installation made, kept beside the uninstaller for it.
inline constexpr const char kUninstallRecordName[] = CW_ID_UNINSTALL_RECORD;
inline constexpr const char kDisplayIconSuffix[] = CW_ID_UNINSTALL_DISPLAY_ICON;  // after the installation folder

// One installer at a time, across sessions: the name of the mutex the running one holds, and the
// uninstaller while it removes.
inline constexpr const char kSetupMutexName[] = CW_ID_SETUP_MUTEX;

// The system's Run key (HKEY_LOCAL_MACHINE), never created, and the marker kept there while an
// installation runs.
inline constexpr const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char kRunKeyMarker[] = "Wait";

// Licence agreements (CRLF line breaks), shown in the agreement page's memos. The installer stub
// keeps them compressed (pack_licences.py) and unpacks each on its first call. Never fail.
const char* LicenceEnglish();
const char* LicenceFrench();

}  // namespace profile
