// Installations of the demo product, driven through the wizard, then checked on the machine:
// files byte for byte, uninstall entry, Run key, settings file, shortcuts, companion programs.
#include <windows.h>

#include <objbase.h>
#include <psapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <set>

#include "install/record.h"
#include "platform/win32/files.h"
#include "platform/win32/text1252.h"
#include "tests/e2e/scenarios/session.h"

namespace e2e {
namespace {

const wchar_t* const kAppFiles[] = {L"Glimfold.exe", L"glfBurner.exe", L"Glimfold.ssk",
                                    L"Gld.ico",      L"tray.bmp",      L"trayopen.bmp",
                                    L"traysave.bmp", L"trayfind.bmp",  L"guide-fr.pdf",
                                    L"guide-en.pdf"};
const wchar_t* const kCompanions[] = {L"kelrun.exe", L"melrun.exe", L"pelrun.exe"};

struct Link {
  const wchar_t* target;  // after the installation folder
  int csidl;
  const wchar_t* link;  // after the shell folder
  const char* key;      // in [ShortCut]
};
const Link kLinks[] = {
    {L"\\Glimfold.exe", CSIDL_DESKTOPDIRECTORY, L"\\Vantorel Glimmerfold DEMO.lnk", "LnkDESKTOP"},
    {L"\\Glimfold.exe", CSIDL_PROGRAMS, L"\\Vantorel\\Glimmerfold DEMO\\Glimmerfold DEMO.lnk",
     "LnkPROGRAMS1"},
    {L"\\glfBurner.exe", CSIDL_PROGRAMS, L"\\Vantorel\\Glimmerfold DEMO\\Platterine DEMO.lnk",
     "LnkPROGRAMS2"},
    {L"\\guide-fr.pdf", CSIDL_PROGRAMS, L"\\Vantorel\\Glimmerfold DEMO\\Manuel aide.lnk",
     "LnkPDFaide"},
    {L"\\guide-en.pdf", CSIDL_PROGRAMS, L"\\Vantorel\\Glimmerfold DEMO\\Manual help.lnk",
     "LnkPDFhelp"},
};

struct Choices {
  Lang lang = Lang::kEnglish;
  bool desktop = true;
  std::wstring folder = kDefaultFolder;  // typed into the folder box when not the default
  std::wstring typed;                     // typed instead, when it is not how `folder` is written
  bool shots = false;                     // keep the progress page and completion dialog
};

bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_EQUAL;
}

// Where an entry ends up for the installation folder `folder`.
std::wstring Destination(const std::wstring& stored, const std::wstring& folder) {
  if (folder == kDefaultFolder) return stored;
  const std::wstring under = std::wstring(kDefaultFolder) + L"\\";
  if (stored.size() > under.size() && SameNoCase(stored.substr(0, under.size()), under))
    return folder + stored.substr(under.size() - 1);
  std::wstring name = FileNamePart(stored);
  for (const wchar_t* app : kAppFiles)
    if (name == app) return folder + L"\\" + name;
  return SystemFolder() + L"\\" + name;
}

std::string Narrow(const std::wstring& w) {
  std::string s(w.size() * 2 + 1, '\0');
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), int(w.size()), &s[0], int(s.size()), nullptr,
                              nullptr);
  s.resize(size_t(n));
  return s;
}

bool AnyHolds(const std::vector<std::wstring>& texts, const std::wstring& part);

// Drives the wizard through an installation; returns what any other window of the installer
// told meanwhile (nothing on a clean run). `peak_working_set`, when given, receives the
// installer's peak working set in bytes, read at the completion dialog.
std::vector<std::wstring> InstallThroughWizard(const std::wstring& installer, const Choices& c,
                                               size_t* peak_working_set = nullptr) {
  const LangTexts& t = TextsOf(c.lang);
  Session s(installer);
  s.WalkToFolderPage(c.lang);
  if (!c.desktop) {
    s.Press(t.desktop_box);
    s.WaitChecked(t.desktop_box, false);
  }
  if (c.folder != kDefaultFolder || !c.typed.empty()) {
    const std::wstring& typed = c.typed.empty() ? c.folder : c.typed;
    HWND box = s.FolderBox();
    if (!Enabled(box)) throw DriverError("the installation-folder box is disabled");
    TypeText(box, typed);
    WaitUntil([&] { return Text(box) == typed; }, kStepMs, "the typed folder");
  }
  s.StartInstallation(c.lang);
  if (c.shots) SaveArtifact(s.main(), std::wstring(t.tag) + L"-5-progress.png");
  std::vector<std::wstring> told;
  HWND done = s.WaitCompletion(&told);
  if (peak_working_set) {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(s.process().Handle(), &pmc, sizeof pmc))
      throw DriverError("the installer's memory cannot be read");
    *peak_working_set = pmc.PeakWorkingSetSize;
  }
  if (c.shots) SaveArtifact(done, std::wstring(t.tag) + L"-dialog-finish.png");
  Click(FindChild(done, L"Ok", L"Button"));
  s.process().WaitExit(kStepMs, "the installer to end after Ok");
  return told;
}

// Every file of the manifest, except `skip`, at its destination with the source's bytes.
void ExpectFiles(const std::wstring& folder, const std::vector<std::wstring>& skip = {}) {
  for (const ManifestEntry& e : DemoManifest()) {
    if (std::find(skip.begin(), skip.end(), e.stored) != skip.end()) continue;
    std::wstring dest = Destination(e.stored, folder);
    SCOPED_TRACE(Utf8(dest));
    ASSERT_TRUE(FileExists(dest)) << "not installed";
    EXPECT_TRUE(ReadAll(dest) == ReadAll(e.source)) << "differs from " << Utf8(e.source);
  }
  EXPECT_TRUE(FolderExists(folder + L"\\Iso"));
  EXPECT_TRUE(FolderExists(folder + L"\\Shared"));
}

std::wstring RegString(HKEY root, const wchar_t* key, const wchar_t* name, DWORD* type) {
  HKEY k;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return L"<no key>";
  wchar_t buf[1024];
  DWORD size = sizeof buf;
  LONG rc = RegQueryValueExW(k, name, nullptr, type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return L"<no value>";
  return std::wstring(buf, size / sizeof(wchar_t)).c_str();
}

void ExpectRegistry(const std::wstring& folder) {
  const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Glimmerfold DEMO";
  struct Value {
    const wchar_t* name;
    std::wstring data;
  };
  const Value values[] = {
      {L"DisplayName", L"Vantorel Glimmerfold DEMO"},
      {L"UninstallString", WindowsFolder() + L"\\UninstallGlimfoldDEMO.exe"},
      {L"DisplayIcon", folder + L"\\Glimfold.exe,0"},
  };
  for (const Value& v : values) {
    DWORD type = 0;
    EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, key, v.name, &type), v.data) << Utf8(v.name);
    EXPECT_EQ(type, DWORD(REG_SZ)) << Utf8(v.name);
  }
  DWORD type = 0;
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                      L"Wait", &type),
            L"<no value>")
      << "the Run-key marker must be gone";
}

std::string IniValue(const char* section, const char* key) {
  std::string ini = Narrow(WindowsFolder()) + "\\GlimfoldDEMO.ini";
  char buf[1024];
  GetPrivateProfileStringA(section, key, "<none>", buf, sizeof buf, ini.c_str());
  return buf;
}

