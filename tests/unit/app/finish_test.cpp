/*
 * Checks how the wizard ends: the error box for failed files and shortcuts, the completion dialog
 * and the termination of the program. Ready walks to the folder page and plants a hook that
 * answers the dialog; a test then hands a result straight to InstallationFinished, or clicks
 * NextButton4 and lets the installation run within that click. The backend's records and
 * label_at_show tell what the user would have seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/record.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

class Completion : public Wizard {
 protected:
  // Reached the folder page in `language`; the completion dialog answered by `ok` (its Ok
  // button) or by its close box.
  void Ready(const char* language, bool ok, const std::string& installer = Installer(3, 1000)) {
    Start(installer);
    GoToFolderPage(language);
    // Must be in place before the dialog is shown, as nothing else answers it. `ok` is captured by
    // copy because the hook runs after Ready has returned; when false, the hook returns without a
    // click, which stands for the close box.
    backend.on_show_modal = [this, ok](vcl::Form& form) {
      ASSERT_EQ(&form, &MessFinishForm);
      label_at_show = MessFinishForm.Label1.Caption();
      if (ok) UserClick(MessFinishForm.YesButton);
    };
  }
  // Copied while the dialog is up, before the click; stays empty if the dialog is never shown.
  std::string label_at_show;
};

TEST_F(Completion, WithoutFailuresOkEndsTheProgram) {
  Ready("RadioButton1", true);
  frmPrincip.InstallationFinished({});
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"MessFinishForm"});
  EXPECT_EQ(label_at_show, "L'instalation is completed.");
  EXPECT_TRUE(app.Terminated());
}

TEST_F(Completion, CloseBoxAlsoEndsTheProgram) {
  Ready("RadioButton2", false);
  frmPrincip.InstallationFinished({});
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"MessFinishForm"});
  EXPECT_FALSE(MessFinishForm.Visible());
  EXPECT_TRUE(app.Terminated());  // the main window was closed
}

TEST_F(Completion, OkAloneRequestsTermination) {
  Start();
  MessFinishForm.YesButtonClick(MessFinishForm.YesButton);
  EXPECT_TRUE(app.Terminated());
}

TEST_F(Completion, FailuresAreToldInEnglishBeforeTheDialog) {
  Ready("RadioButton1", true);
  install::Failures failures;
  failures.files = {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe"};
  failures.shortcuts = {"C:\\Profile\\Desktop\\Vantorel Glimmerfold DEMO.lnk"};
  frmPrincip.InstallationFinished(failures);
  // Fatal, unlike the EXPECTs, because boxes[0] below needs a box to exist.
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Error");
  EXPECT_EQ(backend.boxes[0].icon, vcl::MessageIcon::kError);
  EXPECT_EQ(backend.boxes[0].text,
            "These files could not be installed:\n"
            "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe\n\n"
            "These shortcuts could not be created:\n"
            "C:\\Profile\\Desktop\\Vantorel Glimmerfold DEMO.lnk");
  EXPECT_EQ(label_at_show, "The installation ended with errors.");
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"MessFinishForm"});
  EXPECT_TRUE(app.Terminated());
}

TEST_F(Completion, FailuresAreToldInFrench) {
  Ready("RadioButton2", false);
  install::Failures failures;
  // Files f0 to f19 are too many for the box: it names 15, up to f14, and counts the rest, 20 - 15
  // = 5.
  for (int i = 0; i < 20; ++i) failures.files.push_back("D:\\G\\f" + std::to_string(i));
  frmPrincip.InstallationFinished(failures);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Erreur");
  const std::string& text = backend.boxes[0].text;
  // Searching backwards from position 0 can only match at the very start, so this tests the
  // prefix.
  EXPECT_EQ(text.rfind("Ces fichiers n'ont pas pu \xEAtre install\xE9s :\n", 0), 0u) << text;
  EXPECT_NE(text.find("\nD:\\G\\f14\n... et 5 de plus"), std::string::npos) << text;
  EXPECT_EQ(text.find("raccourcis"), std::string::npos);
  // The literal is split because a hex escape takes in every hex digit that follows, and the next
  // letter, e, is one.
  EXPECT_EQ(label_at_show, "Installation termin\xE9" "e avec des erreurs.");
  EXPECT_TRUE(app.Terminated());
}

// Finish pressed while the installation still runs: the dialog does not wait for the user.
TEST_F(Completion, AfterFinishWasPressedTheDialogIsNotShown) {
  Ready("RadioButton1", true);
  // Ready stops at the folder page; the page is switched by hand so that no installation runs
  // here.
  frmPrincip.PageControl1.SetActivePage(&frmPrincip.TabSheet7);
  UserClick(frmPrincip.TerminedButton);
  frmPrincip.InstallationFinished({});
  EXPECT_TRUE(backend.modal_forms.empty());
  EXPECT_TRUE(app.Terminated());
}

}  // namespace
}  // namespace wizardtest

namespace wizardtest {
namespace {

TEST_F(Completion, NextOnTheFolderPageInstallsThenCompletes) {
  Ready("RadioButton1", true, Installer(0, 1000));  // nothing to extract, nothing fails
  UserClick(frmPrincip.NextButton4);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"MessFinishForm"});
  EXPECT_EQ(label_at_show, "L'instalation is completed.");
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(backend.boxes.empty());
}

// The uninstaller left behind is the program image up to its own end, whatever the trailer says
// of the payload: a count of 0 or less never has its payload start checked.
struct Counted {
  int32_t count;
  uint32_t start;
};
class UninstallerLeft : public Completion, public testing::WithParamInterface<Counted> {};

TEST_P(UninstallerLeft, IsTheWholeProgramImage) {
  const std::string installer = Installer(GetParam().count, GetParam().start, 1000);
  Ready("RadioButton1", true, installer);
  UserClick(frmPrincip.NextButton4);
  // Were the copy cut at the payload start, 0 would leave it empty, 600 would cut it short and
  // 0xFFFFFFFF would take in the trailer too; the first 1000 bytes are expected each time.
  EXPECT_EQ(fakes.files.ReadFile(install::UninstallerPath(fakes.system.windows_folder)),
            installer.substr(0, 1000));
}

INSTANTIATE_TEST_SUITE_P(Trailers, UninstallerLeft,
                         testing::Values(Counted{0, 0},                // start 0
                                         Counted{0, 600},              // inside the image
                                         Counted{-1, 0xFFFFFFFFu},     // past the file
                                         Counted{0, 1000}));           // after the image

}  // namespace
}  // namespace wizardtest
