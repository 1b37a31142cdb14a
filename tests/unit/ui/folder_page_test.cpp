/*
 * Tests the choice of the installation folder in two layers. The first namespace calls the ui
 * functions directly: the free-space figure and its text, the rule for a browsed folder, then the
 * check, the tidying and the whole choice over a fake machine. The second drives the wizard's
 * folder page as a user would, with clicks and typed text on a headless backend, and then looks at
 * boxes, settings, registry and record. Fakes are set before the step that reads them. Most rules
 * stand in tables of cases, where a row gives an input and the expected fault or text.
 */
#include "ui/folder_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <set>
#include <vector>

#include "tests/unit/app/wizard_fixture.h"
#include "install/record.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_platform.h"
#include "platform/text.h"
#include "profile/language.h"
#include "profile/profile.h"
#include "ui/texts.h"
#include "uninstall/path_rules.h"
#include "uninstall/uninstaller.h"

namespace {

constexpr uint64_t kGiB = uint64_t{1} << 30;

// Only the disk query matters here.
class DiskOnly : public platform::FileSystem {
 public:
  // Unset stands for a drive that cannot be queried: GetDiskSpace hands this value back as it is.
  std::optional<platform::DiskSpace> disk;
  // Paths asked about, in call order, so a test sees both which drive was queried and how often.
  std::vector<std::string> asked;

  // Opening a file is unexpected here and throws, while the calls that return a flag or a list
  // answer with failure or nothing.
  std::unique_ptr<platform::File> OpenRead(const std::string&) override {
    throw std::logic_error("not used");
  }
  std::unique_ptr<platform::File> Create(const std::string&) override {
    throw std::logic_error("not used");
  }
  bool CreateFolder(const std::string&) override { return false; }
  bool FolderExists(const std::string&) override { return false; }
  platform::PathKind KindOf(const std::string&) override { return platform::PathKind::kNone; }
  bool RemoveFile(const std::string&) override { return false; }
  bool RemoveFolder(const std::string&) override { return false; }
  bool RemoveAtRestart(const std::string&) override { return false; }
  bool Rename(const std::string&, const std::string&) override { return false; }
  std::unique_ptr<platform::File> OpenToAppend(const std::string&, uint64_t) override {
    throw std::logic_error("not used");
  }
  std::vector<std::string> RenamesOntoAtRestart() override { return {}; }
  std::vector<std::string> RemovalsAtRestart() override { return {}; }
  bool CancelRemovalAtRestart(const std::string&) override { return false; }
  std::optional<platform::DiskSpace> GetDiskSpace(const std::string& path) override {
    asked.push_back(path);
    return disk;
  }
  std::optional<std::string> LongPathName(const std::string&) override { return std::nullopt; }
};

// Fixed answers for everything but the decimal separator, the one setting these tests vary.
class SeparatorOnly : public platform::System {
 public:
  char separator = '.';
  std::string WindowsFolder() override { return "C:\\WINDOWS"; }
  std::string SystemFolder() override { return "C:\\WINDOWS\\system32"; }
  std::string ModuleFileName() override { return "C:\\extractor.exe"; }
  char DecimalSeparator() override { return separator; }
  bool FitsAnsiCodePage(const std::string&) override { return true; }
  bool ClaimName(const std::string&) override { return true; }
};

// A drive of 1200 GiB with 300.5 GiB free; the caller's own share (quota) is smaller and never
// counts.
TEST(DiskSpaceFigure, TotalFreeSpaceInGibibytes) {
  DiskOnly files;
  files.disk = platform::DiskSpace{kGiB, 1200 * kGiB, 300 * kGiB + kGiB / 2};
  const std::optional<double> figure = ui::DiskSpaceFigure(files, "D:\\");
  // Stops the test when there is no figure, since dereferencing an empty optional below would be
  // undefined.
  ASSERT_TRUE(figure.has_value());
  EXPECT_DOUBLE_EQ(*figure, 300.5);
  EXPECT_EQ(files.asked, std::vector<std::string>{"D:\\"});
}

// The figure has two decimals. The tie rows use eighths of a GiB, which a double holds exactly, so
// they are true ties: 12.5 hundredths go to 12, 37.5 to 38 and 112.5 to 112. Rounding halves up
// would give 0.13 and 1.13 instead.
TEST(DiskSpaceFigure, RoundsTiesToEvenInPowersOf1024) {
  struct Case {
    uint64_t free_bytes;
    double expected;
  } cases[] = {
      {kGiB / 8, 0.12},             // 0.125: tie, down to even
      {3 * kGiB / 8, 0.38},         // 0.375: tie, up to even
      {9 * kGiB / 8, 1.12},         // 1.125
      {1000000000, 0.93},           // 10^9 bytes are 0.93 GiB, not 1
      {kGiB - 1, 1.0},              // just under one GiB rounds up
      {0, 0.0},
  };
  DiskOnly files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.free_bytes);
    files.disk = platform::DiskSpace{0, 4 * kGiB, c.free_bytes};
    EXPECT_DOUBLE_EQ(*ui::DiskSpaceFigure(files, "C:\\"), c.expected);
  }
}

