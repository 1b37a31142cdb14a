#include "uninstall/uninstaller.h"

#include <algorithm>
#include <optional>

#include "install/paths.h"
#include "install/processes.h"
#include "install/settings_file.h"
#include "profile/profile.h"
#include "uninstall/path_rules.h"
#include "uninstall/protection.h"
#include "uninstall/texts.h"

namespace uninstall {
namespace {

using install::ReadSetting;
using install::SamePath;
using platform::PathKind;
using Role = Protection::Role;

// Whether `path` lies right in `folder`.
bool DirectlyIn(const std::string& path, const std::string& folder) {
  return IsUnder(path, folder) && path.find('\\', folder.size() + 1) == std::string::npos;
}

bool EndsWithLnk(const std::string& path) {
  return path.size() > 4 && SamePath(path.substr(path.size() - 4), ".lnk");
}

size_t Depth(const std::string& path) {
  size_t depth = 0;
  for (char c : path) depth += c == '\\';
  return depth;
}

// The settings file's installation folder when it is one the uninstaller may take as a place
// of the product's files: a sound full path and no protected folder; "" otherwise.
std::string TrustedInstallFolder(platform::Platform& platform,
                                 const std::vector<std::string>& kept) {
  const std::string path = install::TidySeparators(
      ReadSetting(platform.ini, install::SettingsFilePath(platform.system.WindowsFolder()),
                  install::kInstallFolderSetting));
  if (!IsSoundPath(path, path) || IsProtectedFolder(path, kept)) return "";
  return path;
}

// The folders shortcuts lie in: the desktop's and the Programs menu's.
std::vector<std::string> ShellFolders(platform::Platform& platform) {
  std::vector<std::string> folders;
  for (platform::SpecialFolder f :
       {platform::SpecialFolder::kDesktopDirectory, platform::SpecialFolder::kPrograms}) {
    if (std::optional<std::string> path = platform.shell.SpecialFolderPath(f)) {
      folders.push_back(*path);
    }
  }
  return folders;
}

class Removal {
 public:
  Removal(platform::Platform& platform, install::MessagePump& pump, Outcome& outcome)
      : p_(platform),
        pump_(pump),
        out_(outcome),
        windows_(platform.system.WindowsFolder()),
        system_(platform.system.SystemFolder()),
        settings_file_(install::SettingsFilePath(windows_)),
        kept_(KeptFolders(platform)),
        install_folder_(TrustedInstallFolder(platform, kept_)),
        shell_folders_(ShellFolders(platform)),
        guard_(platform.files, kept_, windows_, system_, shell_folders_) {}

