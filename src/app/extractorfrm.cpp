/*
 * Drives the installer's wizard: five tabs of one page control, moved through by button handlers
 * that switch the active page. The start-up check finds the payload in the installer's own file
 * and keeps its place for the installation, or ends the program. The language buttons on the first
 * page are asked again wherever a later step needs the language, so they are the only record of
 * that choice. The two dialogs belong to someone else and must be attached before a language is
 * picked, Cancel is pressed or the installation finishes. The folder page's Next checks the
 * folder, then runs the whole installation inside its click handler.
 */
#include "app/extractorfrm.h"

#include <memory>
#include <optional>

#include "app/Infofrm.h"
#include "app/MessFinishfrm.h"
#include "app/wizard_controls.h"
#include "install/installation.h"
#include "payload/reader.h"
#include "platform/error.h"
#include "profile/profile.h"
#include "ui/folder_page.h"
#include "ui/texts.h"
#include "ui/window_description.h"


// Each control is handed its parent: the page control gets the form, the tabs get the page
// control, and the rest get the tab they stand on. The dialogs are not known yet at this point.
TfrmPrincip::TfrmPrincip(vcl::Application& app, platform::Platform& platform)
    : vcl::Form("frmPrincip"),
      PageControl1(this, "PageControl1"),
      TabSheet1(&PageControl1, "TabSheet1"),
      Image1(&TabSheet1, "Image1"),
      Image6(&TabSheet1, "Image6"),
      LabelTitre1(&TabSheet1, "LabelTitre1"),
      Bevel9(&TabSheet1, "Bevel9"),
      LabelChoiceEng(&TabSheet1, "LabelChoiceEng"),
      LabelChioceFr(&TabSheet1, "LabelChioceFr"),
      Bevel10(&TabSheet1, "Bevel10"),
      LabelBrand1(&TabSheet1, "LabelBrand1"),
      RadioButton1(&TabSheet1, "RadioButton1"),
      RadioButton2(&TabSheet1, "RadioButton2"),
      NextButton1(&TabSheet1, "NextButton1"),
      AbordButton1(&TabSheet1, "AbordButton1"),
      TabSheet2(&PageControl1, "TabSheet2"),
      Image2(&TabSheet2, "Image2"),
      LabelWelcome(&TabSheet2, "LabelWelcome"),
      Label2(&TabSheet2, "Label2"),
      Bevel1(&TabSheet2, "Bevel1"),
      LabelAssistant(&TabSheet2, "LabelAssistant"),
      LabelRecommender(&TabSheet2, "LabelRecommender"),
      LabelAnnuler(&TabSheet2, "LabelAnnuler"),
      LabelPousuivre(&TabSheet2, "LabelPousuivre"),
      Bevel2(&TabSheet2, "Bevel2"),
      PreviousButton1(&TabSheet2, "PreviousButton1"),
      NextButton2(&TabSheet2, "NextButton2"),
      AbordButton2(&TabSheet2, "AbordButton2"),
      TabSheet5(&PageControl1, "TabSheet5"),
      Image3(&TabSheet5, "Image3"),
      LabelTitre3(&TabSheet5, "LabelTitre3"),
      LabelTitre4(&TabSheet5, "LabelTitre4"),
      Image7(&TabSheet5, "Image7"),
      Bevel4(&TabSheet5, "Bevel4"),
      Bevel3(&TabSheet5, "Bevel3"),
      LabelBrand2(&TabSheet5, "LabelBrand2"),
      Memo2(&TabSheet5, "Memo2"),
      Memo1(&TabSheet5, "Memo1"),
      RadioButton3(&TabSheet5, "RadioButton3"),
      RadioButton4(&TabSheet5, "RadioButton4"),
      PreviousButton2(&TabSheet5, "PreviousButton2"),
      NextButton3(&TabSheet5, "NextButton3"),
      AbordButton3(&TabSheet5, "AbordButton3"),
      TabSheet6(&PageControl1, "TabSheet6"),
      Image4(&TabSheet6, "Image4"),
      Image8(&TabSheet6, "Image8"),
      LabelTitre5(&TabSheet6, "LabelTitre5"),
      LabelTitre6(&TabSheet6, "LabelTitre6"),
      Bevel5(&TabSheet6, "Bevel5"),
      LabelInstruction3(&TabSheet6, "LabelInstruction3"),
      BrowseBtn(&TabSheet6, "BrowseBtn"),
      EditFolder(&TabSheet6, "EditFolder"),
      LabelSpaceRequis(&TabSheet6, "LabelSpaceRequis"),
      LabelSizeTotal(&TabSheet6, "LabelSizeTotal"),
      LabelSpaceTotal(&TabSheet6, "LabelSpaceTotal"),
      LabelSizeHDD(&TabSheet6, "LabelSizeHDD"),
      CheckBox3(&TabSheet6, "CheckBox3"),
      Bevel6(&TabSheet6, "Bevel6"),
      LabelBrand3(&TabSheet6, "LabelBrand3"),
      PreviousButton3(&TabSheet6, "PreviousButton3"),
      NextButton4(&TabSheet6, "NextButton4"),
      AbordButton4(&TabSheet6, "AbordButton4"),
      TabSheet7(&PageControl1, "TabSheet7"),
      Bevel8(&TabSheet7, "Bevel8"),
      Image5(&TabSheet7, "Image5"),
      LabelTitre7(&TabSheet7, "LabelTitre7"),
      Image9(&TabSheet7, "Image9"),
      Bevel7(&TabSheet7, "Bevel7"),
      LabelInstruction4(&TabSheet7, "LabelInstruction4"),
      lblFichier(&TabSheet7, "lblFichier"),
      AdvProgressBar1(&TabSheet7, "AdvProgressBar1"),
      Label3(&TabSheet7, "Label3"),
      AdvProgressBar2(&TabSheet7, "AdvProgressBar2"),
      LabelBrand4(&TabSheet7, "LabelBrand4"),
      TerminedButton(&TabSheet7, "TerminedButton"),
      app_(app),
      platform_(platform) {
  // Runs once all the controls exist and before the handlers below are bound, so a state set by
  // the description cannot reach handlers that need the dialogs.
  ui::DescribeMainWindow(*this);

  // Turns a member function into a control's OnClick. The stored lambda holds this form's address,
  // so the form must stay where it is for as long as its controls can be clicked.
  auto bind = [this](vcl::Control& control, void (TfrmPrincip::*handler)(vcl::Control&)) {
    control.OnClick = [this, handler](vcl::Control& sender) { (this->*handler)(sender); };
  };
  bind(RadioButton1, &TfrmPrincip::RadioButton1Click);
  bind(RadioButton2, &TfrmPrincip::RadioButton2Click);
  bind(NextButton1, &TfrmPrincip::NextButton1Click);
  bind(PreviousButton1, &TfrmPrincip::PreviousButton1Click);
  bind(NextButton2, &TfrmPrincip::NextButton2Click);
  bind(RadioButton3, &TfrmPrincip::RadioButton3Click);
  bind(RadioButton4, &TfrmPrincip::RadioButton4Click);
  bind(PreviousButton2, &TfrmPrincip::PreviousButton2Click);
  bind(NextButton3, &TfrmPrincip::NextButton3Click);
  bind(PreviousButton3, &TfrmPrincip::PreviousButton3Click);
  bind(NextButton4, &TfrmPrincip::NextButton4Click);
  bind(AbordButton1, &TfrmPrincip::AbordButton1Click);
  // The Cancel buttons of the first four pages share one handler, as the question is the same on
  // each. The last page has no such button, only TerminedButton.
  bind(AbordButton2, &TfrmPrincip::AbordButton1Click);
  bind(AbordButton3, &TfrmPrincip::AbordButton1Click);
  bind(AbordButton4, &TfrmPrincip::AbordButton1Click);
  bind(TerminedButton, &TfrmPrincip::TerminedButtonClick);
  bind(BrowseBtn, &TfrmPrincip::BrowseBtnClick);
}

