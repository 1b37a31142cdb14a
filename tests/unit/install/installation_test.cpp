#include "install/installation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "install/extraction.h"
#include "install/integration.h"
#include "install/processes.h"
#include "payload/inflate.h"
#include "payload/layout.h"
#include "profile/profile.h"
#include "tests/unit/install/fixture.h"
#include "tests/unit/payload/stored_path_cases.h"

// The largest single allocation made while `g_watch_allocations` is set: an entry whose size
// lies past the end of the installer file must not be given memory. And the bytes held through
// operator new at any one time, with their peak: one entry is held at a time.
static bool g_watch_allocations = false;
static size_t g_largest_allocation = 0;
static size_t g_live_bytes = 0;
static size_t g_peak_live_bytes = 0;
constexpr size_t kSizeSlot = alignof(std::max_align_t);  // where each block's size is kept

void* operator new(size_t size) {
  if (g_watch_allocations) g_largest_allocation = std::max(g_largest_allocation, size);
  if (void* p = std::malloc(size + kSizeSlot)) {
    *static_cast<size_t*>(p) = size;
    g_live_bytes += size;
    g_peak_live_bytes = std::max(g_peak_live_bytes, g_live_bytes);
    return static_cast<char*>(p) + kSizeSlot;
  }
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  if (!p) return;
  char* block = static_cast<char*>(p) - kSizeSlot;
  g_live_bytes -= *reinterpret_cast<size_t*>(block);
  std::free(block);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
// The array forms too: a sanitizer's own would not pass through the ones above.
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using installtest::BuildInstaller;
using installtest::BuiltInstaller;
using installtest::PayloadFile;
using installtest::Engine;
using install::Bar;
using install::StatusLine;

const std::string kFolder = profile::kDefaultInstallFolder;
const std::string kMainPath = kFolder + "\\Glimfold.exe";
const std::string kIsoPath = kFolder + "\\Iso\\disc.iso";
const std::string kCompanionPath = "C:\\WINDOWS\\system32\\kelrun.exe";
const std::string kSettings = "C:\\WINDOWS\\GlimfoldDEMO.ini";
const std::string kPrograms = "C:\\Profile\\Start Menu\\Programs";
const std::string kDesktop = "C:\\Profile\\Desktop";

// Bytes that do not compress much, so an entry's compressed size is near its length.
std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  for (char& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = char(seed >> 24);
  }
  return s;
}

std::vector<PayloadFile> ThreeFiles() {
  return {{kMainPath, std::string(5000, 'G')},
          {kIsoPath, Noise(200 * 1024, 7)},
          {kCompanionPath, "companion program"}};
}

// Whether the journal lines starting with each of `prefixes` come in this order.
bool InOrder(const fake::Journal& journal, const std::vector<std::string>& prefixes) {
  size_t at = 0;
  for (const std::string& prefix : prefixes) {
    while (at < journal.size() && journal[at].rfind(prefix, 0) != 0) ++at;
    if (at == journal.size()) return false;
    ++at;
  }
  return true;
}