  void Run(const install::Record& record) {
    // The places of the product's files: the folders the installations made or wrote into,
    // each judged as a folder to remove would be, and the installation folder; by their names
    // here, by what they are in the guard (a place in name that is none in fact holds nothing
    // removable).
    for (const auto* list : {&record.folders, &record.found}) {
      for (const std::string& folder : *list) {
        if (Sound(folder) && !IsProtectedFolder(folder, kept_)) AddPlace(folder);
      }
    }
    if (!install_folder_.empty()) AddPlace(install_folder_);

    for (const std::string& link : record.shortcuts) {
      if (Sound(link) && EndsWithLnk(link) && InShellFolder(link)) {
        RemoveFileItem(link, Role::kShortcut);
      } else {
        out_.refused.push_back(link);
      }
    }
    for (const std::string& file : record.files) {
      if (Sound(file) && InPlaces(file)) {
        RemoveFileItem(file, Role::kFile);
      } else {
        out_.refused.push_back(file);
      }
    }
    // Deepest first, in record order among equals; each folder lies deeper than its parent.
    // Only the folders an installation made: found ones stay.
    std::vector<std::string> folders;
    for (const std::string& folder : record.folders) {
      if (Sound(folder) && !IsProtectedFolder(folder, kept_)) {
        folders.push_back(folder);
      } else {
        out_.refused.push_back(folder);
      }
    }
    // A found folder may well be a kept one (the system folder, or Documents chosen as the
    // installation folder): only one that is no sound path at all is told.
    for (const std::string& folder : record.found) {
      if (!Sound(folder)) out_.refused.push_back(folder);
    }
    // The folders that hold something due to go at the next start.
    for (const std::string& item : out_.at_restart) AddFoldersAbove(item, holding_due_);
    // One pass over the folders per depth: a path is at most some hundred names deep, however
    // many folders there are.
    size_t deepest = 0;
    for (const std::string& folder : folders) deepest = std::max(deepest, Depth(folder));
    for (size_t depth = deepest; depth > 0; --depth) {
      for (const std::string& folder : folders) {
        if (Depth(folder) == depth) RemoveFolderItem(folder);
      }
    }
    for (const std::string& settings : record.settings) {
      if (SamePath(settings, settings_file_)) {
        RemoveFileItem(settings, Role::kOwnFile);
      } else {
        out_.refused.push_back(settings);
      }
    }
    RemoveFileItem(install::RecordPath(windows_), Role::kOwnFile);
    RemoveOwnFile();
    Pump();
    const std::string entry = profile::kUninstallKey;
    if (!p_.registry.DeleteKey(entry) && p_.registry.Open(entry, /*create=*/false)) {
      out_.left.push_back(std::string("HKEY_LOCAL_MACHINE\\") + profile::kUninstallKey);
    }
  }

 private:
  void Pump() { pump_.HandlePendingMessages(); }

  void AddPlace(const std::string& folder) {
    places_.Insert(folder);
    guard_.AddPlace(folder);
  }

  // `path` opened as itself when it is there as a `kind` and the guard lets it go as `role`
  // (a file right in the system folder by its name also as a companion program); nullptr when
  // it is gone or now something else, told as left when it cannot be opened, as refused when
  // the guard keeps it.
  std::unique_ptr<platform::Item> Open(const std::string& path, PathKind kind, Role role) {
    std::unique_ptr<platform::Item> item = p_.files.OpenItem(path);
    if (!item) {
      if (p_.files.KindOf(path) == kind) out_.left.push_back(path);
    } else if (item->kind != kind) {
      item.reset();
    } else if (!guard_.Allows(*item, role, path) &&
               !(role == Role::kFile && DirectlyIn(path, system_) &&
                 guard_.Allows(*item, Role::kSystemFile, path))) {
      out_.refused.push_back(path);
      item.reset();
    }
    return item;
  }

  // A path the record may name: a share's only below the installation folder on that share.
  bool Sound(const std::string& path) const { return IsSoundPath(path, install_folder_); }

  bool InShellFolder(const std::string& path) const {
    for (const std::string& folder : shell_folders_) {
      if (IsUnder(path, folder)) return true;
    }
    return false;
  }

  // The places an installation writes files to (see Run), and right in the system folder (the
  // companion programs and, for another folder, the entries stored outside the default one).
  bool InPlaces(const std::string& path) const {
    for (size_t cut = path.find('\\', 1); cut != std::string::npos;
         cut = path.find('\\', cut + 1)) {
      if (cut + 1 < path.size() && places_.Contains(path.substr(0, cut))) return true;
    }
    return DirectlyIn(path, system_);
  }

  // Adds every folder `path` lies below (by whole names) to `set`.
  static void AddFoldersAbove(const std::string& path, install::PathSet& set) {
    for (size_t cut = path.find('\\', 1); cut != std::string::npos;
         cut = path.find('\\', cut + 1)) {
      if (cut + 1 < path.size()) set.Insert(path.substr(0, cut));
    }
  }

