#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/run_wizard.h"
#include "profile/profile.h"
#include "payload/layout.h"
#include "tests/unit/payload/program_image.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

using Startup = Wizard;

std::string Trailer(int32_t count, uint32_t start) {
  const auto t = payload::SerializeTrailer({count, start, 0});
  return std::string(t.begin(), t.end());
}

// A start-up that refuses the installer: one error box with `text`, the program ends, nothing of
// the trailer is kept and the own file is closed.
class RefusingWizard : public Wizard {
 protected:
  void ExpectRefused(const char* text) {
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0].text, text);
    EXPECT_EQ(backend.boxes[0].caption, "Error");
    EXPECT_EQ(backend.boxes[0].icon, vcl::MessageIcon::kError);
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(frmPrincip.Caption(), "Installation");
    EXPECT_EQ(frmPrincip.payload_place.entry_count, 0);
    EXPECT_EQ(frmPrincip.payload_place.payload_start, 0u);
    EXPECT_EQ(fakes.files.open_files, 0);
  }
};

// A case's description as its test name.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  std::string name;
  for (char c : std::string(info.param.what)) name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

TEST_F(Startup, ValidTrailerKeepsCountAndStartAndSetsEnglishCaption) {
  Start(Installer(-5, 1000));
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_FALSE(app.Terminated());
  EXPECT_EQ(frmPrincip.Caption(), "Glimmerfold Installation version 3.2 DEMO");
  EXPECT_EQ(frmPrincip.payload_place.entry_count, -5);  // taken as it stands
  EXPECT_EQ(frmPrincip.payload_place.payload_start, 1000u);
  EXPECT_EQ(frmPrincip.payload_place.trailer_at, 1000u);  // the last 348 bytes of the file
  EXPECT_EQ(frmPrincip.payload_place.image_end, 1000u);   // by its PE headers
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
  EXPECT_FALSE(frmPrincip.NextButton1.Enabled());
  EXPECT_EQ(fakes.files.open_files, 0);
  // One read of exactly the trailer, then the program's headers, never the image itself.
  const auto reads = fakes.files.ReadsOf(fakes.system.module_file);
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[0], (std::pair<size_t, size_t>{348, 348}));
  for (size_t i = 1; i < reads.size(); ++i) EXPECT_LE(reads[i].second, 4096u);
}

// A trailer whose signature is right is checked against the file around it: the payload must lie
// between the end of the program image (by its PE headers) and the trailer, with room for the
// counted entries' headers. Otherwise the installer says it is damaged, as it says a bad
// signature, and never offers the wizard.
struct PlacedPayload {
  const char* what;
  std::string bytes;
  bool damaged;
};

std::string PlacedFile(const std::string& image, size_t gap, int32_t count, uint32_t start) {
  return image + std::string(gap, 'e') + Trailer(count, start);
}

class TrailerAgainstTheFile : public RefusingWizard, public testing::WithParamInterface<PlacedPayload> {};

TEST_P(TrailerAgainstTheFile, DamageIsToldBeforeTheWizard) {
  Start(GetParam().bytes);
  if (!GetParam().damaged) {
    EXPECT_TRUE(backend.boxes.empty());
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(frmPrincip.Caption(), profile::kCaptionEnglish);
    return;
  }
  ExpectRefused("Le fichier d'installation est endommag\xE9 !");
}

const std::string kImage = programimage::ProgramImage(1000);