TEST(DestinationFor, FollowsTheFolderAndTheApplicationFileList) {
  const std::string sys = "C:\\WINDOWS\\system32";
  const std::string other = "C:\\Games\\Glim";
  struct Case {
    std::string folder, stored, expected;
  } cases[] = {
      // The default folder: every stored path as it is, also outside the folder.
      {kFolder, kMainPath, kMainPath},
      {kFolder, kFolder + "\\Docs\\Données été\\a.txt", kFolder + "\\Docs\\Données été\\a.txt"},
      {kFolder, "C:\\WINDOWS\\system32\\kelrun.exe", "C:\\WINDOWS\\system32\\kelrun.exe"},
      {kFolder, "D:\\anything\\else.dat", "D:\\anything\\else.dat"},
      // The same folder in other case or with a trailing backslash is another folder; what is
      // stored under the default folder keeps its place below it.
      {"C:\\program files\\Vantorel\\Glimmerfold DEMO", kMainPath,
       "C:\\program files\\Vantorel\\Glimmerfold DEMO\\Glimfold.exe"},
      {kFolder + "\\", kMainPath, kFolder + "\\\\Glimfold.exe"},
      // Another folder: what is stored under the default folder goes to the same place under it,
      // subfolders kept, whatever the names and the letter case of the stored folder.
      {other, kMainPath, other + "\\Glimfold.exe"},
      {other, kFolder + "\\GLIMFOLD.EXE", other + "\\GLIMFOLD.EXE"},
      {other, kFolder + "\\Iso\\disc.iso", other + "\\Iso\\disc.iso"},
      {other, kFolder + "\\Shared\\Gld.ico", other + "\\Shared\\Gld.ico"},
      {other, kFolder + "\\Docs\\Données été\\a.txt", other + "\\Docs\\Données été\\a.txt"},
      {other, "c:\\PROGRAM FILES\\vantorel\\glimmerfold demo\\x\\y.dat", other + "\\x\\y.dat"},
      // A prefix that does not end at a "\\" is another folder.
      {other, kFolder + "X\\Glimfold.exe", other + "\\Glimfold.exe"},
      {other, kFolder + "X\\readme.txt", sys + "\\readme.txt"},
      {other, kFolder, sys + "\\Glimmerfold DEMO"},
      // Stored elsewhere: listed names (exact case) go into the folder, anything else into the
      // system folder.
      {other, "X:guide-en.pdf", other + "\\guide-en.pdf"},
      {other, "trayfind.bmp", other + "\\trayfind.bmp"},
      {other, "D:\\Elsewhere\\Gld.ico", other + "\\Gld.ico"},
      {other, "D:\\Elsewhere\\GLD.ICO", sys + "\\GLD.ICO"},
      {other, "C:\\Program Files\\Vantorel\\readme.txt", sys + "\\readme.txt"},
      {other, "C:\\WINDOWS\\system32\\kelrun.exe", sys + "\\kelrun.exe"},
      {other, "", sys + "\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(install::DestinationFor(c.stored, c.folder, sys), c.expected)
        << c.folder << " | " << c.stored;
  }
}

TEST(Installation, CompleteRunInstallsRegistersAndClosesInOrder) {
  Engine e;
  BuiltInstaller installer = BuildInstaller(ThreeFiles());
  e.Install(installer);
  e.fakes.registry.keys[profile::kRunKey]["Wait"] = "left by an earlier run";
  e.fakes.processes.Add("melrun.exe");  // stopped first, started again at the end

  ASSERT_EQ(e.Run(), std::nullopt);

  for (const PayloadFile& f : ThreeFiles()) {
    EXPECT_EQ(e.fakes.files.ReadFile(f.stored_path), f.content) << f.stored_path;
  }
  EXPECT_TRUE(e.fakes.files.FolderExists(kFolder + "\\Shared"));
  EXPECT_TRUE(e.view.progress_page_shown);
  EXPECT_EQ(e.view.BarOf(Bar::kFiles).max, 3);
  EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, 3);
  EXPECT_EQ(e.view.BarOf(Bar::kSteps).max, 7);
  EXPECT_EQ(e.view.BarOf(Bar::kSteps).position, 7);
  EXPECT_EQ(e.view.Status(StatusLine::kFiles), "Finished");
  EXPECT_EQ(e.view.Status(StatusLine::kSteps), "Updating Register...");
  EXPECT_EQ(e.finish_calls, 1);
  EXPECT_TRUE(e.failures.empty());

  // Settings, in the order written.
  std::vector<std::vector<std::string>> ini;
  for (const auto& wr : e.fakes.ini.writes) {
    EXPECT_EQ(wr.file, kSettings);
    ini.push_back({wr.section, wr.key, wr.value});
  }
  const std::string menu = kPrograms + "\\Vantorel\\Glimmerfold DEMO\\";
  EXPECT_EQ(ini, (std::vector<std::vector<std::string>>{
                     {"ShortCut", "LnkDESKTOP", kDesktop + "\\Vantorel Glimmerfold DEMO.lnk"},
                     {"ShortCut", "LnkPROGRAMS1", menu + "Glimmerfold DEMO.lnk"},
                     {"ShortCut", "LnkPROGRAMS2", menu + "Platterine DEMO.lnk"},
                     {"ShortCut", "LnkPDFaide", menu + "Manuel aide.lnk"},
                     {"ShortCut", "LnkPDFhelp", menu + "Manual help.lnk"},
                     {"Language", "Lang", "English"},
                     {"AppPath", "Path", kFolder},
                 }));

  // Shortcuts: three properties each; the desktop link and row 2 are one object.
  const auto& saved = e.fakes.shell.saved;
  ASSERT_EQ(saved.size(), 5u);
  const char* targets[] = {"Glimfold.exe", "Glimfold.exe", "glfBurner.exe", "guide-fr.pdf",
                           "guide-en.pdf"};
  for (size_t i = 0; i < saved.size(); ++i) {
    EXPECT_EQ(saved[i].save_path, ini[i][2]);
    EXPECT_EQ(saved[i].path, kFolder + "\\" + targets[i]);
    EXPECT_EQ(saved[i].working_dir, kFolder + "\\");
    EXPECT_EQ(saved[i].icon_path, saved[i].path);
    EXPECT_EQ(saved[i].icon_index, 0);
    EXPECT_EQ(saved[i].properties_set, 3);
  }
  EXPECT_EQ(saved[0].object, saved[1].object);
  EXPECT_EQ(e.fakes.shell.links_created, 4);
  EXPECT_EQ(e.fakes.shell.links_alive, 0);
  EXPECT_TRUE(e.fakes.files.FolderExists(kPrograms + "\\Vantorel\\Glimmerfold DEMO"));

  // Uninstall entry; marker gone; keys closed.
  EXPECT_EQ(e.fakes.registry.Value(profile::kUninstallKey, "DisplayName"),
            "Vantorel Glimmerfold DEMO");
  EXPECT_EQ(e.fakes.registry.Value(profile::kUninstallKey, "UninstallString"),
            "C:\\WINDOWS\\UninstallGlimfoldDEMO.exe");
  EXPECT_EQ(e.fakes.registry.Value(profile::kUninstallKey, "DisplayIcon"),
            kFolder + "\\Glimfold.exe,0");
  EXPECT_EQ(e.fakes.registry.Value(profile::kRunKey, "Wait"), std::nullopt);
  EXPECT_EQ(e.fakes.registry.open_keys, 0);

  // Companion programs from the system folder, owned by the main window, in profile order.
  ASSERT_EQ(e.fakes.shell.opened.size(), 3u);
  EXPECT_EQ(e.fakes.shell.opened[0].file, "C:\\WINDOWS\\system32\\kelrun.exe");
  EXPECT_EQ(e.fakes.shell.opened[1].file, "C:\\WINDOWS\\system32\\melrun.exe");
  EXPECT_EQ(e.fakes.shell.opened[2].file, "C:\\WINDOWS\\system32\\pelrun.exe");
  EXPECT_EQ(e.fakes.shell.opened[0].owner, e.view.owner_window);

  const std::string run_key = profile::kRunKey;
  EXPECT_TRUE(InOrder(e.journal, {"reg.set " + run_key + " Wait", "proc.snapshot",
                                  "proc.terminate melrun.exe", "shell.link", "ini.write",
                                  "reg.set " + std::string(profile::kUninstallKey),
                                  "reg.delete " + run_key + " Wait", "proc.snapshot",
                                  "shell.open C:\\WINDOWS\\system32\\kelrun.exe",
                                  "proc.snapshot", "shell.open C:\\WINDOWS\\system32\\melrun.exe",
                                  "proc.snapshot", "shell.open C:\\WINDOWS\\system32\\pelrun.exe"}))
      << ::testing::PrintToString(e.journal);
}

TEST(Installation, LanguageAndDesktopChoiceShowInTextsAndSettings) {
  struct Case {
    bool french, desktop;
    const char *finished, *registry_text, *lang;
  } cases[] = {
      {false, true, "Finished", "Updating Register...", "English"},
      {true, false, "Terminée", "Mise à jour du Registre...", "Francais"},
  };
  for (const Case& c : cases) {
    Engine e;
    e.Install(BuildInstaller(ThreeFiles()));
    if (c.french) e.view.language = profile::Language::kFrench;
    e.view.desktop = c.desktop;
    ASSERT_EQ(e.Run(), std::nullopt);
    EXPECT_EQ(e.view.Status(StatusLine::kFiles), c.finished);
    EXPECT_EQ(e.view.Status(StatusLine::kSteps), c.registry_text);
    EXPECT_EQ(e.fakes.ini.Value(kSettings, "Language", "Lang"), c.lang);
    EXPECT_EQ(e.fakes.ini.Value(kSettings, "ShortCut", "LnkDESKTOP").has_value(), c.desktop);
    EXPECT_EQ(e.fakes.shell.saved.size(), c.desktop ? 5u : 4u);
    EXPECT_EQ(e.view.BarOf(Bar::kSteps).position, 7);
  }
}