struct ShellLink {
  std::string path, workdir, icon;
  int icon_index = -1;
};

// Loads a shortcut file through IShellLinkA; false when it cannot be loaded.
bool LoadLink(const std::wstring& file, ShellLink* out) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link))))
    return false;
  IPersistFile* pf = nullptr;
  bool ok = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pf))) &&
            SUCCEEDED(pf->Load(file.c_str(), STGM_READ));
  if (ok) {
    char buf[MAX_PATH] = "";
    link->GetPath(buf, MAX_PATH, nullptr, SLGP_RAWPATH);
    out->path = buf;
    buf[0] = 0;
    link->GetWorkingDirectory(buf, MAX_PATH);
    out->workdir = buf;
    buf[0] = 0;
    link->GetIconLocation(buf, MAX_PATH, &out->icon_index);
    out->icon = buf;
  }
  if (pf) pf->Release();
  link->Release();
  return ok;
}

void ExpectShortcutsAndSettings(const std::wstring& folder, bool desktop, Lang lang) {
  for (const Link& l : kLinks) {
    std::wstring file = ShellFolder(l.csidl) + l.link;
    SCOPED_TRACE(Utf8(file));
    if (l.csidl == CSIDL_DESKTOPDIRECTORY && !desktop) {
      EXPECT_FALSE(FileExists(file)) << "no desktop shortcut was wanted";
      EXPECT_EQ(IniValue("ShortCut", l.key), "<none>");
      continue;
    }
    EXPECT_EQ(IniValue("ShortCut", l.key), Narrow(file));
    ShellLink got;
    ASSERT_TRUE(LoadLink(file, &got)) << "the shortcut cannot be loaded";
    std::string target = Narrow(folder + l.target);
    EXPECT_TRUE(SameNoCase(Wide(got.path), Wide(target))) << got.path;
    EXPECT_EQ(got.workdir, Narrow(folder) + "\\");
    EXPECT_EQ(got.icon, target);
    EXPECT_EQ(got.icon_index, 0);
  }
  EXPECT_EQ(IniValue("Language", "Lang"), Utf8(TextsOf(lang).settings_lang));
  EXPECT_EQ(IniValue("AppPath", "Path"), Narrow(folder));
}

// Each companion program runs once, started from the system folder.
void ExpectCompanionsRunning() {
  for (const wchar_t* name : kCompanions) {
    std::wstring expected = SystemFolder() + L"\\" + name;
    WaitUntil(
        [&] {
          auto running = ProcessesNamed(name);
          return running.size() == 1 && SameNoCase(running[0].path, expected);
        },
        kStepMs, Utf8(expected) + " to run, once");
  }
}

std::string Joined(const std::vector<std::wstring>& texts) {
  std::string out;
  for (const std::wstring& t : texts) out += " | " + Utf8(t);
  return out;
}

std::wstring DemoFile(const wchar_t* name) {
  for (const ManifestEntry& e : DemoManifest())
    if (SameNoCase(FileNamePart(e.stored), name)) return e.source;
  return WinPath(Env(L"CW_BIN_DIR")) + L"\\demo\\" + name;
}

// A Wine prefix may link the desktop folder to the user's home, which every prefix shares:
// a shortcut left there by an earlier scenario must not count, nor stay behind.
class Install : public testing::Test {
 protected:
  void SetUp() override { RemoveDesktopLink(); }
  void TearDown() override { RemoveDesktopLink(); }
  static void RemoveDesktopLink() {
    DeleteFileW((ShellFolder(CSIDL_DESKTOPDIRECTORY) + kLinks[0].link).c_str());
  }
};

TEST_F(Install, DemoProductInEnglish) {
  Choices c;
  c.shots = true;
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), c);
  EXPECT_TRUE(told.empty()) << "a clean installation must tell of no failure:" << Joined(told);
  ExpectFiles(c.folder);
  ExpectRegistry(c.folder);
  ExpectShortcutsAndSettings(c.folder, true, c.lang);
  ExpectCompanionsRunning();
}

TEST_F(Install, DemoProductInFrench) {
  Choices c;
  c.lang = Lang::kFrench;
  c.shots = true;
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), c);
  EXPECT_TRUE(told.empty()) << "a clean installation must tell of no failure:" << Joined(told);
  ExpectFiles(c.folder);
  ExpectRegistry(c.folder);
  ExpectShortcutsAndSettings(c.folder, true, c.lang);
}

TEST_F(Install, WithoutDesktopShortcut) {
  Choices c;
  c.desktop = false;
  InstallThroughWizard(InstallerPath(L"demo.exe"), c);
  ExpectFiles(c.folder);
  ExpectShortcutsAndSettings(c.folder, false, c.lang);
}

TEST_F(Install, IntoAnotherFolder) {
  Choices c;
  c.folder = L"C:\\Apps\\Glim";
  InstallThroughWizard(InstallerPath(L"demo.exe"), c);
  ExpectFiles(c.folder);
  ExpectRegistry(c.folder);
  ExpectShortcutsAndSettings(c.folder, true, c.lang);
  EXPECT_FALSE(FolderExists(kDefaultFolder)) << "the default folder must stay untouched";
}

TEST_F(Install, EndsARunningCompanionAndStartsItAgainFromTheSystemFolder) {
  Process before(DemoFile(L"kelrun.exe"));
  WaitUntil([&] { return !ProcessesNamed(L"kelrun.exe").empty(); }, kStepMs, "kelrun.exe to run");
  InstallThroughWizard(InstallerPath(L"demo.exe"), Choices{});
  EXPECT_FALSE(before.Running()) << "the running companion must be ended before extraction";
  ExpectFiles(kDefaultFolder);
  ExpectCompanionsRunning();
}

// Signed after packing: the certificate table follows the payload, and the installer finds its
// trailer before it.
TEST_F(Install, SignedDemoProduct) {
  Choices c;
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"signed.exe"), c);
  EXPECT_TRUE(told.empty()) << "a clean installation must tell of no failure:" << Joined(told);
  ExpectFiles(c.folder);
  ExpectRegistry(c.folder);
  ExpectShortcutsAndSettings(c.folder, true, c.lang);
  // The uninstaller it leaves is the stub's image with no pointer to the signature it lacks: the
  // very bytes that begin the unsigned installer.
  const std::string left = ReadAll(WindowsFolder() + L"\\UninstallGlimfoldDEMO.exe");
  const std::string unsigned_installer = ReadAll(InstallerPath(L"demo.exe"));
  ASSERT_GT(left.size(), 4096u);
  EXPECT_TRUE(unsigned_installer.compare(0, left.size(), left) == 0)
      << "the uninstaller differs from the stub's image";
}

TEST_F(Install, CorruptedEntryIsToldAndTheRestInstalled) {
  std::vector<std::wstring> corrupted = FixtureNote(L"corrupt.txt");
  ASSERT_EQ(corrupted.size(), 1u);
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"corrupt.exe"), Choices{});
  std::wstring name = FileNamePart(corrupted[0]);
  bool named = false;
  for (const std::wstring& text : told) named |= text.find(name) != std::wstring::npos;
  EXPECT_TRUE(named) << "the user must be told that " << Utf8(name) << " was not installed:"
                     << Joined(told);
  ExpectFiles(kDefaultFolder, corrupted);
  ExpectRegistry(kDefaultFolder);
}

