// The form model under the headless backend: the rules the wizard's handlers rely on.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"
#include "vcl/headless.h"
#include "vcl/vcl.h"

namespace {

using namespace vcl;

// A main form with a page control of two pages, two radio groups on one page, a check box and
// a button; and a dialog with one button.
struct Fixture : ::testing::Test {
  HeadlessBackend backend;
  Application app{backend};

  Form main{"frmPrincip"};
  PageControl pages{&main, "PageControl1"};
  TabSheet page1{&pages, "TabSheet1"};
  TabSheet page2{&pages, "TabSheet2"};
  RadioButton english{&page1, "RadioButton1"};
  RadioButton french{&page1, "RadioButton2"};
  Panel group{&page1, "Panel1"};
  RadioButton accept{&group, "RadioButton3"};
  RadioButton decline{&group, "RadioButton4"};
  CheckBox shortcut{&page2, "CheckBox3"};
  Button next{&page2, "NextButton4"};

  Form dialog{"InfoForm"};
  Button yes{&dialog, "YesButton"};

  std::vector<std::string> clicks;

  void SetUp() override {
    app.SetTitle("Glimmerfold DEMO");
    for (Control* c : std::vector<Control*>{&english, &french, &accept, &decline, &shortcut, &next}) {
      c->OnClick = [this](Control& sender) { clicks.push_back(sender.Name()); };
    }
  }
};

TEST_F(Fixture, CheckingARadioButtonClearsOnlyItsSiblingsAndRunsItsHandlerEveryTime) {
  english.SetChecked(true);
  accept.SetChecked(true);
  french.Click();  // a user's click
  EXPECT_FALSE(english.Checked());
  EXPECT_TRUE(french.Checked());
  EXPECT_TRUE(accept.Checked());  // another parent, another group

  decline.SetChecked(true);
  decline.SetChecked(true);  // already checked: the handler still runs
  EXPECT_FALSE(accept.Checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"RadioButton1", "RadioButton3", "RadioButton2",
                                              "RadioButton4", "RadioButton4"}));

  clicks.clear();
  decline.SetChecked(false);  // clearing runs nothing and checks nothing else
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(accept.Checked());
  EXPECT_FALSE(decline.Checked());
}

TEST_F(Fixture, CheckBoxClickTogglesBeforeItsHandlerAndSetCheckedRunsNothing) {
  bool seen = true;
  shortcut.OnClick = [&](Control&) { seen = shortcut.Checked(); };
  shortcut.Click();
  EXPECT_TRUE(shortcut.Checked());
  EXPECT_TRUE(seen);
  shortcut.Click();
  EXPECT_FALSE(shortcut.Checked());
  EXPECT_FALSE(seen);
  seen = true;
  shortcut.SetChecked(true);
  EXPECT_TRUE(seen);  // unchanged: the handler did not run
  EXPECT_TRUE(shortcut.Checked());
}

TEST_F(Fixture, ActivePageDecidesWhatShows) {
  EXPECT_FALSE(english.Showing());  // no page selected yet
  pages.SetActivePage(&page1);
  EXPECT_TRUE(page1.Showing());
  EXPECT_TRUE(accept.Showing());
  EXPECT_FALSE(next.Showing());
  pages.SetActivePage(&page2);
  EXPECT_FALSE(english.Showing());
  EXPECT_TRUE(next.Showing());
  next.SetVisible(false);
  EXPECT_FALSE(next.Showing());
  EXPECT_TRUE(shortcut.Showing());

  pages.SetBounds({0, 0, 576, 380});
  EXPECT_EQ(pages.PageArea(), (Rect{4, 6, 568, 370}));

  TabSheet stranger(&main, "TabSheet9");
  EXPECT_THROW(pages.SetActivePage(&stranger), cw::ProgramError);
  EXPECT_EQ(pages.ActivePage(), &page2);
}

TEST_F(Fixture, AnExceptionLeavingAHandlerBecomesTheErrorReportAndTheProgramGoesOn) {
  struct Case {
    std::function<void()> thrower;
    std::string text;
  };
  const std::vector<Case> cases = {
      {[] { throw std::runtime_error("Cannot open file \"x\"."); }, "Cannot open file \"x\"."},
      {[] { throw 42; }, "Unknown error"},
  };
  for (const Case& c : cases) {
    backend.boxes.clear();
    bool after = false;
    next.OnClick = [&](Control&) {
      c.thrower();
      after = true;
    };
    next.Click();
    ASSERT_EQ(backend.boxes.size(), 1u) << c.text;
    EXPECT_EQ(backend.boxes[0].text, c.text);
    EXPECT_EQ(backend.boxes[0].caption, "Glimmerfold DEMO");
    EXPECT_EQ(backend.boxes[0].icon, MessageIcon::kError);
    EXPECT_FALSE(after);  // the rest of the handler is skipped
  }
}