// A drive without an answer must differ from a full one, whose figure is 0.0; hence an empty
// optional.
TEST(DiskSpaceFigure, UndeterminableDriveHasNoFigure) {
  DiskOnly files;
  EXPECT_FALSE(ui::DiskSpaceFigure(files, "C:\\").has_value());
}

// Up to 15 significant digits are written and trailing zeros dropped, so 1.17 does not show the
// binary value nearest to it. The regional separator appears only where there is a fraction:
// 1288490188800, which is 1200 GiB in bytes, stays a plain run of digits, while 1e20 needs more
// than 15 and turns to an exponent.
TEST(FormatFigure, GeneralFormatWithRegionalSeparator) {
  struct Case {
    double figure;
    char separator;
    const char* text;
  } cases[] = {
      {12.5, '.', "12.5"},
      {12.5, ',', "12,5"},
      {12.0, ',', "12"},          // no separator for a whole number
      {12.1, '.', "12.1"},        // tenths only: one digit
      {0.29, ',', "0,29"},
      {1.17, '.', "1.17"},        // not 1.16999999999999993
      {1234567.89, '.', "1234567.89"},  // no thousands separator
      {1288490188800.0, ',', "1288490188800"},
      {0.0, '.', "0"},
      {1e20, '.', "1E20"},        // beyond 15 digits: exponent, as the general format writes it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::FormatFigure(c.figure, c.separator), c.text) << c.figure;
  }
}

TEST(FreeSpaceText, DriveCTotalFreeInGigabytes) {
  DiskOnly files;
  SeparatorOnly system;
  files.disk = platform::DiskSpace{kGiB, 1200 * kGiB, 300 * kGiB + kGiB / 2};
  system.separator = ',';
  EXPECT_EQ(ui::FreeSpaceText(files, system), "300,5 Go");
  system.separator = '.';
  // Changed between two calls on the same objects, so the second text shows that nothing is kept
  // from the first; the two entries in asked say the same.
  files.disk->total_free = 12 * kGiB;
  EXPECT_EQ(ui::FreeSpaceText(files, system), "12 Go");
  EXPECT_EQ(files.asked, (std::vector<std::string>{"C:\\", "C:\\"}));
}

// No figure means no unit either: the text is empty rather than a lone "Go".
TEST(FreeSpaceText, EmptyWhenDriveCCannotBeQueried) {
  DiskOnly files;
  SeparatorOnly system;
  EXPECT_EQ(ui::FreeSpaceText(files, system), "");
}

// A picked folder is taken as the parent and gets "\Glimmerfold" added. The one path kept as
// picked is compared whole and by exact case, so merely ending in Glimmerfold is not enough:
// E:\Tools\Glimmerfold gets a second one.
TEST(BrowsedInstallFolder, FolderRule) {
  struct Case {
    const char* picked;
    const char* folder;
  } cases[] = {
      {"D:\\", "D:\\Glimmerfold"},  // a drive root has its backslash already
      {"D:\\Apps", "D:\\Apps\\Glimmerfold"},
      {"C:\\Program Files\\Vantorel\\Glimmerfold", "C:\\Program Files\\Vantorel\\Glimmerfold"},
      {"c:\\program files\\vantorel\\glimmerfold",
       "c:\\program files\\vantorel\\glimmerfold\\Glimmerfold"},  // other case: another folder
      {"E:\\Tools\\Glimmerfold", "E:\\Tools\\Glimmerfold\\Glimmerfold"},
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO",
       "C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimmerfold"},
  };
  for (const Case& c : cases) EXPECT_EQ(ui::BrowsedInstallFolder(c.picked), c.folder);
}

// Drive C holds C:\Games (with a file C:\Games\notes.txt and a file C:\Games\Old\Iso where the
// product's subfolder would go); drive D does not exist.
class InstallFolder : public testing::Test {
 protected:
  // WriteFile also makes the parent folders, so C:\Games and C:\Games\Old become folders, and the
  // Iso in the latter is a file.
  InstallFolder() {
    files.WriteFile("C:\\Games\\notes.txt", "mine");
    files.WriteFile("C:\\Games\\Old\\Iso", "mine");
  }
  // The check alone, on the folder as given. Nothing is tidied first, which is why C:\a\\b is
  // refused here although the whole choice further down takes a doubled separator.
  ui::FolderFault Check(const std::string& folder) {
    return ui::CheckInstallFolder(folder, files, system);
  }
  fake::FakeFileSystem files;
  fake::FakeSystem system;
};

