// What a real installation run leaves for the uninstaller, and that the uninstaller takes back
// exactly what it made.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "install/paths.h"
#include "install/record.h"
#include "install/uninstaller_image.h"
#include "profile/profile.h"
#include "tests/unit/install/fixture.h"
#include "uninstall/uninstaller.h"

namespace {

namespace fs = std::filesystem;
using installtest::BuildInstaller;
using installtest::BuiltInstaller;
using installtest::Engine;
using installtest::PayloadFile;

constexpr char kRecordFile[] = "C:\\WINDOWS\\UninstallGlimfoldDEMO.dat";
constexpr char kUninstaller[] = "C:\\WINDOWS\\UninstallGlimfoldDEMO.exe";
const std::string kDefault = profile::kDefaultInstallFolder;
const std::string kPrograms = "C:\\Profile\\Start Menu\\Programs";

std::vector<PayloadFile> Product() {
  return {{kDefault + "\\Glimfold.exe", std::string(3000, 'G')},
          {kDefault + "\\guide-en.pdf", "manual"},
          {"C:\\WINDOWS\\system32\\kelrun.exe", "companion"}};
}

std::set<std::string> Tree(const fake::FakeFileSystem& files) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(files.root())) {
    out.insert(fs::relative(e.path(), files.root()).generic_string());
  }
  return out;
}

install::Record RecordOf(Engine& e) {
  install::Record record;
  EXPECT_EQ(install::ReadRecord(e.fakes.files, kRecordFile, record), install::RecordState::kRead);
  return record;
}

class YesDialogs : public uninstall::Dialogs {
 public:
  bool Ask(uninstall::Language, const std::string&, const std::string&) override { return true; }
  void Tell(uninstall::Language, const std::string&, const std::string& text) override {
    told = text;
  }
  std::string told;
};

struct NoMessages : install::MessagePump {
  void HandlePendingMessages() override {}
};

TEST(LeftByInstallation, TheUninstallerIsTheProgramImageAndTheRecordListsWhatWasMade) {
  Engine e;
  e.fakes.files.MakeFolders("C:\\Program Files");
  BuiltInstaller installer = BuildInstaller(Product(), 5000);
  e.Install(installer);
  ASSERT_EQ(e.Run(), std::nullopt);
  EXPECT_TRUE(e.failures.empty());

  EXPECT_EQ(e.fakes.files.ReadFile(kUninstaller), installer.bytes.substr(0, 5000));
  install::Record r = RecordOf(e);
  EXPECT_EQ(r.files, (std::vector<std::string>{kDefault + "\\Glimfold.exe",
                                               kDefault + "\\guide-en.pdf",
                                               "C:\\WINDOWS\\system32\\kelrun.exe"}));
  EXPECT_EQ(r.folders, (std::vector<std::string>{
                           "C:\\Program Files\\Vantorel", kDefault, kDefault + "\\Iso",
                           kDefault + "\\Shared", kPrograms + "\\Vantorel",
                           kPrograms + "\\Vantorel\\Glimmerfold DEMO"}))
      << "the folders made, parents first; C:\\Program Files was there";
  std::vector<std::string> links;
  for (const auto& saved : e.fakes.shell.saved) links.push_back(saved.save_path);
  EXPECT_EQ(r.shortcuts, links);
  EXPECT_EQ(r.shortcuts.size(), 5u);
  EXPECT_EQ(r.settings, std::vector<std::string>{"C:\\WINDOWS\\GlimfoldDEMO.ini"});
  // The record is written ahead, from before the first item is made; the uninstaller after the
  // uninstall entry, before the marker goes.
  std::vector<std::string> order;
  for (const std::string& line : e.journal) {
    if (line == std::string("Create ") + kUninstaller || line == std::string("Create ") + kRecordFile ||
        line.find("UninstallString") != std::string::npos || line.find("reg.open " + std::string(profile::kUninstallKey)) == 0 ||
        line.rfind("CreateFolder ", 0) == 0) {
      order.push_back(line);
    }
  }
  ASSERT_GE(order.size(), 4u);
  EXPECT_EQ(order.front(), std::string("Create ") + kRecordFile);
  EXPECT_EQ(order[1], "CreateFolder C:\\Program Files\\Vantorel");
  EXPECT_EQ(order.back(), std::string("Create ") + kUninstaller);
  EXPECT_EQ(order[order.size() - 2].find("reg.set"), 0u);
}