TEST(Installation, EveryStatusLineChangeIsRepaintedAtOnce) {
  Engine e;
  e.Install(BuildInstaller(ThreeFiles()));
  e.view.language = profile::Language::kFrench;
  ASSERT_EQ(e.Run(), std::nullopt);
  EXPECT_EQ(e.view.paints, (std::vector<std::string>{
                               "files=Création de dossier...", "files repaint",
                               "window repaint", "window repaint",  // after each subfolder
                               "files=Installation en cours...", "window repaint",
                               "files=", "window repaint",
                               "files=Terminée", "window repaint",
                               // steps: a repaint after each of the two language tests.
                               "window repaint", "steps=Création des raccourcis", "window repaint",
                               "window repaint", "steps=Mise à jour du Registre...",
                               "window repaint"}));
}

TEST(Installation, OtherFolderKeepsTheTreeBelowItAndTheRestGoesToTheSystemFolder) {
  Engine e;
  const std::string folder = "C:\\Games\\Glim";
  e.view.folder = folder;
  e.Install(BuildInstaller({{kMainPath, "main"},
                            {kIsoPath, "iso"},
                            {kFolder + "\\Docs\\Été\\a.txt", "deep"},
                            {kCompanionPath, "companion"}}));
  ASSERT_EQ(e.Run(), std::nullopt);
  EXPECT_EQ(e.failures.files, std::vector<std::string>{});
  EXPECT_EQ(e.fakes.files.ReadFile(folder + "\\Glimfold.exe"), "main");
  EXPECT_EQ(e.fakes.files.ReadFile(folder + "\\Iso\\disc.iso"), "iso");
  EXPECT_EQ(e.fakes.files.ReadFile(folder + "\\Docs\\Été\\a.txt"), "deep");
  EXPECT_EQ(e.fakes.files.ReadFile(kCompanionPath), "companion");
  EXPECT_FALSE(e.fakes.files.FileExists("C:\\WINDOWS\\system32\\disc.iso"));
  EXPECT_TRUE(e.fakes.files.FolderExists(folder + "\\Iso"));
  EXPECT_TRUE(e.fakes.files.FolderExists(folder + "\\Shared"));
  EXPECT_EQ(e.fakes.files.ReadFile(kMainPath), std::nullopt);
  EXPECT_EQ(e.fakes.registry.Value(profile::kUninstallKey, "DisplayIcon"),
            folder + "\\Glimfold.exe,0");
}

// Each fault with what ran, what stayed, where the bars stand and what the user is told.
struct FaultCase {
  const char* name;
  std::function<void(Engine&, BuiltInstaller&)> set_up;
  std::optional<std::string> error;  // the text of the error box; nullopt: the run ends normally
  std::vector<std::string> failed_files;
  std::vector<std::string> failed_shortcuts;
  int files_position;
  int steps_position;
  std::function<void(Engine&)> also = {};
};

// Changes the compressed size in entry `index`'s header (0-based) by `delta` bytes.
void AddToCompressedSize(BuiltInstaller& b, size_t index, int delta) {
  auto* at = reinterpret_cast<uint8_t*>(&b.bytes[b.header_offsets[index] + 520]);
  payload::WriteU32(at, payload::ReadU32(at) + uint32_t(delta));
}

