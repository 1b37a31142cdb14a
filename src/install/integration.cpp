#include "install/integration.h"

#include <memory>

#include "install/settings_file.h"
#include "install/texts.h"
#include "profile/profile.h"

namespace install {
namespace {

platform::SpecialFolder ShellFolderOf(profile::LinkFolder folder) {
  return folder == profile::LinkFolder::kDesktop ? platform::SpecialFolder::kDesktopDirectory
                                                 : platform::SpecialFolder::kPrograms;
}

class Integration {
 public:
  Integration(Context& context, Failures& failures)
      : view_(context.view),
        p_(context.platform),
        due_(context.due),
        record_(context.record),
        failures_(failures),
        settings_file_(SettingsFilePath(p_.system.WindowsFolder())) {}

  void Run();

 private:
  void WriteSetting(Setting setting, const std::string& value) {
    if (!p_.ini.WriteString(settings_file_, setting.section, setting.key, value)) {
      throw cw::Error("Unable to write to " + settings_file_);
    }
  }

  // What a shortcut object took of its three properties.
  enum class Properties { kAll, kWithoutFolderOrIcon, kNoTarget };

  // Sets the three properties of a shortcut to installation folder + `target`, all three
  // whatever each answers.
  Properties SetProperties(platform::ShellLink& link, const char* target) {
    std::string path = view_.InstallFolder() + target;
    const bool target_set = link.SetPath(path);
    bool rest = link.SetWorkingDirectory(path.substr(0, path.find_last_of('\\') + 1));
    rest = link.SetIconLocation(path, 0) && rest;
    if (!target_set) return Properties::kNoTarget;
    return rest ? Properties::kAll : Properties::kWithoutFolderOrIcon;
  }

  // Saves `link` as the shortcut of `row` and records its path in the settings file. A link
  // without its target is not saved and fails like one whose save fails; one saved without its
  // working folder or icon still starts the program, and is told as such.
  void Save(platform::ShellLink& link, Properties set, const profile::Shortcut& row) {
    std::optional<std::string> folder = p_.shell.SpecialFolderPath(ShellFolderOf(row.folder));
    if (!folder) {
      failures_.shortcuts.push_back(row.link_path + 1);  // no folder to name: the link itself
      return;
    }
    std::string link_path = *folder + row.link_path;
    Keep(link_path);  // and the Programs-menu folders above it
    Answer();
    if (set == Properties::kNoTarget || !link.Save(link_path))
      failures_.shortcuts.push_back(link_path);
    else if (set == Properties::kWithoutFolderOrIcon)
      failures_.shortcuts_incomplete.push_back(link_path);
    WriteSetting(ShortcutSetting(row), link_path);
  }

  // The window answers before each shortcut is saved and after each step: the shell takes some
  // 20 to 30 ms to save one under Wine, and the five in a row held the window for over 100 ms.
  void Answer() { view_.HandlePendingMessages(); }
  // Cancels a removal of `file` or its folders due at the next start.
  void Keep(const std::string& file) {
    if (due_) due_->Keep(file, KeptAs::kListedElsewhere);
  }
  void Step(int done) {
    view_.SetBarPosition(Bar::kSteps, done);
    Answer();
  }

  void SetUninstallValue(platform::RegistryKey* key, const std::string& name,
                         const std::string& value) {
    if (!key || !key->SetString(name, value)) {
      throw cw::Error("Failed to set data for '" + name + "'");
    }
  }

  WizardView& view_;
  platform::Platform& p_;
  DueRemovals* due_;
  Journal* record_;
  Failures& failures_;
  const std::string settings_file_;
};

void Integration::Run() {
  view_.SetBarMin(Bar::kSteps, 0);
  view_.SetBarMax(Bar::kSteps, 7);
  Step(0);
  SetStatusInLanguage(view_, StatusLine::kSteps, kShortcutsText, RepaintAfterEachTest::kWindow);
  Keep(settings_file_);
  if (record_) record_->Add(Item::kSettings, settings_file_);  // before it is written

  CreateShellSubfolder(p_.shell, p_.files, profile::kProgramsFolderLevel1,
                       platform::SpecialFolder::kPrograms);
  // The shell takes some 20 ms to name the Programs menu under Wine.
  Answer();
  CreateShellSubfolder(p_.shell, p_.files, profile::kProgramsFolderLevel2,
                       platform::SpecialFolder::kPrograms);
  Answer();

  // Rows 0 (desktop, optional) and 1 are the same object saved twice.
  const auto& rows = profile::kShortcuts;
  std::unique_ptr<platform::ShellLink> link = p_.shell.CreateShellLink();
  const Properties set = SetProperties(*link, rows[0].target);
  if (view_.DesktopShortcutWanted()) Save(*link, set, rows[0]);
  Step(1);
  Save(*link, set, rows[1]);
  Step(2);
  for (size_t r = 2; r < rows.size(); ++r) {
    link = p_.shell.CreateShellLink();  // the previous object goes once the new one exists
    const Properties row_set = SetProperties(*link, rows[r].target);
    Save(*link, row_set, rows[r]);
    Step(int(r) + 1);
  }
  link.reset();

  const std::optional<profile::Language> language = view_.ChosenLanguage();
  if (language == profile::Language::kEnglish) WriteSetting(kLanguageSetting, kEnglishValue);
  if (language == profile::Language::kFrench) WriteSetting(kLanguageSetting, kFrenchValue);
  Step(6);
  WriteSetting(kInstallFolderSetting, view_.InstallFolder());

  SetStatusInLanguage(view_, StatusLine::kSteps, kRegistryText, RepaintAfterEachTest::kWindow);
  DelayWithMessages(view_, p_.clock, 0);

  {
    std::unique_ptr<platform::RegistryKey> key =
        p_.registry.Open(profile::kUninstallKey, /*create=*/true);
    SetUninstallValue(key.get(), "DisplayName", profile::kUninstallDisplayName);
    SetUninstallValue(key.get(), "UninstallString",
                      p_.system.WindowsFolder() + profile::kUninstallerName);
    SetUninstallValue(key.get(), "DisplayIcon",
                      view_.InstallFolder() + profile::kDisplayIconSuffix);
  }
  Step(7);
}

}  // namespace

void DelayWithMessages(WizardView& view, platform::Clock& clock, int ms) {
  // On the steady tick: the local clock set back (by the user or a time service) must not
  // stretch the wait.
  const int64_t start = clock.TickMs();
  do {
    view.HandlePendingMessages();
  } while (clock.TickMs() - start <= ms);
}

void CreateShellSubfolder(platform::Shell& shell, platform::FileSystem& files,
                          const std::string& relative, platform::SpecialFolder folder) {
  std::optional<std::string> base = shell.SpecialFolderPath(folder);
  if (!base) return;
  files.CreateFolder(*base + "\\" + relative);
}

void RunDesktopIntegration(Context& context, Failures& failures) {
  Integration(context, failures).Run();
}

}  // namespace install
