/*
 * Drives the wizard's folder page, TabSheet6, on a fake platform and a headless window backend,
 * and checks the size figures, the folder box, the Browse picker and the refusal of unusable
 * folders. A test calls Start, walks to the page with GoToFolderPage, then clicks or types as a
 * user would. Results are read from the controls, from the backend's record of boxes and pickers,
 * and from what the fakes saw.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wizard_fixture.h"

namespace wizardtest {
namespace {

// Kept 64 bits wide because 500 * kGiB, used below, does not fit in 32.
constexpr uint64_t kGiB = uint64_t{1} << 30;

using FolderPage = Wizard;

TEST_F(FolderPage, EnteringFillsTheSpaceFiguresOfDriveC) {
  // Three different figures, so that showing the wrong one fails: 12 GiB plus half a GiB must come
  // out as 12,5 Go.
  fakes.files.disk_space = platform::DiskSpace{2 * kGiB, 500 * kGiB, 12 * kGiB + kGiB / 2};
  fakes.system.decimal_separator = ',';
  Start();
  GoToFolderPage("RadioButton1");
  EXPECT_EQ(frmPrincip.LabelSizeTotal.Caption(), "3,45 Mo");
  EXPECT_EQ(frmPrincip.LabelSizeHDD.Caption(), "12,5 Go");
  EXPECT_EQ(fakes.files.disk_space_queries, std::vector<std::string>{"C:\\"});

  // Recomputed on every entry, whatever the folder box names.
  fakes.files.disk_space->total_free = 7 * kGiB;
  frmPrincip.EditFolder.UserTyped("D:\\Games");
  // Leaving the page and coming back triggers the new figure; the typed D: path must not turn the
  // query to D:.
  UserClick(frmPrincip.PreviousButton3);
  UserClick(frmPrincip.NextButton3);
  EXPECT_EQ(frmPrincip.LabelSizeHDD.Caption(), "7 Go");
  EXPECT_EQ(fakes.files.disk_space_queries.back(), "C:\\");
  EXPECT_EQ(frmPrincip.EditFolder.Text(), "D:\\Games");  // kept across pages
}

TEST_F(FolderPage, UndeterminableDriveLeavesTheFigureEmptyAndShowsThePage) {
  // The empty optional stands for a drive whose space cannot be read; the size to install does not
  // depend on it and still shows.
  fakes.files.disk_space.reset();
  Start();
  GoToFolderPage("RadioButton2");
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet6);
  EXPECT_EQ(frmPrincip.LabelSizeHDD.Caption(), "");
  EXPECT_EQ(frmPrincip.LabelSizeTotal.Caption(), "3,45 Mo");
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(FolderPage, FolderCanBeChangedByTypingOrBrowsing) {
  Start();
  GoToFolderPage();
  EXPECT_TRUE(frmPrincip.EditFolder.Enabled());
  EXPECT_TRUE(frmPrincip.BrowseBtn.Enabled());
  frmPrincip.EditFolder.UserTyped("F:\\Mine");
  EXPECT_EQ(frmPrincip.EditFolder.Text(), "F:\\Mine");
}

struct BrowseCase {
  const char* language;
  // Empty when the picker is cancelled; the folder box then keeps its text.
  std::optional<std::string> picked;
  const char* title;
  const char* folder;
};

class Browse : public Wizard, public testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, TitleByLanguageAndTheFolderRule) {
  const BrowseCase& c = GetParam();
  Start();
  GoToFolderPage(c.language);
  backend.browse_result = c.picked;
  UserClick(frmPrincip.BrowseBtn);
  EXPECT_EQ(backend.browse_titles, std::vector<std::string>{c.title});
  EXPECT_EQ(frmPrincip.EditFolder.Text(), c.folder);
}

INSTANTIATE_TEST_SUITE_P(
    Picks, Browse,
    testing::Values(
        BrowseCase{"RadioButton1", std::string("D:\\"), "Search folder", "D:\\Glimmerfold"},
        BrowseCase{"RadioButton2", std::string("D:\\Apps"), "Rechercher un dossier",
                   "D:\\Apps\\Glimmerfold"},
        BrowseCase{"RadioButton1", std::string("C:\\Program Files\\Vantorel\\Glimmerfold"),
                   "Search folder", "C:\\Program Files\\Vantorel\\Glimmerfold"},
        BrowseCase{"RadioButton2", std::nullopt, "Rechercher un dossier",
                   "C:\\Program Files\\Vantorel\\Glimmerfold DEMO"}));

TEST_F(FolderPage, BrowseTitleFollowsALaterLanguageChange) {
  Start();
  GoToFolderPage("RadioButton1");
  UserClick(frmPrincip.BrowseBtn);
  // Three pages back, French, then forward again. RadioButton3 has to be clicked anew because
  // NextButton2 resets the agreement, which leaves NextButton3 disabled.
  for (const char* name : {"PreviousButton3", "PreviousButton2", "PreviousButton1",
                           "RadioButton2", "NextButton1", "NextButton2", "RadioButton3",
                           "NextButton3", "BrowseBtn"}) {
    UserClick(name);
  }
  EXPECT_EQ(backend.browse_titles,
            (std::vector<std::string>{"Search folder", "Rechercher un dossier"}));
}

struct RefusedCase {
  const char* language;
  const char* folder;
  const char* caption;
  const char* text_start;
};

class RefusedFolder : public Wizard, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFolder, NextTellsInTheLanguageAndStaysWithNothingDone) {
  const RefusedCase& c = GetParam();
  Start(Installer(0, 1000));  // nothing to extract: an accepted folder would finish at once
  GoToFolderPage(c.language);
  frmPrincip.EditFolder.UserTyped(c.folder);
  UserClick(frmPrincip.NextButton4);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, c.caption);
  // rfind from position 0 can match at the start alone, which makes this a prefix test.
  EXPECT_EQ(backend.boxes[0].text.rfind(c.text_start, 0), 0u) << backend.boxes[0].text;
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet6);
  EXPECT_EQ(frmPrincip.EditFolder.Text(), c.folder);
  // The refusal has to come before the first installation step: no registry operation, no look at
  // running programs, no file created.
  EXPECT_TRUE(fakes.registry.ops.empty()) << "the Run-key marker was set";
  EXPECT_EQ(fakes.processes.snapshots, 0);
  EXPECT_TRUE(fakes.files.created.empty());
  EXPECT_TRUE(backend.modal_forms.empty());
  EXPECT_FALSE(app.Terminated());

  // Once the box holds a drive path, Next installs.
  frmPrincip.EditFolder.UserTyped("C:\\Glim");
  UserClick(frmPrincip.NextButton4);
  // Still the one box from the refusal, so the second click was accepted.
  EXPECT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);
  EXPECT_TRUE(app.Terminated());
}

// The accented letters are single-byte hex escapes. Such an escape swallows any hex digits after
// it, so a letter from a to f may not follow directly.
INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolder,
    testing::Values(
        RefusedCase{"RadioButton1", "", "Installation directory",
                    "The installation directory must be a complete path"},
        RefusedCase{"RadioButton2", "", "R\xE9pertoire d'installation",
                    "Le r\xE9pertoire d'installation doit \xEAtre un chemin complet"},
        RefusedCase{"RadioButton1", "Glim", "Installation directory",
                    "The installation directory must be a complete path"},
        RefusedCase{"RadioButton2", "\\\\server\\Glim", "R\xE9pertoire d'installation",
                    "Le r\xE9pertoire d'installation"}));

}  // namespace
}  // namespace wizardtest