TEST(Installation, FaultMatrix) {
  const std::string menu = kPrograms + "\\Vantorel\\Glimmerfold DEMO\\";
  const FaultCase cases[] = {
      {"Run key missing",
       [](Engine& e, BuiltInstaller&) { e.fakes.registry.RemoveRunKey(); },
       std::nullopt, {}, {}, 3, 7,
       [](Engine& e) { EXPECT_EQ(e.fakes.registry.keys.count(profile::kRunKey), 0u); }},
      {"marker write refused",
       [](Engine& e, BuiltInstaller&) { e.fakes.registry.refuse_write.insert("Wait"); },
       "Failed to set data for 'Wait'", {}, {}, 0, 0,
       [](Engine& e) {
         EXPECT_EQ(e.fakes.processes.snapshots, 0);
         EXPECT_TRUE(e.fakes.files.created.empty());
         EXPECT_FALSE(e.view.progress_page_shown);
         EXPECT_EQ(e.fakes.registry.open_keys, 0);
       }},
      {"a companion program that will not end",
       [](Engine& e, BuiltInstaller&) {
         e.fakes.processes.Add("KELRUN.EXE");
         e.fakes.processes.unkillable.insert("KELRUN.EXE");
       },
       std::nullopt, {}, {}, 3, 7,
       [](Engine& e) {
         EXPECT_EQ(e.failures.programs, (std::vector<std::string>{"kelrun.exe"}));
         ASSERT_EQ(e.fakes.shell.opened.size(), 2u);  // not started a second time
         EXPECT_EQ(e.fakes.shell.opened[0].file, "C:\\WINDOWS\\system32\\melrun.exe");
       }},
      {"a companion program started anew from another folder by another program",
       [](Engine& e, BuiltInstaller&) {
         e.fakes.processes.Add("C:\\Tools\\kelrun.exe");
         e.fakes.processes.restarted_as["C:\\Tools\\kelrun.exe"] = "C:\\Tools\\kelrun.exe";
         e.fakes.processes.restart_after = 2;
       },
       std::nullopt, {}, {}, 3, 7,
       [](Engine& e) {
         EXPECT_EQ(e.failures.programs, (std::vector<std::string>{"kelrun.exe"}));
         ASSERT_EQ(e.fakes.shell.opened.size(), 2u);  // the installed one is not started beside it
         EXPECT_EQ(e.fakes.shell.opened[0].file, "C:\\WINDOWS\\system32\\melrun.exe");
       }},
      {"a companion program started again by another program while the files are written",
       [](Engine& e, BuiltInstaller&) {
         e.fakes.processes.Add("kelrun.exe");
         e.view.on_messages = [&e] {
           if (e.view.progress_page_shown && !e.fakes.processes.Listed("C:\\Tools\\kelrun.exe"))
             e.fakes.processes.Add("C:\\Tools\\kelrun.exe");
         };
       },
       std::nullopt, {}, {}, 3, 7,
       [](Engine& e) {
         // Ended before the files, running again at the end: named, and not started beside it.
         EXPECT_EQ(e.failures.programs, (std::vector<std::string>{"kelrun.exe"}));
         ASSERT_EQ(e.fakes.shell.opened.size(), 2u);
         EXPECT_EQ(e.fakes.shell.opened[0].file, "C:\\WINDOWS\\system32\\melrun.exe");
       }},
      // Cut, with a trailer after the cut: no entry is read past its start.
      {"payload cut inside entry 2",
       [](Engine&, BuiltInstaller& b) {
         b.bytes.resize(b.header_offsets[1] + 532 + 100);
         b.bytes += installtest::Trailer(b.entry_count, b.payload_start);
       },
       std::nullopt, {kIsoPath}, {}, 1, 7,
       [](Engine& e) {
         EXPECT_EQ(e.failures.unread_first, 3);
         EXPECT_EQ(e.failures.unread_last, 3);
         EXPECT_EQ(e.fakes.files.ReadFile(kIsoPath), std::nullopt);
         EXPECT_EQ(e.fakes.files.ReadFile(kCompanionPath), std::nullopt);
         EXPECT_EQ(e.view.Status(StatusLine::kFiles), "Finished");
       }},
      {"payload cut inside the header of entry 3",
       [](Engine&, BuiltInstaller& b) {
         b.bytes.resize(b.header_offsets[2] + 100);
         b.bytes += installtest::Trailer(b.entry_count, b.payload_start);
       },
       std::nullopt, {}, {}, 2, 7,
       [](Engine& e) {
         EXPECT_EQ(e.failures.unread_first, 3);
         EXPECT_EQ(e.failures.unread_last, 3);
       }},
      {"entry count beyond the entries present",
       [](Engine&, BuiltInstaller& b) { b.entry_count = 6; },
       std::nullopt, {}, {}, 3, 7,
       [](Engine& e) {
         EXPECT_EQ(e.failures.unread_first, 4);
         EXPECT_EQ(e.failures.unread_last, 6);
       }},
      {"entries left over after the last counted one",
       [](Engine&, BuiltInstaller& b) { b.entry_count = 2; },
       std::nullopt, {}, {}, 2, 7,
       [](Engine& e) {
         EXPECT_EQ(e.failures.damaged_after, 2);
         EXPECT_EQ(e.failures.unread_first, 0);
         EXPECT_EQ(e.fakes.files.ReadFile(kCompanionPath), std::nullopt);
       }},
      {"the last entry's size stops short of the trailer",
       [](Engine&, BuiltInstaller& b) { AddToCompressedSize(b, 2, -10); },
       std::nullopt, {kCompanionPath}, {}, 3, 7,
       [](Engine& e) { EXPECT_EQ(e.failures.damaged_after, 3); }},
      {"a size that leads the walk astray",
       [](Engine&, BuiltInstaller& b) { AddToCompressedSize(b, 1, 1); },
       std::nullopt, {}, {}, 2, 7,
       [](Engine& e) {
         // Entry 3's header is read one byte late: its path starts ":\WINDOWS", which breaks the
         // stored-path rule and ends the walk; nothing is written for it.
         EXPECT_EQ(e.failures.unread_first, 3);
         EXPECT_EQ(e.failures.unread_last, 3);
         EXPECT_EQ(e.failures.damaged_after, std::nullopt);
         // The record (written ahead), entries 1 and 2, then the uninstaller.
         EXPECT_EQ(e.fakes.files.created,
                   (std::vector<std::string>{"C:\\WINDOWS\\UninstallGlimfoldDEMO.dat",
                                             kMainPath, kIsoPath,
                                             "C:\\WINDOWS\\UninstallGlimfoldDEMO.exe"}));
       }},
      {"CRC mismatch",
       [](Engine&, BuiltInstaller& b) {
         auto files = ThreeFiles();
         files[1].wrong_crc = true;
         b = BuildInstaller(files);
       },
       std::nullopt, {kIsoPath}, {}, 3, 7,
       [](Engine& e) { EXPECT_EQ(e.fakes.files.ReadFile(kIsoPath), ThreeFiles()[1].content); }},
      {"destination locked",
       [](Engine& e, BuiltInstaller&) { e.fakes.files.locked.insert(kMainPath); },
       std::nullopt, {kMainPath}, {}, 3, 7},
      {"destination folder cannot be made",
       [](Engine& e, BuiltInstaller& b) {
         b = BuildInstaller({{"C:\\Nowhere\\x.dat", "x"}, {kMainPath, "main"}});
         e.fakes.files.uncreatable_folders.insert("C:\\Nowhere");
       },
       std::nullopt, {"C:\\Nowhere\\x.dat"}, {}, 2, 7},
      {"written file cannot be read back",
       [](Engine& e, BuiltInstaller&) { e.fakes.files.unopenable.insert(kCompanionPath); },
       std::nullopt, {kCompanionPath}, {}, 2, 7},
      {"installer file cannot be opened",
       [](Engine& e, BuiltInstaller&) {
         e.fakes.files.unopenable.insert(e.fakes.system.module_file);
       },
       "Cannot open file \"C:\\Setup\\extractor.exe\". Access is denied.", {}, {}, 0, 0,
       [](Engine& e) {
         EXPECT_EQ(e.view.Status(StatusLine::kFiles), "Installation in progress...");
         EXPECT_EQ(e.fakes.shell.links_created, 0);
         EXPECT_TRUE(e.fakes.files.FolderExists(kFolder + "\\Iso"));
       }},
      {"payload start out of reach",
       [](Engine&, BuiltInstaller& b) { b.payload_start = 0x80000000u; },
       "Cannot move to offset 2147483648 in file \"C:\\Setup\\extractor.exe\".", {}, {}, 0, 0,
       [](Engine& e) {
         EXPECT_EQ(e.fakes.files.open_files, 0);
         EXPECT_EQ(e.view.Status(StatusLine::kFiles), "Installation in progress...");
       }},
      {"no entries",
       [](Engine&, BuiltInstaller& b) { b.entry_count = -1; },
       std::nullopt, {}, {}, 0, 7,
       [](Engine& e) {
         EXPECT_TRUE(e.fakes.files.FolderExists(kFolder + "\\Shared"));
         EXPECT_EQ(e.view.Status(StatusLine::kFiles), "Finished");
       }},
      {"first shell link cannot be had",
       [](Engine& e, BuiltInstaller&) { e.fakes.shell.fail_create_from = 1; },
       "Unable to create a shell link object", {}, {}, 3, 0,
       [](Engine& e) {
         EXPECT_TRUE(e.fakes.ini.writes.empty());
         EXPECT_EQ(e.view.Status(StatusLine::kSteps), "Create short cut");
         EXPECT_TRUE(e.fakes.shell.opened.empty());
       }},
      {"third shell link cannot be had",
       [](Engine& e, BuiltInstaller&) { e.fakes.shell.fail_create_from = 3; },
       "Unable to create a shell link object", {}, {}, 3, 3,
       [](Engine& e) { EXPECT_EQ(e.fakes.ini.writes.size(), 3u); }},
      {"a shortcut save fails",
       [menu](Engine& e, BuiltInstaller&) {
         e.fakes.shell.fail_saves.insert(menu + "Manual help.lnk");
       },
       std::nullopt, {}, {menu + "Manual help.lnk"}, 3, 7,
       [menu](Engine& e) {
         EXPECT_EQ(e.fakes.ini.Value(kSettings, "ShortCut", "LnkPDFhelp"), menu + "Manual help.lnk");
       }},
      {"a shortcut's icon is refused: saved all the same, and told",
       [](Engine& e, BuiltInstaller&) { e.fakes.shell.refuse_icons.insert(kFolder + "\\glfBurner.exe"); },
       std::nullopt, {}, {}, 3, 7,
       [menu](Engine& e) {
         ASSERT_EQ(e.fakes.shell.saved.size(), 5u);
         const auto& burner = e.fakes.shell.saved[2];  // after the desktop and main program ones
         EXPECT_EQ(burner.save_path, menu + "Platterine DEMO.lnk");
         EXPECT_EQ(burner.path, kFolder + "\\glfBurner.exe");
         EXPECT_EQ(burner.icon_path, "");
         EXPECT_EQ(e.failures.shortcuts_incomplete,
                   std::vector<std::string>{menu + "Platterine DEMO.lnk"});
       }},
      {"the main program's target is refused: both of its shortcuts fail",
       [](Engine& e, BuiltInstaller&) { e.fakes.shell.refuse_paths.insert(kMainPath); },
       std::nullopt, {}, {kDesktop + "\\Vantorel Glimmerfold DEMO.lnk", menu + "Glimmerfold DEMO.lnk"},
       3, 7,
       [](Engine& e) { EXPECT_EQ(e.fakes.shell.saved.size(), 3u); }},
      {"the working folder is refused: every shortcut is saved without it, and told",
       [](Engine& e, BuiltInstaller&) { e.fakes.shell.refuse_working_dirs.insert(kFolder + "\\"); },
       std::nullopt, {}, {}, 3, 7,
       [menu](Engine& e) {
         EXPECT_EQ(e.fakes.shell.saved.size(), 5u);
         EXPECT_EQ(e.failures.shortcuts_incomplete,
                   (std::vector<std::string>{kDesktop + "\\Vantorel Glimmerfold DEMO.lnk",
                                             menu + "Glimmerfold DEMO.lnk",
                                             menu + "Platterine DEMO.lnk",
                                             menu + "Manuel aide.lnk", menu + "Manual help.lnk"}));
         EXPECT_EQ(e.fakes.ini.writes.size(), 7u);
       }},
      {"desktop folder cannot be located",
       [](Engine& e, BuiltInstaller&) {
         e.fakes.shell.folders.erase(platform::SpecialFolder::kDesktopDirectory);
       },
       std::nullopt, {}, {"Vantorel Glimmerfold DEMO.lnk"}, 3, 7,
       [](Engine& e) {
         EXPECT_EQ(e.fakes.ini.Value(kSettings, "ShortCut", "LnkDESKTOP"), std::nullopt);
         EXPECT_EQ(e.fakes.shell.saved.size(), 4u);
       }},
      {"settings file refuses the first write",
       [](Engine& e, BuiltInstaller&) { e.fakes.ini.refuse_all = true; },
       "Unable to write to " + kSettings, {}, {}, 3, 0},
      {"settings file refuses the folder value",
       [](Engine& e, BuiltInstaller&) { e.fakes.ini.refuse_keys.insert("Path"); },
       "Unable to write to " + kSettings, {}, {}, 3, 6,
       [](Engine& e) { EXPECT_EQ(e.fakes.ini.writes.size(), 6u); }},
      {"uninstall key cannot be created",
       [](Engine& e, BuiltInstaller&) {
         e.fakes.registry.refuse_open.insert(profile::kUninstallKey);
       },
       "Failed to set data for 'DisplayName'", {}, {}, 3, 6,
       [](Engine& e) {
         EXPECT_EQ(e.view.Status(StatusLine::kSteps), "Updating Register...");
         EXPECT_EQ(e.fakes.ini.writes.size(), 7u);
         EXPECT_EQ(e.fakes.shell.saved.size(), 5u);
       }},
      {"uninstall value refused",
       [](Engine& e, BuiltInstaller&) { e.fakes.registry.refuse_write.insert("DisplayIcon"); },
       "Failed to set data for 'DisplayIcon'", {}, {}, 3, 6,
       [](Engine& e) { EXPECT_EQ(e.fakes.registry.open_keys, 0); }},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    BuiltInstaller installer = BuildInstaller(ThreeFiles());
    c.set_up(e, installer);
    e.Install(installer);
    EXPECT_EQ(e.Run(), c.error);
    EXPECT_EQ(e.finish_calls, c.error ? 0 : 1);
    EXPECT_EQ(e.failures.files, c.failed_files);
    EXPECT_EQ(e.failures.shortcuts, c.failed_shortcuts);
    EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, c.files_position);
    EXPECT_EQ(e.view.BarOf(Bar::kSteps).position, c.steps_position);
    // Whether the installation ends or stops, the marker goes.
    EXPECT_EQ(e.fakes.registry.Value(profile::kRunKey, "Wait"), std::nullopt);
    if (c.also) c.also(e);
  }
}

