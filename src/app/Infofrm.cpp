/*
 * Fills the dialog through DescribeInfoForm, then binds NoButton to a handler that closes only
 * this dialog.
 */
#include "app/Infofrm.h"

#include "ui/window_description.h"

TInfoForm::TInfoForm(vcl::Application& app)
    : TMessageDialog(app, "InfoForm"), NoButton(&Panel, "NoButton") {
  ui::DescribeInfoForm(*this);
  NoButton.OnClick = [this](vcl::Control& s) { NoButtonClick(s); };
}

void TInfoForm::NoButtonClick(vcl::Control&) { Close(); }