TEST_F(InstallFolder, WhatCanBeInstalledIntoAndWhyNot) {
  using F = ui::FolderFault;
  // Room is measured with the product's file name "\trayopen.bmp", 13 characters, added. Counting
  // the 3 of C:\, the longest folder taken has kMaxPathCharacters - 14 characters; the row with
  // one more "a" must give kTooLong.
  const std::string at_most(ui::kMaxPathCharacters - 3 - 1 - 13, 'a');  // "C:\" ... "\trayopen.bmp"
  // Rows that look alike differ by where the trouble lies. C:/Glim is no complete path, yet in
  // C:\Glim/Sub, after a sound start, the slash counts as a reserved character. A ".." needs no
  // fault of its own: it ends in a dot and falls under kNameEnd.
  struct Case {
    std::string folder;
    F fault;
  } cases[] = {
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO", F::kNone},  // missing: it is made
      {"C:\\Games", F::kNone},                                      // an existing folder
      {"C:\\Games\\", F::kNone},
      {"c:\\games\\New\\Deeper", F::kNone},
      {"C:\\", F::kNone},                                           // a drive root
      {"C:\\Jeux\\R\xE9pertoire \xC9t\xE9", F::kNone},            // Windows-1252 letters
      {"\\\\server\\share", F::kNone},                              // network paths, not looked up
      {"\\\\server\\share\\Glimmerfold\\", F::kNone},
      {"C:\\" + at_most, F::kNone},
      {"", F::kNotComplete},
      {"Glim", F::kNotComplete},
      {"C:", F::kNotComplete},
      {"C:Glim", F::kNotComplete},  // relative to drive C:'s current folder
      {"\\Glim", F::kNotComplete},  // the root of the current drive
      {"C:/Glim", F::kNotComplete},
      {" C:\\Glim", F::kNotComplete},
      {"1:\\Glim", F::kNotComplete},
      {"\xC9:\\Glim", F::kNotComplete},  // a letter of Windows-1252, not a drive
      {"C:\\a\\\\b", F::kNotComplete},
      {"C:\\\\", F::kNotComplete},
      {"\\\\server", F::kNotComplete},
      {"\\\\server\\", F::kNotComplete},
      {"\\\\?\\C:\\Glim", F::kNotComplete},
      {"\\\\.\\C:\\Glim", F::kNotComplete},
      {platform::FromUtf16(u"C:\\Jeux\\Łódź"), F::kCodePage},
      {platform::FromUtf16(u"C:\\Users\\Иван\\Glimmerfold"), F::kCodePage},
      {platform::FromUtf16(u"\\\\сервер\\share"), F::kCodePage},
      {"C:\\a<b>|c", F::kReservedCharacter},
      {"C:\\Glim\\a:b", F::kReservedCharacter},
      {"C:\\Glim\\\"quoted\"", F::kReservedCharacter},
      {"C:\\Glim?", F::kReservedCharacter},
      {"C:\\Glim*", F::kReservedCharacter},
      {"C:\\Glim/Sub", F::kReservedCharacter},
      {"C:\\Glim\tTab", F::kReservedCharacter},
      {"\\\\server\\share\\a>b", F::kReservedCharacter},
      {"C:\\Glim ", F::kNameEnd},
      {"C:\\Glim.\\Sub", F::kNameEnd},
      {"C:\\Apps\\..\\Glim", F::kNameEnd},
      {"C:\\.", F::kNameEnd},
      {"C:\\CON", F::kDeviceName},
      {"C:\\Glim\\nul.txt", F::kDeviceName},
      {"C:\\Glim\\Com1", F::kDeviceName},
      {"C:\\aux\\Glim", F::kDeviceName},
      {"\\\\server\\share\\LPT1", F::kDeviceName},
      {"C:\\" + at_most + "a", F::kTooLong},
      {"\\\\server\\share\\" + std::string(240, 'a'), F::kTooLong},
      {"D:\\Glimmer", F::kNoDrive},
      {"Q:\\", F::kNoDrive},
      {"C:\\Games\\notes.txt", F::kFileInTheWay},
      {"C:\\Games\\notes.txt\\Glimmerfold", F::kFileInTheWay},
      {"C:\\Games\\Old", F::kFileInTheWay},  // its Iso is a file
  };
  for (const Case& c : cases) EXPECT_EQ(Check(c.folder), c.fault) << c.folder;
}

