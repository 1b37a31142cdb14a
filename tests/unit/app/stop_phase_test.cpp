// From Next on the folder page until the progress page shows, the product's programs are being
// ended (seconds at worst) with the folder page still up: the wizard takes none of the user's
// input meanwhile, and takes it again from the progress page on.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "profile/profile.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

// What an input reaches: the backend (which plays the dialogs), the wizard, the cancel dialog.
struct Reach {
  vcl::HeadlessBackend& backend;
  TfrmPrincip& f;
  TInfoForm& info;
};

struct InputCase {
  const char* name;
  std::function<void(Reach)> act;
};
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

class StopPhase : public Wizard, public testing::WithParamInterface<InputCase> {
 protected:
  // On the folder page, with a companion program that will not end: ending it takes the whole
  // 3 s, the window's messages handled all along. `during(page)` runs at each of those handlings
  // and at the later ones of the extraction and integration.
  void Ready(std::function<void(vcl::TabSheet* page)> during) {
    Start(Installer(0, 1000));
    GoToFolderPage();
    fakes.processes.Add("kelrun.exe");
    fakes.processes.unkillable.insert("kelrun.exe");
    backend.browse_result = "D:\\Apps";
    backend.on_process_messages = [this, during] { during(frmPrincip.PageControl1.ActivePage()); };
  }

  // What the user's input could have changed, as one text.
  std::string State() {
    return frmPrincip.PageControl1.ActivePage()->Name() + " | " + frmPrincip.EditFolder.Text() +
           (frmPrincip.CheckBox3.Checked() ? " | desktop" : " | no desktop") + " | " +
           std::to_string(backend.modal_forms.size()) + " dialogs | " +
           std::to_string(backend.browse_titles.size()) + " pickers" +
           (app.Terminated() ? " | terminated" : "");
  }
};

TEST_P(StopPhase, InputIsRefusedUntilTheProgressPageShows) {
  bool acted = false;
  Ready([&](vcl::TabSheet* page) {
    if (acted || page != &frmPrincip.TabSheet6) return;
    acted = true;
    EXPECT_FALSE(frmPrincip.Enabled()) << "the window must take no input while programs end";
    const std::string before = State();
    GetParam().act(Reach{backend, frmPrincip, InfoForm});
    EXPECT_EQ(State(), before);
  });
  UserClick(frmPrincip.NextButton4);
  ASSERT_TRUE(acted) << "no messages were handled while the programs were ended";

  // The installation went on as if nothing had been pressed, into the folder of the click.
  EXPECT_TRUE(frmPrincip.Enabled());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);
  EXPECT_EQ(frmPrincip.EditFolder.Text(), profile::kDefaultInstallFolder);
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"MessFinishForm"});
  EXPECT_TRUE(backend.browse_titles.empty());
  EXPECT_TRUE(app.Terminated());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, StopPhase,
    testing::Values(
        InputCase{"Back", [](Reach r) { r.f.PreviousButton3.Click(); }},
        InputCase{"Browse", [](Reach r) { r.f.BrowseBtn.Click(); }},
        InputCase{"CancelThenYes",
                  [](Reach r) {
                    r.backend.on_show_modal = [r](vcl::Form&) { r.info.YesButton.Click(); };
                    r.f.AbordButton4.Click();
                  }},
        InputCase{"NextAgain", [](Reach r) { r.f.NextButton4.Click(); }},
        InputCase{"TypingAFolder",
                  [](Reach r) { EXPECT_FALSE(r.f.EditFolder.UserTyped("D:\\Elsewhere")); }},
        InputCase{"DesktopCheckBox", [](Reach r) { r.f.CheckBox3.Click(); }},
        InputCase{"CloseBox", [](Reach r) { r.f.UserClose(); }}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// On the progress page everything is as before: Finish and the close box end the program at
// once, and the completion dialog is then not shown.
class ProgressPage : public Wizard, public testing::WithParamInterface<InputCase> {};

TEST_P(ProgressPage, FinishAndTheCloseBoxAreTaken) {
  Start(Installer(0, 1000));
  GoToFolderPage();
  bool acted = false;
  backend.on_process_messages = [&] {
    if (acted || frmPrincip.PageControl1.ActivePage() != &frmPrincip.TabSheet7) return;
    acted = true;
    EXPECT_TRUE(frmPrincip.Enabled());
    GetParam().act(Reach{backend, frmPrincip, InfoForm});
    EXPECT_TRUE(app.Terminated());
  };
  UserClick(frmPrincip.NextButton4);
  EXPECT_TRUE(acted) << "no messages were handled on the progress page";
  EXPECT_TRUE(backend.modal_forms.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, ProgressPage,
    testing::Values(
        InputCase{"Finish", [](Reach r) { r.f.TerminedButton.Click(); }},
        InputCase{"CloseBox", [](Reach r) { r.f.UserClose(); }}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// An installation that stops before the progress page (the Run-key marker cannot be written)
// leaves the wizard on the folder page, taking input again.
TEST_F(Wizard, StoppedBeforeTheProgressPageTheWizardTakesInputAgain) {
  Start(Installer(0, 1000));
  GoToFolderPage();
  fakes.registry.refuse_write.insert(profile::kRunKeyMarker);
  UserClick(frmPrincip.NextButton4);
  ASSERT_EQ(backend.boxes.size(), 1u);  // the standard error report
  EXPECT_EQ(backend.boxes[0].caption, profile::kApplicationTitle);
  EXPECT_TRUE(frmPrincip.Enabled());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet6);
  UserClick(frmPrincip.PreviousButton3);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet5);
}

}  // namespace
}  // namespace wizardtest