// An entry written as independently deflated segments with their table installs byte for byte
// (its segments inflated on the workers); the same with one segment's start a byte off is told
// as not installed, and the rest installs.
TEST_F(Install, SegmentedEntryInstallsAndOneWithADamagedTableIsTold) {
  const std::vector<std::wstring> note = FixtureNote(L"segmented.txt");
  ASSERT_EQ(note.size(), 1u);
  const std::wstring& big = note[0];
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"segmented.exe"), Choices{});
  EXPECT_TRUE(told.empty()) << Joined(told);
  ASSERT_TRUE(FileExists(big));
  EXPECT_TRUE(ReadAll(big) == ReadAll(InstallerPath(L"segmented\\big.iso"))) << "differs";
  ExpectFiles(kDefaultFolder);

  told = InstallThroughWizard(InstallerPath(L"segmented-damaged.exe"), Choices{});
  EXPECT_TRUE(AnyHolds(told, FileNamePart(big))) << "big.iso must be told: " << Joined(told);
  ExpectFiles(kDefaultFolder);
  ExpectRegistry(kDefaultFolder);
}

// Two files the same byte for byte, read in pieces (a 32-bit process cannot hold them whole).
bool SameBytes(const std::wstring& a, const std::wstring& b) {
  HANDLE fa = CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  bool same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE;
  std::vector<char> pa(1 << 20), pb(1 << 20);
  while (same) {
    DWORD na = 0, nb = 0;
    same = ReadFile(fa, pa.data(), DWORD(pa.size()), &na, nullptr) &&
           ReadFile(fb, pb.data(), DWORD(pb.size()), &nb, nullptr) && na == nb &&
           std::equal(pa.begin(), pa.begin() + na, pb.begin());
    if (na == 0) break;
  }
  if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
  return same;
}

// An entry above 1 GB (stored, level 0) installs byte for byte, the installer's working set
// staying within 64 MB: no entry is ever held whole.
TEST_F(Install, EntryAboveAGigabyteInstallsWithinTheMemoryBound) {
  const std::vector<std::wstring> note = FixtureNote(L"huge.txt");
  ASSERT_EQ(note.size(), 1u);
  size_t peak = 0;
  std::vector<std::wstring> told =
      InstallThroughWizard(InstallerPath(L"huge.exe"), Choices{}, &peak);
  EXPECT_TRUE(told.empty()) << Joined(told);
  EXPECT_TRUE(SameBytes(note[0], InstallerPath(L"huge\\big.bin"))) << "differs from its source";
  EXPECT_LE(peak, size_t{64} << 20) << "peak working set " << peak << " bytes";
  DeleteFileW(note[0].c_str());  // 1.1 GB less in the prefix
}

TEST_F(Install, InstallerCutShortIsToldAndFinishes) {
  std::vector<std::wstring> lost = FixtureNote(L"cut.txt");
  ASSERT_FALSE(lost.empty());
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"cut.exe"), Choices{});
  EXPECT_FALSE(told.empty()) << "the user must be told that files are missing";
  for (const std::wstring& stored : lost)
    EXPECT_FALSE(FileExists(stored)) << Utf8(stored) << " lies past the end of the installer";
  ExpectFiles(kDefaultFolder, lost);
  ExpectRegistry(kDefaultFolder);
}

bool AnyHolds(const std::vector<std::wstring>& texts, const std::wstring& part) {
  for (const std::wstring& t : texts)
    if (t.find(part) != std::wstring::npos) return true;
  return false;
}

// A stored path with ".." would land in the Windows folder: the installer takes the header for
// damage, writes nothing from there on and tells the rest as one range.
TEST_F(Install, StoredPathClimbingOutIsRefusedWithTheRestOfThePayload) {
  std::vector<std::wstring> note = FixtureNote(L"climbing.txt");
  ASSERT_GE(note.size(), 3u);
  const std::wstring count = note[0], climbed_to = note[1];
  const std::vector<std::wstring> lost(note.begin() + 2, note.end());
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"climbing.exe"), Choices{});
  EXPECT_TRUE(AnyHolds(told, L"entries 2 to " + count + L" of the installer file")) << Joined(told);
  EXPECT_FALSE(FileExists(climbed_to)) << "written outside the folders the entries name";
  for (const std::wstring& stored : lost)
    EXPECT_FALSE(FileExists(stored)) << Utf8(stored) << " comes after the damaged header";
  ExpectFiles(kDefaultFolder, lost);
  ExpectRegistry(kDefaultFolder);
}

// An entry count one short of the entries held: the walk ends before the trailer.
TEST_F(Install, EntriesLeftOverAreToldAsDamage) {
  std::vector<std::wstring> note = FixtureNote(L"leftover.txt");
  ASSERT_EQ(note.size(), 2u);
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"leftover.exe"), Choices{});
  EXPECT_TRUE(AnyHolds(told, L"The installer file is damaged after entry " + note[0] + L"."))
      << Joined(told);
  EXPECT_FALSE(FileExists(note[1])) << "the entry past the count is not installed";
  ExpectFiles(kDefaultFolder, {note[1]});
  ExpectRegistry(kDefaultFolder);
}

// The settings file held open by another program: the installation stops with the error, and
// before the error is shown the Run-key marker is gone and the companion program it ended runs
// again; those that were not running stay stopped.
TEST_F(Install, HeldSettingsFileStopsWithoutLeavingTheSystemHalfDone) {
  Process before(DemoFile(L"kelrun.exe"));
  WaitUntil([&] { return !ProcessesNamed(L"kelrun.exe").empty(); }, kStepMs, "kelrun.exe to run");
  const std::wstring ini = WindowsFolder() + L"\\GlimfoldDEMO.ini";
  HANDLE held = CreateFileW(ini.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  Session s(InstallerPath(L"demo.exe"));
  s.WalkToFolderPage(Lang::kEnglish);
  s.StartInstallation(Lang::kEnglish);
  HWND box = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : TopWindowsOf(s.process().Id()))
          if (w != s.main() && Text(w) == L"Glimmerfold DEMO installation" &&
              FindChild(w, L"OK", L"Button"))
            return (box = w) != nullptr;
        return false;
      },
      kInstallMs, "the error box of the stopped installation");
  Settle(box);
  SaveArtifact(box, L"install-stopped-error.png");
  EXPECT_TRUE(AnyHolds(AllTexts(box), L"Unable to write to ")) << Joined(AllTexts(box));

  // What the user finds while the error is shown.
  DWORD type = 0;
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                      L"Wait", &type),
            L"<no value>")
      << "the Run-key marker must be gone";
  EXPECT_FALSE(before.Running()) << "the running companion must have been ended";
  const std::wstring restarted = SystemFolder() + L"\\kelrun.exe";
  WaitUntil(
      [&] {
        auto running = ProcessesNamed(L"kelrun.exe");
        return running.size() == 1 && SameNoCase(running[0].path, restarted);
      },
      kStepMs, Utf8(restarted) + " to run again, once");
  EXPECT_TRUE(ProcessesNamed(L"melrun.exe").empty()) << "it was not running before";
  EXPECT_TRUE(ProcessesNamed(L"pelrun.exe").empty()) << "it was not running before";
  // A way back is left before the error shows: the uninstaller and the record of what was made.
  EXPECT_TRUE(FileExists(WindowsFolder() + L"\\UninstallGlimfoldDEMO.exe"));
  {
    platform::Win32FileSystem files;
    install::Record record;
    EXPECT_EQ(install::ReadRecord(files, Narrow(WindowsFolder() + L"\\UninstallGlimfoldDEMO.dat"),
                                  record),
              install::RecordState::kRead);
    EXPECT_EQ(record.files.size(), DemoManifest().size());
    EXPECT_FALSE(record.shortcuts.empty()) << "the desktop shortcut was saved before the stop";
  }

  Click(FindChild(box, L"OK", L"Button"));
  WaitUntil([&] { return !IsWindow(box); }, kStepMs, "the error box to close");
  EXPECT_TRUE(s.Shows(L"Finish")) << "the progress page stays until the user closes it";
  CloseHandle(held);
  ExpectFiles(kDefaultFolder);
}

