#include "app/Infofrm.h"

#include "ui/window_description.h"

TInfoForm::TInfoForm(vcl::Application& app)
    : vcl::Form("InfoForm"),
      Panel(this, "Panel"),
      Panel3(&Panel, "Panel3"),
      Label2(&Panel3, "Label2"),
      Bevel7(&Panel, "Bevel7"),
      Image6(&Panel, "Image6"),
      Image3(&Panel, "Image3"),
      Label1(&Panel, "Label1"),
      Bevel8(&Panel, "Bevel8"),
      YesButton(&Panel, "YesButton"),
      NoButton(&Panel, "NoButton"),
      app_(app) {
  ui::DescribeInfoForm(*this);
  YesButton.OnClick = [this](vcl::Control& s) { YesButtonClick(s); };
  NoButton.OnClick = [this](vcl::Control& s) { NoButtonClick(s); };
}

void TInfoForm::YesButtonClick(vcl::Control&) {
  Close();
  app_.Terminate();
}

void TInfoForm::NoButtonClick(vcl::Control&) { Close(); }