// Keeps plain pointers without taking ownership, so both dialogs must outlive their use here. The
// handlers follow these pointers without a null check.
void TfrmPrincip::AttachDialogs(TInfoForm& info, TMessFinishForm& finish) {
  InfoForm = &info;
  MessFinishForm = &finish;
}

void TfrmPrincip::FormCreate(vcl::Control&) {
  PageControl1.SetActivePage(&TabSheet1);

  // An installer that cannot read its own file has nothing to install: it says so once and
  // ends, as for a bad signature, rather than offer a wizard whose Next could only fail.
  std::unique_ptr<platform::File> file;
  // Declared outside the try because the place it holds is copied at the end, after the outcome
  // has been decided.
  payload::PayloadFound found;
  const char* refusal = nullptr;
  // Opening the file and searching it can both throw IoError, and both end in the same message.
  try {
    file = platform_.files.OpenRead(platform_.system.ModuleFileName());
    found = payload::FindPayload(*file);
    // The order matters: a file too short for a trailer has none either, so testing for the
    // missing trailer first would report a bad signature instead of an unreadable file.
    if (found.read.too_short) {
      refusal = ui::kUnreadableInstallerError;  // the read of a trailer could never deliver it
    } else if (!found.read.trailer) {
      // A signed file whose trailer is not where signing leaves it was changed after signing.
      refusal = found.read.certificate_table ? ui::kDamagedInstallerError : ui::kSignatureError;
    } else if (!found.sound()) {
      // Here a trailer was found, but what it says does not hold for this file.
      refusal = ui::kDamagedInstallerError;
    }
  } catch (const cw::IoError&) {
    refusal = ui::kUnreadableInstallerError;
  }
  // The program is asked to end only after the user has closed the message. The return is needed
  // as well: found.place may be empty here, and the last line of this method reads it.
  if (refusal) {
    app_.MessageBox(refusal, ui::kSignatureErrorCaption, vcl::MessageIcon::kError);
    file.reset();
    app_.Terminate();
    return;
  }
  SetCaption(profile::kCaptionEnglish);
  // A copy of the place is all that outlives the check; the file closes on return, and
  // NextButton4Click passes the copy to the installation.
  payload_place = *found.place;
}

