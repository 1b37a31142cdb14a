// The installation engine's view of the wizard, over TfrmPrincip's controls: EditFolder,
// RadioButton1 (English) and RadioButton2 (French), CheckBox3, the progress page TabSheet7 with
// lblFichier over AdvProgressBar1 (files) and Label3 over AdvProgressBar2 (steps), and the
// application's message pump.
#pragma once

#include "install/wizard_view.h"
#include "vcl/vcl.h"

class TfrmPrincip;

class TWizardControls : public install::WizardView {
 public:
  // `app` and `form` outlive the view.
  TWizardControls(vcl::Application& app, TfrmPrincip& form) : app_(app), form_(form) {}

  std::string InstallFolder() const override;
  std::optional<profile::Language> ChosenLanguage() const override;
  bool DesktopShortcutWanted() const override;
  // Also gives the window back the input that Next on the folder page took.
  void ShowProgressPage() override;
  void SetStatusText(install::StatusLine line, const std::string& text) override;
  void RepaintStatus(install::StatusLine line) override;
  void RepaintWindow() override;
  void SetBarMin(install::Bar bar, int value) override;
  void SetBarMax(install::Bar bar, int value) override;
  void SetBarPosition(install::Bar bar, int value) override;
  void HandlePendingMessages() override;
  uintptr_t OwnerWindow() const override;

 private:
  vcl::Label& Status(install::StatusLine line) const;
  vcl::ProgressBar& ProgressBar(install::Bar bar) const;

  vcl::Application& app_;
  TfrmPrincip& form_;
};
