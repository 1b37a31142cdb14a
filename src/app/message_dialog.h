// What the cancel dialog (TInfoForm) and the completion dialog (TMessFinishForm) share: a
// heading band, a backdrop with the information icon and a message, and a button that ends the
// program. Each dialog adds its own name, look (ui/window_description) and further buttons.
#pragma once

#include "vcl/vcl.h"

class TMessageDialog : public vcl::Form {
 public:
  vcl::Panel Panel;
  vcl::Panel Panel3;
  vcl::Label Label2;  // the heading
  vcl::Bevel Bevel7;
  vcl::Image Image6;  // backdrop
  vcl::Image Image3;  // information icon
  vcl::Label Label1;  // the message (the cancel dialog's question)
  vcl::Bevel Bevel8;
  vcl::Button YesButton;  // "Yes" in the cancel dialog, "Ok" in the completion dialog

  // Closes the dialog, then asks the application to terminate.
  void YesButtonClick(vcl::Control& Sender);

 protected:
  // `app` outlives the dialog; `name` is the form's. The dialog is hidden until shown modally.
  TMessageDialog(vcl::Application& app, const char* name);

  vcl::Application& app_;
};