// The window and both dialogs change language together, so a dialog opened later matches the page
// behind it. Choosing a language is also what enables Next.
void TfrmPrincip::RadioButton1Click(vcl::Control&) {
  ui::ApplyLanguageSet(ui::Language::kEnglish, *this, *InfoForm, *MessFinishForm);
  NextButton1.SetEnabled(true);
}

void TfrmPrincip::RadioButton2Click(vcl::Control&) {
  ui::ApplyLanguageSet(ui::Language::kFrench, *this, *InfoForm, *MessFinishForm);
  NextButton1.SetEnabled(true);
}

void TfrmPrincip::NextButton1Click(vcl::Control&) { PageControl1.SetActivePage(&TabSheet2); }

// Going back only changes the page: the language stays chosen and Next stays enabled.
void TfrmPrincip::PreviousButton1Click(vcl::Control&) { PageControl1.SetActivePage(&TabSheet1); }

// Coming forward to this page always clears an earlier acceptance. PreviousButton3Click shows the
// page without passing here, so coming back from the folder page keeps the answer.
void TfrmPrincip::NextButton2Click(vcl::Control&) {
  PageControl1.SetActivePage(&TabSheet5);
  RadioButton3.SetChecked(false);
  RadioButton4.SetChecked(true);  // runs RadioButton4Click: Next is disabled
  // The two memos are shown in turn: Memo1 for English, Memo2 for French. Each branch also hides
  // the other, because the user may have gone back and changed the language.
  if (RadioButton1.Checked()) {
    Memo1.SetVisible(true);
    Memo2.SetVisible(false);
  }
  if (RadioButton2.Checked()) {
    Memo2.SetVisible(true);
    Memo1.SetVisible(false);
  }
}

void TfrmPrincip::RadioButton3Click(vcl::Control&) { NextButton3.SetEnabled(true); }

void TfrmPrincip::RadioButton4Click(vcl::Control&) { NextButton3.SetEnabled(false); }

void TfrmPrincip::PreviousButton2Click(vcl::Control&) { PageControl1.SetActivePage(&TabSheet2); }