  // Removes a file through the handle it was judged on.
  void RemoveFileItem(const std::string& path, Role role) {
    Pump();
    std::unique_ptr<platform::Item> item = Open(path, PathKind::kFile, role);
    if (!item) return;
    const bool removed = item->Remove();
    // Due at the next start where it was judged to lie, not by a name that may lead elsewhere
    // by then (another drive, a link on the way).
    const std::string where = item->final_path;
    item.reset();  // the removal takes effect as the item closes
    if (removed) return;
    if (p_.files.RemoveAtRestart(where)) {
      out_.at_restart.push_back(path);
    } else {
      out_.left.push_back(path);
    }
  }

  // The running uninstaller cannot delete its own file, but it can move it aside into the
  // Windows folder's Temp (the same volume), so that none is left where the product was and a
  // reinstall before the restart meets none; the moved file goes at the next start, which the
  // user need not be told. Where it cannot move, its file goes at the next start where it is.
  void RemoveOwnFile() {
    const std::string own = install::UninstallerPath(windows_);
    Pump();
    {
      std::unique_ptr<platform::Item> item = Open(own, PathKind::kFile, Role::kOwnFile);
      if (!item || item->Remove()) return;
    }
    std::string aside = windows_ + "\\Temp" + profile::kUninstallerName;  // ...DEMO.exe
    aside.replace(aside.size() - 4, 4, "0.tmp");                            // ...DEMO0.tmp
    char& digit = aside[aside.size() - 5];
    for (; digit <= '9'; ++digit) {
      if (p_.files.Rename(own, aside)) {
        p_.files.RemoveAtRestart(aside);
        return;
      }
    }
    if (!p_.files.RemoveAtRestart(own)) out_.left.push_back(own);
  }

  void RemoveFolderItem(const std::string& folder) {
    Pump();
    std::string where;
    {
      std::unique_ptr<platform::Item> item = Open(folder, PathKind::kFolder, Role::kFolder);
      if (!item || item->Remove()) return;
      where = item->final_path;
    }
    // Not empty. When what keeps it goes at the next start, the folder may go after it; a
    // folder that still holds the user's own files stays then too.
    if (holding_due_.Contains(folder)) p_.files.RemoveAtRestart(where);
  }

