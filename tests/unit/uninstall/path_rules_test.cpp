/*
 * Checks the two questions that decide what may be deleted, from tables of plain strings: whether
 * a path is written in a form that can be relied on, and whether a folder must never be removed.
 * The first takes the path and, for a network share, the installation folder there; an empty
 * second argument refuses share paths. The second compares a folder with a list of kept ones. No
 * machine or file system is set up, so the answers rest on spelling alone.
 */
#include "uninstall/path_rules.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(PathRules, OnlyFullPathsOfPlainNamesAreSound) {
  const std::string share = "\\\\server\\share\\Glim";
  // Letters outside Windows-1252 travel as escapes of 4 bytes; a path counts in characters.
  const std::string cyrillic_name = platform::FromUtf16(std::u16string(60, u'\u0416'));
  // "C:\\Games\\" takes 9 characters, so 250 letters bring the whole path to 259, the longest that
  // passes; the row that adds "x" makes 260 and is refused. Counting bytes would refuse both rows.
  const std::string longest_cyrillic = platform::FromUtf16(std::u16string(259 - 9, u'\u0416'));
  struct Case {
    std::string path, unc_folder;
    bool sound;
  } cases[] = {
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe", "", true},
      {"c:\\games\\Données été\\a.txt", "", true},
      {"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\..\\..\\..\\WINDOWS\\win.ini", "", false},
      {"C:\\WINDOWS\\.\\win.ini", "", false},
      {"C:", "", false},
      {"Z:", "", false},
      {"C:\\", "", false},
      {"C:\\Games\\", "", false},
      {"C:\\Games\\\\x", "", false},
      {"C:Games\\x", "", false},
      {"\\Games\\x", "", false},
      {"Games\\x", "", false},
      {"", "", false},
      {"C:/Games/x", "", false},
      {"\\\\?\\C:\\users", "", false},
      {"\\\\.\\C:", "", false},
      {"\\\\.\\PhysicalDrive0", "", false},
      {"C:\\Games\\NUL", "", false},
      {"C:\\Games\\com1.txt", "", false},
      {"C:\\Games\\Glimfold.exe:stream", "", false},
      {"C:\\Games\\x.", "", false},
      {"C:\\Games\\x ", "", false},
      {"C:\\Games\\" + std::string(300, 'a'), "", false},
      {"C:\\Games\\" + cyrillic_name + "\\" + cyrillic_name + "\\a.txt", "", true},  // 250 bytes+
      {"C:\\Games\\" + longest_cyrillic, "", true},  // 259 characters
      {"C:\\Games\\" + longest_cyrillic + "x", "", false},
      {"C:\\Games\\" + cyrillic_name + ".", "", false},
      {share + "\\" + cyrillic_name + "\\" + cyrillic_name, share, true},
      // Short aliases resolve to names the rules never see.
      {"C:\\users\\root\\DOCUME~1", "", false},
      {"C:\\PROGRA~1\\Vantorel\\x.txt", "", false},
      {"C:\\Games\\GLIMFO~12.EXE", "", false},
      {"C:\\Games\\a~b.txt", "", true},
      {"C:\\Games\\backup~", "", true},
      // A share's paths only at or below an installation folder there.
      {share + "\\Glimfold.exe", "", false},
      {share + "\\Glimfold.exe", share, true},
      {share, share, true},
      {share + "\\Iso\\disc.iso", share, true},
      {"\\\\server\\share\\Other\\x.txt", share, false},
      {"\\\\server\\share", share, false},
      {share + "\\..\\..\\x", share, false},
      {"\\\\?\\UNC\\server\\share\\Glim\\x", "\\\\?\\UNC\\server\\share\\Glim", false},
      {"\\\\server\\share\\x", "\\\\server\\share", false},  // a share's root is no folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uninstall::IsSoundPath(c.path, c.unc_folder), c.sound)
        << c.path << " | " << c.unc_folder;
  }
}

TEST(PathRules, RootsKeptFoldersAndEveryFolderAboveThemAreProtected) {
  const std::vector<std::string> kept = {"C:\\WINDOWS", "C:\\WINDOWS\\system32",
                                         "C:\\users\\root\\Desktop", "C:\\users\\root"};
  // The underscore is needed because protected is a C++ keyword.
  struct Case {
    std::string folder;
    bool protected_;
  } cases[] = {
      {"C:", true},
      {"C:\\", true},
      {"Z:", true},
      {"\\\\server\\share", true},
      {"\\\\server", true},
      {"C:\\WINDOWS", true},
      {"c:\\windows\\SYSTEM32", true},
      {"C:\\users", true},  // above the profile
      {"C:\\users\\root", true},
      {"C:\\users\\root\\Desktop", true},
      {"C:\\users\\root\\Desktop\\Glimmerfold", false},
      {"C:\\users\\rootless", false},
      {"C:\\WINDOWS\\system32\\Glim", false},
      {"C:\\Program Files\\Vantorel", false},
      {"\\\\server\\share\\Glim", false},
  };
  // The row "c:\\windows\\SYSTEM32" holds only if letter case is ignored, as Windows does for file
  // names.
  for (const Case& c : cases) {
    EXPECT_EQ(uninstall::IsProtectedFolder(c.folder, kept), c.protected_) << c.folder;
  }
}

}  // namespace
