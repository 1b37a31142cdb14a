/*
 * Exercises shortcut creation, special folders and program starting through the real Windows
 * shell. Shortcuts are saved by the wrapper, then loaded into a fresh COM object and compared
 * property by property, so the saved file is what gets judged. These tests rely on the calling
 * thread having COM initialised; one test starts a thread without it to check the failure path.
 * Program starting is observed from outside, through the process list and a background watcher for
 * dialog boxes.
 */
#include "platform/win32/shell.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/win32/files.h"
#include "tests/win32/platform/test_support.h"

namespace {

// A shortcut as the system reads it back from its file.
struct Loaded {
  // Starts as a failure, and icon_index starts at -1, so a property that was never read cannot
  // pass for a valid one.
  HRESULT result = E_FAIL;
  std::string path, working_directory, icon_path, arguments;
  int icon_index = -1;
};

// Each COM step runs only if the one before it succeeded, and result keeps the last code. Both
// interfaces are released on every path that obtained them.
Loaded LoadLink(const std::string& link_path) {
  Loaded loaded;
  IShellLinkA* link = nullptr;
  loaded.result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IShellLinkA, reinterpret_cast<void**>(&link));
  if (FAILED(loaded.result)) return loaded;
  IPersistFile* file = nullptr;
  loaded.result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(loaded.result)) {
    wchar_t wide[MAX_PATH];
    // IPersistFile takes wide paths only; the length -1 makes the conversion include the
    // terminating zero.
    MultiByteToWideChar(CP_ACP, 0, link_path.c_str(), -1, wide, MAX_PATH);
    loaded.result = file->Load(wide, STGM_READ);
    if (SUCCEEDED(loaded.result)) {
      char text[MAX_PATH] = {};
      // SLGP_RAWPATH asks for the path as stored, with any environment variables left unexpanded.
      link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
      loaded.path = text;
      // Cleared before each further call, so that a getter that fails yields "" and not the
      // previous property's text.
      text[0] = '\0';
      link->GetWorkingDirectory(text, MAX_PATH);
      loaded.working_directory = text;
      text[0] = '\0';
      link->GetIconLocation(text, MAX_PATH, &loaded.icon_index);
      loaded.icon_path = text;
      text[0] = '\0';
      link->GetArguments(text, MAX_PATH);
      loaded.arguments = text;
    }
    file->Release();
  }
  link->Release();
  return loaded;
}

class Win32ShellTest : public ::testing::Test {
 protected:
  // The target must be a real file before a link is made to it; folder_ is declared first and so
  // already exists here.
  Win32ShellTest() {
    target_ = folder_ / "Glimfold.exe";
    cwtest::CopyDummyTo(target_);
  }

  // Paths are compared without regard to case, but the working directory must match exactly,
  // trailing backslash included. A failed ASSERT leaves only this helper, not the calling test.
  void ExpectLinkTo(const std::string& link_path) {
    SCOPED_TRACE(link_path);
    Loaded loaded = LoadLink(link_path);
    ASSERT_TRUE(SUCCEEDED(loaded.result)) << std::hex << loaded.result;
    EXPECT_TRUE(cwtest::SameTextIgnoringCase(loaded.path, target_)) << loaded.path;
    EXPECT_EQ(loaded.working_directory, folder_.path() + "\\");
    EXPECT_TRUE(cwtest::SameTextIgnoringCase(loaded.icon_path, target_)) << loaded.icon_path;
    EXPECT_EQ(loaded.icon_index, 0);
    EXPECT_EQ(loaded.arguments, "") << "nothing beyond the three properties";
  }

  // Uses EXPECT because the fatal ASSERT macros can only be used in functions returning void. The
  // caller owns the link, and nothing is on disk until Save.
  std::unique_ptr<platform::ShellLink> LinkToTarget() {
    auto link = shell_.CreateShellLink();
    EXPECT_TRUE(link->SetPath(target_));
    EXPECT_TRUE(link->SetWorkingDirectory(folder_.path() + "\\"));
    EXPECT_TRUE(link->SetIconLocation(target_, 0));
    return link;
  }