// ---- Removal through the uninstall entry ------------------------------------------------------

const wchar_t kEntryKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Glimmerfold DEMO";

// Wine's own list of programs, started with `arguments`; returns what it printed (UTF-8 or the
// console's code page, read as bytes), once it has ended.
std::string RunWineUninstaller(const std::wstring& arguments, bool wait) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) throw DriverError("no pipe");
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = write;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::wstring command = L"\"" + SystemFolder() + L"\\uninstaller.exe\" " + arguments;
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(read);
    CloseHandle(write);
    throw DriverError("cannot start " + Utf8(command));
  }
  CloseHandle(write);
  CloseHandle(pi.hThread);
  std::string out;
  if (wait) {
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(read, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    if (WaitForSingleObject(pi.hProcess, kStepMs) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 1);
      ADD_FAILURE() << Utf8(command) << " did not end";
    }
  }
  CloseHandle(read);
  CloseHandle(pi.hProcess);
  return out;
}

// A box of the uninstaller titled `title` with a button `button`; its texts in `texts`.
HWND WaitUninstallerBox(const std::wstring& title, const std::wstring& button,
                        std::vector<std::wstring>* texts) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        box = FindTopWindow(title);
        return box != nullptr && FindChild(box, button, L"Button") != nullptr;
      },
      // The list of programs and the uninstaller both start first: a slow start on a busy machine.
      kInstallMs, "the uninstaller's box \"" + Utf8(title) + "\" with \"" + Utf8(button) + "\"");
  Settle(box);
  *texts = AllTexts(box);
  return box;
}

bool Holds(const std::vector<std::wstring>& texts, const std::wstring& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The paths the system will remove at the next start.
std::vector<std::wstring> PendingRemovals() {
  std::vector<std::wstring> out;
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return out;
  std::wstring data(32768, L'\0');
  DWORD size = DWORD(data.size() * sizeof(wchar_t)), type = 0;
  if (RegQueryValueExW(key, L"PendingFileRenameOperations", nullptr, &type,
                       reinterpret_cast<BYTE*>(&data[0]), &size) == ERROR_SUCCESS) {
    data.resize(size / sizeof(wchar_t));
    for (size_t at = 0; at < data.size();) {
      size_t end = data.find(L'\0', at);
      if (end == std::wstring::npos) end = data.size();
      out.push_back(data.substr(at, end - at));
      at = end + 1;
    }
  }
  RegCloseKey(key);
  return out;
}

struct RemovalTexts {
  const wchar_t* title;
  const wchar_t* question;
  const wchar_t* yes;
  const wchar_t* no;
  const wchar_t* removed;
};
const RemovalTexts kRemovalEn = {L"Glimmerfold DEMO uninstallation",
                                 L"Are you sure to remove Glimmerfold DEMO and all its components?",
                                 L"Yes", L"No", L"Glimmerfold DEMO was removed from your computer."};
const RemovalTexts kRemovalFr = {
    L"Désinstallation de Glimmerfold DEMO",
    L"Êtes-vous certain de vouloir supprimer Glimmerfold DEMO et tous ses composants ?", L"Oui",
    L"Non", L"Glimmerfold DEMO a été supprimé de votre ordinateur."};

// The record holds names whole, in the installer's own text (platform/text.h).
bool Lists(const std::vector<std::string>& list, const std::wstring& path) {
  for (const std::string& item : list)
    if (SameNoCase(platform::Widen(item), path)) return true;
  return false;
}

// The record the installation left reads back through the installation's own reader and names
// what the installation made.
void ExpectRecord(const Choices& c) {
  platform::Win32FileSystem files;
  install::Record record;
  ASSERT_EQ(install::ReadRecord(files,
                                platform::Narrow(WindowsFolder() + L"\\UninstallGlimfoldDEMO.dat"),
                                record),
            install::RecordState::kRead);
  for (const ManifestEntry& e : DemoManifest()) {
    EXPECT_TRUE(Lists(record.files, Destination(e.stored, c.folder))) << Utf8(e.stored);
  }
  EXPECT_EQ(record.files.size(), DemoManifest().size());
  for (const Link& l : kLinks) {
    EXPECT_TRUE(Lists(record.shortcuts, ShellFolder(l.csidl) + l.link)) << Utf8(l.link);
  }
  for (const std::wstring& folder :
       {c.folder, c.folder + L"\\Iso", c.folder + L"\\Shared",
        ShellFolder(CSIDL_PROGRAMS) + L"\\Vantorel",
        ShellFolder(CSIDL_PROGRAMS) + L"\\Vantorel\\Glimmerfold DEMO"}) {
    EXPECT_TRUE(Lists(record.folders, folder)) << Utf8(folder);
  }
  EXPECT_FALSE(Lists(record.folders, L"C:\\Program Files")) << "it was there before";
  EXPECT_TRUE(Lists(record.settings, WindowsFolder() + L"\\GlimfoldDEMO.ini"));
}

// Removes the product through its uninstall entry with Wine's list of programs, answering Yes
// in `lang`; returns the texts of the last message, once the uninstaller has ended.
std::vector<std::wstring> RemoveThroughTheList(Lang lang, bool shots = false) {
  const RemovalTexts& t = lang == Lang::kEnglish ? kRemovalEn : kRemovalFr;
  RunWineUninstaller(L"--remove \"Glimmerfold DEMO\"", false);
  std::vector<std::wstring> texts;
  HWND ask = WaitUninstallerBox(t.title, t.yes, &texts);
  EXPECT_TRUE(Holds(texts, t.question)) << Joined(texts);
  EXPECT_TRUE(Holds(texts, t.no)) << Joined(texts);
  if (shots) SaveArtifact(ask, std::wstring(TextsOf(lang).tag) + L"-uninstall-question.png");
  Click(FindChild(ask, t.yes, L"Button"));
  HWND done = WaitUninstallerBox(t.title, L"OK", &texts);
  bool removed = false;
  for (const std::wstring& text : texts) removed |= text.find(t.removed) != std::wstring::npos;
  EXPECT_TRUE(removed) << Joined(texts);
  if (shots) SaveArtifact(done, std::wstring(TextsOf(lang).tag) + L"-uninstall-done.png");
  Click(FindChild(done, L"OK", L"Button"));
  WaitUntil([] { return ProcessesNamed(L"UninstallGlimfoldDEMO.exe").empty(); }, kStepMs,
            "the uninstaller to end");
  return texts;
}

// Installs the demo product with `c`, adds a file of the user's, runs `before_removal`, removes
// the product through its uninstall entry with Wine's list of programs, and checks that nothing
// of it is left.
void InstallThenRemove(const Choices& c, const std::function<void()>& before_removal = {}) {
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), c);
  ASSERT_TRUE(told.empty()) << Joined(told);
  DWORD type = 0;
  const std::wstring uninstaller = RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"UninstallString", &type);
  ASSERT_TRUE(FileExists(uninstaller)) << Utf8(uninstaller) << " must be there to be started";
  ExpectCompanionsRunning();
  ExpectShortcutsAndSettings(c.folder, c.desktop, c.lang);
  ExpectRecord(c);
  ExpectRegistry(c.folder);
  const std::wstring mine = c.folder + L"\\My notes.txt";
  {
    HANDLE f = CreateFileW(mine.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD wrote = 0;
    WriteFile(f, "mine", 4, &wrote, nullptr);
    CloseHandle(f);
  }
  EXPECT_NE(RunWineUninstaller(L"--list", true).find("Glimmerfold DEMO"), std::string::npos)
      << "the list of programs must name the product while it is installed";

  if (before_removal) before_removal();
  RemoveThroughTheList(c.lang, /*shots=*/true);

  for (const ManifestEntry& e : DemoManifest()) {
    std::wstring dest = Destination(e.stored, c.folder);
    EXPECT_FALSE(FileExists(dest)) << Utf8(dest) << " is left";
  }
  for (const wchar_t* name : kCompanions) {
    EXPECT_TRUE(ProcessesNamed(name).empty()) << Utf8(name) << " still runs";
  }
  EXPECT_FALSE(FolderExists(c.folder + L"\\Iso"));
  EXPECT_FALSE(FolderExists(c.folder + L"\\Shared"));
  EXPECT_TRUE(FileExists(mine)) << "the user's own file must stay";
  for (const Link& l : kLinks) {
    std::wstring link = ShellFolder(l.csidl) + l.link;
    EXPECT_FALSE(FileExists(link)) << Utf8(link) << " is left";
  }
  EXPECT_FALSE(FolderExists(ShellFolder(CSIDL_PROGRAMS) + L"\\Vantorel"));
  EXPECT_FALSE(FileExists(WindowsFolder() + L"\\GlimfoldDEMO.ini"));
  EXPECT_FALSE(FileExists(WindowsFolder() + L"\\UninstallGlimfoldDEMO.dat"));
  EXPECT_EQ(RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"DisplayName", &type), L"<no key>");
  // The uninstaller's own file, running, moved aside into the Windows folder's Temp at once; it
  // goes from there when Windows starts again.
  EXPECT_FALSE(FileExists(uninstaller)) << Utf8(uninstaller) << " is left where it was";
  const std::wstring aside = WindowsFolder() + L"\\Temp\\UninstallGlimfoldDEMO0.tmp";
  bool pending = false;
  for (const std::wstring& p : PendingRemovals()) pending |= SameNoCase(p, L"\\??\\" + aside);
  EXPECT_TRUE(pending) << Utf8(aside) << " is not due to go at the next start";
  EXPECT_EQ(RunWineUninstaller(L"--list", true).find("Glimmerfold"), std::string::npos)
      << "the list of programs still names the product";
}

