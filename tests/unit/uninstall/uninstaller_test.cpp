/*
 * Runs the whole uninstaller against a fake machine and compares what is left on disk, in the
 * registry and in the dialogs with what should be. Machine lays out an installation and writes its
 * record; a test then changes files, record lines, settings or running programs, calls Run, and
 * looks at the outcome and at the fakes. The record in memory and the record file are separate, so
 * a change to the first takes effect only after WriteRecord. Comparing Tree with Removed catches
 * both leftovers and deletions that went too far.
 */
#include "uninstall/uninstaller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/fake/fake_platform.h"
#include "profile/profile.h"
#include "uninstall/path_rules.h"
#include "uninstall/texts.h"

namespace {

namespace fs = std::filesystem;

constexpr char kDefault[] = "C:\\Program Files\\Vantorel\\Glimmerfold DEMO";
// Its parent "C:\\Games" is not there before the installation, so Install records it as a made
// folder and a complete removal has to take it away too.
constexpr char kOther[] = "C:\\Games\\Glimmerfold";
constexpr char kWindows[] = "C:\\WINDOWS";
constexpr char kSettings[] = "C:\\WINDOWS\\GlimfoldDEMO.ini";
constexpr char kRecordFile[] = "C:\\WINDOWS\\UninstallGlimfoldDEMO.dat";
constexpr char kUninstaller[] = "C:\\WINDOWS\\UninstallGlimfoldDEMO.exe";
constexpr char kPrograms[] = "C:\\Profile\\Start Menu\\Programs";
constexpr char kDesktop[] = "C:\\Profile\\Desktop";

// One dialog as it was shown. The question flag tells Ask from Tell, so a test can prove that the
// user was only informed and had no choice to make.
struct Box {
  bool question;
  uninstall::Language language;
  std::string caption, text;
};

// Stands in for the user: it shows nothing, notes each dialog in order and answers at once. The
// tests read the first box as the question or notice and the last one as the final message. A
// machine that runs twice keeps adding to the same list, so it is cleared between runs.
class FakeDialogs : public uninstall::Dialogs {
 public:
  // Given to every question. False stands for No and for closing the box alike.
  bool answer = true;
  std::vector<Box> boxes;
  bool Ask(uninstall::Language language, const std::string& caption, const std::string& text) override {
    boxes.push_back({true, language, caption, text});
    return answer;
  }
  void Tell(uninstall::Language language, const std::string& caption, const std::string& text) override {
    boxes.push_back({false, language, caption, text});
  }
};

// Thrown out of the message pump to end a run half-way. Having a type of its own, it cannot be
// mistaken for an error raised by the uninstaller.
struct Interrupted {};

// The window's pump: calls `on_pump` (when set) each time the uninstaller handles messages.
struct FakePump : install::MessagePump {
  // Empty by default, and tested before the call because calling an empty std::function throws
  // std::bad_function_call.
  std::function<void()> on_pump;
  void HandlePendingMessages() override {
    if (on_pump) on_pump();
  }
};

// A machine with Glimmerfold DEMO installed as the installer leaves it, and the uninstaller
// about to run from the Windows folder.
struct Machine {
  FakePump pump;
  fake::FakePlatform fakes;
  FakeDialogs dialogs;
  // Filled by Folder, File and Install, and kept after it is written so that a test can add lines
  // or alter them.
  install::Record record;
  std::set<std::string> before;  // the machine before the installation
  std::string folder;

  // These folders belong to the system or the user. They are made without being recorded and
  // before Install takes its snapshot, so a removal that deletes one of them shows up as a
  // difference from Removed.
  Machine() {
    for (const char* f : {"C:\\Program Files", "C:\\WINDOWS\\system32", kDesktop, kPrograms}) {
      fakes.files.MakeFolders(f);
    }
  }

  // Records a folder as made by the installation. Install calls it for the parent first, so the
  // record lists folders from the top down and the uninstaller has to find the reverse order by
  // itself.
  void Folder(const std::string& path) {
    fakes.files.MakeFolders(path);
    record.folders.push_back(path);
  }
  // The text names the path, so that no two files of the installation have the same content.
  void File(const std::string& path) {
    fakes.files.WriteFile(path, "bytes of " + path);
    record.files.push_back(path);
  }

  // Installs into `install_folder` in `lang` ("English", "Francais"), with the desktop shortcut.
  void Install(const std::string& install_folder = kDefault, const char* lang = "English") {
    // Has to come before the first folder is made: whatever is in this snapshot is expected to
    // survive the removal.
    before = Tree();
    folder = install_folder;
    // Everything up to the last backslash: "C:\\Games\\Glimmerfold" gives "C:\\Games". The folder
    // must come without a backslash at its end, or the parent would be the folder itself.
    std::string parent = folder.substr(0, folder.find_last_of('\\'));
    Folder(parent);
    Folder(folder);
    Folder(folder + "\\Iso");
    Folder(folder + "\\Shared");
    for (const char* name : profile::kApplicationFiles) File(folder + "\\" + name);
    for (const char* name : profile::kCompanionPrograms) File(std::string("C:\\WINDOWS\\system32\\") + name);
    Folder(std::string(kPrograms) + "\\Vantorel");
    Folder(std::string(kPrograms) + "\\Vantorel\\Glimmerfold DEMO");
    // Each link is noted twice, in the record and under its own key in the settings file. The
    // second note is still there when a test deletes or damages the record.
    for (const profile::Shortcut& row : profile::kShortcuts) {
      std::string link = std::string(row.folder == profile::LinkFolder::kDesktop ? kDesktop
                                                                                 : kPrograms) +
                         row.link_path;
      fakes.files.WriteFile(link, "link");
      record.shortcuts.push_back(link);
      fakes.ini.WriteString(kSettings, "ShortCut", row.settings_key, link);
    }
    fakes.ini.WriteString(kSettings, "Language", "Lang", lang);
    fakes.ini.WriteString(kSettings, "AppPath", "Path", folder);
    // Tests and uninstaller get the values through the fake ini, set above; the file is written
    // separately so that there is something on disk to delete. Its text does not have to match the
    // values.
    fakes.files.WriteFile(kSettings, "[ShortCut]\r\n");
    record.settings.push_back(kSettings);
    auto& entry = fakes.registry.keys[profile::kUninstallKey];
    entry["DisplayName"] = profile::kUninstallDisplayName;
    entry["UninstallString"] = kUninstaller;
    // Comes after the last item is added, since the file holds only what the record had at this
    // moment. The uninstaller's own program is written afterwards and is not a line of the record:
    // its removal is a step of its own.
    WriteRecord();
    fakes.files.WriteFile(kUninstaller, "MZ");
    // A locked file cannot be deleted during the run and is put down for the next start. It is
    // therefore still in the tree afterwards, which is why Removed adds it.
    fakes.files.locked.insert(kUninstaller);  // it is running
  }
  // Writes the whole record anew, with a valid checksum. Lines that a test adds are thus accepted
  // as part of an intact record, and only the rules about paths can stop them.
  void WriteRecord() { install::WriteRecord(fakes.files, kRecordFile, record); }

