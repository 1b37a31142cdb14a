// The completion dialog, shown once at the end of the installation. Its Ok button ends the
// program; its close box only closes it (the installation then closes the main window).
#pragma once

#include "vcl/vcl.h"

class TMessFinishForm : public vcl::Form {
 public:
  // `app` outlives the dialog. The dialog is hidden until shown modally.
  explicit TMessFinishForm(vcl::Application& app);

  vcl::Panel Panel;
  vcl::Panel Panel3;
  vcl::Label Label2;  // the heading
  vcl::Bevel Bevel7;
  vcl::Image Image6;  // backdrop
  vcl::Image Image3;  // information icon
  vcl::Label Label1;  // the message
  vcl::Bevel Bevel8;
  vcl::Button YesButton;  // "Ok"

  // Closes the dialog, then asks the application to terminate.
  void YesButtonClick(vcl::Control& Sender);

 private:
  vcl::Application& app_;
};