TEST(LeftByInstallation, FilesPartlyWrittenAreRecordedAndFilesNeverCreatedAreNot) {
  Engine e;
  e.fakes.files.write_fails_at[kDefault + "\\Glimfold.exe"] = 100;  // a full disk
  e.fakes.files.MakeFolders(kDefault);
  e.fakes.files.WriteFile(kDefault + "\\guide-en.pdf", "in use");
  e.fakes.files.locked.insert(kDefault + "\\guide-en.pdf");  // held open: not replaced
  e.Install(BuildInstaller(Product()));
  ASSERT_EQ(e.Run(), std::nullopt);
  install::Record r = RecordOf(e);
  EXPECT_EQ(r.files, (std::vector<std::string>{kDefault + "\\Glimfold.exe",
                                               "C:\\WINDOWS\\system32\\kelrun.exe"}));
  EXPECT_EQ(r.folders.front(), kDefault + "\\Iso") << "the installation folder was there";
}

TEST(LeftByInstallation, AnInstallationOverAnEarlierOneKeepsItsRecord) {
  Engine e;
  e.fakes.files.MakeFolders("C:\\Program Files");
  e.Install(BuildInstaller(Product()));
  ASSERT_EQ(e.Run(), std::nullopt);
  const install::Record first = RecordOf(e);
  e.view.folder = "C:\\Games\\Glimmerfold";
  ASSERT_EQ(e.Run(), std::nullopt);
  install::Record second = RecordOf(e);
  ASSERT_GT(second.folders.size(), first.folders.size());
  EXPECT_EQ(std::vector<std::string>(second.folders.begin(),
                                     second.folders.begin() + long(first.folders.size())),
            first.folders)
      << "every earlier folder kept, as it stands";
  EXPECT_EQ(second.folders[first.folders.size()], "C:\\Games") << "this run's own after them";
  const auto files = RecordOf(e).files;
  EXPECT_NE(std::find(files.begin(), files.end(), "C:\\Games\\Glimmerfold\\Glimfold.exe"), files.end());
  EXPECT_NE(std::find(files.begin(), files.end(), kDefault + "\\Glimfold.exe"), files.end());
}

// A file that was there before is not the installation's to remove, unless an earlier
// installation of ours created it; the folders of a product's tree are made, and recorded, with
// their parents.
TEST(LeftByInstallation, CreatedFilesAndMadeFoldersAreRecordedReplacedAndFoundOnesAreNot) {
  const std::string other = "C:\\Games\\Glimmerfold";
  const std::string kelrun = "C:\\WINDOWS\\system32\\kelrun.exe";
  Engine e;
  e.fakes.files.MakeFolders("C:\\Program Files");
  e.fakes.files.WriteFile(kelrun, "someone else's");
  e.fakes.files.MakeFolders(other + "\\Docs");  // there before: found, not made
  std::vector<PayloadFile> product = Product();
  product.push_back({kDefault + "\\Docs\\Données été\\a.txt", "deep"});
  e.Install(BuildInstaller(product));
  ASSERT_EQ(e.Run(), std::nullopt);
  install::Record first = RecordOf(e);
  EXPECT_EQ(first.files, (std::vector<std::string>{kDefault + "\\Glimfold.exe",
                                                   kDefault + "\\guide-en.pdf",
                                                   kDefault + "\\Docs\\Données été\\a.txt"}))
      << "kelrun.exe was there: replaced, not created";
  EXPECT_EQ(std::vector<std::string>(first.folders.begin(), first.folders.begin() + 6),
            (std::vector<std::string>{"C:\\Program Files\\Vantorel", kDefault, kDefault + "\\Iso",
                                      kDefault + "\\Shared", kDefault + "\\Docs",
                                      kDefault + "\\Docs\\Données été"}));

  // The second installation, into another folder over the first: what the first created and
  // the second replaces is still ours.
  e.view.folder = other;
  ASSERT_EQ(e.Run(), std::nullopt);
  e.view.folder = kDefault;
  ASSERT_EQ(e.Run(), std::nullopt);  // the third replaces every file of the first
  install::Record third = RecordOf(e);
  for (const std::string& f : first.files) {
    EXPECT_NE(std::find(third.files.begin(), third.files.end(), f), third.files.end()) << f;
  }
  EXPECT_EQ(std::find(third.files.begin(), third.files.end(), kelrun), third.files.end());
  EXPECT_EQ(std::find(third.folders.begin(), third.folders.end(), other + "\\Docs"),
            third.folders.end()) << "found, not made";
  EXPECT_NE(std::find(third.folders.begin(), third.folders.end(), other + "\\Docs\\Données été"),
            third.folders.end());

  e.fakes.registry.keys[profile::kUninstallKey];
  NoMessages pump;
  YesDialogs dialogs;
  uninstall::RunUninstaller(e.platform, pump, dialogs);
  EXPECT_EQ(e.fakes.files.ReadFile(kelrun), "companion") << "not ours to remove";
  EXPECT_TRUE(e.fakes.files.FolderExists(other + "\\Docs"));
  EXPECT_FALSE(e.fakes.files.FolderExists(other + "\\Docs\\Données été"));
  EXPECT_FALSE(e.fakes.files.FolderExists(kDefault));
  // The second installation's folder was there: its files go by the Found line, it stays.
  EXPECT_FALSE(e.fakes.files.FileExists(other + "\\Glimfold.exe"));
  EXPECT_TRUE(e.fakes.files.FolderExists(other));
}

