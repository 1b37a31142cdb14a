/*
 * Builds the control tree, each parent before its children because members are initialised in
 * declaration order, and routes the button's click, through a lambda holding this dialog's
 * address, to YesButtonClick.
 */
#include "app/message_dialog.h"

TMessageDialog::TMessageDialog(vcl::Application& app, const char* name)
    : vcl::Form(name),
      Panel(this, "Panel"),
      Panel3(&Panel, "Panel3"),
      Label2(&Panel3, "Label2"),
      Bevel7(&Panel, "Bevel7"),
      Image6(&Panel, "Image6"),
      Image3(&Panel, "Image3"),
      Label1(&Panel, "Label1"),
      Bevel8(&Panel, "Bevel8"),
      YesButton(&Panel, "YesButton"),
      app_(app) {
  YesButton.OnClick = [this](vcl::Control& s) { YesButtonClick(s); };
}

void TMessageDialog::YesButtonClick(vcl::Control&) {
  Close();
  app_.Terminate();
}