TEST_F(Install, RemovedThroughTheListOfProgramsInEnglish) {
  InstallThenRemove(Choices{});
  EXPECT_TRUE(FolderExists(kDefaultFolder)) << "it holds the user's file";
}

TEST_F(Install, RemovedThroughTheListOfProgramsInFrenchFromAnotherFolder) {
  Choices c;
  c.lang = Lang::kFrench;
  c.folder = L"C:\\Apps\\Glim";
  InstallThenRemove(c);
}

// A folder typed as people type it (its short alias, a "\\" at the end) installs at its long
// name, without the "\\", and is removed whole. While a program holds the installers' name the
// uninstaller removes nothing and says why; once the name is free it removes everything.
TEST_F(Install, FolderTypedWithAnAliasAndATrailingBackslashIsRemovedWhole) {
  wchar_t alias[MAX_PATH];
  ASSERT_GT(GetShortPathNameW(L"C:\\Program Files", alias, MAX_PATH), 0u);
  ASSERT_NE(std::wstring(alias).find(L'~'), std::wstring::npos) << Utf8(alias);
  Choices c;
  c.folder = L"C:\\Program Files\\Glim";
  c.typed = std::wstring(alias) + L"\\Glim\\";
  InstallThenRemove(c, [&] {
    HANDLE held = CreateMutexW(nullptr, FALSE, L"Global\\Vantorel Glimmerfold DEMO setup");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(GetLastError(), DWORD(ERROR_ALREADY_EXISTS)) << "the installer has ended";
    RunWineUninstaller(L"--remove \"Glimmerfold DEMO\"", false);
    std::vector<std::wstring> texts;
    HWND told = WaitUninstallerBox(kRemovalEn.title, L"OK", &texts);
    CloseHandle(held);
    EXPECT_TRUE(AnyHolds(texts, L"Glimmerfold DEMO is being installed or removed.")) << Joined(texts);
    EXPECT_FALSE(Holds(texts, kRemovalEn.question)) << "nothing may be offered for removal";
    SaveArtifact(told, L"uninstall-installation-running.png");
    Click(FindChild(told, L"OK", L"Button"));
    WaitUntil([] { return ProcessesNamed(L"UninstallGlimfoldDEMO.exe").empty(); }, kStepMs,
              "the uninstaller to end");
    ExpectFiles(c.folder);
    ExpectCompanionsRunning();
  });
}

// ---- A product's life: its folder tree, reinstalls, restarts, a record not to be trusted ----

// The names of the files right in `folder`.
std::set<std::wstring> FilesIn(const std::wstring& folder) {
  std::set<std::wstring> out;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return out;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) out.insert(found.cFileName);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return out;
}

void WriteFileOf(const std::wstring& path, const std::string& content) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << Utf8(path);
  DWORD wrote = 0;
  WriteFile(f, content.data(), DWORD(content.size()), &wrote, nullptr);
  CloseHandle(f);
}

// Windows starting again, as Wine does it for the prefix: wineboot -r carries out the removals
// due (this test's own process keeps the prefix's server running until then).
void Restart() {
  std::wstring command = L"\"" + SystemFolder() + L"\\wineboot.exe\" -r";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &si, &pi));
  CloseHandle(pi.hThread);
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, kInstallMs), WAIT_OBJECT_0) << "wineboot -r";
  CloseHandle(pi.hProcess);
}

bool DueAtRestart(const std::wstring& path) {
  for (const std::wstring& p : PendingRemovals())
    if (SameNoCase(p, L"\\??\\" + path)) return true;
  return false;
}

// The folders from `folder` up to (not including) `top`, deepest first.
std::vector<std::wstring> FoldersUpTo(std::wstring folder, const std::wstring& top) {
  std::vector<std::wstring> out;
  while (folder.size() > top.size() && !SameNoCase(folder, top)) {
    out.push_back(folder);
    folder = folder.substr(0, folder.find_last_of(L'\\'));
  }
  return out;
}

