/*
 * Builds on TMessageDialog and leaves the dialog's details to DescribeFinishForm.
 */
#include "app/MessFinishfrm.h"

#include "ui/window_description.h"

TMessFinishForm::TMessFinishForm(vcl::Application& app) : TMessageDialog(app, "MessFinishForm") {
  ui::DescribeFinishForm(*this);
}