INSTANTIATE_TEST_SUITE_P(
    Places, TrailerAgainstTheFile,
    testing::Values(
        PlacedPayload{"one entry's header right after the image", PlacedFile(kImage, 532, 1, 1000), false},
        PlacedPayload{"no entries, payload start at the trailer", PlacedFile(kImage, 0, 0, 1000), false},
        PlacedPayload{"no entries and a negative count", PlacedFile(kImage, 0, -3, 1000), false},
        PlacedPayload{"certificates between image and payload", PlacedFile(kImage, 300 + 532, 1, 1300), false},
        PlacedPayload{"payload start 0", PlacedFile(kImage, 532, 1, 0), true},
        PlacedPayload{"payload start inside the image", PlacedFile(kImage, 533, 1, 999), true},
        PlacedPayload{"payload start past the trailer", PlacedFile(kImage, 532, 1, 1533), true},
        PlacedPayload{"payload start far past the file", PlacedFile(kImage, 532, 1, 0x7FFFFFFF), true},
        PlacedPayload{"two counted entries, room for one header", PlacedFile(kImage, 1063, 2, 1000), true},
        PlacedPayload{"a huge count", PlacedFile(kImage, 532, 0x7FFFFFFF, 1000), true},
        PlacedPayload{"no PE headers in front", PlacedFile(std::string(1000, 'M'), 532, 1, 1000), true},
        PlacedPayload{"headers in front of a cut image",
                      PlacedFile(programimage::ProgramImage(5000).substr(0, 1000), 532, 1, 1000), true},
        PlacedPayload{"no entries behind a cut image",
                      PlacedFile(programimage::ProgramImage(5000).substr(0, 1000), 0, 0, 1000), true},
        PlacedPayload{"just a trailer", PlacedFile("", 0, 0, 0), true},
        // A count of 0 or less reads nothing from the payload: any start is taken.
        PlacedPayload{"no entries, payload start 0", PlacedFile(kImage, 532, 0, 0), false},
        PlacedPayload{"no entries, payload start inside the image", PlacedFile(kImage, 0, 0, 999), false},
        PlacedPayload{"no entries, payload start past the trailer", PlacedFile(kImage, 532, 0, 1533), false},
        PlacedPayload{"negative count, payload start far past the file",
                      PlacedFile(kImage, 0, -1, 0x7FFFFFFF), false},
        PlacedPayload{"lowest count, payload start 0", PlacedFile(kImage, 0, INT32_MIN, 0), false}),
    CaseName<PlacedPayload>);

// A signed installer's trailer lies just before its certificate table; one anywhere else was put
// there after signing, where the signature does not reach.
// (Made when used: the trailer's signature is made at start-up in another unit.)
std::string UnsignedFile() { return PlacedFile(kImage, 532, 1, 1000); }
std::string SecondTrailer() { return Trailer(1, static_cast<uint32_t>(UnsignedFile().size() + 4 + 64)); }

INSTANTIATE_TEST_SUITE_P(
    Signed, TrailerAgainstTheFile,
    testing::Values(
        PlacedPayload{"signed", programimage::Signed(UnsignedFile(), 4), false},
        PlacedPayload{"a table grown with a trailer inside it",
                      programimage::GrownTable(programimage::Signed(UnsignedFile(), 4),
                                               std::string(540, 'x') + SecondTrailer()),
                      true},
        PlacedPayload{"a trailer after the table", programimage::Signed(UnsignedFile(), 4) + SecondTrailer(),
                      true},
        PlacedPayload{"padding not zero",
                      [] {
                        std::string s = programimage::Signed(UnsignedFile(), 4);
                        s[UnsignedFile().size() + 2] = 1;
                        return s;
                      }(),
                      true},
        PlacedPayload{"a signed stub without a payload", programimage::Signed(kImage, 0), true}),
    CaseName<PlacedPayload>);

TEST_F(Startup, SignedInstallerKeepsTheTrailerBeforeItsTable) {
  Start(programimage::Signed(UnsignedFile(), 4));
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(frmPrincip.payload_place.entry_count, 1);
  EXPECT_EQ(frmPrincip.payload_place.payload_start, 1000u);
  EXPECT_EQ(frmPrincip.payload_place.trailer_at, UnsignedFile().size() - payload::kTrailerSize);
}

struct BadSignature {
  const char* what;
  std::string bytes;
};

class RefusedSignature : public RefusingWizard, public testing::WithParamInterface<BadSignature> {};