TEST_F(Fixture, CreateFormRunsTheCreationHandlerThroughTheErrorReport) {
  bool created = false;
  app.CreateForm(main, [&] { throw std::runtime_error("read error"); });
  app.CreateForm(dialog, [&] { created = true; });
  EXPECT_EQ(app.MainForm(), &main);
  EXPECT_TRUE(created);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, "read error");
  EXPECT_EQ(app.Forms(), (std::vector<Form*>{&main, &dialog}));
}

TEST_F(Fixture, ClosingTheMainFormRequestsTerminationOnly) {
  app.CreateForm(main);
  app.CreateForm(dialog);
  main.Close();
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_TRUE(backend.modal_forms.empty());
}

TEST_F(Fixture, CloseInAModalDialogEndsItAndHidesIt) {
  app.CreateForm(main);
  app.CreateForm(dialog);
  yes.OnClick = [&](Control&) {
    dialog.Close();
    app.Terminate();
  };
  bool modal_inside = false;
  backend.on_show_modal = [&](Form& f) {
    modal_inside = f.InModal() && f.Visible();
    yes.Click();
    EXPECT_TRUE(f.close_requested());
  };
  dialog.ShowModal();
  EXPECT_TRUE(modal_inside);
  EXPECT_FALSE(dialog.InModal());
  EXPECT_FALSE(dialog.Visible());
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(backend.modal_forms, std::vector<std::string>{"InfoForm"});
}

TEST_F(Fixture, DialogCloseBoxLeavesTheProgramRunning) {
  app.CreateForm(main);
  app.CreateForm(dialog);
  dialog.ShowModal();  // no user: closed by its close box
  EXPECT_FALSE(app.Terminated());
  EXPECT_FALSE(dialog.Visible());
  dialog.ShowModal();  // reusable
  EXPECT_EQ(backend.modal_forms.size(), 2u);
}

// Finish clicked while a long handler pumps messages: the request is noted, the handler goes on
// to its end, the completion dialog does not wait, and the loop ends after the handler.
TEST_F(Fixture, TerminationDuringAHandlerTakesEffectWhenItReturns) {
  app.CreateForm(main);
  app.CreateForm(dialog);
  Button finish(&page2, "TerminedButton");
  finish.OnClick = [&](Control&) { main.Close(); };
  int steps = 0;
  next.OnClick = [&](Control&) {
    for (int i = 0; i < 3; ++i) {
      app.ProcessMessages();
      ++steps;
    }
    dialog.ShowModal();
    main.Close();
  };
  backend.on_process_messages = [&] {
    if (backend.process_messages_calls == 2) finish.Click();
  };
  backend.on_run = [&](Form& f) {
    EXPECT_EQ(&f, &main);
    EXPECT_TRUE(f.Visible());
    next.Click();
  };
  app.Run();
  EXPECT_EQ(steps, 3);
  EXPECT_TRUE(app.Terminated());
  EXPECT_TRUE(backend.modal_forms.empty());  // the dialog never showed
  EXPECT_EQ(backend.runs, 1);
}

TEST_F(Fixture, RunAfterATerminationAtStartShowsNothing) {
  app.CreateForm(main, [&] { app.Terminate(); });
  app.Run();
  EXPECT_EQ(backend.runs, 0);
  EXPECT_FALSE(main.Visible());
}

TEST_F(Fixture, EditFollowsTypingAndProgressBarClampsItsFill) {
  Edit edit(&page2, "EditFolder");
  edit.SetText("C:\\Glimmerfold");
  edit.UserTyped("D:\\Ça");
  EXPECT_EQ(edit.Text(), "D:\\Ça");

  ProgressBar bar(&page2, "AdvProgressBar1");
  struct Case { int min, max, pos; double fraction; };
  for (const Case& c : std::vector<Case>{{0, 100, 50, 0.5}, {0, 4, 9, 1.0}, {0, 4, -1, 0.0},
                                         {10, 10, 10, 0.0}, {5, 3, 4, 0.0}, {0, 3, 1, 1.0 / 3}}) {
    bar.SetMin(c.min);
    bar.SetMax(c.max);
    bar.SetPosition(c.pos);
    EXPECT_EQ(bar.Position(), c.pos);
    EXPECT_DOUBLE_EQ(bar.Fraction(), c.fraction) << c.min << ".." << c.max << " @" << c.pos;
  }
}

