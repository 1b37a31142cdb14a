// The uninstaller: removes what the installation recorded, in an order that a second run can
// finish when the first was interrupted, and tells the user what is left.
#pragma once

#include <string>
#include <vector>

#include "install/record.h"
#include "install/wizard_view.h"
#include "platform/platform.h"
#include "profile/language.h"

namespace uninstall {

using profile::Language;

// The uninstaller's two boxes, worded in the installation's language.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A question with the buttons Yes and No (Oui and Non in French); true for Yes, false for No
  // or the close box.
  virtual bool Ask(Language language, const std::string& caption, const std::string& text) = 0;
  // A message with one button, OK.
  virtual void Tell(Language language, const std::string& caption, const std::string& text) = 0;
};

struct Outcome {
  enum class Kind { kNothingInstalled, kDeclined, kRemoved, kInstallationRunning };
  Kind kind = Kind::kNothingInstalled;
  Language language = Language::kEnglish;
  bool record_damaged = false;          // removed what the settings file and the profile name
  std::vector<std::string> at_restart;  // in use: the system removes them at the next start
  std::vector<std::string> left;        // neither removed nor scheduled
  // Recorded paths that break the uninstaller's rules (not a sound full path, outside the
  // installation's places, a protected folder): left alone.
  std::vector<std::string> refused;
};

// The folders never removed nor taken as places, whatever a record or the settings file says
// (nor any folder above them): the Windows and system folders, the shell's folders and the
// user's known folders (SpecialFolder, and Downloads in the profile).
std::vector<std::string> KeptFolders(platform::Platform& platform);

// Whether the program's own file, `module_file`, is the uninstaller (its file name, letter case
// aside): then the program is the uninstaller rather than the installer.
bool StartedAsUninstaller(const std::string& module_file);

// The language of the installation: the settings file's "Lang"; English unless it says
// "Francais".
Language InstallationLanguage(platform::Platform& platform);

// What the settings file and the product profile name, for a record that is missing or damaged:
// the shortcuts (the settings file's and the profile's), the application files in the recorded
// installation folder (only when it is a sound full path and no kept folder) and in the default
// one, their subfolders and the folders themselves (removed only when empty), the companion
// programs in the system folder, the Programs-menu folders and the settings file. Adds them to
// `record`.
void AddFromSettingsAndProfile(platform::Platform& platform, install::Record& record);

// Runs the uninstaller. First it claims the installers' name (profile::kSetupMutexName) for
// the rest of its run, so that no installation starts while it removes; when an installation
// (or another uninstaller) holds it, it tells so and changes nothing. With neither an uninstall entry nor a record: tells that nothing is
// installed and changes nothing. Otherwise asks first; No changes nothing. Yes: ends the
// product's programs, then removes the shortcuts, the files, the empty recorded folders (deepest
// first), the settings file, the record, the uninstaller's own file (running, it is moved aside
// into the Windows folder's Temp, which goes at the next start) and the uninstall entry last;
// tells the outcome. Only recorded items that keep the path rules (path_rules.h), lie within
// the installation's places and are, by what the file system says of them, no protected ones
// (protection.h) are touched, each through the handle it was judged on; the others are told as
// refused; only the folders an
// installation made are removed; a recorded path that holds a folder is left alone. Messages
// are handled between items through `pump`. Never throws by itself; exceptions of the pump pass.
Outcome RunUninstaller(platform::Platform& platform, install::MessagePump& pump, Dialogs& dialogs);

}  // namespace uninstall
