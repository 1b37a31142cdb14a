// The one product this installer installs: every name, path, file, shortcut and registry value.
// Read-only data; texts are Windows-1252 bytes. An item that begins with "\" is appended to a
// folder path that has no trailing backslash.
#pragma once

#include <array>
#include <cstddef>

namespace profile {

// Identity and captions.
inline constexpr const char kApplicationTitle[] = "Glimmerfold DEMO installation";
inline constexpr const char kCaptionEnglish[] = "Glimmerfold Installation version 3.2 DEMO";
inline constexpr const char kCaptionFrench[] = "Installation de Glimmerfold version 3.2 DÉMO";
inline constexpr const char kProductDisplayName[] = "Glimmerfold DEMO";
// The installer's own name: the payload signature, and a word of some interface texts.
inline constexpr const char kInstallerName[] = "Cargowrighter";

// Installation folder.
inline constexpr const char kDefaultInstallFolder[] = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO";
inline constexpr const char kStandardProductFolder[] = "C:\\Program Files\\Vantorel\\Glimmerfold";
inline constexpr const char kProductFolderName[] = "Glimmerfold";
inline constexpr std::array<const char*, 2> kProductSubfolders = {"\\Iso", "\\Shared"};
inline constexpr const char kRequiredSpaceText[] = "3,45 Mo";

// Product files, in the order the extraction run tests a name against them (exact match).
inline constexpr std::array<const char*, 10> kApplicationFiles = {
    "Glimfold.exe", "glfBurner.exe", "Glimfold.ssk", "Gld.ico",      "tray.bmp",
    "trayopen.bmp", "traysave.bmp",  "trayfind.bmp", "guide-fr.pdf", "guide-en.pdf"};
inline constexpr const char kMainProgram[] = "Glimfold.exe";
inline constexpr std::array<const char*, 3> kCompanionPrograms = {"kelrun.exe", "melrun.exe",
                                                                  "pelrun.exe"};

// Settings file (appended to the Windows folder) and the Programs-menu folder levels.
inline constexpr const char kSettingsFile[] = "\\GlimfoldDEMO.ini";
inline constexpr const char kProgramsFolderLevel1[] = "Vantorel";
inline constexpr const char kProgramsFolderLevel2[] = "Vantorel\\Glimmerfold DEMO";

// Shortcuts, in the order they are made. Row 0 is the desktop shortcut (made only when the
// desktop check box is checked); the others go into the Programs menu.
enum class LinkFolder { kDesktop, kPrograms };
struct Shortcut {
  const char* target;        // appended to the installation folder
  LinkFolder folder;         // the shell folder the link path is appended to
  const char* link_path;     // appended to the shell folder's path
  const char* settings_key;  // key in section "ShortCut" of the settings file
};
inline constexpr std::array<Shortcut, 5> kShortcuts = {{
    {"\\Glimfold.exe", LinkFolder::kDesktop, "\\Vantorel Glimmerfold DEMO.lnk", "LnkDESKTOP"},
    {"\\Glimfold.exe", LinkFolder::kPrograms, "\\Vantorel\\Glimmerfold DEMO\\Glimmerfold DEMO.lnk",
     "LnkPROGRAMS1"},
    {"\\glfBurner.exe", LinkFolder::kPrograms, "\\Vantorel\\Glimmerfold DEMO\\Platterine DEMO.lnk",
     "LnkPROGRAMS2"},
    {"\\guide-fr.pdf", LinkFolder::kPrograms, "\\Vantorel\\Glimmerfold DEMO\\Manuel aide.lnk",
     "LnkPDFaide"},
    {"\\guide-en.pdf", LinkFolder::kPrograms, "\\Vantorel\\Glimmerfold DEMO\\Manual help.lnk",
     "LnkPDFhelp"},
}};

// Uninstall entry under HKEY_LOCAL_MACHINE.
inline constexpr const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Glimmerfold DEMO";
inline constexpr const char kUninstallDisplayName[] = "Vantorel Glimmerfold DEMO";
inline constexpr const char kUninstallerName[] = "\\UninstallGlimfoldDEMO.exe";  // in the Windows folder
// What the installation made, kept beside the uninstaller for it.
inline constexpr const char kUninstallRecordName[] = "\\UninstallGlimfoldDEMO.dat";
inline constexpr const char kDisplayIconSuffix[] = "\\Glimfold.exe,0";  // after the installation folder

// The system's Run key (HKEY_LOCAL_MACHINE), never created, and the marker kept there while an
// installation runs.
inline constexpr const char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char kRunKeyMarker[] = "Wait";

// Licence agreements (CRLF line breaks), shown in the agreement page's memos. The installer stub
// keeps them compressed (pack_licences.py) and unpacks each on its first call. Never fail.
const char* LicenceEnglish();
const char* LicenceFrench();

}  // namespace profile