TEST_F(InstallFolder, TheCodePageIsTheSystemsOwn) {
  // Where the ANSI code page holds the letters (a Cyrillic one for this folder), they install.
  system.ansi_holds_everything = true;
  // The table above refuses this same folder with kCodePage, so only the switch on the fake system
  // makes the difference.
  const std::string user = platform::FromUtf16(u"C:\\Users\\Иван\\Glimmerfold");
  EXPECT_EQ(Check(user), ui::FolderFault::kNone);
  // Their length counts in characters, as Windows counts it, not in bytes.
  // Names of 40 letters (160 bytes each), 245 characters in all with "C:\\".
  std::u16string longest = u"C:";
  // Position 2 and each 41st after it gets a backslash, which keeps a name at 40 letters. With 245
  // characters the last one, at position 244, has remainder 39 and is a letter, so the path does
  // not end in a separator. As program text it takes 956 bytes: 8 plain characters and 237 letters
  // of 4 bytes.
  while (longest.size() < ui::kMaxPathCharacters - 1 - 13) {
    longest += longest.size() % 41 == 2 ? u'\\' : u'\u0416';
  }
  EXPECT_EQ(Check(platform::FromUtf16(longest)), ui::FolderFault::kNone);
  // The uninstaller counts such a path in characters too (its escapes take 4 bytes each).
  EXPECT_TRUE(uninstall::IsSoundPath(platform::FromUtf16(longest + u"\\trayopen.bmp")));
  // One letter more is refused, though the path before it was taken at several times as many bytes
  // as characters: the limit is on characters.
  EXPECT_EQ(Check(platform::FromUtf16(longest + u'\u0416')), ui::FolderFault::kTooLong);
}

TEST(FolderRefusal, EveryFaultHasItsMessageInBothLanguages) {
  using F = ui::FolderFault;
  EXPECT_EQ(ui::FolderRefusal(F::kNotComplete, profile::Language::kEnglish),
            ui::kFolderRefused.english);
  EXPECT_EQ(ui::FolderRefusal(F::kNoDrive, profile::Language::kFrench),
            "Le lecteur du r\xE9pertoire d'installation n'existe pas ou n'est pas pr\xEAt. Entrez "
            "un autre chemin ou cliquez sur Parcourir pour en choisir un.");
  // Twelve faults in two languages must give 24 different texts. A set drops duplicates, so a
  // message used twice lowers the count. The list is written by hand: a new fault needs an entry
  // here and a new total.
  std::set<std::string> texts;
  for (F fault : {F::kNotComplete, F::kCodePage, F::kReservedCharacter, F::kNameEnd,
                  F::kDeviceName, F::kTooLong, F::kNoDrive, F::kFileInTheWay, F::kShortName,
                  F::kDriveRoot, F::kWindowsFolder, F::kKnownFolder}) {
    const std::string english = ui::FolderRefusal(fault, profile::Language::kEnglish);
    const std::string french = ui::FolderRefusal(fault, profile::Language::kFrench);
    texts.insert(english);
    texts.insert(french);
    // Whatever the reason, a refusal has to leave the user a way on, so the advice to browse is
    // looked for in each message.
    EXPECT_NE(english.find("click Browse to choose one."), std::string::npos) << english;
    EXPECT_NE(french.find("cliquez sur Parcourir pour en choisir un."), std::string::npos) << french;
  }
  EXPECT_EQ(texts.size(), 24u);
}

TEST(TidyInstallFolder, AsPeopleTypeIt) {
  // White space around the text goes, each run of slashes of either kind becomes one backslash,
  // and one at the end is dropped unless it belongs to a drive root. The pair that opens a network
  // path is kept, and three there become two. Nothing is judged or completed: Glim stays relative
  // and C: gets no backslash, so the check can still refuse them.
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\Apps\\Glim\\", "C:\\Apps\\Glim"},
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\", profile::kDefaultInstallFolder},
      {"  C:\\Apps\\Glim  ", "C:\\Apps\\Glim"},
      {"\tC:\\Apps\\Glim\r\n", "C:\\Apps\\Glim"},
      {"C:/Apps/Glim/", "C:\\Apps\\Glim"},
      {"C:\\Apps\\\\Glim\\\\\\", "C:\\Apps\\Glim"},
      {"C:\\Apps/\\Glim", "C:\\Apps\\Glim"},
      {"C:\\", "C:\\"},  // a drive root keeps its "\\"
      {"C:\\\\", "C:\\"},
      {"C:/", "C:\\"},
      {"C:", "C:"},
      {"\\\\server\\share\\", "\\\\server\\share"},
      {"//server//share/Glim/", "\\\\server\\share\\Glim"},
      {"\\\\\\server\\share", "\\\\server\\share"},
      {"C:\\Glim \\Sub", "C:\\Glim \\Sub"},  // inside, a name's own spaces stay (and are refused)
      {"Glim\\", "Glim"},
      {"\\", "\\"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [typed, tidied] : cases) {
    // The quotes make blanks at either end visible in the failure text.
    EXPECT_EQ(ui::TidyInstallFolder(typed), tidied) << "typed: \"" << typed << "\"";
  }
}