TEST(LeftByInstallation, UninstallingGivesTheMachineBackButForTheUsersFile) {
  for (const char* folder : {profile::kDefaultInstallFolder, "C:\\Games\\Glimmerfold"}) {
    SCOPED_TRACE(folder);
    Engine e;
    e.fakes.files.MakeFolders("C:\\Program Files");
    e.fakes.files.MakeFolders("C:\\Games");
    e.view.folder = folder;
    e.Install(BuildInstaller(Product()));
    const std::set<std::string> before = Tree(e.fakes.files);
    ASSERT_EQ(e.Run(), std::nullopt);
    e.fakes.registry.keys[profile::kUninstallKey];  // the entry, as written
    e.fakes.files.WriteFile(std::string(folder) + "\\Shared\\mine.txt", "the user's");

    NoMessages pump;
    YesDialogs dialogs;
    e.fakes.files.locked.insert(kUninstaller);  // running
    uninstall::Outcome out = uninstall::RunUninstaller(e.platform, pump, dialogs);
    EXPECT_TRUE(out.left.empty());
    EXPECT_TRUE(out.at_restart.empty());
    std::set<std::string> expected = before;
    expected.insert("C/WINDOWS/UninstallGlimfoldDEMO.exe");  // goes at the next start
    const std::string unix_folder = fs::relative(e.fakes.files.UnixPath(folder), e.fakes.files.root()).generic_string();
    for (std::string p = unix_folder + "/Shared/mine.txt"; p.find('/') != std::string::npos;
         p = p.substr(0, p.find_last_of('/'))) {
      expected.insert(p);  // the user's file and the folders that hold it
    }
    EXPECT_EQ(Tree(e.fakes.files), expected);
    EXPECT_EQ(e.fakes.registry.keys.count(profile::kUninstallKey), 0u);
  }
}

uninstall::Outcome Uninstall(Engine& e) {
  e.fakes.registry.keys[profile::kUninstallKey];  // the entry, as written
  NoMessages pump;
  YesDialogs dialogs;
  return uninstall::RunUninstaller(e.platform, pump, dialogs);
}