  platform::Platform& p_;
  install::MessagePump& pump_;
  Outcome& out_;
  const std::string windows_, system_, settings_file_;
  const std::vector<std::string> kept_;
  const std::string install_folder_;
  const std::vector<std::string> shell_folders_;
  Protection guard_;
  install::PathSet places_;
  install::PathSet holding_due_;  // folders above an item due to go at the next start
};

}  // namespace

std::vector<std::string> KeptFolders(platform::Platform& platform) {
  std::vector<std::string> kept = {platform.system.WindowsFolder(),
                                   platform.system.SystemFolder()};
  for (int f = 0; f <= static_cast<int>(platform::SpecialFolder::kProgramFilesCommon); ++f) {
    const auto folder = static_cast<platform::SpecialFolder>(f);
    if (std::optional<std::string> path = platform.shell.SpecialFolderPath(folder)) {
      // Some systems give a folder with a trailing "\\" (Wine's Documents): compared by names.
      while (path->size() > 3 && path->back() == '\\') path->pop_back();
      kept.push_back(*path);
      // Downloads has no CSIDL; it lies in the profile.
      if (folder == platform::SpecialFolder::kProfile) kept.push_back(*path + "\\Downloads");
    }
  }
  return kept;
}

bool StartedAsUninstaller(const std::string& module_file) {
  const char* const name = profile::kUninstallerName + 1;
  const size_t size = sizeof profile::kUninstallerName - 2;
  if (module_file.size() < size) return false;
  const size_t at = module_file.size() - size;
  return SamePath(module_file.substr(at), name) &&
         (at == 0 || module_file[at - 1] == '\\' || module_file[at - 1] == ':');
}

Language InstallationLanguage(platform::Platform& platform) {
  const std::string lang =
      ReadSetting(platform.ini, install::SettingsFilePath(platform.system.WindowsFolder()),
                  install::kLanguageSetting);
  return lang == install::kFrenchValue ? Language::kFrench : Language::kEnglish;
}

void AddFromSettingsAndProfile(platform::Platform& platform, install::Record& record) {
  const std::string settings = install::SettingsFilePath(platform.system.WindowsFolder());
  // `folder` followed by `name`, once in `list`.
  const auto add = [](std::vector<std::string>& list, const std::string& folder, const char* name) {
    install::AddOnce(list, folder + name);
  };

  for (const profile::Shortcut& row : profile::kShortcuts) {
    const std::string link = ReadSetting(platform.ini, settings, install::ShortcutSetting(row));
    if (!link.empty()) add(record.shortcuts, link, "");
    std::optional<std::string> folder = platform.shell.SpecialFolderPath(
        row.folder == profile::LinkFolder::kDesktop ? platform::SpecialFolder::kDesktopDirectory
                                                    : platform::SpecialFolder::kPrograms);
    if (folder) add(record.shortcuts, *folder, row.link_path);
  }

  std::vector<std::string> install_folders;
  const std::string path = TrustedInstallFolder(platform, KeptFolders(platform));
  if (!path.empty()) install_folders.push_back(path);
  const std::string default_folder = profile::kDefaultInstallFolder;
  install::AddOnce(install_folders, default_folder);
  for (const std::string& folder : install_folders) {
    const std::string in_folder = folder + "\\";
    for (const char* file : profile::kApplicationFiles) add(record.files, in_folder, file);
    add(record.folders, folder, "");
    for (const char* subfolder : profile::kProductSubfolders) add(record.folders, folder, subfolder);
  }
  // The maker's folder above the default installation folder.
  add(record.folders, default_folder.substr(0, default_folder.find_last_of('\\')), "");
  const std::string system = platform.system.SystemFolder() + "\\";
  for (const char* companion : profile::kCompanionPrograms) add(record.files, system, companion);
  if (std::optional<std::string> programs =
          platform.shell.SpecialFolderPath(platform::SpecialFolder::kPrograms)) {
    const std::string in_programs = *programs + "\\";
    add(record.folders, in_programs, profile::kProgramsFolderLevel1);
    add(record.folders, in_programs, profile::kProgramsFolderLevel2);
  }
  add(record.settings, settings, "");
}

Outcome RunUninstaller(platform::Platform& platform, install::MessagePump& pump, Dialogs& dialogs) {
  Outcome outcome;
  const Language language = InstallationLanguage(platform);
  outcome.language = language;
  const std::string caption = kCaption.In(language);
  // An installation that runs is writing the very files, record and entry this would remove.
  if (!platform.system.ClaimName(profile::kSetupMutexName)) {
    outcome.kind = Outcome::Kind::kInstallationRunning;
    dialogs.Tell(language, caption, kInstallationRunning.In(language));
    return outcome;
  }
  const std::string windows = platform.system.WindowsFolder();

  install::Record record;
  const install::RecordState state =
      install::ReadRecord(platform.files, install::RecordPath(windows), record);
  const bool entry = platform.registry.Open(profile::kUninstallKey, /*create=*/false) != nullptr;
  if (!entry && state == install::RecordState::kMissing) {
    outcome.kind = Outcome::Kind::kNothingInstalled;
    dialogs.Tell(language, caption, kNothingInstalled.In(language));
    return outcome;
  }
  if (!dialogs.Ask(language, caption, kQuestion.In(language))) {
    outcome.kind = Outcome::Kind::kDeclined;
    return outcome;
  }

  install::StopProductPrograms(platform.processes, platform.clock, pump);
  if (state != install::RecordState::kRead) {
    outcome.record_damaged = true;
    AddFromSettingsAndProfile(platform, record);  // nothing was read into it
  } else {
    install::TidyPaths(record);
  }
  Removal(platform, pump, outcome).Run(record);
  outcome.kind = Outcome::Kind::kRemoved;
  dialogs.Tell(language, caption,
               FinalMessage(language, outcome.record_damaged, outcome.at_restart, outcome.left,
                            outcome.refused));
  return outcome;
}

}  // namespace uninstall
