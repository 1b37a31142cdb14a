/*
 * Walks the wizard from page to page by clicking its controls by name and checks the resulting
 * page, choices, buttons and agreement text, then how the program is left by Cancel, the close box
 * and Finish. The journeys and the cancel cases are tables: a parameterized test plays the clicks
 * of one row on a freshly started wizard and compares the end state with that row. A dialog's
 * answer is arranged before the click that opens it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/find_control.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

struct Journey {
  const char* what;
  std::vector<std::string> clicks;  // controls of frmPrincip, by name, in order
  const char* page;                 // shown afterwards
  // Compared in every journey, unlike the optional fields below, which are skipped when left out.
  bool next1_enabled;
  std::optional<bool> next3_enabled = std::nullopt;  // checked when given
  std::optional<bool> accept = std::nullopt;  // RadioButton3 checked (and RadioButton4 the opposite)
  const char* memo_shown = nullptr;   // "Memo1" or "Memo2": that one shown, the other hidden
};

// Each row spells out its whole way from a fresh start. Going back from the folder page keeps the
// acceptance, whereas NextButton2 prepares the agreement page anew: RadioButton4 selected,
// NextButton3 disabled, and Memo1 for English or Memo2 for French.
const Journey kJourneys[] = {
    {"start", {}, "TabSheet1", false, false, false},
    {"English chosen", {"RadioButton1"}, "TabSheet1", true},
    {"French after English", {"RadioButton1", "RadioButton2"}, "TabSheet1", true},
    {"welcome", {"RadioButton1", "NextButton1"}, "TabSheet2", true},
    {"back to language", {"RadioButton1", "NextButton1", "PreviousButton1"}, "TabSheet1", true},
    {"agreement prepared", {"RadioButton1", "NextButton1", "NextButton2"}, "TabSheet5", true,
     false, false, "Memo1"},
    {"accept", {"RadioButton2", "NextButton1", "NextButton2", "RadioButton3"}, "TabSheet5", true,
     true, true, "Memo2"},
    {"decline again",
     {"RadioButton2", "NextButton1", "NextButton2", "RadioButton3", "RadioButton4"}, "TabSheet5",
     true, false, false},
    {"agreement back to welcome",
     {"RadioButton1", "NextButton1", "NextButton2", "RadioButton3", "PreviousButton2"},
     "TabSheet2", true, true, true},
    {"folder page",
     {"RadioButton1", "NextButton1", "NextButton2", "RadioButton3", "NextButton3"}, "TabSheet6",
     true, true, true},
    {"folder page back keeps the agreement",
     {"RadioButton1", "NextButton1", "NextButton2", "RadioButton3", "NextButton3",
      "PreviousButton3"},
     "TabSheet5", true, true, true, "Memo1"},
    {"welcome and forward again resets the agreement",
     {"RadioButton1", "NextButton1", "NextButton2", "RadioButton3", "NextButton3",
      "PreviousButton3", "PreviousButton2", "NextButton2"},
     "TabSheet5", true, false, false, "Memo1"},
    {"language switched after the agreement",
     {"RadioButton1", "NextButton1", "NextButton2", "PreviousButton2", "PreviousButton1",
      "RadioButton2", "NextButton1", "NextButton2"},
     "TabSheet5", true, false, false, "Memo2"},
    {"and switched back",
     {"RadioButton2", "NextButton1", "NextButton2", "PreviousButton2", "PreviousButton1",
      "RadioButton1", "NextButton1", "NextButton2"},
     "TabSheet5", true, false, false, "Memo1"},
};

class Navigation : public Wizard, public testing::WithParamInterface<Journey> {};

TEST_P(Navigation, StateAfterTheJourney) {
  const Journey& j = GetParam();
  Start();
  for (const std::string& name : j.clicks) {
    SCOPED_TRACE(name);
    UserClick(name);
    // A fatal assertion inside a helper ends that helper alone, so the loop has to stop itself or
    // it would click on from the wrong state.
    if (HasFatalFailure()) return;
  }
  ASSERT_NE(frmPrincip.PageControl1.ActivePage(), nullptr);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage()->Name(), j.page);
  EXPECT_EQ(frmPrincip.NextButton1.Enabled(), j.next1_enabled);
  if (j.next3_enabled) {
    EXPECT_EQ(frmPrincip.NextButton3.Enabled(), *j.next3_enabled);
  }
  // A journey that clicks but does not reach the agreement page must leave accept unset, or the
  // check below would expect RadioButton4 selected too early.
  if (j.accept) {
    EXPECT_EQ(frmPrincip.RadioButton3.Checked(), *j.accept);
    // Before the agreement page is first opened neither choice is selected.
    if (!j.clicks.empty()) {
      EXPECT_EQ(frmPrincip.RadioButton4.Checked(), !*j.accept);
    }
  }
  if (j.memo_shown) {
    const std::string other = std::string(j.memo_shown) == "Memo1" ? "Memo2" : "Memo1";
    EXPECT_TRUE(ui::FindControl(frmPrincip, j.memo_shown).Showing());
    EXPECT_FALSE(ui::FindControl(frmPrincip, other).Visible());
  }
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(backend.modal_forms.empty());
}

// GoogleTest takes letters, digits and underscores in a name, so "English chosen" becomes
// English_chosen. Two descriptions that differ in punctuation alone would collide.
INSTANTIATE_TEST_SUITE_P(Journeys, Navigation, testing::ValuesIn(kJourneys),
                         [](const testing::TestParamInfo<Journey>& info) {
                           std::string name;
                           for (char c : std::string(info.param.what)) name += isalnum(c) ? c : '_';
                           return name;
                         });

// Start leaves both language buttons unselected; later RadioButton2 is on because GoToFolderPage
// was told to click it.
TEST_F(Wizard, RadioButtonsNeverChosenByTheWizard) {
  Start();
  EXPECT_FALSE(frmPrincip.RadioButton1.Checked());
  EXPECT_FALSE(frmPrincip.RadioButton2.Checked());
  GoToFolderPage("RadioButton2");
  EXPECT_FALSE(frmPrincip.RadioButton1.Checked());
  EXPECT_TRUE(frmPrincip.RadioButton2.Checked());
}

// Cancel on each of the four pages that have one: No keeps everything, Yes terminates.
struct CancelCase {
  const char* button;
  // Clicks that lead from the start to the page with the button.
  std::vector<std::string> before;
  const char* page;
};

// NoKeepsEverything derives expectations from the number of clicks in a row: none means no
// language chosen, four or more means RadioButton3 was clicked. A new row has to fit that.
const CancelCase kCancels[] = {
    {"AbordButton1", {}, "TabSheet1"},
    {"AbordButton2", {"RadioButton1", "NextButton1"}, "TabSheet2"},
    {"AbordButton3", {"RadioButton1", "NextButton1", "NextButton2", "RadioButton3"}, "TabSheet5"},
    {"AbordButton4",
     {"RadioButton2", "NextButton1", "NextButton2", "RadioButton3", "NextButton3"}, "TabSheet6"},
};

class Cancel : public Wizard, public testing::WithParamInterface<CancelCase> {};

TEST_P(Cancel, NoKeepsEverything) {
  Start();
  for (const std::string& name : GetParam().before) UserClick(name);
  // Settings made before cancelling, so that there is something for No to keep.
  frmPrincip.CheckBox3.SetChecked(false);
  frmPrincip.EditFolder.UserTyped("E:\\Elsewhere");
  // Has to precede the click, because the dialog is modal and is over by the time UserClick
  // returns.
  AnswerNextDialog(&TInfoForm::NoButton);
  UserClick(GetParam().button);
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"InfoForm"});
  EXPECT_FALSE(app.Terminated());
  EXPECT_FALSE(InfoForm.Visible());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage()->Name(), GetParam().page);
  EXPECT_TRUE(frmPrincip.NextButton1.Enabled() || GetParam().before.empty());
  // The rows have 0, 2, 4 and 5 clicks, and the last two include RadioButton3.
  EXPECT_EQ(frmPrincip.RadioButton3.Checked(), GetParam().before.size() >= 4);
  EXPECT_FALSE(frmPrincip.CheckBox3.Checked());
  EXPECT_EQ(frmPrincip.EditFolder.Text(), "E:\\Elsewhere");
}

TEST_P(Cancel, YesTerminates) {
  Start();
  for (const std::string& name : GetParam().before) UserClick(name);
  AnswerNextDialog(&TInfoForm::YesButton);
  UserClick(GetParam().button);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(InfoForm.Visible());
  EXPECT_TRUE(fakes.files.created.empty());  // nothing installed
}

TEST_P(Cancel, CloseBoxOfTheDialogIsNo) {
  Start();
  for (const std::string& name : GetParam().before) UserClick(name);
  UserClick(GetParam().button);  // no answer: the dialog's close box
  // Shows that the dialog did open; without this the checks below would pass even if the button
  // did nothing.
  EXPECT_EQ(backend.modal_forms.size(), 1u);
  EXPECT_FALSE(app.Terminated());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage()->Name(), GetParam().page);
}

INSTANTIATE_TEST_SUITE_P(Pages, Cancel, testing::ValuesIn(kCancels),
                         [](const testing::TestParamInfo<CancelCase>& info) {
                           return std::string(info.param.button);
                         });

// Unlike the Cancel buttons, closing the window brings up no dialog, even in the middle of the
// wizard.
TEST_F(Wizard, ClosingTheMainWindowTerminatesWithoutAsking) {
  Start();
  GoToFolderPage();
  frmPrincip.Close();  // close box, system menu or Alt+F4
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(backend.modal_forms.empty());
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(Wizard, FinishButtonClosesTheMainWindow) {
  Start();
  // Jumps to the last page directly, since getting there through NextButton4 would run an
  // installation first.
  frmPrincip.PageControl1.SetActivePage(&frmPrincip.TabSheet7);
  UserClick(frmPrincip.TerminedButton);
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(backend.modal_forms.empty());
}

}  // namespace
}  // namespace wizardtest