// Uninstalled while the guide is open (it and its folders go at the next start, and so does the
// running uninstaller), installed again, then Windows starts again: nothing the reinstall wrote
// may go with that restart, and what was due is the installation's own again.
TEST(LeftByInstallation, ARestartAfterAReinstallTakesNothingOfIt) {
  Engine e;
  e.fakes.files.MakeFolders("C:\\Program Files");
  e.Install(BuildInstaller(Product()));
  ASSERT_EQ(e.Run(), std::nullopt);
  const std::string guide = kDefault + "\\guide-en.pdf";
  e.fakes.files.locked = {guide, kUninstaller};
  uninstall::Outcome out = Uninstall(e);
  EXPECT_EQ(out.at_restart, std::vector<std::string>{guide});
  ASSERT_EQ(e.fakes.files.due_at_restart,
            (std::vector<std::string>{guide, kDefault, "C:\\Program Files\\Vantorel", kUninstaller}));

  e.fakes.files.locked.clear();
  ASSERT_EQ(e.Run(), std::nullopt);
  EXPECT_TRUE(e.fakes.files.due_at_restart.empty());
  e.fakes.files.Restart();
  for (const PayloadFile& f : Product()) {
    EXPECT_EQ(e.fakes.files.ReadFile(f.stored_path), f.content) << f.stored_path;
  }
  EXPECT_TRUE(e.fakes.files.FileExists(kUninstaller));
  install::Record r = RecordOf(e);
  EXPECT_NE(std::find(r.files.begin(), r.files.end(), guide), r.files.end())
      << "it was there, but only because its removal was due: ours";
  EXPECT_NE(std::find(r.folders.begin(), r.folders.end(), kDefault), r.folders.end());
  EXPECT_NE(std::find(r.folders.begin(), r.folders.end(), "C:\\Program Files\\Vantorel"),
            r.folders.end());

  // And the product can still be removed whole.
  out = Uninstall(e);
  EXPECT_TRUE(out.left.empty());
  EXPECT_FALSE(e.fakes.files.FolderExists("C:\\Program Files\\Vantorel"));
}

// An installation that must stop half-way leaves the record and the uninstaller of what it made
// before the error shows, so that it can be removed.
TEST(LeftByInstallation, AStoppedInstallationLeavesAWayBack) {
  for (const char* refused : {"Path", "DisplayIcon"}) {
    SCOPED_TRACE(refused);
    Engine e;
    e.fakes.files.MakeFolders("C:\\Program Files");
    if (std::string(refused) == "Path") e.fakes.ini.refuse_keys.insert(refused);
    else e.fakes.registry.refuse_write.insert(refused);
    e.Install(BuildInstaller(Product()));
    ASSERT_NE(e.Run(), std::nullopt);
    EXPECT_TRUE(e.fakes.files.FileExists(kUninstaller));
    install::Record r = RecordOf(e);
    EXPECT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.shortcuts.size(), 5u);
    // Before the marker goes.
    const auto record_at = std::find(e.journal.begin(), e.journal.end(),
                                     std::string("Create ") + kRecordFile);
    ASSERT_NE(record_at, e.journal.end());
    EXPECT_EQ(std::find_if(e.journal.begin(), record_at,
                           [](const std::string& l) { return l.find("Wait") != std::string::npos &&
                                                             l.find("delete") != std::string::npos; }),
              record_at);
    Uninstall(e);
    EXPECT_FALSE(e.fakes.files.FolderExists(kDefault));
    EXPECT_FALSE(e.fakes.files.FileExists("C:\\WINDOWS\\system32\\kelrun.exe"));
  }
}