  // Can be called again on the same machine; files, registry, dialogs and claims carry over from
  // the run before.
  uninstall::Outcome Run() { return uninstall::RunUninstaller(fakes.platform, pump, dialogs); }

  // Every file and folder of the machine, as Windows paths with "/" (drive letter first).
  std::set<std::string> Tree() const {
    // Paths are taken relative to the fake's root, so "C:\\WINDOWS\\x" appears as "C/WINDOWS/x".
    // Only names are gathered: a file whose content changed would go unnoticed, and tests that
    // care about content read the file.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(fakes.files.root())) {
      out.insert(fs::relative(e.path(), fakes.files.root()).generic_string());
    }
    return out;
  }
  bool Exists(const std::string& path) const {
    return fs::exists(fakes.files.UnixPath(path));
  }
  bool EntryExists() const { return fakes.registry.keys.count(profile::kUninstallKey) > 0; }
  // The machine after a complete removal: as before the installation, but for the running
  // uninstaller, which goes at the next start.
  std::set<std::string> Removed() const {
    // Written in the form Tree gives, with "/" and without the colon. It fits only while the
    // uninstaller's file stays where it is; the test in which that file moves aside checks its
    // paths one by one.
    std::set<std::string> t = before;
    t.insert("C/WINDOWS/UninstallGlimfoldDEMO.exe");
    return t;
  }
};

TEST(Uninstaller, RemovesInOrderAndTheEntryLast) {
  Machine m;
  m.Install();
  // One program is listed by its full path and the other by its bare name, and both have to be
  // recognised and ended before any file is touched.
  m.fakes.processes.Add("C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe");
  m.fakes.processes.Add("kelrun.exe");
  // Attached after Install, so that the journal holds only what the uninstaller does.
  fake::Journal journal;
  m.fakes.SetJournal(&journal);
  uninstall::Outcome out = m.Run();

  std::vector<std::string> expected = {"proc.terminate C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe",
                                       "proc.terminate kelrun.exe"};
  for (const std::string& s : m.record.shortcuts) expected.push_back("RemoveFile " + s);
  for (const std::string& f : m.record.files) expected.push_back("RemoveFile " + f);
  const std::string programs = kPrograms;
  // Deepest folders first, because a folder can go only once it is empty. Counting the drive, the
  // depths here are 6, 5, 5, 5, 4 and 3; the three of equal depth keep the order in which they
  // were recorded.
  for (const std::string& f :
       {programs + "\\Vantorel\\Glimmerfold DEMO", std::string(kDefault) + "\\Iso",
        std::string(kDefault) + "\\Shared", programs + "\\Vantorel", std::string(kDefault),
        std::string("C:\\Program Files\\Vantorel")}) {
    expected.push_back("RemoveFolder " + f);
  }
  // The record goes after the items it lists, and the registry entry that names the uninstaller
  // goes last. A run cut short therefore still leaves a list to work from and an entry to start it
  // by.
  expected.push_back(std::string("RemoveFile ") + kSettings);
  expected.push_back(std::string("RemoveFile ") + kRecordFile);
  expected.push_back(std::string("RemoveAtRestart ") + kUninstaller);
  expected.push_back(std::string("DeleteKey ") + profile::kUninstallKey);
  std::vector<std::string> changes;
  // The journal also holds calls that change nothing of interest here. rfind with position 0 is a
  // test for a prefix, and "Remove" covers RemoveFile, RemoveFolder and RemoveAtRestart together.
  for (const std::string& line : journal) {
    if (line.rfind("Remove", 0) == 0 || line.rfind("DeleteKey", 0) == 0 ||
        line.rfind("proc.terminate", 0) == 0) {
      changes.push_back(line);
    }
  }
  EXPECT_EQ(changes, expected);

  EXPECT_EQ(out.kind, uninstall::Outcome::Kind::kRemoved);
  EXPECT_EQ(m.Tree(), m.Removed());
  EXPECT_FALSE(m.EntryExists());
  EXPECT_TRUE(out.at_restart.empty());  // its own file is no news to the user
  // Exactly the question and the final message: a third box would mean that something was reported
  // which the user need not know.
  ASSERT_EQ(m.dialogs.boxes.size(), 2u);
  EXPECT_TRUE(m.dialogs.boxes[0].question);
  EXPECT_EQ(m.dialogs.boxes[0].text, uninstall::kQuestion.english);
  EXPECT_EQ(m.dialogs.boxes[1].text, uninstall::kRemoved.english);
  EXPECT_EQ(m.dialogs.boxes[1].caption, uninstall::kCaption.english);
}

// What a situation leaves and tells.
struct Case {
  const char* name;
  // Works on a finished installation. A row that alters the record in memory has to call
  // WriteRecord itself; a row that damages the record's file must not.
  std::function<void(Machine&)> arrange;     // after the installation, before the run
  std::vector<std::string> stay;             // must still be there
  std::vector<std::string> at_restart;       // told as removed at the next start
  std::vector<std::string> left;             // told as left for the user
  bool damaged = false;                      // told that the record could not be used
};