// The whole choice over the fake machine: its Windows folder C:\WINDOWS, its known folders under
// C:\Profile, C:\ProgramData, C:\Public and C:\Program Files, a drive D:, short aliases.
class ChosenFolder : public testing::Test {
 protected:
  ChosenFolder() {
    for (const char* f : {"C:\\Program Files\\Vantorel", "C:\\WINDOWS\\system32",
                          "C:\\Profile\\Documents", "C:\\Games\\ABC~1", "D:\\"}) {
      fakes.files.MakeFolders(f);
    }
    // Alias on the left, long name on the right. The last one leads to letters outside the ANSI
    // code page, which shows only once the alias is resolved.
    fakes.files.long_names = {
        {"C:\\PROGRA~1", "C:\\Program Files"},
        {"C:\\PROG~FBU", "C:\\Program Files"},  // as Wine makes aliases
        {"C:\\Profile\\DOCUME~1", "C:\\Profile\\Documents"},
        {"C:\\Games\\JEUX~1", platform::FromUtf16(u"C:\\Games\\Jeux \u0141\u00F3d\u017A")},
    };
    // The folder with the long name has to exist too, for its alias to stand for something on the
    // disk.
    fakes.files.MakeFolders(fakes.files.long_names["C:\\Games\\JEUX~1"]);
  }
  // Takes the whole platform, not just files and system, because the known folders come from its
  // shell.
  ui::FolderChoice Choose(const std::string& typed) {
    return ui::ChooseInstallFolder(typed, fakes.platform);
  }
  fake::FakePlatform fakes;
};

TEST_F(ChosenFolder, TidiedAndAtItsLongNameOrRefusedWithWhy) {
  using F = ui::FolderFault;
  // The text is tidied, aliases are replaced and the result is judged at its long name.
  // C:\PROGRA~1\Glim becomes C:\Program Files\Glim and is taken; C:\PROGRA~1 alone turns out to be
  // a known folder and is refused. The Windows folder is refused with everything below it, a known
  // folder only itself and what holds it, as C:\Profile shows. Names are compared whole and
  // without regard to case, so C:\WINDOWSX is no part of C:\WINDOWS.
  struct Case {
    std::string typed;
    F fault;
    std::string folder;  // what the installation uses, when it is taken
  } cases[] = {
      {"C:\\Apps\\Glim\\", F::kNone, "C:\\Apps\\Glim"},
      {" C:/Apps//Glim/ ", F::kNone, "C:\\Apps\\Glim"},
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\", F::kNone, profile::kDefaultInstallFolder},
      {"C:\\PROGRA~1\\Vantorel\\Glimmerfold DEMO", F::kNone, profile::kDefaultInstallFolder},
      {"C:\\PROGRA~1\\Glim\\", F::kNone, "C:\\Program Files\\Glim"},
      {"C:\\PROG~FBU\\Glim", F::kNone, "C:\\Program Files\\Glim"},
      {"C:\\My~Games\\Glim", F::kNone, "C:\\My~Games\\Glim"},  // a "~" of its own, made new
      {"D:\\Glim", F::kNone, "D:\\Glim"},
      {"C:\\Profile\\Documents\\Glim", F::kNone, "C:\\Profile\\Documents\\Glim"},  // below: emptied
      {"C:\\WINDOWSX\\Glim", F::kNone, "C:\\WINDOWSX\\Glim"},  // by whole names
      {"C:\\Games\\Glim~1a", F::kNone, "C:\\Games\\Glim~1a"},  // no alias's form
      {"\\\\server\\share\\Glim\\", F::kNone, "\\\\server\\share\\Glim"},
      // Faults told before, as they were.
      {"Glim\\", F::kNotComplete, ""},
      {"C:\\a<b>|c\\", F::kReservedCharacter, ""},
      {"Q:\\Glim\\", F::kNoDrive, ""},
      // Short aliases that cannot be taken at a long name.
      {"C:\\PROGRA~1\\NEWFOL~1\\Glim", F::kShortName, ""},  // below the part that exists
      {"C:\\NOSUCH~1\\Glim", F::kShortName, ""},
      {"C:\\Games\\ABC~1", F::kShortName, ""},  // a long name of an alias's form
      {"\\\\server\\share\\GLIMME~1", F::kShortName, ""},  // a share is not looked up
      {"C:\\Games\\JEUX~1\\Glim", F::kCodePage, ""},  // its long name is checked again
      // Roots, the Windows folder's tree, known folders and what holds them.
      {"C:\\", F::kDriveRoot, ""},
      {"C:\\\\", F::kDriveRoot, ""},
      {"D:/", F::kDriveRoot, ""},
      {"\\\\server\\share\\", F::kDriveRoot, ""},
      {"C:\\WINDOWS", F::kWindowsFolder, ""},
      {"c:\\windows\\", F::kWindowsFolder, ""},
      {"C:\\WINDOWS\\Glim", F::kWindowsFolder, ""},
      {"C:\\WINDOWS\\system32", F::kWindowsFolder, ""},
      {"C:\\WINDOWS\\System32\\Glim", F::kWindowsFolder, ""},
      {"C:\\Profile\\Desktop", F::kKnownFolder, ""},
      {"C:\\Profile\\Documents\\", F::kKnownFolder, ""},
      {"C:\\Profile\\DOCUME~1", F::kKnownFolder, ""},
      {"C:\\Profile\\Downloads", F::kKnownFolder, ""},
      {"C:\\Profile", F::kKnownFolder, ""},
      {"C:\\PROGRA~1", F::kKnownFolder, ""},
      {"C:\\Program Files\\Common Files", F::kKnownFolder, ""},
      {"C:\\ProgramData", F::kKnownFolder, ""},
      {"C:\\Public", F::kKnownFolder, ""},  // holds the common desktop
  };
  for (const Case& c : cases) {
    const ui::FolderChoice choice = Choose(c.typed);
    EXPECT_EQ(choice.fault, c.fault) << c.typed;
    // A refused choice has no folder to compare, and the uninstaller's rules below concern only
    // what is taken.
    if (c.fault != F::kNone) continue;
    EXPECT_EQ(choice.folder, c.folder) << c.typed;
    // What the box takes, the uninstaller takes back: a place of the product's files.
    EXPECT_TRUE(uninstall::IsSoundPath(choice.folder + "\\trayopen.bmp", choice.folder)) << c.typed;
    // The kept folders come from the same fake machine, so both sides are asked about the same
    // places. Were the two rules to drift apart, the wizard could accept a folder that the
    // uninstaller holds as protected.
    EXPECT_FALSE(uninstall::IsProtectedFolder(choice.folder, uninstall::KeptFolders(fakes.platform)))
        << c.typed;
  }
}

