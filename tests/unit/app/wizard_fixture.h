// The three windows of the wizard on the headless backend and the fake platform, with the
// installer's own file in place: a test plays the user.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/Infofrm.h"
#include "app/MessFinishfrm.h"
#include "app/extractorfrm.h"
#include "platform/fake/fake_platform.h"
#include "vcl/headless.h"

namespace wizardtest {

// A program image of `image_size` bytes (its PE headers end it there), room for the counted
// entries' headers (zero bytes) and a trailer.
std::string Installer(int32_t entry_count, uint32_t payload_start, uint32_t image_size = 1000);
// The same with the first `signature.size()` trailer bytes replaced.
std::string InstallerWithSignature(const std::string& signature);

class Wizard : public testing::Test {
 protected:
  vcl::HeadlessBackend backend;
  vcl::Application app{backend};
  fake::FakePlatform fakes;
  TfrmPrincip frmPrincip{app, fakes.platform};
  TInfoForm InfoForm{app};
  TMessFinishForm MessFinishForm{app};

  // Puts `installer` as the program's own file, then creates the windows as the main routine
  // does (FormCreate runs through the error report).
  void Start(const std::string& installer = Installer(3, 1000));
  // A user's click: only on a control that shows and is enabled.
  void UserClick(vcl::Control& control);
  void UserClick(const std::string& name);  // a control of frmPrincip, by name
  // Clicks `button` of the next modal dialog the wizard shows.
  void AnswerNextDialog(vcl::Button TInfoForm::*button);
  // Walks from the start to the folder page in `language` (RadioButton1 or RadioButton2).
  void GoToFolderPage(const std::string& language = "RadioButton1");
};

}  // namespace wizardtest