TEST(Uninstaller, KeepsWhatItDidNotMakeAndNamesWhatItCouldNotRemove) {
  const std::string d = kDefault;
  const std::string guide = d + "\\guide-en.pdf";
  const std::string iso = d + "\\Iso";
  const Case cases[] = {
      {"a file of the user's keeps its folder and the folders above",
       [&](Machine& m) { m.fakes.files.WriteFile(d + "\\Shared\\my notes.txt", "mine"); },
       {d + "\\Shared\\my notes.txt", d + "\\Shared", d, "C:\\Program Files\\Vantorel"},
       {},
       {}},
      {"a file in use goes at the next start, named, and its folder with it",
       [&](Machine& m) { m.fakes.files.locked.insert(guide); },
       {guide, d},
       {guide},
       {}},
      {"a file that cannot be scheduled either is left for the user, named",
       [&](Machine& m) {
         // Neither way out is open: the file cannot be deleted now, nor put down for the next
         // start. The refusal holds for the whole file system, so the uninstaller's own locked
         // file ends up in the left list as well, after the guide.
         m.fakes.files.locked.insert(guide);
         m.fakes.files.refuse_at_restart = true;
       },
       {guide, d},
       {},
       {guide, kUninstaller}},
      {"a recorded file that is now a folder is left alone",
       [&](Machine& m) {
         // The recorded name now leads to a folder with something in it. It is neither deleted as
         // a file nor reported, and its presence keeps the installation folder from going.
         m.fakes.files.RemoveFile(guide);
         m.fakes.files.MakeFolders(guide + "\\inside");
       },
       {guide + "\\inside", d},
       {},
       {}},
      {"a recorded path outside the installation's places is left alone",
       [&](Machine& m) {
         // The same document is entered as a file, a shortcut and a settings file, so each kind of
         // line has to check the path for itself. The notes on the Desktop lie where shortcuts are
         // allowed, which alone must not be enough to have them deleted.
         m.fakes.files.WriteFile("C:\\Documents\\letter.doc", "mine");
         m.record.files.push_back("C:\\Documents\\letter.doc");
         m.record.shortcuts.push_back("C:\\Documents\\letter.doc");
         m.record.shortcuts.push_back("C:\\Profile\\Desktop\\notes.txt");
         m.fakes.files.WriteFile("C:\\Profile\\Desktop\\notes.txt", "mine");
         m.record.settings.push_back("C:\\Documents\\letter.doc");
         m.WriteRecord();
       },
       {"C:\\Documents\\letter.doc", "C:\\Profile\\Desktop\\notes.txt"},
       {},
       {}},
      {"a record naming the system's own folders removes none of them",
       [&](Machine& m) {
         // Once the shortcuts and companion programs are gone, the Desktop and system32 are empty
         // on this machine. Being non-empty would not save them, so they stay only if the rule
         // about protected folders holds.
         for (const char* f : {"C:\\", "C:\\WINDOWS", "C:\\WINDOWS\\system32", kDesktop,
                               kPrograms, "C:\\Profile"}) {
           m.record.folders.push_back(f);
         }
         // Deleted ahead of the run: a recorded file that is no longer there counts as done and
         // appears in neither list.
         m.fakes.files.RemoveFile("C:\\WINDOWS\\system32\\kelrun.exe");
         m.WriteRecord();
       },
       {"C:\\WINDOWS\\system32", kDesktop, kPrograms},
       {},
       {}},
      {"a record that is missing: what the settings file and the product name goes",
       [&](Machine& m) { m.fakes.files.RemoveFile(kRecordFile); },
       {},
       {},
       {},
       true},
      {"a damaged record likewise",
       [&](Machine& m) {
         // One flipped bit leaves the lines that name the items as they were, so it is the
         // checksum alone that turns the record down. The run then has to manage without it and
         // say so.
         std::string text = *m.fakes.files.ReadFile(kRecordFile);
         text[text.size() - 5] ^= 1;  // its End line's CRC-32
         m.fakes.files.WriteFile(kRecordFile, text);
       },
       {},
       {},
       {},
       true},
      {"an unsealed record, its last line cut, of an installation that was killed: its items go",
       [&](Machine& m) {
         // Cutting from "End " takes the seal away, and the text added is a file line that breaks
         // off in the middle of a path. Without a seal the complete lines still count and the
         // record is not called damaged; a seal that does not match, as in the row before, is
         // treated differently.
         std::string text = *m.fakes.files.ReadFile(kRecordFile);
         text.erase(text.find("End "));
         m.fakes.files.WriteFile(kRecordFile, text + "File C:\\Program Fi");
       },
       {},
       {},
       {},
       false},
  };
  // Every row gets a fresh machine, as a run leaves nothing for the next row to work on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.Install();
    c.arrange(m);
    uninstall::Outcome out = m.Run();
    for (const std::string& path : c.stay) EXPECT_TRUE(m.Exists(path)) << path;
    EXPECT_EQ(out.at_restart, c.at_restart);
    EXPECT_EQ(out.left, c.left);
    EXPECT_EQ(out.record_damaged, c.damaged);
    // Checked in every row: whatever has to stay behind, the entry, the settings file, the record,
    // the shortcuts and the empty Iso folder go.
    EXPECT_FALSE(m.EntryExists());
    EXPECT_FALSE(m.Exists(kSettings));
    EXPECT_FALSE(m.Exists(kRecordFile));
    EXPECT_FALSE(m.Exists(iso));
    EXPECT_FALSE(m.Exists("C:\\Profile\\Desktop\\Vantorel Glimmerfold DEMO.lnk"));
    EXPECT_FALSE(m.Exists(std::string(kPrograms) + "\\Vantorel"));
    EXPECT_FALSE(m.Exists("C:\\WINDOWS\\system32\\melrun.exe"));
    // With nothing meant to stay, the whole tree can be compared, which also finds leftovers that
    // no single check names.
    if (c.stay.empty()) {
      EXPECT_EQ(m.Tree(), m.Removed());
    }
    // Every item told is named in the last message, under its heading.
    ASSERT_FALSE(m.dialogs.boxes.empty());
    // The final message is the last box. Searching for a line break followed by the path proves
    // that each name starts a line of its own.
    const std::string& told = m.dialogs.boxes.back().text;
    for (const std::string& path : c.at_restart) EXPECT_NE(told.find("\n" + path), std::string::npos);
    for (const std::string& path : c.left) EXPECT_NE(told.find("\n" + path), std::string::npos);
    // The heading has to be there exactly when its list has entries, so an empty list must not
    // leave a bare heading.
    EXPECT_EQ(told.find(uninstall::kAtRestartIntro.english) != std::string::npos,
              !c.at_restart.empty());
    EXPECT_EQ(told.find(uninstall::kLeftIntro.english) != std::string::npos, !c.left.empty());
    // The note about the record must open the message: position 0 is the only place where this
    // search can succeed.
    EXPECT_EQ(told.rfind(uninstall::kRecordDamaged.english, 0) == 0, c.damaged);
    EXPECT_NE(told.find(uninstall::kRemoved.english), std::string::npos);
    // A folder goes at the next start only with something of ours inside it that goes then.
    for (const std::string& later : m.fakes.files.at_restart) {
      // With the guide in use, the folder "...\\Glimmerfold DEMO" may be put down too, because the
      // guide's path begins with that folder and a backslash. The added backslash keeps a folder
      // whose name merely starts alike from matching.
      bool file_or_own = later == kUninstaller ||
                         std::find(c.at_restart.begin(), c.at_restart.end(), later) !=
                             c.at_restart.end();
      bool holds_one = false;
      for (const std::string& f : c.at_restart) holds_one |= f.rfind(later + "\\", 0) == 0;
      EXPECT_TRUE(file_or_own || holds_one) << later;
    }
  }
}