// An installation killed after any line of its record (the item of that line made or not yet):
// the next installation takes every item the record names as its own (none of the first run's
// files is "found" and left), and its uninstaller then gives the machine back whole.
TEST(LeftByInstallation, AnInstallationKilledAnywhereIsTakenOverByTheNextAndRemovedWhole) {
  std::vector<PayloadFile> product = Product();
  product.push_back({kDefault + "\\Docs\\Deep\\a.txt", "deep"});
  std::vector<std::string> lines;  // the items' lines of a whole run's record, in order
  {
    Engine e;
    e.fakes.files.MakeFolders("C:\\Program Files");
    e.Install(BuildInstaller(product));
    ASSERT_EQ(e.Run(), std::nullopt);
    const std::string text = *e.fakes.files.ReadFile(kRecordFile);
    for (size_t at = text.find("\r\n") + 2, eol; (eol = text.find("\r\n", at)) != std::string::npos; at = eol + 2)
      lines.push_back(text.substr(at, eol - at));
    ASSERT_EQ(lines.back().rfind("End ", 0), 0u);
    lines.pop_back();
  }
  ASSERT_GE(lines.size(), 15u);
  for (size_t cut = 0; cut < lines.size(); ++cut) {
    for (bool made : {false, true}) {
      SCOPED_TRACE("killed after line " + std::to_string(cut) + " (" + lines[cut] + "), " +
                   (made ? "its item made" : "its item not yet made"));
      Engine e;
      e.fakes.files.MakeFolders("C:\\Program Files");
      e.Install(BuildInstaller(product));
      const std::set<std::string> before = Tree(e.fakes.files);
      ASSERT_EQ(e.Run(), std::nullopt);
      // What the kill left: nothing after the cut was made, nor the uninstaller and its entry;
      // the record ends with the cut line.
      std::vector<std::string> folders;
      for (size_t k = made ? cut + 1 : cut; k < lines.size(); ++k) {
        const std::string& line = lines[k];
        const std::string path = line.substr(line.find(' ') + 1);
        if (line.rfind("Folder ", 0) == 0) folders.push_back(path);
        if (line.rfind("File ", 0) == 0 || line.rfind("Settings ", 0) == 0) e.fakes.files.RemoveFile(path);
      }
      for (auto f = folders.rbegin(); f != folders.rend(); ++f) ASSERT_TRUE(e.fakes.files.RemoveFolder(*f)) << *f;
      ASSERT_TRUE(e.fakes.files.RemoveFile(kUninstaller));
      e.fakes.registry.keys.erase(profile::kUninstallKey);
      std::string journal = "Cargowrighter uninstall record 1\r\n";
      for (size_t k = 0; k <= cut; ++k) journal += lines[k] + "\r\n";
      e.fakes.files.WriteFile(kRecordFile, journal + lines[cut + 1 < lines.size() ? cut + 1 : cut].substr(0, 7));

      ASSERT_EQ(e.Run(), std::nullopt);  // installed again
      install::Record r = RecordOf(e);
      EXPECT_EQ(r.files.size(), 4u) << "each file once, however many runs made it";
      e.fakes.files.locked.insert(kUninstaller);  // running
      uninstall::Outcome out = Uninstall(e);
      EXPECT_TRUE(out.left.empty());
      EXPECT_TRUE(out.refused.empty());
      std::set<std::string> expected = before;
      expected.insert("C/WINDOWS/UninstallGlimfoldDEMO.exe");  // goes at the next start
      EXPECT_EQ(Tree(e.fakes.files), expected);
    }
  }
}

// Two entries for one file (letter case aside) are one item of the record, written once.
TEST(LeftByInstallation, TwoEntriesForOneFileAreOneItem) {
  Engine e;
  e.fakes.files.MakeFolders("C:\\Program Files");
  std::vector<PayloadFile> product = Product();
  product.push_back({"C:\\PROGRAM FILES\\Vantorel\\Glimmerfold DEMO\\GUIDE-EN.PDF", "again"});
  e.Install(BuildInstaller(product));
  ASSERT_EQ(e.Run(), std::nullopt);
  const std::string text = *e.fakes.files.ReadFile(kRecordFile);
  EXPECT_EQ(RecordOf(e).files, (std::vector<std::string>{kDefault + "\\Glimfold.exe",
                                                         kDefault + "\\guide-en.pdf",
                                                         "C:\\WINDOWS\\system32\\kelrun.exe"}));
  EXPECT_EQ(text.find("GUIDE-EN.PDF"), std::string::npos);
}

