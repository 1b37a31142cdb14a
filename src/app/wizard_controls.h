// The installation engine's view of the wizard, over TfrmPrincip's controls: the folder box, the
// language radio buttons, the desktop check box, the progress page with its two status labels and
// two bars, and the application's message pump.
#pragma once

#include "install/wizard_view.h"
#include "vcl/vcl.h"

class TfrmPrincip;

class TWizardControls : public install::WizardView {
 public:
  // `app` and `form` outlive the view.
  TWizardControls(vcl::Application& app, TfrmPrincip& form) : app_(app), form_(form) {}

  std::string InstallFolder() const override;             // EditFolder
  std::optional<profile::Language> ChosenLanguage() const override;  // RadioButton1, RadioButton2
  bool DesktopShortcutWanted() const override;            // CheckBox3
  void ShowProgressPage() override;                       // TabSheet7
  void SetStatusText(install::StatusLine line, const std::string& text) override;
  void RepaintStatus(install::StatusLine line) override;  // lblFichier, Label3
  void RepaintWindow() override;
  void SetBarMin(install::Bar bar, int value) override;   // AdvProgressBar1, AdvProgressBar2
  void SetBarMax(install::Bar bar, int value) override;
  void SetBarPosition(install::Bar bar, int value) override;
  void HandlePendingMessages() override;                  // the application's
  uintptr_t OwnerWindow() const override;                 // the main window

 private:
  vcl::Label& Status(install::StatusLine line) const;
  vcl::ProgressBar& ProgressBar(install::Bar bar) const;

  vcl::Application& app_;
  TfrmPrincip& form_;
};
