#include "app/run_wizard.h"

#include "app/Infofrm.h"
#include "app/MessFinishfrm.h"
#include "app/extractorfrm.h"
#include "profile/profile.h"
#include "ui/texts.h"

int RunWizard(vcl::Application& app, platform::Platform& platform) {
  app.Initialize();
  app.SetTitle(profile::kApplicationTitle);

  TfrmPrincip frmPrincip(app, platform);
  app.CreateForm(frmPrincip, [&] { frmPrincip.FormCreate(frmPrincip); });
  // Created after the main window: FormCreate never reaches them.
  TInfoForm InfoForm(app);
  app.CreateForm(InfoForm);
  TMessFinishForm MessFinishForm(app);
  app.CreateForm(MessFinishForm);
  frmPrincip.AttachDialogs(InfoForm, MessFinishForm);

  app.Run();
  return 0;
}

bool ClaimTheInstallation(vcl::Application& app, platform::System& system,
                          bool (*show_running)()) {
  if (system.ClaimName(profile::kSetupMutexName)) return true;
  if (!show_running()) {
    app.SetTitle(profile::kApplicationTitle);
    app.MessageBox(ui::kAlreadyRunning, profile::kApplicationTitle, vcl::MessageIcon::kInformation);
  }
  return false;
}