// Renames due at the next start onto the product's paths are cancelled like removals, so the
// restart replaces nothing just installed; a removal due of a folder the installation did not
// make (one above the installation folder) is cancelled, but that folder is not taken as made.
TEST(LeftByInstallation, RenamesDueOntoTheProductAreCancelledAndForeignFoldersNotTaken) {
  Engine e;
  e.fakes.files.MakeFolders("C:\\Program Files");
  e.fakes.files.WriteFile("C:\\Temp\\stale.bin", "19 bytes of another");
  e.fakes.files.WriteFile("C:\\Temp\\other.bin", "not onto us");
  e.fakes.files.renames_at_restart = {{"C:\\Temp\\stale.bin", kDefault + "\\GLIMFOLD.exe"},
                                      {"C:\\Temp\\other.bin", "C:\\Temp\\moved.bin"}};
  e.fakes.files.due_at_restart = {"C:\\Program Files", "C:\\WINDOWS"};
  e.Install(BuildInstaller(Product()));
  ASSERT_EQ(e.Run(), std::nullopt);
  EXPECT_EQ(e.fakes.files.renames_at_restart.size(), 1u);
  EXPECT_EQ(e.fakes.files.renames_at_restart[0].second, "C:\\Temp\\moved.bin") << "not ours: left";
  EXPECT_TRUE(e.fakes.files.due_at_restart.empty());
  const install::Record r = RecordOf(e);
  for (const char* foreign : {"C:\\Program Files", "C:\\WINDOWS"}) {
    EXPECT_EQ(std::find(r.folders.begin(), r.folders.end(), foreign), r.folders.end()) << foreign;
  }
  e.fakes.files.Restart();
  EXPECT_EQ(e.fakes.files.ReadFile(kDefault + "\\Glimfold.exe"), Product()[0].content);
  EXPECT_TRUE(e.fakes.files.FileExists("C:\\Temp\\stale.bin"));
}

// A signed installer's certificate table comes after the payload; the uninstaller's copy of the
// image must not point at it.
std::string PeImage(uint32_t security_at, uint32_t security_size, uint32_t checksum) {
  std::string image(1024, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + i] = char(v >> (8 * i));
  };
  const size_t pe = 0x80, optional = pe + 24;
  put32(0x3C, pe);
  image.replace(pe, 4, std::string("PE\0\0", 4));
  image[optional] = 0x0B;
  image[optional + 1] = 0x01;
  put32(optional + 64, checksum);
  put32(optional + 92, 16);  // data directories
  put32(optional + 96 + 32, security_at);
  put32(optional + 96 + 36, security_size);
  for (size_t i = 0x200; i < image.size(); ++i) image[i] = char(i * 7);
  return image;
}

TEST(UninstallerImage, ACertificateTableIsClearedAndTheChecksumKeptTrue) {
  const size_t directory = 0x80 + 24 + 96 + 32, checksum_at = 0x80 + 24 + 64;
  struct Case {
    const char* what;
    std::string image;
    size_t size_after;
    bool checksum_set;
  } cases[] = {
      {"no checksum", PeImage(5000, 800, 0), 1024, false},
      {"a checksum", PeImage(5000, 800, 0x1234), 1024, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string image = c.image;
    install::StandAloneImage(image);
    ASSERT_EQ(image.size(), c.size_after);
    EXPECT_EQ(image.substr(directory, 8), std::string(8, '\0'));
    const std::string checksum = image.substr(checksum_at, 4);
    if (c.checksum_set) {
      const uint32_t sum = install::PeChecksum(image, checksum_at);
      EXPECT_EQ(checksum, std::string(reinterpret_cast<const char*>(&sum), 4));
    } else {
      EXPECT_EQ(checksum, std::string(4, '\0'));
    }
    // Everything else is as it was.
    std::string original = c.image.substr(0, c.size_after);
    original.replace(directory, 8, std::string(8, '\0'));
    original.replace(checksum_at, 4, checksum);
    EXPECT_EQ(image, original);
  }
  // An unsigned image, and one that is no PE image, stay as they are.
  for (std::string image : {PeImage(0, 0, 0x1234), std::string(300, 'M')}) {
    const std::string copy = image;
    install::StandAloneImage(image);
    EXPECT_EQ(image, copy);
  }
}

// Words summed with their carries folded, then the size: small cases worked by hand.
TEST(UninstallerImage, PeChecksumFoldsCarriesAndAddsTheSize) {
  struct Case {
    std::string bytes;
    size_t checksum_at;
    uint32_t expected;
  } cases[] = {
      {std::string("\x01\x00\x02\x00", 4), 100, 3 + 4},
      {std::string("\xFF\xFF\x02\x00", 4), 100, 2 + 4},   // 0xFFFF + 2 folds to 2
      {std::string("\x05", 1), 100, 5 + 1},                  // an odd last byte is a word
      {std::string("\x01\x00\xAA\xBB\xCC\xDD\x02\x00", 8), 2, 3 + 8},  // the field counts 0
  };
  for (const Case& c : cases) EXPECT_EQ(install::PeChecksum(c.bytes, c.checksum_at), c.expected);
}

}  // namespace