// Where the system gives no Documents folder, a folder of that name is no known folder.
TEST_F(ChosenFolder, KnownFoldersAreTheSystemsOwn) {
  // With the entry gone, the path that the table above refuses as kKnownFolder is taken, though
  // the folder is still on the disk: neither its name nor its presence decides.
  fakes.shell.folders.erase(platform::SpecialFolder::kDocuments);
  EXPECT_EQ(Choose("C:\\Profile\\Documents").fault, ui::FolderFault::kNone);
  // Moves Windows to the other drive. C:\WINDOWS still exists but is now an ordinary folder, and
  // the tree under D:\Win is refused in its place.
  fakes.system.windows_folder = "D:\\Win";
  fakes.system.system_folder = "D:\\Win\\System";
  EXPECT_EQ(Choose("C:\\WINDOWS\\Glim").fault, ui::FolderFault::kNone);
  EXPECT_EQ(Choose("D:\\Win\\Glim").fault, ui::FolderFault::kWindowsFolder);
}

}  // namespace

// The wizard over them: its windows on the headless backend, a test playing the user.
namespace wizardtest {
namespace {

// Hides the equal constant of the first half: lookup inside wizardtest finds this nearer one
// first.
constexpr uint64_t kGiB = uint64_t{1} << 30;

using FolderPage = Wizard;

TEST_F(FolderPage, EnteringFillsTheSpaceFiguresOfDriveC) {
  // The caller's share, the drive's size and its free total all differ, so the label can only come
  // from the last: 12.5 GiB, with the comma set below, gives "12,5 Go".
  fakes.files.disk_space = platform::DiskSpace{2 * kGiB, 500 * kGiB, 12 * kGiB + kGiB / 2};
  fakes.system.decimal_separator = ',';
  Start();
  GoToFolderPage("RadioButton1");
  EXPECT_EQ(frmPrincip.LabelSizeTotal.Caption(), "3,45 Mo");
  EXPECT_EQ(frmPrincip.LabelSizeHDD.Caption(), "12,5 Go");
  EXPECT_EQ(fakes.files.disk_space_queries, std::vector<std::string>{"C:\\"});

  // Recomputed on every entry, whatever the folder box names.
  fakes.files.disk_space->total_free = 7 * kGiB;
  // Another drive in the box must not change what is asked: the query after coming back is still
  // for C:\.
  frmPrincip.EditFolder.UserTyped("D:\\Games");
  // One page back and forward again enters the folder page a second time, which is what refreshes
  // the figure.
  UserClick(frmPrincip.PreviousButton3);
  UserClick(frmPrincip.NextButton3);
  EXPECT_EQ(frmPrincip.LabelSizeHDD.Caption(), "7 Go");
  EXPECT_EQ(fakes.files.disk_space_queries.back(), "C:\\");
  EXPECT_EQ(frmPrincip.EditFolder.Text(), "D:\\Games");  // kept across pages
}

TEST_F(FolderPage, UndeterminableDriveLeavesTheFigureEmptyAndShowsThePage) {
  // A drive that gives no answer is no error for the user: the page opens, the label stays empty
  // and no message box appears.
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
  // Empty when the dialog is closed without a choice.
  std::optional<std::string> picked;
  const char* title;
  // What the box holds afterwards: the default folder if nothing was picked.
  const char* folder;
};

// WithParamInterface rather than TestWithParam, because Wizard already brings testing::Test and a
// second copy of that base would be ambiguous.
class Browse : public Wizard, public testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, TitleByLanguageAndTheFolderRule) {
  const BrowseCase& c = GetParam();
  Start();
  GoToFolderPage(c.language);
  // The headless backend answers the dialog with this value, so it has to be set before the click.
  backend.browse_result = c.picked;
  UserClick(frmPrincip.BrowseBtn);
  EXPECT_EQ(backend.browse_titles, std::vector<std::string>{c.title});
  EXPECT_EQ(frmPrincip.EditFolder.Text(), c.folder);
}

// The rows pass the folder rule through the button: added to a drive root and to a folder, left
// out for the one exact path. The last row cancels; the dialog was still shown, so a title is
// recorded, but the default stays in the box.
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
  // Three pages back to the language choice, over to the other language, and forward again to a
  // second browse. The title must follow the language at the time of the click, not the one in
  // force when the page was first shown.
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
  // Only the opening words, enough to tell one refusal from another.
  const char* text_start;
};