// An installation that must stop half-way deletes its marker and starts again the companion
// programs it ended (only those), before the error reaches the user; the files stay.
TEST(Installation, StoppedInstallationRemovesTheMarkerAndRestartsTheEndedCompanions) {
  struct Case {
    const char* name;
    std::function<void(Engine&)> set_up;
    std::string error;
  } cases[] = {
      {"installer file cannot be opened",
       [](Engine& e) { e.fakes.files.unopenable.insert(e.fakes.system.module_file); },
       "Cannot open file \"C:\\Setup\\extractor.exe\". Access is denied."},
      {"payload start cannot be reached",
       [](Engine& e) { e.context.place.payload_start = 0x80000000u; },
       "Cannot move to offset 2147483648 in file \"C:\\Setup\\extractor.exe\"."},
      {"settings file cannot be written",
       [](Engine& e) { e.fakes.ini.refuse_all = true; }, "Unable to write to " + kSettings},
      {"uninstall key cannot be made",
       [](Engine& e) { e.fakes.registry.refuse_open.insert(profile::kUninstallKey); },
       "Failed to set data for 'DisplayName'"},
      {"no shell link object",
       [](Engine& e) { e.fakes.shell.fail_create_from = 2; }, "Unable to create a shell link object"},
  };
  const std::string run_key = profile::kRunKey;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    e.Install(BuildInstaller(ThreeFiles()));
    e.fakes.processes.Add("kelrun.exe");
    e.fakes.processes.Add("pelrun.exe");
    e.fakes.processes.Add("Glimfold.exe");  // the main program is not started again
    c.set_up(e);
    EXPECT_EQ(e.Run(), c.error);
    EXPECT_EQ(e.finish_calls, 0);
    EXPECT_EQ(e.fakes.registry.Value(profile::kRunKey, "Wait"), std::nullopt);
    ASSERT_EQ(e.fakes.shell.opened.size(), 2u);  // melrun.exe was not running before
    EXPECT_EQ(e.fakes.shell.opened[0].file, "C:\\WINDOWS\\system32\\kelrun.exe");
    EXPECT_EQ(e.fakes.shell.opened[1].file, "C:\\WINDOWS\\system32\\pelrun.exe");
    EXPECT_EQ(e.fakes.shell.opened[0].owner, e.view.owner_window);
    EXPECT_TRUE(InOrder(e.journal, {"reg.set " + run_key + " Wait", "proc.terminate kelrun.exe",
                                    "proc.terminate pelrun.exe", "reg.delete " + run_key + " Wait",
                                    "shell.open C:\\WINDOWS\\system32\\kelrun.exe",
                                    "shell.open C:\\WINDOWS\\system32\\pelrun.exe"}))
        << ::testing::PrintToString(e.journal);
    EXPECT_TRUE(e.view.progress_page_shown);
  }
}