TEST_P(RefusedSignature, ShowsTheFrenchErrorAndTerminates) {
  Start(InstallerWithSignature(GetParam().bytes));
  ExpectRefused("La signature de l'ent\xEAte est invalide !");
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, RefusedSignature,
    testing::Values(BadSignature{"lower case first letter", std::string("\x0D") + "cargowrighter"},
                    BadSignature{"upper case last letter", std::string("\x0D") + "CargowrighteR"},
                    BadSignature{"length 12", std::string("\x0C") + "Cargowrighter"},
                    BadSignature{"length 14", std::string("\x0E") + "Cargowrighter"},
                    BadSignature{"no payload at all", std::string(14, 'M')}),
    CaseName<BadSignature>);

// An own file that cannot be opened or read has nothing to install: told once at start-up, as
// a bad signature is, and the program ends without offering the wizard.
struct UnreadableFile {
  const char* what;
  void (*fault)(fake::FakePlatform& fakes);
  std::string bytes;
};

class UnreadableOwnFile : public RefusingWizard,
                          public testing::WithParamInterface<UnreadableFile> {};

TEST_P(UnreadableOwnFile, IsToldInFrenchAndEnds) {
  GetParam().fault(fakes);
  Start(GetParam().bytes);
  ExpectRefused("Le fichier d'installation ne peut pas \xEAtre lu !");
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnreadableOwnFile,
    testing::Values(
        UnreadableFile{"cannot be opened",
                       [](fake::FakePlatform& f) { f.files.unopenable.insert(f.system.module_file); },
                       Installer(3, 1000)},
        UnreadableFile{"the trailer cannot be read",
                       [](fake::FakePlatform& f) {
                         f.files.read_fails_at[f.system.module_file] = 0;
                       },
                       Installer(3, 1000)},
        UnreadableFile{"shorter than a trailer", [](fake::FakePlatform&) {},
                       std::string(347, 'M')}),
    CaseName<UnreadableFile>);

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

TEST(MainRoutine, UnreadableOwnFileNeverOffersTheWizard) {
  vcl::HeadlessBackend backend;
  vcl::Application app(backend);
  fake::FakePlatform fakes;  // no own file at all
  EXPECT_EQ(RunWizard(app, fakes.platform), 0);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, "Error");
  EXPECT_EQ(backend.runs, 0);
}

// One installer at a time. The name free: this copy claims it and goes on. Held with an
// installer window to show: that one comes forward, nothing is said. Held with none (a squatter,
// another session's installer, the uninstaller): both languages say an installation runs.
// What the window search found, and how often it was asked.
bool window_found = false;
int windows_sought = 0;
bool SeekWindow() {
  ++windows_sought;
  return window_found;
}

TEST(ClaimTheInstallation, GoesOnShowsTheRunningOneOrTellsThatOneRuns) {
  struct Case {
    bool held;
    bool window_found;
    bool goes_on;
    bool told;
  } cases[] = {{false, false, true, false}, {true, true, false, false}, {true, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << ", window " << c.window_found);
    vcl::HeadlessBackend backend;
    vcl::Application app(backend);
    fake::FakeSystem system;
    if (c.held) system.held_elsewhere.insert(profile::kSetupMutexName);
    window_found = c.window_found;
    windows_sought = 0;
    EXPECT_EQ(ClaimTheInstallation(app, system, &SeekWindow), c.goes_on);
    EXPECT_EQ(system.claims, std::vector<std::string>{profile::kSetupMutexName});
    EXPECT_EQ(windows_sought, c.held ? 1 : 0);
    ASSERT_EQ(backend.boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(backend.boxes[0].caption, profile::kApplicationTitle);
      EXPECT_NE(backend.boxes[0].text.find("is already being installed"), std::string::npos);
      EXPECT_NE(backend.boxes[0].text.find("est d\xE9j\xE0 en cours d'installation"),
                std::string::npos);
    }
  }
}

}  // namespace
}  // namespace wizardtest
