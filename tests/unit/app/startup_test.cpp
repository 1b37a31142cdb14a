#include <gtest/gtest.h>

#include <string>

#include "app/run_wizard.h"
#include "profile/profile.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using Startup = Wizard;

TEST_F(Startup, ValidTrailerKeepsCountAndStartAndSetsEnglishCaption) {
  Start(Installer(-5, 123456789));
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_FALSE(app.Terminated());
  EXPECT_EQ(frmPrincip.Caption(), "Glimmerfold Installation version 3.2 DEMO");
  EXPECT_EQ(frmPrincip.entry_count, -5);  // taken as it stands
  EXPECT_EQ(frmPrincip.payload_start, 123456789u);
  EXPECT_EQ(frmPrincip.trailer_at, 1000u);  // the last 348 bytes of the file
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
  EXPECT_FALSE(frmPrincip.NextButton1.Enabled());
  EXPECT_EQ(fakes.files.open_files, 0);
  // One read of exactly the trailer.
  EXPECT_EQ(fakes.files.ReadsOf(fakes.system.module_file),
            (std::vector<std::pair<size_t, size_t>>{{348, 348}}));
}

TEST_F(Startup, TrailerOfAFileJustTheTrailerLong) {
  Start(Installer(0, 0, 0));
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(frmPrincip.Caption(), profile::kCaptionEnglish);
}

struct BadSignature {
  const char* what;
  std::string bytes;
};

class RefusedSignature : public Wizard, public testing::WithParamInterface<BadSignature> {};

TEST_P(RefusedSignature, ShowsTheFrenchErrorAndTerminates) {
  Start(InstallerWithSignature(GetParam().bytes));
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text, "La signature de l'ent\xEAte est invalide !");
  EXPECT_EQ(backend.boxes[0].caption, "Error");
  EXPECT_EQ(backend.boxes[0].icon, vcl::MessageIcon::kError);
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(frmPrincip.Caption(), "Installation");
  EXPECT_EQ(frmPrincip.entry_count, 0);
  EXPECT_EQ(frmPrincip.payload_start, 0u);
  EXPECT_EQ(fakes.files.open_files, 0);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, RefusedSignature,
    testing::Values(BadSignature{"lower case first letter", std::string("\x0D") + "cargowrighter"},
                    BadSignature{"upper case last letter", std::string("\x0D") + "CargowrighteR"},
                    BadSignature{"length 12", std::string("\x0C") + "Cargowrighter"},
                    BadSignature{"length 14", std::string("\x0E") + "Cargowrighter"},
                    BadSignature{"no payload at all", std::string(14, 'M')}),
    [](const testing::TestParamInfo<BadSignature>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += isalnum(c) ? c : '_';
      return name;
    });

TEST_F(Startup, FileShorterThanTheTrailerIsTheStandardErrorReport) {
  Start(std::string(347, 'M'));
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Glimmerfold DEMO installation");
  EXPECT_EQ(backend.boxes[0].icon, vcl::MessageIcon::kError);
  EXPECT_FALSE(backend.boxes[0].text.empty());
  EXPECT_FALSE(app.Terminated());  // the window is still shown
  EXPECT_EQ(frmPrincip.Caption(), "Installation");
  EXPECT_EQ(frmPrincip.entry_count, 0);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
  EXPECT_EQ(fakes.files.open_files, 0);
}

TEST_F(Startup, ReadErrorIsTheStandardErrorReport) {
  fakes.files.read_fails_at[fakes.system.module_file] = 0;
  Start();
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, profile::kApplicationTitle);
  EXPECT_EQ(frmPrincip.Caption(), "Installation");
  EXPECT_EQ(fakes.files.open_files, 0);
}

TEST_F(Startup, UnopenableOwnFileIsTheStandardErrorReport) {
  fakes.files.unopenable.insert(fakes.system.module_file);
  Start();
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, profile::kApplicationTitle);
  EXPECT_FALSE(app.Terminated());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
}

// The main routine on its own: title first, then the three windows in order, then the loop.
TEST(MainRoutine, CreatesTheWindowsInOrderAndRunsTheLoop) {
  vcl::HeadlessBackend backend;
  vcl::Application app(backend);
  fake::FakePlatform fakes;
  fakes.files.WriteFile(fakes.system.module_file, Installer(2, 1000));
  std::vector<std::string> forms;
  std::string caption;
  backend.on_run = [&](vcl::Form& main) {
    for (vcl::Form* f : app.Forms()) forms.push_back(f->Name());
    caption = main.Caption();
    EXPECT_FALSE(app.Forms()[1]->Visible());
    EXPECT_FALSE(app.Forms()[2]->Visible());
  };
  EXPECT_EQ(RunWizard(app, fakes.platform), 0);
  EXPECT_TRUE(backend.initialized);
  EXPECT_EQ(backend.title, "Glimmerfold DEMO installation");
  EXPECT_EQ(backend.runs, 1);
  EXPECT_EQ(forms, (std::vector<std::string>{"frmPrincip", "InfoForm", "MessFinishForm"}));
  EXPECT_EQ(caption, profile::kCaptionEnglish);
}

TEST(MainRoutine, RefusedSignatureNeverOffersTheWizard) {
  vcl::HeadlessBackend backend;
  vcl::Application app(backend);
  fake::FakePlatform fakes;
  fakes.files.WriteFile(fakes.system.module_file, std::string(5000, 'M'));
  EXPECT_EQ(RunWizard(app, fakes.platform), 0);
  EXPECT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.runs, 0);
}

TEST(MainRoutine, StartUpErrorReportCarriesTheTitle) {
  vcl::HeadlessBackend backend;
  vcl::Application app(backend);
  fake::FakePlatform fakes;  // no own file at all
  EXPECT_EQ(RunWizard(app, fakes.platform), 0);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Glimmerfold DEMO installation");
  EXPECT_EQ(backend.runs, 1);  // the window is still shown
}

}  // namespace
}  // namespace wizardtest
