// The main wizard window: five pages (language, welcome, agreement, folder, progress), their
// navigation, the start-up check of the payload trailer, and the installation that Next on the
// folder page runs. The wizard keeps no state outside its controls, apart from the two trailer
// values.
#pragma once

#include <cstdint>
#include <string>

#include "install/failures.h"
#include "payload/reader.h"
#include "platform/platform.h"
#include "vcl/vcl.h"

class TInfoForm;
class TMessFinishForm;

// The folder picker behind Browse; only its title is kept between uses.
struct TBrowseFolderDialog {
  std::string Title;
};

class TfrmPrincip : public vcl::Form {
 public:
  // `app` and `platform` outlive the window. The dialogs are created after it and attached with
  // AttachDialogs before any handler but FormCreate runs.
  TfrmPrincip(vcl::Application& app, platform::Platform& platform);

  void AttachDialogs(TInfoForm& info, TMessFinishForm& finish);

  vcl::PageControl PageControl1;

  // Language page.
  vcl::TabSheet TabSheet1;
  vcl::Image Image1;
  vcl::Image Image6;
  vcl::Label LabelTitre1;
  vcl::Bevel Bevel9;
  vcl::Label LabelChoiceEng;
  vcl::Label LabelChioceFr;
  vcl::Bevel Bevel10;
  vcl::Label LabelBrand1;
  vcl::RadioButton RadioButton1;  // English
  vcl::RadioButton RadioButton2;  // French
  vcl::Button NextButton1;
  vcl::Button AbordButton1;

  // Welcome page.
  vcl::TabSheet TabSheet2;
  vcl::Image Image2;
  vcl::Label LabelWelcome;
  vcl::Label Label2;
  vcl::Bevel Bevel1;
  vcl::Label LabelAssistant;
  vcl::Label LabelRecommender;
  vcl::Label LabelAnnuler;
  vcl::Label LabelPousuivre;
  vcl::Bevel Bevel2;
  vcl::Button PreviousButton1;
  vcl::Button NextButton2;
  vcl::Button AbordButton2;

  // Agreement page.
  vcl::TabSheet TabSheet5;
  vcl::Image Image3;
  vcl::Label LabelTitre3;
  vcl::Label LabelTitre4;
  vcl::Image Image7;
  vcl::Bevel Bevel4;
  vcl::Bevel Bevel3;
  vcl::Label LabelBrand2;
  vcl::Memo Memo2;  // French licence
  vcl::Memo Memo1;  // English licence
  vcl::RadioButton RadioButton3;  // accept
  vcl::RadioButton RadioButton4;  // decline
  vcl::Button PreviousButton2;
  vcl::Button NextButton3;
  vcl::Button AbordButton3;

  // Folder page.
  vcl::TabSheet TabSheet6;
  vcl::Image Image4;
  vcl::Image Image8;
  vcl::Label LabelTitre5;
  vcl::Label LabelTitre6;
  vcl::Bevel Bevel5;
  vcl::Label LabelInstruction3;
  vcl::Button BrowseBtn;
  vcl::Edit EditFolder;  // the installation folder
  vcl::Label LabelSpaceRequis;
  vcl::Label LabelSizeTotal;
  vcl::Label LabelSpaceTotal;
  vcl::Label LabelSizeHDD;
  vcl::CheckBox CheckBox3;  // desktop shortcut wanted
  vcl::Bevel Bevel6;
  vcl::Label LabelBrand3;
  vcl::Button PreviousButton3;
  vcl::Button NextButton4;
  vcl::Button AbordButton4;

  // Progress page.
  vcl::TabSheet TabSheet7;
  vcl::Bevel Bevel8;
  vcl::Image Image5;
  vcl::Label LabelTitre7;
  vcl::Image Image9;
  vcl::Bevel Bevel7;
  vcl::Label LabelInstruction4;
  vcl::Label lblFichier;
  vcl::ProgressBar AdvProgressBar1;
  vcl::Label Label3;
  vcl::ProgressBar AdvProgressBar2;
  vcl::Label LabelBrand4;
  vcl::Button TerminedButton;

  TBrowseFolderDialog psvBrowseFolderDialog1;

  // Payload state, written only by FormCreate from a sound trailer; all 0 otherwise.
  payload::PayloadPlace payload_place;

  // Selects the language page, then checks the payload trailer of the program's own file. A bad
  // signature shows the signature error and asks the application to terminate; a good one sets
  // the English caption and keeps the payload's place (entry count, payload start, trailer offset,
  // where the program image ends; a signed installer's trailer lies before its certificate table). Throws cw::IoError when the
  // file cannot be opened, sized, positioned or read in full (shorter than the trailer too); the
  // file is closed.
  void FormCreate(vcl::Control& Sender);

  // Handlers, each bound to the control it is named after.
  void RadioButton1Click(vcl::Control& Sender);
  void RadioButton2Click(vcl::Control& Sender);
  void NextButton1Click(vcl::Control& Sender);
  void PreviousButton1Click(vcl::Control& Sender);
  void NextButton2Click(vcl::Control& Sender);
  void RadioButton3Click(vcl::Control& Sender);
  void RadioButton4Click(vcl::Control& Sender);
  void PreviousButton2Click(vcl::Control& Sender);
  void NextButton3Click(vcl::Control& Sender);
  void PreviousButton3Click(vcl::Control& Sender);
  // Runs the whole installation, once the folder box holds a drive path (otherwise tells the user
  // and stays). From the click until the progress page shows, the window takes no input: the
  // product's programs are being ended, seconds at worst, with the folder page still up. Errors
  // the installation does not catch propagate (the standard error report), with the window
  // taking input again; it then stays on the page it shows.
  void NextButton4Click(vcl::Control& Sender);
  void AbordButton1Click(vcl::Control& Sender);  // Cancel of the first four pages
  void TerminedButtonClick(vcl::Control& Sender);
  void BrowseBtnClick(vcl::Control& Sender);

  // The end of the installation: when something failed, tells the user in the chosen language
  // which files and shortcuts, and words the completion message accordingly; then shows the
  // completion dialog and closes the main window.
  void InstallationFinished(const install::Failures& failures);

 private:
  vcl::Application& app_;
  platform::Platform& platform_;
  TInfoForm* InfoForm = nullptr;
  TMessFinishForm* MessFinishForm = nullptr;
};