  cwtest::ScratchFolder folder_;
  std::string target_;
  platform::Win32Shell shell_;
};

TEST_F(Win32ShellTest, SavedShortcutLoadsBackWithItsThreeProperties) {
  std::string link_path = folder_ / "Vantorel Glimmerfold DEMO.lnk";
  ASSERT_TRUE(LinkToTarget()->Save(link_path));
  ExpectLinkTo(link_path);
}

// The desktop shortcut and the first Programs-menu shortcut are two saves of one object.
TEST_F(Win32ShellTest, OneObjectSavesToSeveralFiles) {
  // The subfolder has to be made first, since Save does not create missing folders, as the next
  // test shows.
  ASSERT_TRUE(CreateDirectoryA((folder_ / "menu").c_str(), nullptr));
  auto link = LinkToTarget();
  ASSERT_TRUE(link->Save(folder_ / "desktop.lnk"));
  ASSERT_TRUE(link->Save(folder_ / "menu\\Glimmerfold DEMO.lnk"));
  // Both files are checked after the second save, so a save that disturbed the first file would be
  // noticed.
  ExpectLinkTo(folder_ / "desktop.lnk");
  ExpectLinkTo(folder_ / "menu\\Glimmerfold DEMO.lnk");
}

TEST_F(Win32ShellTest, SavingIntoAMissingFolderAnswersFalse) {
  std::string link_path = folder_ / "no such folder\\Glimmerfold DEMO.lnk";
  EXPECT_FALSE(LinkToTarget()->Save(link_path));
  EXPECT_FALSE(cwtest::FileExists(link_path));
}

