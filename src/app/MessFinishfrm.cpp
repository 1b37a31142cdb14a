#include "app/MessFinishfrm.h"

#include "ui/window_description.h"

TMessFinishForm::TMessFinishForm(vcl::Application& app)
    : vcl::Form("MessFinishForm"),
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
  ui::DescribeFinishForm(*this);
  YesButton.OnClick = [this](vcl::Control& s) { YesButtonClick(s); };
}

void TMessFinishForm::YesButtonClick(vcl::Control&) {
  Close();
  app_.Terminate();
}