class RefusedFolder : public Wizard, public testing::WithParamInterface<RefusedCase> {};

// Both clicks on Next act on one wizard: the first is refused and must leave no trace, and the
// second shows that the refusal left the page usable.
TEST_P(RefusedFolder, NextTellsInTheLanguageAndStaysWithNothingDone) {
  const RefusedCase& c = GetParam();
  Start(Installer(0, 1000));  // nothing to extract: an accepted folder would finish at once
  GoToFolderPage(c.language);
  frmPrincip.EditFolder.UserTyped(c.folder);
  UserClick(frmPrincip.NextButton4);
  // An ASSERT, because the lines below index the first box.
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].caption, c.caption);
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(backend.boxes[0].text.rfind(c.text_start, 0), 0u) << backend.boxes[0].text;
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet6);
  EXPECT_EQ(frmPrincip.EditFolder.Text(), c.folder);
  // The marker, the look at running processes, created files and further windows all belong to an
  // installation under way, so the folder has to be judged before the first of them.
  EXPECT_TRUE(fakes.registry.ops.empty()) << "the Run-key marker was set";
  EXPECT_EQ(fakes.processes.snapshots, 0);
  EXPECT_TRUE(fakes.files.created.empty());
  EXPECT_TRUE(backend.modal_forms.empty());
  EXPECT_FALSE(app.Terminated());

  // Once the box holds a drive path, Next installs.
  frmPrincip.EditFolder.UserTyped("C:\\Glim");
  UserClick(frmPrincip.NextButton4);
  // Still the one box of the refusal: the accepted folder brings no message.
  EXPECT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);
  EXPECT_TRUE(app.Terminated());
}

// A named string, because RefusedCase keeps only the pointer from c_str(), which must stay valid
// until the tests have run. A temporary would be gone by then.
const std::string kLodz = platform::FromUtf16(u"C:\\Jeux\\Łódź");

