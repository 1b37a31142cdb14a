/*
 * Checks the adapter through which the installation reads the user's choices and writes its
 * progress, by setting real controls on one side and looking at the other. The fixture creates the
 * windows in its constructor, so each test starts with a view on a form that is ready. Repaints
 * leave no trace in a control's properties, so they are observed through a peer that logs names.
 */
#include "app/wizard_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/profile.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using install::Bar;
using install::StatusLine;

// Records the immediate repaints of the controls it is attached to, in order.
class RepaintLog : public vcl::Peer {
 public:
  // Several logs can share one vector, which keeps the order of repaints across controls.
  RepaintLog(vcl::Control& control, std::vector<std::string>& log) : control_(control), log_(log) {
    control.set_peer(this);
  }
  // Detaches before the object goes, since the control outlives it and would keep a dangling
  // pointer.
  ~RepaintLog() override { control_.set_peer(nullptr); }
  void Changed(vcl::Change) override {}
  void Repaint() override { log_.push_back(control_.Name()); }

 private:
  vcl::Control& control_;
  std::vector<std::string>& log_;
};

class WizardControls : public Wizard {
 protected:
  // The view below is initialized before this body runs, so it is bound to the form before
  // FormCreate has set it up.
  WizardControls() { Start(); }
  TWizardControls view{app, frmPrincip};
};

TEST_F(WizardControls, ChoicesAreReadFromTheControlsAtEachCall) {
  EXPECT_EQ(view.ChosenLanguage(), std::nullopt);
  frmPrincip.RadioButton1.SetChecked(true);
  EXPECT_EQ(view.ChosenLanguage(), profile::Language::kEnglish);
  // The first button is not unchecked by the test, yet the answer has to become French.
  frmPrincip.RadioButton2.SetChecked(true);
  EXPECT_EQ(view.ChosenLanguage(), profile::Language::kFrench);

  EXPECT_EQ(view.InstallFolder(), profile::kDefaultInstallFolder);
  frmPrincip.EditFolder.UserTyped("D:\\Games");
  EXPECT_EQ(view.InstallFolder(), "D:\\Games");

  // Trying both values proves the box is read, whatever its initial state.
  for (bool checked : {true, false}) {
    frmPrincip.CheckBox3.SetChecked(checked);
    EXPECT_EQ(view.DesktopShortcutWanted(), checked);
  }
  EXPECT_EQ(view.OwnerWindow(), frmPrincip.Handle());
}

TEST_F(WizardControls, EachLineAndBarIsItsOwnControl) {
  struct Case {
    StatusLine line;
    Bar bar;
    vcl::Label& label;
    vcl::Label& other_label;
    vcl::ProgressBar& progress;
    vcl::ProgressBar& other_progress;
  } cases[] = {
      {StatusLine::kFiles, Bar::kFiles, frmPrincip.lblFichier, frmPrincip.Label3,
       frmPrincip.AdvProgressBar1, frmPrincip.AdvProgressBar2},
      {StatusLine::kSteps, Bar::kSteps, frmPrincip.Label3, frmPrincip.lblFichier,
       frmPrincip.AdvProgressBar2, frmPrincip.AdvProgressBar1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label.Name());
    // The neighbours get values unlike those written below, so a write that reaches the wrong
    // control shows.
    c.other_label.SetCaption("other");
    c.other_progress.SetMin(0);
    c.other_progress.SetMax(100);
    c.other_progress.SetPosition(50);
    view.SetStatusText(c.line, "Finished");
    view.SetBarMax(c.bar, 7);
    view.SetBarMin(c.bar, 2);
    // Position 9 lies beyond the maximum of 7 and is expected back as 9, not limited to the range.
    view.SetBarPosition(c.bar, 9);
    EXPECT_EQ(c.label.Caption(), "Finished");
    EXPECT_EQ(c.progress.Min(), 2);
    EXPECT_EQ(c.progress.Max(), 7);
    EXPECT_EQ(c.progress.Position(), 9);
    EXPECT_EQ(c.other_label.Caption(), "other");
    EXPECT_EQ(c.other_progress.Min(), 0);
    EXPECT_EQ(c.other_progress.Max(), 100);
    EXPECT_EQ(c.other_progress.Position(), 50);

    std::vector<std::string> log;
    // All three detach at the end of the round, leaving the controls free for the next case.
    RepaintLog window(frmPrincip, log), label(c.label, log), other(c.other_label, log);
    view.RepaintStatus(c.line);
    view.RepaintWindow();
    // Exact equality also proves that the other label was not repainted.
    EXPECT_EQ(log, (std::vector<std::string>{c.label.Name(), "frmPrincip"}));
  }
}

TEST_F(WizardControls, ProgressPageAndPendingMessagesGoToTheWizard) {
  // Has to precede the click on Finish, as UserClick refuses a control that is not showing.
  view.ShowProgressPage();
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);

  // Finish pressed while messages are handled only asks the program to end: the installation
  // that handles them goes on.
  backend.on_process_messages = [this] { UserClick(frmPrincip.TerminedButton); };
  // Compared as a difference, so calls made while the windows were created do not count.
  const int before = backend.process_messages_calls;
  view.HandlePendingMessages();
  EXPECT_EQ(backend.process_messages_calls, before + 1);
  EXPECT_TRUE(app.Terminated());
}

}  // namespace
}  // namespace wizardtest