// A record (sealed by a CRC-32 only) and a settings file (not sealed) that anyone could have
// written: each tampered line is left alone and named, and everything of the product goes all
// the same.
TEST(Uninstaller, TamperedRecordLinesRemoveNothingOutsideTheProduct) {
  const std::string d = kDefault;
  // The default folder lies three names below the drive, so three times ".." leads back to "C:\\".
  // The result begins with the installation folder and ends outside it, which a comparison of
  // beginnings alone would not notice.
  const std::string up = d + "\\..\\..\\..";
  const std::string letter = "C:\\Profile\\Documents\\letter.doc";
  struct Tampered {
    const char* name;
    // Added after the true lines of the installation, so that every row mixes bad lines with good
    // ones and shows that the good ones still count.
    std::vector<std::string> files, folders, shortcuts, settings;
    std::string path_setting;       // the settings file's Path, when set
    std::vector<std::string> stay;  // made before the run, still there after it
    // In the order in which the uninstaller reports them: files before folders.
    std::vector<std::string> refused;
  } cases[] = {
      {"a file climbing to the Windows folder", {up + "\\WINDOWS\\win.ini"}, {}, {}, {}, "",
       {"C:\\WINDOWS\\win.ini"}, {up + "\\WINDOWS\\win.ini"}},
      {"a file climbing to system.ini", {d + "\\Iso\\..\\..\\..\\..\\WINDOWS\\system.ini"}, {}, {},
       {}, "", {"C:\\WINDOWS\\system.ini"}, {d + "\\Iso\\..\\..\\..\\..\\WINDOWS\\system.ini"}},
      {"a file climbing to a user's document", {up + "\\Profile\\Documents\\letter.doc"}, {}, {},
       {}, "", {letter}, {up + "\\Profile\\Documents\\letter.doc"}},
      {"a dot name", {d + "\\.\\..\\..\\..\\Profile\\Documents\\letter.doc"}, {}, {}, {}, "",
       {letter}, {d + "\\.\\..\\..\\..\\Profile\\Documents\\letter.doc"}},
      {"a folder climbing to the user's Desktop", {}, {up + "\\Profile\\Desktop"}, {}, {}, "",
       {kDesktop}, {up + "\\Profile\\Desktop"}},
      {"a drive as a folder makes no place of it", {"C:\\host.txt"}, {"C:"}, {}, {}, "",
       {"C:\\host.txt"}, {"C:\\host.txt", "C:"}},
      {"another drive likewise", {"Z:\\etc\\passwd"}, {"Z:"}, {}, {}, "", {"Z:\\etc\\passwd"},
       {"Z:\\etc\\passwd", "Z:"}},
      {"a drive root", {"C:\\host.txt"}, {"C:\\"}, {}, {}, "", {"C:\\host.txt"},
       {"C:\\host.txt", "C:\\"}},
      {"a \\\\?\\ folder", {letter}, {"\\\\?\\C:\\Profile"}, {}, {}, "", {letter},
       {letter, "\\\\?\\C:\\Profile"}},
      {"a device path", {"\\\\.\\C:\\Profile\\Documents\\letter.doc"}, {}, {}, {}, "", {letter},
       {"\\\\.\\C:\\Profile\\Documents\\letter.doc"}},
      {"a share's root", {}, {"\\\\server\\share"}, {}, {}, "", {}, {"\\\\server\\share"}},
      {"a known folder and the profile are never removed nor places", {letter},
       {"C:\\Profile\\Documents", "C:\\Profile", "C:\\Profile\\Pictures"}, {}, {}, "",
       {letter, "C:\\Profile\\Pictures"},
       {letter, "C:\\Profile\\Documents", "C:\\Profile", "C:\\Profile\\Pictures"}},
      {"a known folder by its short alias", {}, {"C:\\Profile\\DOCUME~1"}, {}, {}, "", {},
       {"C:\\Profile\\DOCUME~1"}},
      {"a folder above the Windows folder's", {}, {"C:\\WINDOWS"}, {}, {}, "", {"C:\\WINDOWS"},
       {"C:\\WINDOWS"}},
      {"an alternate data stream", {d + "\\Glimfold.exe:hidden"}, {}, {}, {}, "", {},
       {d + "\\Glimfold.exe:hidden"}},
      {"a shortcut outside the shell's folders", {}, {}, {letter}, {}, "", {letter}, {letter}},
      {"a shortcut climbing out of them", {}, {},
       {std::string(kDesktop) + "\\..\\Documents\\x.lnk"}, {}, "", {"C:\\Profile\\Documents\\x.lnk"},
       {std::string(kDesktop) + "\\..\\Documents\\x.lnk"}},
      {"another settings file", {}, {}, {}, {"C:\\WINDOWS\\win.ini"}, "", {"C:\\WINDOWS\\win.ini"},
       {"C:\\WINDOWS\\win.ini"}},
      {"Path=C: widens nothing", {letter}, {}, {}, {}, "C:", {letter}, {letter}},
      {"Path=C:\\Profile widens nothing", {letter}, {}, {}, {}, "C:\\Profile", {letter}, {letter}},
      {"Path climbing widens nothing", {letter}, {}, {}, {}, up + "\\Profile", {letter}, {letter}},
  };
  for (const Tampered& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.Install();
    // The items that must survive are made first. Without them a deletion in the wrong place would
    // find nothing and pass unseen.
    for (const std::string& path : c.stay) {
      // A path with a dot is made as a file, one without as a folder.
      if (path.find('.') != std::string::npos && path.rfind("C:\\Profile\\Pictures", 0) != 0) {
        m.fakes.files.WriteFile(path, "not the product's");
      } else {
        m.fakes.files.MakeFolders(path);
      }
    }
    for (const std::string& f : c.files) m.record.files.push_back(f);
    for (const std::string& f : c.folders) m.record.folders.push_back(f);
    for (const std::string& f : c.shortcuts) m.record.shortcuts.push_back(f);
    for (const std::string& f : c.settings) m.record.settings.push_back(f);
    // The same folders as found ones: places neither.
    for (const std::string& f : c.folders) m.record.found.push_back(f);
    // Nothing added above reaches the uninstaller before this call.
    m.WriteRecord();
    // Overwrites the true folder that Install wrote. Rows that leave it empty keep the true one.
    if (!c.path_setting.empty()) m.fakes.ini.WriteString(kSettings, "AppPath", "Path", c.path_setting);
    uninstall::Outcome out = m.Run();
    for (const std::string& path : c.stay) EXPECT_TRUE(m.Exists(path)) << path;
    // Each folder was entered as made and as found. One whose spelling is unsound is refused both
    // times: with "Z:" the list is the file, "Z:" and "Z:" again. One that is well spelt but
    // protected, such as "C:\\Profile", is named only as a made folder, since as a found one it
    // would not be deleted anyway.
    std::vector<std::string> refused = c.refused;
    for (const std::string& f : c.folders) {
      if (!uninstall::IsSoundPath(f)) refused.push_back(f);  // told again as a found folder
    }
    // Compares order and repetitions too, so a line refused once too often also fails.
    EXPECT_EQ(out.refused, refused);
    // The product itself goes, the default folder's files through the recorded folders even
    // when the settings file's Path is refused.
    EXPECT_FALSE(m.Exists(d + "\\Glimfold.exe"));
    EXPECT_FALSE(m.Exists(d));
    EXPECT_FALSE(m.Exists("C:\\WINDOWS\\system32\\kelrun.exe"));
    EXPECT_FALSE(m.Exists(kSettings));
    const std::string& told = m.dialogs.boxes.back().text;
    EXPECT_NE(told.find(uninstall::kRefusedIntro.english), std::string::npos);
    for (const std::string& path : c.refused) EXPECT_NE(told.find("\n" + path), std::string::npos) << path;
  }
}

