// The completion dialog, shown once at the end of the installation. Its Ok button (YesButton)
// ends the program; its close box only closes it (the installation then closes the main window).
#pragma once

#include "app/message_dialog.h"

class TMessFinishForm : public TMessageDialog {
 public:
  // `app` outlives the dialog. The dialog is hidden until shown modally.
  explicit TMessFinishForm(vcl::Application& app);
};
