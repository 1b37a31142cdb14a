/*
 * Turns the installation engine's calls into operations on the wizard form's controls. The view
 * keeps no copies: what the getters return is read from the controls at the moment of the call, so
 * a change made in between shows in the next answer. Status and ProgressBar map the engine's line
 * and bar values to controls for the setters.
 */
#include "app/wizard_controls.h"

#include "app/extractorfrm.h"
#include "ui/texts.h"

std::string TWizardControls::InstallFolder() const { return form_.EditFolder.Text(); }

std::optional<profile::Language> TWizardControls::ChosenLanguage() const {
  return ui::ChosenLanguage(form_.RadioButton1, form_.RadioButton2);
}

bool TWizardControls::DesktopShortcutWanted() const { return form_.CheckBox3.Checked(); }

void TWizardControls::ShowProgressPage() {
  form_.PageControl1.SetActivePage(&form_.TabSheet7);
  form_.SetEnabled(true);  // the folder page has gone: Finish and the close box take input
}

// Anything but kFiles falls to Label3, so a new StatusLine value would land there silently.
vcl::Label& TWizardControls::Status(install::StatusLine line) const {
  return line == install::StatusLine::kFiles ? form_.lblFichier : form_.Label3;
}

vcl::ProgressBar& TWizardControls::ProgressBar(install::Bar bar) const {
  return bar == install::Bar::kFiles ? form_.AdvProgressBar1 : form_.AdvProgressBar2;
}

void TWizardControls::SetStatusText(install::StatusLine line, const std::string& text) {
  Status(line).SetCaption(text);
}

void TWizardControls::RepaintStatus(install::StatusLine line) { Status(line).Repaint(); }

void TWizardControls::RepaintWindow() { form_.Repaint(); }

void TWizardControls::SetBarMin(install::Bar bar, int value) { ProgressBar(bar).SetMin(value); }

void TWizardControls::SetBarMax(install::Bar bar, int value) { ProgressBar(bar).SetMax(value); }

void TWizardControls::SetBarPosition(install::Bar bar, int value) {
  ProgressBar(bar).SetPosition(value);
}

// Handlers of waiting clicks run inside this call, before the engine's next step.
void TWizardControls::HandlePendingMessages() { app_.ProcessMessages(); }

uintptr_t TWizardControls::OwnerWindow() const { return form_.Handle(); }