TEST(Installation, ClickHandledMidRunNeitherStopsItNorStartsASecondOne) {
  Engine e;
  e.Install(BuildInstaller(ThreeFiles()));
  int nested_finishes = 0;
  e.view.on_messages = [&] {
    // A second click on Next meanwhile starts nothing.
    install::Context again = e.context;
    again.finish = [&](const install::Failures&) { ++nested_finishes; };
    install::RunInstallation(again);
  };
  ASSERT_EQ(e.Run(), std::nullopt);
  EXPECT_GT(e.view.message_calls, 0);
  EXPECT_EQ(nested_finishes, 0);
  EXPECT_EQ(e.finish_calls, 1);
  EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, 3);
  EXPECT_EQ(e.view.BarOf(Bar::kSteps).position, 7);
  EXPECT_EQ(e.fakes.shell.opened.size(), 3u);
  EXPECT_EQ(e.fakes.files.ReadFile(kCompanionPath), "companion program");
}

// A trailer that counts no entries (or fewer) reads nothing from the payload, whatever its start;
// a payload that is not empty then is told as damage after entry 0, an empty one is sound.
TEST(Extraction, CountOfZeroOrLessReadsNothingAndTellsAPayloadThatHoldsEntries) {
  const BuiltInstaller three = BuildInstaller(ThreeFiles());
  const BuiltInstaller none = BuildInstaller({});
  const uint32_t trailer_at = uint32_t(three.bytes.size() - payload::kTrailerSize);
  struct Case {
    const char* what;
    const BuiltInstaller& installer;
    int32_t count;
    uint32_t start;
    std::optional<int32_t> damaged_after;
  } cases[] = {
      {"no entries counted over three", three, 0, three.payload_start, 0},
      {"a negative count over three", three, -7, three.payload_start, 0},
      {"the lowest count over three", three, INT32_MIN, three.payload_start, 0},
      {"no entries, payload start 0", three, 0, 0, 0},
      {"no entries, payload start past the file", three, 0, 0x7FFFFFFF, 0},
      // No position from 2 GiB on can be set in the installer's file.
      {"no entries, payload start at 2 GiB", three, 0, 0x80000000u, 0},
      {"a negative count, the highest payload start", three, -1, 0xFFFFFFFFu, 0},
      {"no entries, payload start at the trailer", three, 0, trailer_at, std::nullopt},
      {"an empty payload", none, 0, none.payload_start, std::nullopt},
      {"an empty payload, a negative count", none, -1, none.payload_start, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine e;
    BuiltInstaller b = c.installer;
    b.entry_count = c.count;
    b.payload_start = c.start;
    e.Install(b);
    install::Failures failures;
    install::RunExtraction(e.context, failures);
    EXPECT_EQ(failures.damaged_after, c.damaged_after);
    EXPECT_EQ(failures.empty(), !c.damaged_after.has_value());
    EXPECT_EQ(failures.unread_first, 0);
    EXPECT_TRUE(failures.files.empty());
    EXPECT_TRUE(e.fakes.files.ReadsOf(e.fakes.system.module_file).empty());
    EXPECT_EQ(e.fakes.files.ReadFile(kMainPath), std::nullopt);
    EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, 0);
  }
}

