// The cancel-confirmation dialog: Yes ends the program, No (or its close box) returns to the
// wizard with everything as it was.
#pragma once

#include "app/message_dialog.h"

class TInfoForm : public TMessageDialog {
 public:
  // `app` outlives the dialog. The dialog is hidden until shown modally.
  explicit TInfoForm(vcl::Application& app);

  vcl::Button NoButton;

  // Closes the dialog.
  void NoButtonClick(vcl::Control& Sender);
};
