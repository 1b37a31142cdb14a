// The settings file the installation leaves in the Windows folder and the uninstaller reads back,
// both through the system's profile-string calls (Windows-1252 text):
//
//   [ShortCut]
//   LnkDESKTOP=<link path>     one key per shortcut saved (profile::kShortcuts' settings_key)
//   ...
//   [Language]
//   Lang=English | Francais    the language chosen on the first page
//   [AppPath]
//   Path=<installation folder>
#pragma once

#include <string>

#include "platform/platform.h"
#include "profile/profile.h"

namespace install {

// The settings file of the Windows folder `windows_folder` (no trailing backslash).
inline std::string SettingsFilePath(const std::string& windows_folder) {
  return windows_folder + profile::kSettingsFile;
}

// A value of the settings file: its section and its key.
struct Setting {
  const char* section;
  const char* key;
};

inline constexpr Setting kLanguageSetting = {"Language", "Lang"};
inline constexpr Setting kInstallFolderSetting = {"AppPath", "Path"};
// The link path of a profile::kShortcuts row, by its settings_key.
inline constexpr Setting ShortcutSetting(const profile::Shortcut& row) {
  return {"ShortCut", row.settings_key};
}

// `setting` in the settings file `file`: "" when the file, its section or its key is missing.
inline std::string ReadSetting(platform::IniFiles& ini, const std::string& file,
                               Setting setting) {
  return ini.ReadString(file, setting.section, setting.key);
}

// The values of Lang. Read back, anything but kFrenchValue (a missing value too) is English.
inline constexpr const char* kEnglishValue = "English";
inline constexpr const char* kFrenchValue = "Francais";

}  // namespace install