// An entry whose stored path breaks the rule is nowhere to write: nothing is made for it or for
// any later entry (told as one range of the installer file), whatever the installation folder.
TEST(Extraction, StoredPathRuleEndsTheWalk) {
  for (const std::string& folder : {kFolder, std::string("C:\\Games\\Glim")}) {
    for (const storedpathcases::Case& c : storedpathcases::Cases()) {
      SCOPED_TRACE(folder + " | " + c.path);
      Engine e;
      e.view.folder = folder;
      e.Install(BuildInstaller({{kMainPath, "main"}, {c.path, "payload"}, {kCompanionPath, "c"}}));
      install::Failures failures;
      install::RunExtraction(e.context, failures);
      if (c.fault == payload::PathFault::kNone) {
        EXPECT_EQ(failures.unread_first, 0);
        EXPECT_EQ(e.fakes.files.created.size(), 3u - failures.files.size());
        continue;
      }
      EXPECT_EQ(failures.unread_first, 2);
      EXPECT_EQ(failures.unread_last, 3);
      EXPECT_TRUE(failures.files.empty());
      EXPECT_EQ(e.fakes.files.created.size(), 1u);
      EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, 1);
    }
  }
}

// The shell takes some 20 ms to save a shortcut or start a program: the window answers after
// each of them, before the next.
TEST(Installation, WindowAnswersAfterEachShortcutAndEachCompanionStart) {
  Engine e;
  e.Install(BuildInstaller(ThreeFiles()));
  e.view.on_messages = [&] { e.journal.push_back("messages"); };
  ASSERT_EQ(e.Run(), std::nullopt);
  int slow_calls = 0;
  bool unanswered = false;
  for (const std::string& line : e.journal) {
    if (line == "messages") {
      unanswered = false;
    } else if (line.rfind("shell.save", 0) == 0 || line.rfind("shell.open", 0) == 0) {
      EXPECT_FALSE(unanswered) << "no messages handled before " << line;
      unanswered = true;
      ++slow_calls;
    }
  }
  EXPECT_FALSE(unanswered) << "no messages handled after the last one";
  EXPECT_EQ(slow_calls, 8);  // five shortcuts, three companion programs
}

// The wait counts the steady tick, handling messages all along, and ends once the time is up.
TEST(DelayWithMessages, WaitsOnTheSteadyTick) {
  {
    installtest::RecordingView view;
    fake::FakeClock clock;
    clock.step = 1;
    install::DelayWithMessages(view, clock, 50);
    EXPECT_GE(clock.Peek(), 50);
    EXPECT_LE(view.message_calls, 51);
    EXPECT_GE(view.message_calls, 20);
  }
  // Nothing to wait for: the messages are handled once all the same.
  installtest::RecordingView view;
  fake::FakeClock clock;
  install::DelayWithMessages(view, clock, 0);
  EXPECT_EQ(view.message_calls, 1);
}

TEST(Extraction, BigEntryIsReadInChunksWithMessagesHandledByTime) {
  Engine e;
  const std::string big = Noise(3 * 1024 * 1024 + 123, 11);
  e.Install(BuildInstaller({{kMainPath, big}}));
  e.fakes.clock.step = 20;  // each look at the clock finds 20 ms gone
  std::vector<int64_t> pumps;
  e.view.on_messages = [&] { pumps.push_back(e.fakes.clock.Peek()); };
  install::Failures failures;
  install::RunExtraction(e.context, failures);

  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(e.fakes.files.ReadFile(kMainPath), big);
  // The header, then a handful of chunks straight into the entry's buffer.
  auto reads = e.fakes.files.ReadsOf(e.fakes.system.module_file);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads[0].first, 532u);
  size_t chunks = 0;
  for (size_t i = 1; i < reads.size(); ++i) {
    EXPECT_LE(reads[i].first, install::kReadChunkBytes);
    ++chunks;
  }
  EXPECT_LE(chunks, big.size() / install::kReadChunkBytes + 2);
  // Messages before and after the entry and, while reading, whenever the interval has passed.
  EXPECT_GE(pumps.size(), 2 + chunks / 3);
  for (size_t i = 1; i < pumps.size(); ++i) {
    EXPECT_LE(pumps[i] - pumps[i - 1], install::kPumpIntervalMs + 2 * 20) << i;
  }
}

// Inside one entry too, while it is inflated and while it is read back for its check, the window
// answers by the clock. Time passes here only with the bytes moved: 10 ms per MiB.
TEST(Extraction, MessagesAreHandledInsideAnEntryWhileInflatingAndChecking) {
  Engine e;
  const std::string big = Noise(8 * 1024 * 1024 + 7, 12);
  e.Install(BuildInstaller({{kMainPath, big}}));
  e.fakes.clock.step = 0;
  e.fakes.files.record_reads = false;
  struct Span {
    int64_t first = -1, last = -1;
    void Saw(int64_t t) {
      if (first < 0) first = t;
      last = t;
    }
  } writing, checking;
  e.fakes.files.on_transfer = [&](const std::string& path, size_t bytes) {
    e.fakes.clock.Advance(int64_t(bytes) * 10 / (1024 * 1024));
    if (path != kMainPath || bytes == 0) return;
    // The installer file is opened for the walk, then for the entry's bytes, and the entry's
    // file for its check last.
    (e.fakes.files.open_reads == 3 ? checking : writing).Saw(e.fakes.clock.Peek());
  };
  std::vector<int64_t> pumps;
  e.view.on_messages = [&] { pumps.push_back(e.fakes.clock.Peek()); };
  install::Failures failures;
  install::RunExtraction(e.context, failures);

  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(e.fakes.files.ReadFile(kMainPath), big);
  auto handled_within = [&](const Span& span) {
    return std::count_if(pumps.begin(), pumps.end(),
                         [&](int64_t t) { return t > span.first && t < span.last; });
  };
  EXPECT_GE(handled_within(writing), 2);
  EXPECT_GE(handled_within(checking), 2);
  // The interval, and at most one chunk's step (1 MiB, 10 ms here) past it.
  for (size_t i = 1; i < pumps.size(); ++i)
    EXPECT_LE(pumps[i] - pumps[i - 1], install::kPumpIntervalMs + 10) << i;
}

