// Names outside the ANSI code page, as a user named Иван has them (registered to run with
// USER=Иван in a prefix of its own, whose user folder Wine names after $USER): the platform takes
// them whole from the system and hands them back whole. Helpers here use the wide API directly.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "platform/win32/files.h"
#include "platform/win32/ini_files.h"
#include "platform/win32/registry.h"
#include "platform/win32/shell.h"
#include "platform/win32/system.h"
#include "platform/win32/text1252.h"

// The child side of OwnFileOutsideTheCodePageOpens: 0 when the program's own file, named whole,
// opens and starts with "MZ"; 1 when its name came back without its foreign letters; 2 when it
// could not be read.
int RunOwnFileProbe() {
  platform::Win32System system;
  const std::string self = system.ModuleFileName();
  if (!platform::HoldsEscape(self)) return 1;
  try {
    platform::Win32FileSystem files;
    auto file = files.OpenRead(self);
    char mz[2] = {};
    if (file->Read(mz, 2) != 2 || mz[0] != 'M' || mz[1] != 'Z') return 2;
  } catch (const std::exception&) {
    return 2;
  }
  return 0;
}

namespace {

// Only meaningful as the user with the Cyrillic name.
bool AsForeignUser() {
  const char* user = std::getenv("CW_FOREIGN_USER");
  return user != nullptr && user[0] == '1';
}

// For failure messages.
std::string Utf8(const std::wstring& text) {
  std::string out(text.size() * 3 + 1, '\0');
  out.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0],
                                        int(out.size()), nullptr, nullptr)));
  return out;
}

std::wstring ShellFolderW(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return L"";
  return path;
}

// A folder made whole under the user's own folder, removed with what it holds afterwards.
class WideFolder {
 public:
  explicit WideFolder(const std::wstring& path) : path_(path) { CreateDirectoryW(path.c_str(), nullptr); }
  ~WideFolder() {
    WIN32_FIND_DATAW found;
    HANDLE walk = FindFirstFileW((path_ + L"\\*").c_str(), &found);
    if (walk != INVALID_HANDLE_VALUE) {
      do {
        if (found.cFileName[0] != L'.') DeleteFileW((path_ + L"\\" + found.cFileName).c_str());
      } while (FindNextFileW(walk, &found));
      FindClose(walk);
    }
    RemoveDirectoryW(path_.c_str());
  }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
};

class WideNames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!AsForeignUser()) GTEST_SKIP() << "run as a user with a Cyrillic name (CW_FOREIGN_USER=1)";
  }
};

TEST_F(WideNames, ShellFoldersComeWhole) {
  platform::Win32Shell shell;
  struct Case {
    platform::SpecialFolder folder;
    int csidl;
  } cases[] = {{platform::SpecialFolder::kDesktopDirectory, CSIDL_DESKTOPDIRECTORY},
               {platform::SpecialFolder::kPrograms, CSIDL_PROGRAMS}};
  for (const Case& c : cases) {
    const std::optional<std::string> path = shell.SpecialFolderPath(c.folder);
    ASSERT_TRUE(path);
    EXPECT_TRUE(platform::HoldsEscape(*path)) << "the user's letters were lost: " << *path;
    EXPECT_EQ(platform::Widen(*path), ShellFolderW(c.csidl));
    EXPECT_NE(platform::Widen(*path).find(L"\u0418\u0432\u0430\u043D"), std::wstring::npos);
  }
}