// The demo product with a folder tree, into `folder`, then removed: every file at its place,
// nothing new in the system folder but the companion programs (a pelrun.exe that was there
// before is someone else's and stays), nothing of the product left afterwards.
void TreeInstallThenRemove(const std::wstring& folder) {
  const std::wstring system = SystemFolder();
  WriteFileOf(system + L"\\pelrun.exe", "someone else's");
  const std::set<std::wstring> system_before = FilesIn(system);
  Choices c;
  c.folder = folder;
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"tree.exe"), c);
  EXPECT_TRUE(told.empty()) << Joined(told);
  std::set<std::wstring> folders;
  for (const ManifestEntry& e : TreeManifest()) {
    const std::wstring dest = Destination(e.stored, folder);
    SCOPED_TRACE(Utf8(dest));
    ASSERT_TRUE(FileExists(dest)) << "not installed";
    EXPECT_TRUE(ReadAll(dest) == ReadAll(e.source)) << "differs from " << Utf8(e.source);
    if (dest.rfind(folder + L"\\", 0) == 0) {
      for (const std::wstring& f : FoldersUpTo(dest.substr(0, dest.find_last_of(L'\\')), folder))
        folders.insert(f);
    }
  }
  EXPECT_TRUE(FileExists(folder + L"\\Docs\\Données été\\Deep\\Deeper\\data.bin"));
  std::set<std::wstring> added;
  for (const std::wstring& name : FilesIn(system))
    if (!system_before.count(name)) added.insert(name);
  EXPECT_EQ(added, (std::set<std::wstring>{L"kelrun.exe", L"melrun.exe"}))
      << "only the companion programs are new in the system folder";
  ExpectRegistry(folder);

  RemoveThroughTheList(Lang::kEnglish);
  for (const ManifestEntry& e : TreeManifest()) {
    const std::wstring dest = Destination(e.stored, folder);
    if (SameNoCase(FileNamePart(dest), L"pelrun.exe")) continue;
    EXPECT_FALSE(FileExists(dest)) << Utf8(dest) << " is left";
  }
  for (const std::wstring& f : folders) EXPECT_FALSE(FolderExists(f)) << Utf8(f) << " is left";
  EXPECT_FALSE(FolderExists(folder)) << "made by the installation, empty now";
  EXPECT_TRUE(FileExists(system + L"\\pelrun.exe")) << "it was there before the installation";
  EXPECT_EQ(FilesIn(system), system_before);
  EXPECT_FALSE(FolderExists(ShellFolder(CSIDL_PROGRAMS) + L"\\Vantorel"));
}

TEST_F(Install, FolderTreeIntoTheDefaultFolderThenRemoved) {
  TreeInstallThenRemove(kDefaultFolder);
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
}

TEST_F(Install, FolderTreeIntoAnotherFolderThenRemoved) {
  TreeInstallThenRemove(L"C:\\Acme Widget\\Glim");
  EXPECT_FALSE(FolderExists(L"C:\\Acme Widget"));
  EXPECT_FALSE(FolderExists(kDefaultFolder));
}

// Killed while it extracts (TerminateProcess, as the task manager or a power cut ends it): the
// record written ahead names what the run made, unsealed; no uninstaller was left yet. The next
// installation takes that record over, and its uninstaller then removes everything, the killed
// run's files included.
// CW_MANY_INSTALLER, CW_MANY_FILES and CW_KILL_AT (the data file whose arrival sets off the
// kill; "none": not killed, the whole run timed) choose another product or kill point, for
// scripts/kill-sweep.sh.
int EnvNumber(const wchar_t* name, int otherwise) {
  wchar_t value[32] = {};
  if (!GetEnvironmentVariableW(name, value, 32)) return otherwise;
  return wcscmp(value, L"none") == 0 ? -1 : _wtoi(value);
}

constexpr int kManyFiles = 6000;  // many.exe's data files (MANY_FILES of make_installers.py)

// The whole content of a file; "" when it cannot be read.
std::string ReadWhole(const std::wstring& path) {
  std::string out;
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return out;
  char buf[8192];
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(f);
  return out;
}

// The installer's helper processes: the other processes of its program's name (its copies).
std::vector<DWORD> HelpersOf(const Process& installer, const std::wstring& exe_name) {
  std::vector<DWORD> helpers;
  for (const ProcessInfo& p : ProcessesNamed(exe_name))
    if (p.id != installer.Id()) helpers.push_back(p.id);
  return helpers;
}

bool SeveralProcessors() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 1;
}

TEST_F(Install, KilledWhileExtractingThenInstalledAgainAndRemovedWhole) {
  wchar_t installer[64] = L"many.exe";
  GetEnvironmentVariableW(L"CW_MANY_INSTALLER", installer, 64);
  const std::wstring many = InstallerPath(installer);
  const int count = EnvNumber(L"CW_MANY_FILES", kManyFiles);
  const int kill_at = EnvNumber(L"CW_KILL_AT", 400);
  const std::wstring data = std::wstring(kDefaultFolder) + L"\\Data";
  const std::wstring record_path = WindowsFolder() + L"\\UninstallGlimfoldDEMO.dat";
  const std::wstring uninstaller = WindowsFolder() + L"\\UninstallGlimfoldDEMO.exe";
  std::vector<std::wstring> data_files;  // in entry order
  for (int i = 0; i < count; ++i) {
    wchar_t name[40];
    swprintf(name, 40, L"\\%02d\\f%04d.bin", i / 100, i);
    data_files.push_back(data + name);
  }
  if (kill_at < 0) {
    const ULONGLONG start = GetTickCount64();
    std::vector<std::wstring> told = InstallThroughWizard(many, Choices{});
    EXPECT_TRUE(told.empty()) << Joined(told);
    const ULONGLONG installed = GetTickCount64();
    RemoveThroughTheList(Lang::kEnglish);
    std::printf("%d files: installed in %.1f s (from the first page), removed in %.1f s\n", count,
                double(installed - start) / 1000, double(GetTickCount64() - installed) / 1000);
    EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
    return;
  }
  ASSERT_LT(kill_at, count);
  std::vector<DWORD> helpers;
  {
    Session s(many);
    s.WalkToFolderPage(Lang::kEnglish);
    s.StartInstallation(Lang::kEnglish);
    WaitUntil([&] { return FileExists(data_files[size_t(kill_at)]); }, kInstallMs,
              "the extraction to be under way");
    helpers = HelpersOf(s.process(), installer);
    ASSERT_TRUE(TerminateProcess(s.process().Handle(), 1));
    s.process().WaitExit(kStepMs, "the killed installer to end");
    // Its helpers end with it: none goes on writing what it was handed.
    for (DWORD pid : helpers) {
      if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid)) {
        EXPECT_EQ(WaitForSingleObject(h, kStepMs), WAIT_OBJECT_0) << "helper " << pid << " runs on";
        CloseHandle(h);
      }
    }
  }
  // A kill point among the last files may fall after the extraction (in the shortcuts, or once
  // the record is sealed): then only what follows is checked. (The entries are handed at most
  // some 150 ahead of the last one written, to the helpers' rings and the workers.)
  const bool extracting = !FileExists(data_files.back());
  if (kill_at + 300 < count) {
    ASSERT_TRUE(extracting) << "the extraction ended before the kill";
    if (SeveralProcessors()) EXPECT_FALSE(helpers.empty()) << "whole entries go to helpers";
  }
  if (extracting) EXPECT_FALSE(FileExists(uninstaller)) << "it is left only at the end";
  {
    platform::Win32FileSystem files;
    install::Record record;
    install::RecordEnd end;
    ASSERT_EQ(install::ReadRecord(files, platform::Narrow(record_path), record, &end),
              install::RecordState::kRead);
    if (extracting) EXPECT_FALSE(end.sealed);
    size_t made = 0;
    for (const std::wstring& f : data_files) {
      if (!FileExists(f)) continue;
      ++made;
      EXPECT_TRUE(Lists(record.files, f)) << Utf8(f) << " was made but is not in the record";
    }
    // The helpers write in any order, each its own requests: the file that set off the kill is
    // there, not every one before it.
    EXPECT_GT(made, 0u);
    for (const ManifestEntry& e : DemoManifest())
      EXPECT_TRUE(Lists(record.files, Destination(e.stored, kDefaultFolder))) << Utf8(e.stored);
    EXPECT_TRUE(Lists(record.folders, data + L"\\00"));
  }

  std::vector<std::wstring> told = InstallThroughWizard(many, Choices{});
  EXPECT_TRUE(told.empty()) << Joined(told);
  ASSERT_TRUE(FileExists(data_files.back()));
  RemoveThroughTheList(Lang::kEnglish);
  for (const std::wstring& f : {data_files.front(), data_files[400], data_files.back()})
    EXPECT_FALSE(FileExists(f)) << Utf8(f) << " is left";
  for (const ManifestEntry& e : DemoManifest()) {
    const std::wstring dest = Destination(e.stored, kDefaultFolder);
    EXPECT_FALSE(FileExists(dest)) << Utf8(dest) << " is left";
  }
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel")) << "the killed run made it";
  EXPECT_FALSE(FileExists(record_path));
  EXPECT_FALSE(FolderExists(ShellFolder(CSIDL_PROGRAMS) + L"\\Vantorel"));
}