// Entries in turn larger and smaller than the one before: each is installed exactly, and the
// memory held at once stays within one chunk in and one out, whatever the entries' sizes.
TEST(Extraction, OneEntryHeldAtATimeWhateverTheirSizes) {
  Engine e;
  const std::vector<PayloadFile> files = {{kMainPath, Noise(1 << 20, 1)},
                                          {kIsoPath, Noise(3 << 20, 2)},
                                          {kFolder + "\\small.dat", Noise(300 * 1024, 3)},
                                          {kCompanionPath, Noise(2 << 20, 4)},
                                          {kFolder + "\\tiny.dat", "x"}};
  const BuiltInstaller b = BuildInstaller(files);
  size_t largest = 0;
  for (size_t k = 0; k + 1 < b.header_offsets.size(); ++k)
    largest = std::max<size_t>(largest, b.header_offsets[k + 1] - b.header_offsets[k] - 532);
  e.Install(b);
  e.fakes.files.record_reads = false;
  install::Failures failures;
  const size_t live_before = g_live_bytes;
  g_peak_live_bytes = g_live_bytes;
  install::RunExtraction(e.context, failures);
  const size_t peak = g_peak_live_bytes - live_before;

  EXPECT_TRUE(failures.empty());
  for (const PayloadFile& f : files) EXPECT_TRUE(e.fakes.files.ReadFile(f.stored_path) == f.content);
  // No entry is held whole: the chunks of one entry in and out, and zlib's state.
  EXPECT_LT(peak, largest);
  EXPECT_LE(peak, payload::EntryScratch::kEntryScratchBytes +
                      payload::EntryScratch::kEntryInputBytes + 64 * 1024);
  EXPECT_LT(g_live_bytes, live_before + 64 * 1024);  // the buffers went with the run
}

TEST(Extraction, NextHeaderIsFoundWhereTheFailedEntryEnds) {
  Engine e;
  auto files = ThreeFiles();
  e.Install(BuildInstaller(files));
  e.files.module_read_fails_at = 2;  // the first read of entry 1's compressed bytes
  install::Failures failures;
  install::RunExtraction(e.context, failures);
  EXPECT_EQ(failures.files, (std::vector<std::string>{kMainPath}));
  EXPECT_EQ(e.fakes.files.ReadFile(kIsoPath), files[1].content);
  EXPECT_EQ(e.fakes.files.ReadFile(kCompanionPath), files[2].content);
  EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, 3);
}

// The installer reads its payload from its own file: an entry naming that file (in any letter
// case) is not installed and is told; the file stays as it is and the entries after it install.
TEST(Extraction, AnEntryOntoTheInstallersOwnFileIsToldAndNeverWritten) {
  const std::string own = Engine().fakes.system.module_file;  // C:\Setup\extractor.exe
  for (const std::string& stored : {own, std::string("c:\\SETUP\\Extractor.EXE")}) {
    SCOPED_TRACE(stored);
    Engine e;
    auto files = ThreeFiles();
    files.insert(files.begin() + 1, {stored, "MZ not the installer"});
    const BuiltInstaller installer = BuildInstaller(files);
    e.Install(installer);
    install::Failures failures;
    install::RunExtraction(e.context, failures);
    EXPECT_EQ(failures.files, (std::vector<std::string>{stored}));
    EXPECT_EQ(failures.unread_first, 0);
    EXPECT_EQ(failures.damaged_after, std::nullopt);
    EXPECT_EQ(e.fakes.files.ReadFile(own), installer.bytes);
    EXPECT_EQ(std::count(e.fakes.files.created.begin(), e.fakes.files.created.end(), stored), 0);
    for (size_t i : {size_t{0}, size_t{2}, size_t{3}})
      EXPECT_EQ(e.fakes.files.ReadFile(files[i].stored_path), files[i].content);
    EXPECT_EQ(e.view.BarOf(Bar::kFiles).position, 4);
  }
}

TEST(Extraction, EntriesAreReadOnlyUpToTheTrailerStartUpFound) {
  // A signed installer's trailer lies before its certificate table: entries end there.
  struct Case {
    const char* name;
    uint64_t end_after;  // bytes after entry 2's header that the trailer is said to begin
    std::vector<std::string> failed;
    int32_t unread_first;
  };
  const Case cases[] = {
      {"inside entry 2's header", 100, {}, 2},
      {"inside entry 2's compressed bytes", 532 + 5, {kIsoPath}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine e;
    BuiltInstaller b = BuildInstaller(ThreeFiles());
    e.Install(b);
    e.context.place.trailer_at = b.header_offsets[1] + c.end_after;
    install::Failures failures;
    install::RunExtraction(e.context, failures);
    EXPECT_EQ(failures.files, c.failed);
    EXPECT_EQ(failures.unread_first, c.unread_first);
    EXPECT_EQ(failures.unread_last, 3);
    EXPECT_TRUE(e.fakes.files.ReadFile(kMainPath));
  }
}

TEST(Extraction, SizePastTheEndOfTheFileFailsWithoutTakingThatMemory) {
  Engine e;
  BuiltInstaller b;
  b.payload_start = 1000;
  b.entry_count = 2;
  b.bytes = std::string(1000, 'M') +
            installtest::EntryHeader(kMainPath, 0xFFFFFF00u, 10, 0) + std::string(64, 'z') +
            installtest::Trailer(2, 1000);
  e.Install(b);
  install::Failures failures;
  g_watch_allocations = true;
  install::RunExtraction(e.context, failures);
  g_watch_allocations = false;
  EXPECT_LT(g_largest_allocation, size_t(4) << 20);
  EXPECT_EQ(failures.files, (std::vector<std::string>{kMainPath}));
  EXPECT_EQ(failures.unread_first, 2);
  EXPECT_EQ(failures.unread_last, 2);
  EXPECT_EQ(e.fakes.files.ReadFile(kMainPath), std::nullopt);
  EXPECT_EQ(e.view.Status(StatusLine::kFiles), "Finished");
}

}  // namespace