TEST_F(WideNames, ShortcutOnTheDesktopIsSavedAndReadsBackWhole) {
  platform::Win32Shell shell;
  const std::string desktop = *shell.SpecialFolderPath(platform::SpecialFolder::kDesktopDirectory);
  // The target lies in the installation folder, whose characters the ANSI code page holds (the
  // folder box sees to it): the link's own file is what lies in the user's folder.
  WideFolder target_folder(L"C:\\Glimmerfold test " + std::to_wstring(GetCurrentProcessId()));
  const std::string folder = platform::Narrow(target_folder.path());
  const std::string target = folder + "\\Glimfold.exe";
  const std::string link_path = desktop + "\\Vantorel Glimmerfold DEMO.lnk";
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  ASSERT_TRUE(CopyFileW(self, platform::Widen(target).c_str(), FALSE));  // a real program
  {
    auto link = shell.CreateShellLink();
    EXPECT_TRUE(link->SetPath(target));
    EXPECT_TRUE(link->SetWorkingDirectory(folder + "\\"));
    EXPECT_TRUE(link->SetIconLocation(target, 0));
    ASSERT_TRUE(link->Save(link_path));
  }
  EXPECT_NE(GetFileAttributesW(platform::Widen(link_path).c_str()), INVALID_FILE_ATTRIBUTES);

  IShellLinkW* loaded = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IShellLinkW, reinterpret_cast<void**>(&loaded))));
  IPersistFile* file = nullptr;
  ASSERT_TRUE(SUCCEEDED(loaded->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
  ASSERT_TRUE(SUCCEEDED(file->Load(platform::Widen(link_path).c_str(), STGM_READ)));
  wchar_t text[MAX_PATH] = {};
  loaded->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
  EXPECT_EQ(lstrcmpiW(text, platform::Widen(target).c_str()), 0)
      << Utf8(text) << " / " << Utf8(platform::Widen(target));
  loaded->GetWorkingDirectory(text, MAX_PATH);
  EXPECT_EQ(std::wstring(text), platform::Widen(folder + "\\"));
  int index = -1;
  loaded->GetIconLocation(text, MAX_PATH, &index);
  EXPECT_EQ(lstrcmpiW(text, platform::Widen(target).c_str()), 0);
  EXPECT_EQ(index, 0);
  file->Release();
  loaded->Release();

  platform::Win32FileSystem files;
  EXPECT_EQ(files.KindOf(link_path), platform::PathKind::kFile);
  EXPECT_TRUE(files.RemoveFile(link_path));
  EXPECT_EQ(files.KindOf(link_path), platform::PathKind::kNone);
}

// The installer started from ...\Загрузки: a copy of this program runs from there and opens
// itself by the name the system gives it.
TEST_F(WideNames, OwnFileOutsideTheCodePageOpens) {
  wchar_t self[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  platform::Win32Shell shell;
  const std::string desktop = *shell.SpecialFolderPath(platform::SpecialFolder::kDesktopDirectory);
  WideFolder downloads(platform::Widen(desktop) + L"\\\u0417\u0430\u0433\u0440\u0443\u0437\u043A\u0438");
  const std::wstring copy = downloads.path() + L"\\setup.exe";
  ASSERT_TRUE(CopyFileW(self, copy.c_str(), FALSE));

  std::wstring command = L"\"" + copy + L"\" --own-file-probe";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &child));
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 60000), WAIT_OBJECT_0);  // a hang guard
  DWORD code = 99;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 0u);
}

// The settings file is named whole; its values are ANSI text, so a shortcut path of this user's
// reads with "?" in place of the letters, as the system's ANSI readers see it. The registry holds
// the same path whole.
TEST_F(WideNames, SettingsFileNamedWholeRegistryValueWhole) {
  platform::Win32Shell shell;
  const std::string desktop = *shell.SpecialFolderPath(platform::SpecialFolder::kDesktopDirectory);
  WideFolder folder(platform::Widen(desktop) + L"\\\u0418\u043D\u0438");
  const std::string settings = platform::Narrow(folder.path()) + "\\GlimfoldDEMO.ini";
  const std::string link = desktop + "\\Vantorel Glimmerfold DEMO.lnk";
  platform::Win32IniFiles ini;
  ASSERT_TRUE(ini.WriteString(settings, "ShortCut", "LnkDESKTOP", link));
  ASSERT_TRUE(ini.WriteString(settings, "AppPath", "Path", "C:\\Jeux\\R\xE9pertoire"));

  platform::Win32FileSystem files;
  auto file = files.OpenRead(settings);
  std::string bytes(static_cast<size_t>(file->Size()), '\0');
  ASSERT_EQ(file->Read(&bytes[0], bytes.size()), bytes.size());
  file.reset();
  std::string lost = desktop;
  for (size_t at = 0; at < lost.size(); ++at) {
    if (platform::CharacterSize(lost, at) > 1) lost.replace(at, platform::kEscapeSize, "?");
  }
  EXPECT_NE(bytes.find("LnkDESKTOP=" + lost + "\\Vantorel Glimmerfold DEMO.lnk\r\n"),
            std::string::npos)
      << bytes;
  EXPECT_NE(bytes.find("Path=C:\\Jeux\\R\xE9pertoire\r\n"), std::string::npos) << bytes;
  EXPECT_EQ(ini.ReadString(settings, "AppPath", "Path"), "C:\\Jeux\\R\xE9pertoire");

  const std::string key_path = "Software\\Cargowrighter wide test " +
                               std::to_string(GetCurrentProcessId());
  platform::Win32Registry registry;
  {
    auto key = registry.Open(key_path, true);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetString("UninstallString", link));
  }
  wchar_t stored[MAX_PATH] = {};
  DWORD size = sizeof stored;
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, platform::Widen(key_path).c_str(), L"UninstallString",
                         RRF_RT_REG_SZ, nullptr, stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(stored), platform::Widen(link));
  EXPECT_TRUE(registry.DeleteKey(key_path));
}

}  // namespace