// A helper process that ends in the middle of the extraction (killed here) costs nothing: the
// installer writes what it was handed itself, and every file is whole.
TEST_F(Install, HelperEndedMidwayItsEntriesAreWrittenAllTheSame) {
  if (!SeveralProcessors()) GTEST_SKIP() << "one processor: no helpers";
  const std::wstring data = std::wstring(kDefaultFolder) + L"\\Data";
  auto data_file = [&](int i) {
    wchar_t name[40];
    swprintf(name, 40, L"\\%02d\\f%04d.bin", i / 100, i);
    return data + name;
  };
  {
    Session s(InstallerPath(L"many.exe"));
    s.WalkToFolderPage(Lang::kEnglish);
    s.StartInstallation(Lang::kEnglish);
    WaitUntil([&] { return FileExists(data_file(300)); }, kInstallMs,
              "the extraction to be under way");
    const std::vector<DWORD> helpers = HelpersOf(s.process(), L"many.exe");
    ASSERT_FALSE(helpers.empty());
    HANDLE helper = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, helpers.front());
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(TerminateProcess(helper, 1));
    WaitForSingleObject(helper, kStepMs);
    CloseHandle(helper);
    std::vector<std::wstring> told;
    HWND done = s.WaitCompletion(&told);
    EXPECT_TRUE(told.empty()) << Joined(told);
    // The others ended with the extraction.
    WaitUntil([&] { return HelpersOf(s.process(), L"many.exe").empty(); }, kStepMs,
              "the helpers to end");
    Click(FindChild(done, L"Ok", L"Button"));
    s.process().WaitExit(kStepMs, "the installer to end after Ok");
  }
  for (int i = 0; i < kManyFiles; ++i) {
    std::string expected;
    char piece[8];
    std::snprintf(piece, sizeof piece, "%05d ", i);
    for (int k = 0; k < 100 + i % 300; ++k) expected += piece;
    ASSERT_EQ(ReadWhole(data_file(i)), expected) << Utf8(data_file(i));
  }
  ExpectFiles(kDefaultFolder);
  RemoveThroughTheList(Lang::kEnglish);
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
}