// Languages and faults are mixed rather than crossed, since FolderRefusal is tested above for each
// fault in both languages. These rows show that the faults of the check and those of the whole
// choice reach the user through the same button.
INSTANTIATE_TEST_SUITE_P(
    Folders, RefusedFolder,
    testing::Values(
        RefusedCase{"RadioButton1", "", "Installation directory",
                    "The installation directory must be a complete path"},
        RefusedCase{"RadioButton2", "", "R\xE9pertoire d'installation",
                    "Le r\xE9pertoire d'installation doit \xEAtre un chemin complet"},
        RefusedCase{"RadioButton1", "Glim", "Installation directory",
                    "The installation directory must be a complete path"},
        RefusedCase{"RadioButton2", "C:\\a<b>|c", "R\xE9pertoire d'installation",
                    "Un nom de dossier ne peut contenir aucun des caract\xE8res"},
        RefusedCase{"RadioButton1", "Q:\\Glimmer", "Installation directory",
                    "The drive of the installation directory does not exist"},
        // Typed whole, with characters the (Windows-1252) ANSI code page lacks.
        RefusedCase{"RadioButton1", kLodz.c_str(), "Installation directory",
                    "The installation directory holds characters that this system cannot use"},
        RefusedCase{"RadioButton1", "C:\\", "Installation directory",
                    "The installation directory cannot be the root of a drive"},
        RefusedCase{"RadioButton2", "C:\\WINDOWS\\", "R\xE9pertoire d'installation",
                    "Le r\xE9pertoire d'installation ne peut pas \xEAtre le dossier de Windows"},
        RefusedCase{"RadioButton1", "C:\\Profile\\Desktop", "Installation directory",
                    "The installation directory cannot be a folder that Windows keeps for you"},
        RefusedCase{"RadioButton2", "C:\\NOSUCH~1\\Glim", "R\xE9pertoire d'installation",
                    "Le r\xE9pertoire d'installation contient un nom de dossier court"}));

// A folder typed with a "\\" at the end (and the default typed so) is installed without it: the
// box, the settings file, the uninstall entry and the record all name the folder alike.
class TypedFolder : public Wizard,
                    public testing::WithParamInterface<std::pair<std::string, std::string>> {};

TEST_P(TypedFolder, TrailingSeparatorIsNoPartOfAnyPath) {
  const auto& [typed, folder] = GetParam();
  Start(Installer(0, 1000));
  GoToFolderPage();
  frmPrincip.EditFolder.UserTyped(typed);
  UserClick(frmPrincip.NextButton4);
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);
  // An accepted folder is written back to the box in its tidied form, unlike a refused one.
  EXPECT_EQ(frmPrincip.EditFolder.Text(), folder);
  EXPECT_EQ(fakes.ini.Value("C:\\WINDOWS\\GlimfoldDEMO.ini", "AppPath", "Path"), folder);
  // The icon's path is the folder, a backslash and a file name, so a separator left on the folder
  // would show here as a doubled one.
  EXPECT_EQ(fakes.registry.Value(profile::kUninstallKey, "DisplayIcon"),
            folder + "\\Glimfold.exe,0");
  install::Record record;
  ASSERT_EQ(install::ReadRecord(fakes.files, "C:\\WINDOWS\\UninstallGlimfoldDEMO.dat", record),
            install::RecordState::kRead);
  // The record must name the folder itself and two of the folders below it, each spelled from the
  // tidied text.
  for (const std::string& sub : {folder, folder + "\\Iso", folder + "\\Shared"}) {
    EXPECT_NE(std::find(record.folders.begin(), record.folders.end(), sub), record.folders.end())
        << sub;
  }
  // No recorded path may hold two backslashes in a row or end in one. That fits the drive paths
  // used here; a network path, which opens with two, would fail it and has its own test below.
  for (const auto* list : {&record.folders, &record.found, &record.files}) {
    for (const std::string& path : *list) {
      EXPECT_EQ(path.find("\\\\"), std::string::npos) << path;
      EXPECT_NE(path.back(), '\\') << path;
    }
  }
}

// The second row adds a separator to the default folder, which has to come back as exactly the
// constant.
INSTANTIATE_TEST_SUITE_P(
    Folders, TypedFolder,
    testing::Values(std::make_pair(std::string("C:\\Apps\\Glim\\"), std::string("C:\\Apps\\Glim")),
                    std::make_pair(std::string(profile::kDefaultInstallFolder) + "\\",
                                   std::string(profile::kDefaultInstallFolder))));

// A share is taken without a lookup, so the test sets up nothing for the server. Its two leading
// backslashes must survive the tidying and reach the settings file.
TEST_F(FolderPage, NetworkPathIsInstalledInto) {
  Start(Installer(0, 1000));
  GoToFolderPage();
  frmPrincip.EditFolder.UserTyped("\\\\server\\share\\Glimmerfold");
  UserClick(frmPrincip.NextButton4);
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet7);
  EXPECT_EQ(fakes.ini.Value("C:\\WINDOWS\\GlimfoldDEMO.ini", "AppPath", "Path"),
            "\\\\server\\share\\Glimmerfold");
}

}  // namespace
}  // namespace wizardtest
