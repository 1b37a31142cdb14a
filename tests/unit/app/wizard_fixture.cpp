/*
 * Builds small installer files and plays the user on the wizard's windows. Start puts such a file
 * in place and creates the forms; the click helpers then drive them, so Start must run before a
 * click.
 */
#include "wizard_fixture.h"

#include "payload/layout.h"
#include "profile/profile.h"
#include "ui/find_control.h"
#include "tests/unit/payload/program_image.h"

namespace wizardtest {

std::string Installer(int32_t entry_count, uint32_t payload_start, uint32_t image_size) {
  std::string bytes = programimage::ProgramImage(image_size);
  // Room for the counted entries' headers, which hold nothing an installation could write.
  if (entry_count > 0) bytes.append(size_t(entry_count) * payload::kEntryHeaderSize, '\0');
  // The count is stored as given, even zero or negative, for which no header room was added above.
  payload::Trailer trailer;
  trailer.entry_count = entry_count;
  trailer.payload_start = payload_start;
  const auto raw = payload::SerializeTrailer(trailer);
  bytes.append(raw.begin(), raw.end());
  return bytes;
}

std::string InstallerWithSignature(const std::string& signature) {
  std::string bytes = Installer(3, 1000);
  // The trailer ends the file, and equal lengths are exchanged, so a signature no longer than the
  // trailer leaves the file's size alone.
  bytes.replace(bytes.size() - payload::kTrailerSize, signature.size(), signature);
  return bytes;
}

void Wizard::Start(const std::string& installer) {
  fakes.files.WriteFile(fakes.system.module_file, installer);
  fakes.files.MakeFolders(fakes.system.windows_folder);  // where an installation leaves the uninstaller
  app.SetTitle(profile::kApplicationTitle);
  app.CreateForm(frmPrincip, [this] { frmPrincip.FormCreate(frmPrincip); });
  app.CreateForm(InfoForm);
  app.CreateForm(MessFinishForm);
  frmPrincip.AttachDialogs(InfoForm, MessFinishForm);
}

void Wizard::UserClick(vcl::Control& control) {
  // A failed ASSERT returns from here without clicking, but the calling test runs on.
  ASSERT_TRUE(control.Showing()) << control.Name() << " is not on the page shown";
  ASSERT_TRUE(control.Enabled()) << control.Name() << " is disabled";
  control.Click();
}

void Wizard::UserClick(const std::string& name) { UserClick(ui::FindControl(frmPrincip, name)); }

void Wizard::AnswerNextDialog(vcl::Button TInfoForm::*button) {
  // Captures the member pointer by value, since the hook runs after this function has returned.
  backend.on_show_modal = [this, button](vcl::Form& form) {
    ASSERT_EQ(&form, &InfoForm);
    UserClick(InfoForm.*button);
  };
}

void Wizard::GoToFolderPage(const std::string& language) {
  // The licence has to be accepted with RadioButton3 before NextButton3 is clicked.
  for (const char* name : {language.c_str(), "NextButton1", "NextButton2", "RadioButton3",
                           "NextButton3"}) {
    UserClick(name);
  }
}

}  // namespace wizardtest