// The free space is asked for again on each forward visit, so going back and returning refreshes
// it. The required space is a fixed text from the profile.
void TfrmPrincip::NextButton3Click(vcl::Control&) {
  const std::string free_space = ui::FreeSpaceText(platform_.files, platform_.system);
  LabelSizeTotal.SetCaption(profile::kRequiredSpaceText);
  LabelSizeHDD.SetCaption(free_space);
  PageControl1.SetActivePage(&TabSheet6);
}

void TfrmPrincip::PreviousButton3Click(vcl::Control&) { PageControl1.SetActivePage(&TabSheet5); }

void TfrmPrincip::NextButton4Click(vcl::Control&) {
  // A folder that cannot be installed into would fail every file and still get the shortcuts,
  // the settings file and the uninstall entry; one that is no complete path would install
  // relative to wherever the program runs; one the uninstaller cannot empty would stay for good.
  const ui::FolderChoice choice = ui::ChooseInstallFolder(EditFolder.Text(), platform_);
  // A refused folder leaves the page and the typed text as they were, so the user can correct it
  // and press Next again.
  if (choice.fault != ui::FolderFault::kNone) {
    if (const std::optional<profile::Language> language =
            ui::ChosenLanguage(RadioButton1, RadioButton2)) {
      app_.MessageBox(ui::FolderRefusal(choice.fault, *language),
                      ui::kFolderRefusedCaption.In(*language), vcl::MessageIcon::kError);
    }
    return;
  }
  // The installation reads the box at each use: from here on it holds the folder as tidied, so
  // the record, the settings file and the uninstall entry name it alike.
  if (choice.folder != EditFolder.Text()) EditFolder.SetText(choice.folder);
  // No input until the progress page shows (which gives it back); also when the installation
  // stops before.
  SetEnabled(false);
  // Gives input back however the handler is left, by return or by exception. It is declared before
  // the view and the context, so it is destroyed after them.
  struct TakeInputAgain {
    vcl::Form& form;
    ~TakeInputAgain() { form.SetEnabled(true); }
  } take_input_again{*this};
  TWizardControls view(app_, *this);
  // The view and the context are locals of this handler, so the installation must not keep hold of
  // them once RunInstallation returns. The finish callback leads back to InstallationFinished on
  // this form.
  install::Context context{
      .platform = platform_,
      .view = view,
      .place = payload_place,
      .finish = [this](const install::Failures& failures) { InstallationFinished(failures); }};
  install::RunInstallation(context);
}

// Ends the wizard after the installation. With failures, the report comes first and the completion
// dialog's text is changed before it is shown; without any, the dialog keeps the text it already
// had.
void TfrmPrincip::InstallationFinished(const install::Failures& failures) {
  if (!failures.empty()) {
    // Told in the language of the run; neither button checked cannot happen past the first page.
    if (const std::optional<ui::Language> language =
            ui::ChosenLanguage(RadioButton1, RadioButton2)) {
      app_.MessageBox(ui::FailureReport(*language, failures), ui::kFailureCaption.In(*language),
                      vcl::MessageIcon::kError);
      MessFinishForm->Label1.SetCaption(ui::kCompletedWithErrors.In(*language));
    }
  }
  // Blocks until the dialog is closed, so the main window stays behind it until then.
  MessFinishForm->ShowModal();
  Close();
}

// Only asks: nothing in the wizard changes here, so a No leaves the page and its entries in place.
void TfrmPrincip::AbordButton1Click(vcl::Control&) { InfoForm->ShowModal(); }

void TfrmPrincip::TerminedButtonClick(vcl::Control&) { Close(); }

void TfrmPrincip::BrowseBtnClick(vcl::Control&) {
  if (const std::optional<ui::Language> language = ui::ChosenLanguage(RadioButton1, RadioButton2)) {
    psvBrowseFolderDialog1.Title = ui::kFolderPickerTitle.In(*language);
  }
  // An empty result means no folder was picked, and the edit box then keeps its text.
  const std::optional<std::string> picked =
      app_.backend().BrowseForFolder(this, psvBrowseFolderDialog1.Title);
  if (!picked) return;
  // The picked folder is turned into an install folder and only put in the box. It is checked when
  // Next is pressed, just like a typed one.
  EditFolder.SetText(ui::BrowsedInstallFolder(*picked));
  EditFolder.Repaint();
}