// Link names are ANSI: "€" is 0x80 in Windows-1252 but U+20AC, not U+0080, in the file name.
TEST_F(Win32ShellTest, LinkPathIsConvertedFromTheAnsiCodePage) {
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  ASSERT_TRUE(LinkToTarget()->Save(folder_ / "Prix €.lnk"));
  std::wstring wide_folder(folder_.path().begin(), folder_.path().end());
  // The wide call looks the name up by its Unicode characters, so a wrong conversion while saving
  // cannot be cancelled out by the same conversion here.
  EXPECT_NE(GetFileAttributesW((wide_folder + L"\\Prix \u20AC.lnk").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST_F(Win32ShellTest, SpecialFoldersAreLocated) {
  platform::Win32FileSystem files;
  auto programs = shell_.SpecialFolderPath(platform::SpecialFolder::kPrograms);
  auto desktop = shell_.SpecialFolderPath(platform::SpecialFolder::kDesktopDirectory);
  ASSERT_TRUE(programs.has_value());
  ASSERT_TRUE(desktop.has_value());
  EXPECT_NE(*programs, *desktop);
  for (const std::string& folder : {*programs, *desktop}) {
    SCOPED_TRACE(folder);
    // Callers get a drive-letter path without a trailing backslash and must add the separator
    // themselves.
    EXPECT_EQ(folder[1], ':');
    EXPECT_NE(folder.back(), '\\');
    EXPECT_TRUE(files.FolderExists(folder));
  }
  EXPECT_TRUE(cwtest::SameTextIgnoringCase(cwtest::FileNamePart(*programs), "Programs"))
      << *programs;
}

// Shared between the test and its thread without a lock: the test fills in shell before the thread
// starts and reads the rest only after it has ended.
struct CreateOutcome {
  platform::Win32Shell* shell = nullptr;
  bool threw = false;
  std::string text;
};

// COM is initialised per thread, so a new thread is needed to be without it. The exception is
// caught here because it cannot travel to the test's thread; its text is handed over in the
// outcome.
DWORD WINAPI CreateOnAThreadWithoutCom(void* parameter) {
  auto* outcome = static_cast<CreateOutcome*>(parameter);
  try {
    outcome->shell->CreateShellLink();
  } catch (const cw::Error& error) {
    outcome->threw = true;
    outcome->text = error.what();
  }
  return 0;
}

// A thread that never initialised COM cannot have the object: a readable error, no crash.
TEST_F(Win32ShellTest, CreateShellLinkWithoutComThrowsAReadableError) {
  CreateOutcome outcome;
  outcome.shell = &shell_;
  HANDLE thread = CreateThread(nullptr, 0, &CreateOnAThreadWithoutCom, &outcome, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_TRUE(outcome.threw);
  EXPECT_NE(outcome.text.find("shell link"), std::string::npos) << outcome.text;
}

// Fails the test if a dialog box of this process appears while it is alive, and dismisses it so
// that the test does not hang.
class DialogGuard {
 public:
  // The event exists before the thread that waits on it. It is manual-reset, so once set it stays
  // set.
  DialogGuard() {
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &DialogGuard::Watch, this, 0, nullptr);
  }
  ~DialogGuard() { Stop(); }
  // Stops watching; true when a dialog was seen.
  bool Stop() {
    // A null thread_ makes a second call harmless, such as the destructor's after an explicit
    // Stop. The handles are closed only once the thread has ended, as it still uses the event
    // until then.
    if (thread_ != nullptr) {
      SetEvent(stop_);
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
      CloseHandle(stop_);
      thread_ = nullptr;
    }
    return seen_ != 0;
  }
  // Read this only after Stop: the watcher thread writes the title without a lock.
  const std::string& title() const { return title_; }

 private:
  static BOOL CALLBACK Check(HWND window, LPARAM parameter) {
    auto* guard = reinterpret_cast<DialogGuard*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char class_name[64] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    // "#32770" is the window class of standard dialog boxes, message boxes included. The owner
    // test leaves other programs' dialogs alone.
    if (owner == GetCurrentProcessId() && IsWindowVisible(window) &&
        lstrcmpA(class_name, "#32770") == 0) {
      char title[256] = {};
      GetWindowTextA(window, title, sizeof title);
      guard->title_ = title;
      InterlockedExchange(&guard->seen_, 1);
      // Posted, not sent, so the watcher never blocks on the thread that owns the box. WM_CLOSE
      // follows for boxes that do not react to the cancel command.
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
    // TRUE continues the enumeration, so several open boxes are all dismissed; the title kept is
    // that of the last one found.
    return TRUE;
  }
  static DWORD WINAPI Watch(void* parameter) {
    auto* guard = static_cast<DialogGuard*>(parameter);
    // The wait is both pause and stop signal: a timeout after 25 ms leads to another sweep of the
    // windows, while a set event ends the loop.
    while (WaitForSingleObject(guard->stop_, 25) == WAIT_TIMEOUT) {
      EnumWindows(&DialogGuard::Check, reinterpret_cast<LPARAM>(guard));
    }
    return 0;
  }

  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  volatile LONG seen_ = 0;
  std::string title_;
};

TEST_F(Win32ShellTest, OpenStartsAProgramWithoutWaitingForIt) {
  std::string companion = folder_ / "MELRUN.EXE";
  cwtest::CopyDummyTo(companion);
  shell_.Open(0, companion);
  ASSERT_TRUE(cwtest::WaitUntilListed("melrun.exe", true, 20000));
  // The dummy never ends by itself, so Open did not wait for it; end it now.
  for (DWORD id : cwtest::ProcessIdsNamed("melrun.exe")) {
    // Terminating and waiting need separate access rights. The wait matters because
    // TerminateProcess returns before the process is fully gone, and its file stays in use until
    // then.
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    ASSERT_NE(process, nullptr);
    TerminateProcess(process, 0);
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
  }
}

// Wine 8's ShellExecuteA shows no box either; on Windows it can, which this would catch.
TEST_F(Win32ShellTest, OpenOfAMissingProgramShowsNoMessage) {
  DialogGuard guard;
  shell_.Open(0, folder_ / "kelrun.exe");
  // Give a box that opens after the call a moment to show itself.
  Sleep(500);
  // Stop joins the watcher before the title is read for the message, which makes that read free of
  // races.
  EXPECT_FALSE(guard.Stop()) << "a dialog appeared: " << guard.title();
}

}  // namespace