// The same tampering through other names for the protected folders: a second drive letter onto
// the disk (Wine's Z:), a subst-like drive onto the Windows folder, a link (junction) onto one, a
// folder that reaches the disk's root through a link. Each is judged by what it reaches, left
// alone and named; the product, its companion programs right in the system folder among it,
// goes all the same.
TEST(Uninstaller, ProtectedFoldersAreKnownByWhatTheyAreNotHowTheyAreSpelt) {
  const std::string d = kDefault;
  const std::string letter = "C:\\Profile\\Documents\\letter.doc";
  const std::string win_ini = "C:\\WINDOWS\\win.ini";
  // Lies one folder deeper than the companion programs. Those are deleted from system32 itself,
  // but a folder further down in the Windows tree must not become a place where recorded files may
  // be removed.
  const std::string driver = "C:\\WINDOWS\\system32\\drivers\\beep.sys";
  const std::string notepad = "C:\\WINDOWS\\system32\\notepad.exe";
  struct Case {
    const char* name;
    // Sets up the second names on the fake file system. It is null in rows that use the real
    // paths.
    std::function<void(fake::FakeFileSystem&)> aliases;
    // Found folders were there before the installation. They can make the files recorded below
    // them acceptable but are not deleted themselves, so each row tries to gain a place through
    // one of the two lists or through Path.
    std::vector<std::string> files, folders, found;
    std::string path_setting;       // the settings file's Path, when set
    std::vector<std::string> stay;  // files (with a dot) and folders there before the run
    // A set, since only the names matter here: "S:\\system32" is entered as made and as found but
    // stands here once. A protected found folder such as "Z:\\WINDOWS" is not listed at all; the
    // files below it are.
    std::set<std::string> refused;
  } cases[] = {
      {"another drive letter for the disk", [](auto& f) { f.MapDrive('Z', "C:\\"); },
       {"Z:\\WINDOWS\\win.ini", "Z:\\Profile\\Documents\\letter.doc"},
       {"Z:\\Profile\\Documents", "Z:\\WINDOWS\\Temp"}, {"Z:\\WINDOWS"}, "",
       {win_ini, letter, "C:\\WINDOWS\\Temp"},
       {"Z:\\WINDOWS\\win.ini", "Z:\\Profile\\Documents\\letter.doc", "Z:\\Profile\\Documents",
        "Z:\\WINDOWS\\Temp"}},
      {"Wine's Z: reaching C: through the host's folders",
       [](auto& f) { f.MakeLink("C:\\host\\prefix\\drive_c", "C:\\"); },
       {"C:\\host\\prefix\\drive_c\\WINDOWS\\win.ini",
        "C:\\host\\prefix\\drive_c\\Profile\\Documents\\letter.doc"},
       {}, {"C:\\host", "C:\\host\\prefix\\drive_c\\Profile"}, "", {win_ini, letter},
       {"C:\\host\\prefix\\drive_c\\WINDOWS\\win.ini",
        "C:\\host\\prefix\\drive_c\\Profile\\Documents\\letter.doc"}},
      {"a drive onto the Windows folder", [](auto& f) { f.MapDrive('S', "C:\\WINDOWS"); },
       {"S:\\win.ini", "S:\\system32\\notepad.exe"}, {"S:\\system32"}, {"S:\\system32"}, "",
       {win_ini, notepad}, {"S:\\win.ini", "S:\\system32\\notepad.exe", "S:\\system32"}},
      {"a link in a found folder onto the Windows folder",
       [](auto& f) { f.MakeLink("C:\\Games\\lnk", "C:\\WINDOWS"); },
       {"C:\\Games\\lnk\\win.ini"}, {"C:\\Games\\lnk"}, {"C:\\Games"}, "",
       {win_ini, "C:\\Games\\lnk"}, {"C:\\Games\\lnk\\win.ini", "C:\\Games\\lnk"}},
      {"a found link onto Documents",
       [](auto& f) { f.MakeLink("C:\\Games\\docs", "C:\\Profile\\Documents"); },
       {"C:\\Games\\docs\\letter.doc"}, {}, {"C:\\Games\\docs"}, "", {letter},
       {"C:\\Games\\docs\\letter.doc"}},
      {"a found folder in the Windows folder's tree", nullptr, {driver}, {},
       {"C:\\WINDOWS\\system32\\drivers"}, "", {driver}, {driver}},
      {"a made folder in the Windows folder's tree", nullptr, {}, {"C:\\WINDOWS\\Temp"}, {}, "",
       {"C:\\WINDOWS\\Temp"}, {"C:\\WINDOWS\\Temp"}},
      {"Path onto the Windows folder by another drive", [](auto& f) { f.MapDrive('Z', "C:\\"); },
       {"Z:\\WINDOWS\\win.ini", "Z:\\WINDOWS\\system32\\notepad.exe"}, {}, {}, "Z:\\WINDOWS",
       {win_ini, notepad}, {"Z:\\WINDOWS\\win.ini", "Z:\\WINDOWS\\system32\\notepad.exe"}},
      {"Path onto a folder above the profile's", [](auto& f) { f.MapDrive('Z', "C:\\"); },
       {"Z:\\Public\\Desktop\\x.txt"}, {}, {}, "Z:\\Public", {"C:\\Public\\Desktop\\x.txt"},
       {"Z:\\Public\\Desktop\\x.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.Install();
    // Comes before the items that stay are made, because one of them is the link itself. Making
    // "C:\\Games\\lnk" as a plain folder first would leave no room for the link.
    if (c.aliases) c.aliases(m.fakes.files);
    for (const std::string& path : c.stay) {
      if (path.find('.') != std::string::npos) {
        m.fakes.files.WriteFile(path, "not the product's");
      } else {
        m.fakes.files.MakeFolders(path);
      }
    }
    for (const std::string& f : c.files) m.record.files.push_back(f);
    for (const std::string& f : c.folders) m.record.folders.push_back(f);
    for (const std::string& f : c.found) m.record.found.push_back(f);
    m.WriteRecord();
    if (!c.path_setting.empty()) m.fakes.ini.WriteString(kSettings, "AppPath", "Path", c.path_setting);
    uninstall::Outcome out = m.Run();
    for (const std::string& path : c.stay) EXPECT_TRUE(m.Exists(path)) << path;
    EXPECT_EQ(std::set<std::string>(out.refused.begin(), out.refused.end()), c.refused);
    // Refused lines have a list of their own and must not also be reported as items that could not
    // be removed.
    EXPECT_TRUE(out.left.empty());
    EXPECT_FALSE(m.Exists(d));
    EXPECT_FALSE(m.Exists("C:\\WINDOWS\\system32\\kelrun.exe"));
    EXPECT_FALSE(m.Exists("C:\\WINDOWS\\system32\\melrun.exe"));
    EXPECT_FALSE(m.Exists(kSettings));
    EXPECT_FALSE(m.Exists(kRecordFile));
    EXPECT_FALSE(m.Exists(std::string(kPrograms) + "\\Vantorel"));
    EXPECT_FALSE(m.Exists(std::string(kDesktop) + "\\Vantorel Glimmerfold DEMO.lnk"));
  }
}

// A file of the product in use, recorded under another drive letter for its disk, is due at the
// next start where it really lies: that drive may be gone by then.
TEST(Uninstaller, AFileInUseByAnotherNameIsDueWhereItLies) {
  Machine m;
  m.Install();
  m.fakes.files.MapDrive('Z', "C:\\");
  const std::string guide = std::string(kDefault) + "\\guide-en.pdf";
  // Dropping the two characters "C:" and putting "Z:" in front gives a second name for the same
  // file.
  const std::string by_z = "Z:" + guide.substr(2);
  m.record.files.push_back(by_z);
  // Gives the file a place under its second name. Without this line the Z: path would lie outside
  // every recorded folder.
  m.record.found.push_back("Z:" + std::string(kDefault).substr(2));
  m.WriteRecord();
  // Marked as in use under both names, so that neither way of reaching the file can delete it.
  m.fakes.files.running.insert(by_z);
  m.fakes.files.running.insert(guide);
  uninstall::Outcome out = m.Run();
  // The user is told the names as recorded, each once, even though both mean one file.
  EXPECT_EQ(out.at_restart, (std::vector<std::string>{guide, by_z}));
  // What is put down for the next start uses the C: path in both cases, hence the guide twice. The
  // folders follow from the inside out, after the file that keeps them from being empty, and the
  // uninstaller comes last.
  EXPECT_EQ(m.fakes.files.due_at_restart,
            (std::vector<std::string>{guide, guide, kDefault, "C:\\Program Files\\Vantorel",
                                      kUninstaller}));
  EXPECT_TRUE(out.refused.empty());
}

// With the record missing, the settings file's Path counts only when it is a sound folder that
// none of the kept ones is; the installation folder goes only when it is empty then.
TEST(Uninstaller, TheFallbackRemovesOnlyTheProductsOwnNames) {
  struct Fallback {
    const char* name;
    // Where Install really puts the files. Path can say something else, and the two differ in the
    // last two rows.
    std::string folder;                  // where it was installed
    std::string path_setting;            // what the settings file says
    std::vector<std::string> users;      // the user's files there
    // The row for Pictures keeps even the product's own tray.bmp: when Path names a known folder,
    // the fallback leaves everything in it alone, whatever the file is called.
    std::vector<std::string> stay, gone;
  } cases[] = {
      {"a sound folder: its product files and the folder go", kOther, kOther, {}, {},
       {std::string(kOther) + "\\Glimfold.exe", std::string(kOther) + "\\Iso", kOther}},
      {"with a file of the user's, the folder stays", kOther, kOther,
       {std::string(kOther) + "\\mine.txt"}, {kOther, std::string(kOther) + "\\mine.txt"},
       {std::string(kOther) + "\\Glimfold.exe", std::string(kOther) + "\\Shared"}},
      {"a known folder as Path: nothing of it is touched", "C:\\Profile\\Pictures",
       "C:\\Profile\\Pictures", {"C:\\Profile\\Pictures\\holiday.jpg"},
       {"C:\\Profile\\Pictures\\holiday.jpg", "C:\\Profile\\Pictures\\tray.bmp",
        "C:\\Profile\\Pictures"},
       {}},
      {"installed into Documents: the folder stays even when empty", "C:\\Profile\\Documents",
       "C:\\Profile\\Documents", {}, {"C:\\Profile\\Documents"}, {}},
      {"Path with a backslash at its end, as an earlier installer wrote it", kOther,
       std::string(kOther) + "\\", {}, {},
       {std::string(kOther) + "\\Glimfold.exe", std::string(kOther) + "\\Iso", kOther}},
      {"Path=C:", kDefault, "C:", {}, {"C:\\Glimfold.exe"}, {std::string(kDefault) + "\\Glimfold.exe"}},
  };
  for (const Fallback& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    m.Install(c.folder);
    // Puts a file with a product name at the drive's root, where it would be deleted if "C:" were
    // taken as the installation folder. The same row expects the default folder's program to go,
    // so that folder is searched whatever Path says.
    if (c.path_setting == "C:") m.fakes.files.WriteFile("C:\\Glimfold.exe", "not ours");
    for (const std::string& f : c.users) m.fakes.files.WriteFile(f, "mine");
    m.fakes.ini.WriteString(kSettings, "AppPath", "Path", c.path_setting);
    // Leaves the settings file and the product's known names as the only sources.
    m.fakes.files.RemoveFile(kRecordFile);
    uninstall::Outcome out = m.Run();
    EXPECT_TRUE(out.record_damaged);
    for (const std::string& p : c.stay) EXPECT_TRUE(m.Exists(p)) << p;
    for (const std::string& p : c.gone) EXPECT_FALSE(m.Exists(p)) << p;
    // The companion programs and the Start menu folder do not depend on Path, so they go in every
    // row, even where the installation folder is left untouched.
    EXPECT_FALSE(m.Exists("C:\\WINDOWS\\system32\\kelrun.exe"));
    EXPECT_FALSE(m.Exists(std::string(kPrograms) + "\\Vantorel"));
  }
}

// The running uninstaller's file cannot be deleted, but it moves aside into the Windows folder's
// Temp (by the next free name), which the system empties at the next start; where it cannot
// move, it goes at the next start where it is. Neither is news to the user.
TEST(Uninstaller, ItsOwnRunningFileMovesAsideAtOnce) {
  const std::string temp = "C:\\WINDOWS\\Temp";
  for (bool temp_there : {true, false}) {
    SCOPED_TRACE(temp_there);
    Machine m;
    m.Install();
    // Install marks the file as locked, which here would also keep it from being moved. A running
    // program is different: Windows lets it be renamed but not deleted.
    m.fakes.files.locked.erase(kUninstaller);
    m.fakes.files.running.insert(kUninstaller);
    // Takes the first name, so the uninstaller has to go on to number 1. Writing it also brings
    // the Temp folder into being; in the other round there is none and the move has no target.
    if (temp_there) m.fakes.files.WriteFile(temp + "\\UninstallGlimfoldDEMO0.tmp", "an earlier one");
    uninstall::Outcome out = m.Run();
    EXPECT_TRUE(out.at_restart.empty());
    EXPECT_TRUE(out.left.empty());
    if (temp_there) {
      EXPECT_FALSE(m.Exists(kUninstaller));
      // The content has come along, so the file was moved and not made anew. The next start is
      // then told the new path, since nothing is left at the old one.
      EXPECT_EQ(m.fakes.files.ReadFile(temp + "\\UninstallGlimfoldDEMO1.tmp"), "MZ");
      EXPECT_EQ(m.fakes.files.due_at_restart,
                std::vector<std::string>{temp + "\\UninstallGlimfoldDEMO1.tmp"});
      EXPECT_EQ(m.fakes.files.ReadFile(temp + "\\UninstallGlimfoldDEMO0.tmp"), "an earlier one");
    } else {
      EXPECT_TRUE(m.Exists(kUninstaller));
      EXPECT_EQ(m.fakes.files.due_at_restart, std::vector<std::string>{kUninstaller});
    }
  }
}

TEST(Uninstaller, NoOrClosingTheQuestionChangesNothing) {
  Machine m;
  m.Install(kOther, "Francais");
  m.dialogs.answer = false;
  // A running program that would be ended if anything happened before the answer.
  m.fakes.processes.Add("kelrun.exe");
  // Covers files and folders only, so the registry entry and the programs are checked separately
  // below.
  const std::set<std::string> installed = m.Tree();
  uninstall::Outcome out = m.Run();
  EXPECT_EQ(out.kind, uninstall::Outcome::Kind::kDeclined);
  EXPECT_EQ(m.Tree(), installed);
  EXPECT_TRUE(m.EntryExists());
  EXPECT_TRUE(m.fakes.processes.terminated.empty());
  ASSERT_EQ(m.dialogs.boxes.size(), 1u);  // the question only
  EXPECT_EQ(m.dialogs.boxes[0].language, uninstall::Language::kFrench);
  EXPECT_EQ(m.dialogs.boxes[0].text, uninstall::kQuestion.french);
  EXPECT_EQ(m.dialogs.boxes[0].caption, uninstall::kCaption.french);
}

// While an installation runs (it holds the installers' name), nothing is ended or removed: the
// uninstaller says so in the installation's language; once the name is free it removes.
TEST(Uninstaller, RemovesNothingWhileAnInstallationRuns) {
  for (const char* lang : {"English", "Francais"}) {
    SCOPED_TRACE(lang);
    Machine m;
    m.Install(kOther, lang);
    m.fakes.processes.Add("kelrun.exe");
    // Makes the claim on the installers' name fail, as if another process held it.
    m.fakes.system.held_elsewhere.insert(profile::kSetupMutexName);
    const std::set<std::string> installed = m.Tree();
    uninstall::Outcome out = m.Run();
    EXPECT_EQ(out.kind, uninstall::Outcome::Kind::kInstallationRunning);
    EXPECT_EQ(m.Tree(), installed);
    EXPECT_TRUE(m.EntryExists());
    EXPECT_TRUE(m.fakes.processes.terminated.empty());
    ASSERT_EQ(m.dialogs.boxes.size(), 1u);
    // A notice and not a question: the name is claimed before the user is asked to decide
    // anything.
    EXPECT_FALSE(m.dialogs.boxes[0].question);
    const bool french = std::string(lang) == "Francais";
    EXPECT_EQ(m.dialogs.boxes[0].text, french ? uninstall::kInstallationRunning.french
                                              : uninstall::kInstallationRunning.english);
    EXPECT_EQ(m.dialogs.boxes[0].caption,
              french ? uninstall::kCaption.french : uninstall::kCaption.english);

    // The machine was left whole, so the same one can be used to show that the removal works as
    // soon as the name is free.
    m.fakes.system.held_elsewhere.clear();
    m.dialogs.boxes.clear();
    EXPECT_EQ(m.Run().kind, uninstall::Outcome::Kind::kRemoved);
    // One claim for each run, the unsuccessful one included: the uninstaller tries once and does
    // not wait for the name.
    EXPECT_EQ(m.fakes.system.claims,
              std::vector<std::string>(2, profile::kSetupMutexName));
  }
}

TEST(Uninstaller, NothingInstalledIsToldAndNothingChanged) {
  struct NothingCase {
    const char* name;
    std::function<void(Machine&)> arrange;
  };
  // Settings without a record or a registry entry do not count as an installation. The file stays
  // where it is, but its language is still used for the notice.
  const NothingCase cases[] = {
      {"a clean machine", [](Machine&) {}},
      {"a settings file alone, in French",
       [](Machine& m) {
         m.fakes.ini.WriteString(kSettings, "Language", "Lang", "Francais");
         m.fakes.files.WriteFile(kSettings, "[Language]\r\n");
       }},
  };
  for (const NothingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Machine m;
    c.arrange(m);
    const std::set<std::string> tree = m.Tree();
    uninstall::Outcome out = m.Run();
    EXPECT_EQ(out.kind, uninstall::Outcome::Kind::kNothingInstalled);
    EXPECT_EQ(m.Tree(), tree);
    ASSERT_EQ(m.dialogs.boxes.size(), 1u);
    EXPECT_FALSE(m.dialogs.boxes[0].question);
    // Only the second row sets a language, so its presence tells which text to expect.
    const bool french = m.fakes.ini.Value(kSettings, "Language", "Lang").has_value();
    EXPECT_EQ(m.dialogs.boxes[0].text,
              french ? uninstall::kNothingInstalled.french : uninstall::kNothingInstalled.english);
  }
}

TEST(Uninstaller, ASecondRunFinishesWhatAnInterruptedOneLeft) {
  // The first run is ended at each point where it handles messages in turn.
  int points = 0;
  {
    Machine m;
    m.Install(kOther);
    m.pump.on_pump = [&] { ++points; };
    m.Run();
  }
  // Guards against an empty proof: with no points the loop would not run at all and the test would
  // pass.
  ASSERT_GT(points, 20);
  for (int stop = 1; stop <= points; ++stop) {
    SCOPED_TRACE("ended at point " + std::to_string(stop));
    Machine m;
    m.Install(kOther);
    int calls = 0;
    // The counter is raised before it is compared, so stop 1 ends the run at the first call. The
    // exception leaves Run at that point and the rest of the steps never happen.
    m.pump.on_pump = [&] {
      if (++calls == stop) throw Interrupted();
    };
    EXPECT_THROW(m.Run(), Interrupted);
    // Otherwise the second run would go on calling a function that belongs to the first.
    m.pump.on_pump = nullptr;
    m.dialogs.boxes.clear();
    uninstall::Outcome second = m.Run();
    // Required wherever the first run ended: as long as anything is left to do, the machine must
    // still be recognised as having an installation and not be answered with the notice that there
    // is none. Whether the record counts as damaged is not checked, as it may already be gone.
    EXPECT_EQ(second.kind, uninstall::Outcome::Kind::kRemoved);
    EXPECT_EQ(m.Tree(), m.Removed());
    EXPECT_FALSE(m.EntryExists());
    EXPECT_TRUE(second.left.empty());
  }
}

// A product of 100,000 files in 500 folders (a game's assets): the record is taken whole, each
// file judged by the folders above it, not against every recorded folder.
TEST(Uninstaller, ARecordOfAHundredThousandFilesIsRemovedWhole) {
  Machine m;
  m.Install();
  const std::string data = std::string(kDefault) + "\\Data";
  m.Folder(data);
  // 500 folders with 200 files each give the 100,000 lines, on top of those of the normal
  // installation.
  for (int f = 0; f < 500; ++f) {
    const std::string folder = data + "\\" + std::to_string(f);
    m.Folder(folder);
    for (int i = 0; i < 200; ++i) {
      const std::string file = folder + "\\asset" + std::to_string(i) + ".pak";
      // Only 500 of the files exist. The other 99,500 are lines whose file is gone, and they must
      // not turn up among the items left. This is also why File is not used here, as it would
      // write each one.
      if (i == 0) m.fakes.files.WriteFile(file, "asset");  // the rest went already
      m.record.files.push_back(file);
    }
  }
  m.WriteRecord();
  uninstall::Outcome out = m.Run();
  EXPECT_FALSE(out.record_damaged);
  EXPECT_TRUE(out.refused.empty());
  EXPECT_TRUE(out.left.empty());
  EXPECT_EQ(m.Tree(), m.Removed());
}

// An installer from before the folder box was tidied, given a folder typed with a backslash at
// its end, recorded "...\\Glimmerfold\\\\Glimfold.exe" and wrote "Path=...\\Glimmerfold\\": the
// product goes whole.
TEST(Uninstaller, AnEarlierInstallersDoubledBackslashesNameTheSameItems) {
  Machine m;
  m.Install(kOther);
  // Ends in one backslash, so that adding a second at this length turns
  // "C:\\Games\\Glimmerfold\\Glimfold.exe" into "C:\\Games\\Glimmerfold\\\\Glimfold.exe". The
  // companion programs in the system folder do not begin this way and keep their paths.
  const std::string in_folder = m.folder + "\\";
  for (std::string& file : m.record.files) {
    if (file.rfind(in_folder, 0) == 0) file.insert(in_folder.size(), "\\");
  }
  m.WriteRecord();
  m.fakes.ini.WriteString(kSettings, "AppPath", "Path", in_folder);
  uninstall::Outcome out = m.Run();
  EXPECT_FALSE(out.record_damaged);
  // The rules for sound paths turn down a doubled backslash, so an empty list means that the paths
  // were tidied before they were judged.
  EXPECT_TRUE(out.refused.empty());
  EXPECT_TRUE(out.left.empty());
  EXPECT_EQ(m.Tree(), m.Removed());
}

TEST(Uninstaller, InstallationLanguageComesFromTheSettingsFile) {
  // Only the exact word "Francais" selects French. Another letter case or an empty value falls
  // back to English.
  const std::pair<const char*, uninstall::Language> cases[] = {
      {"English", uninstall::Language::kEnglish},
      {"Francais", uninstall::Language::kFrench},
      {"francais", uninstall::Language::kEnglish},
      {"", uninstall::Language::kEnglish},
  };
  for (const auto& [lang, expected] : cases) {
    fake::FakePlatform fakes;
    fakes.ini.WriteString(kSettings, "Language", "Lang", lang);
    EXPECT_EQ(uninstall::InstallationLanguage(fakes.platform), expected) << lang;
  }
  // The value is French but the file cannot be read. English shows that a failed read is treated
  // like a missing value and does not stop the uninstaller.
  fake::FakePlatform unreadable;
  unreadable.ini.WriteString(kSettings, "Language", "Lang", "Francais");
  unreadable.ini.unreadable.insert(kSettings);
  EXPECT_EQ(uninstall::InstallationLanguage(unreadable.platform), uninstall::Language::kEnglish);
}

TEST(UninstallerTexts, LongListsShowFifteenNamesThenHowManyMore) {
  std::vector<std::string> names;
  // 17 names with room for 15 leave 2, the number in the French closing line; f15 is the last one
  // shown and f16 must not appear.
  for (int i = 1; i <= 17; ++i) names.push_back("C:\\f" + std::to_string(i));
  const std::string fr = uninstall::FinalMessage(uninstall::Language::kFrench, false, names, {});
  EXPECT_NE(fr.find("\nC:\\f15\n... et 2 de plus"), std::string::npos) << fr;
  EXPECT_EQ(fr.find("C:\\f16"), std::string::npos);
  EXPECT_EQ(fr.rfind(uninstall::kRemoved.french, 0), 0u);
  const std::string en = uninstall::FinalMessage(uninstall::Language::kEnglish, true, {}, {"C:\\x"});
  // Fixes the whole layout: the note about the record comes first, then the result, then the
  // heading with its names. Blank lines separate the parts, while a name follows its heading after
  // a single line break. The empty list adds nothing.
  EXPECT_EQ(en, std::string(uninstall::kRecordDamaged.english) + "\n\n" +
                    uninstall::kRemoved.english + "\n\n" + uninstall::kLeftIntro.english +
                    "\nC:\\x");
}

}  // namespace