// What the user does reaches a control only when it and everything it lies on, its form
// included, are enabled; code acting on the controls is never refused.
TEST_F(Fixture, UserInputNeedsTheControlAndItsFormEnabled) {
  Edit edit(&page2, "EditFolder");
  edit.SetText("C:\\Glimmerfold");
  app.CreateForm(main);
  struct Input {
    const char* what;
    std::function<void()> act;
  };
  const std::vector<Input> inputs = {
      {"click a button", [&] { next.Click(); }},
      {"click a radio button", [&] { french.Click(); }},
      {"click a radio button in a panel", [&] { accept.Click(); }},
      {"click the check box", [&] { shortcut.Click(); }},
      {"type in the edit", [&] { edit.UserTyped("D:\\Elsewhere"); }},
      {"close the form", [&] { main.UserClose(); }},
  };
  // What the inputs changed, as one text.
  auto state = [&] {
    return std::to_string(clicks.size()) + (french.Checked() ? " fr" : "") +
           (accept.Checked() ? " accept" : "") + (shortcut.Checked() ? " shortcut" : "") + " " +
           edit.Text() + (app.Terminated() ? " terminated" : "");
  };
  struct Lock {
    const char* what;
    Control& disabled;
    size_t locked_inputs;  // the first ones of `inputs`: what lies on the disabled control
  };
  for (const Lock& lock : {Lock{"form disabled", main, inputs.size()},
                           Lock{"page control disabled", pages, inputs.size() - 1}}) {
    lock.disabled.SetEnabled(false);
    for (size_t i = 0; i < lock.locked_inputs; ++i) {
      const Input& input = inputs[i];
      const std::string before = state();
      input.act();
      EXPECT_EQ(state(), before) << lock.what << ": " << input.what;
    }
    lock.disabled.SetEnabled(true);
  }
  group.SetEnabled(false);
  accept.Click();
  next.SetEnabled(false);
  next.Click();
  EXPECT_TRUE(clicks.empty()) << "a disabled control, or one in a disabled panel, took a click";
  group.SetEnabled(true);
  next.SetEnabled(true);

  // Code is not refused while the form is disabled; enabled again, the user is heard again.
  main.SetEnabled(false);
  decline.SetChecked(true);
  edit.SetText("E:\\Glim");
  EXPECT_EQ(clicks, std::vector<std::string>{"RadioButton4"});
  EXPECT_EQ(edit.Text(), "E:\\Glim");
  main.SetEnabled(true);
  EXPECT_TRUE(edit.UserTyped("F:\\Glim"));
  EXPECT_EQ(edit.Text(), "F:\\Glim");
  next.Click();
  main.UserClose();
  EXPECT_EQ(clicks, (std::vector<std::string>{"RadioButton4", "NextButton4"}));
  EXPECT_TRUE(app.Terminated());
}

// The backend hears of every change of a control it shows, once per real change.
TEST_F(Fixture, PeersHearOfRealChangesOnly) {
  struct Recorder : Peer {
    std::vector<Change> seen;
    int repaints = 0;
    bool detached = false;
    void Changed(Change what) override { seen.push_back(what); }
    void Repaint() override { ++repaints; }
    void Detached() override { detached = true; }
  };
  Recorder english_peer, french_peer;
  english.set_peer(&english_peer);
  french.set_peer(&french_peer);
  english.SetChecked(true);
  french.SetChecked(true);
  english.SetCaption("English");
  english.SetCaption("English");
  english.SetEnabled(false);
  english.Repaint();
  EXPECT_EQ(english_peer.seen,
            (std::vector<Change>{Change::kChecked, Change::kChecked, Change::kCaption,
                                 Change::kEnabled}));
  EXPECT_EQ(french_peer.seen, std::vector<Change>{Change::kChecked});
  EXPECT_EQ(english_peer.repaints, 1);
  Recorder gone_peer;
  auto gone = std::make_unique<RadioButton>(&page1, "RadioButton9");
  gone->set_peer(&gone_peer);
  gone->SetChecked(true);
  EXPECT_FALSE(english.Checked() || french.Checked());
  gone.reset();  // the peer is told and the control leaves its parent
  EXPECT_TRUE(gone_peer.detached);
  EXPECT_EQ(page1.Children().size(), 3u);
  english.set_peer(nullptr);  // the recorders go before the fixture's controls
  french.set_peer(nullptr);
}

}  // namespace
