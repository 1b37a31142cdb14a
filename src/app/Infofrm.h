// The cancel-confirmation dialog: Yes ends the program, No (or its close box) returns to the
// wizard with everything as it was.
#pragma once

#include "vcl/vcl.h"

class TInfoForm : public vcl::Form {
 public:
  // `app` outlives the dialog. The dialog is hidden until shown modally.
  explicit TInfoForm(vcl::Application& app);

  vcl::Panel Panel;
  vcl::Panel Panel3;
  vcl::Label Label2;  // the heading
  vcl::Bevel Bevel7;
  vcl::Image Image6;  // backdrop
  vcl::Image Image3;  // information icon
  vcl::Label Label1;  // the question
  vcl::Bevel Bevel8;
  vcl::Button YesButton;
  vcl::Button NoButton;

  // Closes the dialog, then asks the application to terminate.
  void YesButtonClick(vcl::Control& Sender);
  // Closes the dialog.
  void NoButtonClick(vcl::Control& Sender);

 private:
  vcl::Application& app_;
};