// Started with the helpers' switch by anything but an installation (handles that are no block of
// an installer's), the program ends at once, showing nothing and writing nothing.
TEST_F(Install, StartedAsAHelperByAnythingElseEndsDoingNothing) {
  const std::wstring demo = InstallerPath(L"demo.exe");
  for (const wchar_t* handles : {L"00000000 00000000 00000000 00000000",
                                 L"0000004c 00000050 00000054 00000058", L"zz 12 0 0", L"",
                                 L"00000004"}) {
    std::wstring command = L"\"" + demo + L"\" /cargowrighter-helper " + handles;
    SCOPED_TRACE(Utf8(command));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(demo.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    const bool ended = WaitForSingleObject(pi.hProcess, kStepMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended);
    if (!ended) TerminateProcess(pi.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
}

// Uninstalled while the English guide is open: it, its folders and the running uninstaller are
// due at the next start. Installed again, then Windows starts again: the product is whole and
// its uninstaller there, so it can be removed again.
TEST_F(Install, ReinstalledBeforeARestartStaysWholeAfterIt) {
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), Choices{});
  ASSERT_TRUE(told.empty()) << Joined(told);
  const std::wstring guide = std::wstring(kDefaultFolder) + L"\\guide-en.pdf";
  const std::wstring uninstaller = WindowsFolder() + L"\\UninstallGlimfoldDEMO.exe";
  HANDLE held = CreateFileW(guide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> texts = RemoveThroughTheList(Lang::kEnglish);
  CloseHandle(held);
  bool named = false;
  for (const std::wstring& text : texts) named |= text.find(L"\n" + guide) != std::wstring::npos;
  EXPECT_TRUE(named) << "named as going at the next start:" << Joined(texts);
  EXPECT_TRUE(DueAtRestart(guide));
  EXPECT_TRUE(DueAtRestart(kDefaultFolder));
  EXPECT_FALSE(FileExists(uninstaller)) << "moved aside at once, though it was running";

  told = InstallThroughWizard(InstallerPath(L"demo.exe"), Choices{});
  EXPECT_TRUE(told.empty()) << Joined(told);
  EXPECT_FALSE(DueAtRestart(guide));
  EXPECT_FALSE(DueAtRestart(kDefaultFolder));
  EXPECT_FALSE(DueAtRestart(uninstaller));
  Restart();
  ExpectFiles(kDefaultFolder);
  ASSERT_TRUE(FileExists(uninstaller)) << "the uninstall entry names it";
  ExpectRecord(Choices{});

  RemoveThroughTheList(Lang::kEnglish);
  EXPECT_FALSE(FileExists(guide));
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
}

// A read-only file in use goes at the next start, and its folders after it.
TEST_F(Install, ReadOnlyFileInUseGoesAtTheRestart) {
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), Choices{});
  ASSERT_TRUE(told.empty()) << Joined(told);
  const std::wstring guide = std::wstring(kDefaultFolder) + L"\\guide-fr.pdf";
  const std::wstring icon = std::wstring(kDefaultFolder) + L"\\Gld.ico";
  ASSERT_TRUE(SetFileAttributesW(guide.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(SetFileAttributesW(icon.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  HANDLE held = CreateFileW(guide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RemoveThroughTheList(Lang::kEnglish);
  CloseHandle(held);
  EXPECT_FALSE(FileExists(icon)) << "read-only and hidden, not in use: gone at once";
  EXPECT_TRUE(DueAtRestart(guide));
  Restart();
  EXPECT_FALSE(FileExists(guide));
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
}

// A record anyone could have written (its seal is a CRC-32): lines that climb out with "..",
// name drives, the user's folders or the Windows folder's files remove nothing; they are named,
// and the product goes all the same.
TEST_F(Install, TamperedRecordRemovesNothingOutsideTheProduct) {
  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), Choices{});
  ASSERT_TRUE(told.empty()) << Joined(told);
  const std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  const std::wstring documents = ShellFolder(CSIDL_PERSONAL);
  const std::wstring victim = documents + L"\\letter.doc";
  const std::wstring host = L"C:\\host.txt";
  WriteFileOf(victim, "the user's");
  WriteFileOf(host, "the machine's");
  const std::string up = Narrow(std::wstring(kDefaultFolder)) + "\\..\\..\\..";
  const std::string win_ini = Narrow(WindowsFolder()) + "\\win.ini";
  const std::vector<std::string> files = {up + "\\windows\\win.ini", win_ini, Narrow(victim),
                                          Narrow(host), "Z:\\etc\\hostname",
                                          "\\\\?\\" + Narrow(host)};
  const std::vector<std::string> folders = {"C:", "Z:", "\\\\?\\C:\\users", Narrow(documents),
                                            up + Narrow(desktop.substr(2))};
  {
    platform::Win32FileSystem fs;
    const std::string path = Narrow(WindowsFolder() + L"\\UninstallGlimfoldDEMO.dat");
    install::Record record;
    ASSERT_EQ(install::ReadRecord(fs, path, record), install::RecordState::kRead);
    for (const std::string& f : files) record.files.push_back(f);
    for (const std::string& f : folders) record.folders.push_back(f);
    install::WriteRecord(fs, path, record);
  }
  const bool win_ini_there = FileExists(WindowsFolder() + L"\\win.ini");
  std::vector<std::wstring> texts = RemoveThroughTheList(Lang::kEnglish);
  EXPECT_TRUE(FileExists(victim)) << Utf8(victim) << Joined(texts);
  EXPECT_TRUE(FileExists(host));
  EXPECT_EQ(FileExists(WindowsFolder() + L"\\win.ini"), win_ini_there);
  EXPECT_TRUE(FolderExists(desktop));
  EXPECT_TRUE(FolderExists(documents));
  std::wstring all;
  for (const std::wstring& t : texts) all += t + L"\n";
  EXPECT_NE(all.find(L"These recorded items were left alone"), std::wstring::npos) << Utf8(all);
  EXPECT_NE(all.find(Wide(up + "\\windows\\win.ini")), std::wstring::npos) << Utf8(all);
  for (const ManifestEntry& e : DemoManifest()) {
    EXPECT_FALSE(FileExists(Destination(e.stored, kDefaultFolder))) << Utf8(e.stored);
  }
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
  DeleteFileW(victim.c_str());
  DeleteFileW(host.c_str());
}

// The same disk by another name: under Wine, drive Z: is the host's root and reaches C:'s files
// through the prefix's folder. Record lines of the Windows folder's file and a user's document by
// that name, and the found folders they lie in, remove nothing; they are named, and the product
// goes all the same.
TEST_F(Install, RecordLinesUnderAnotherDriveForTheSameDiskAreRefused) {
  wchar_t prefix[MAX_PATH] = {};
  const DWORD size = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  if (size == 0 || size >= MAX_PATH || prefix[0] != L'/') GTEST_SKIP() << "not under Wine";
  std::wstring drive_c = std::wstring(L"Z:") + prefix + L"/drive_c";
  std::replace(drive_c.begin(), drive_c.end(), L'/', L'\\');
  const auto on_z = [&](const std::wstring& path) { return drive_c + path.substr(2); };
  const std::wstring win_ini = WindowsFolder() + L"\\win.ini";
  ASSERT_TRUE(FileExists(on_z(win_ini))) << Utf8(on_z(win_ini)) << ": Z: is not the host's root";

  std::vector<std::wstring> told = InstallThroughWizard(InstallerPath(L"demo.exe"), Choices{});
  ASSERT_TRUE(told.empty()) << Joined(told);
  const std::wstring documents = ShellFolder(CSIDL_PERSONAL);
  const std::wstring letter = documents + L"\\letter.doc";
  WriteFileOf(letter, "the user's");
  const std::string before = ReadAll(win_ini);
  const std::vector<std::wstring> files = {on_z(win_ini), on_z(letter)};
  {
    platform::Win32FileSystem fs;
    const std::string path = Narrow(WindowsFolder() + L"\\UninstallGlimfoldDEMO.dat");
    install::Record record;
    ASSERT_EQ(install::ReadRecord(fs, path, record), install::RecordState::kRead);
    for (const std::wstring& f : files) record.files.push_back(Narrow(f));
    record.found.push_back(Narrow(on_z(WindowsFolder())));
    record.found.push_back(Narrow(on_z(documents)));
    install::WriteRecord(fs, path, record);
  }
  std::vector<std::wstring> texts = RemoveThroughTheList(Lang::kEnglish);
  EXPECT_EQ(ReadAll(win_ini), before);
  EXPECT_TRUE(FileExists(letter)) << Joined(texts);
  std::wstring all;
  for (const std::wstring& t : texts) all += t + L"\n";
  EXPECT_NE(all.find(L"These recorded items were left alone"), std::wstring::npos) << Utf8(all);
  for (const std::wstring& f : files) EXPECT_NE(all.find(f), std::wstring::npos) << Utf8(f);
  for (const ManifestEntry& e : DemoManifest()) {
    EXPECT_FALSE(FileExists(Destination(e.stored, kDefaultFolder))) << Utf8(e.stored);
  }
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel"));
  EXPECT_FALSE(FileExists(SystemFolder() + L"\\kelrun.exe"));
  DeleteFileW(letter.c_str());
}

// A user whose name the ANSI code page cannot spell (registered to run as Иван): the five
// shortcuts are saved into that user's folders, the record names them whole, and the uninstaller
// removes them again.
TEST_F(Install, ForAUserNamedOutsideTheCodePageAndRemovedAgain) {
  const std::wstring desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY);
  ASSERT_NE(desktop.find(L"\u0418\u0432\u0430\u043D"), std::wstring::npos)
      << Utf8(desktop) << ": not run as the user Ivan in Cyrillic letters";
  InstallThenRemove(Choices{});
}

// An installer run from a folder whose name the ANSI code page cannot spell reads itself,
// installs and leaves its own image as the uninstaller.
TEST_F(Install, StartedFromAFolderNamedOutsideTheCodePage) {
  const std::wstring folder = L"C:\\\u0417\u0430\u0433\u0440\u0443\u0437\u043A\u0438";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring installer = folder + L"\\setup.exe";
  ASSERT_TRUE(CopyFileW(InstallerPath(L"demo.exe").c_str(), installer.c_str(), TRUE));
  Choices c;
  std::vector<std::wstring> told = InstallThroughWizard(installer, c);
  EXPECT_TRUE(told.empty()) << "a clean installation must tell of no failure:" << Joined(told);
  ExpectFiles(c.folder);
  ExpectShortcutsAndSettings(c.folder, true, c.lang);
  DWORD type = 0;
  const std::wstring uninstaller = RegString(HKEY_LOCAL_MACHINE, kEntryKey, L"UninstallString", &type);
  ASSERT_TRUE(FileExists(uninstaller));
  const std::string image = ReadAll(uninstaller);
  EXPECT_EQ(ReadAll(installer).compare(0, 2, image, 0, 2), 0);
  EXPECT_GT(image.size(), 100000u);
  EXPECT_LT(image.size(), ReadAll(installer).size()) << "the image, without the payload";
}

}  // namespace
}  // namespace e2e
