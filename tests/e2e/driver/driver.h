// The end-to-end driver: finds the installer's windows and controls from another process, reads
// their state, clicks and types like a person, and captures what is on the screen.
//
// Texts are compared as UTF-16: the installer converts its Windows-1252 texts for the W APIs, so
// a test names them with wide literals (L"DÉMO") whatever the system code page.
// Every wait polls about every 20 ms and throws DriverError naming what was awaited.
#pragma once

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

// A wait that ran out, a control that is not there, a system call that failed.
class DriverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-16 <-> UTF-8, for messages and for environment values.
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// ---- Environment --------------------------------------------------------------------------

// The value of an environment variable, or "" when unset.
std::wstring Env(const wchar_t* name);
// A Unix path as Wine's Z: drive sees it ("/a/b" -> "Z:\a\b"); a Windows path is returned as is.
std::wstring WinPath(const std::wstring& path);
// Where screenshots go: $CW_ARTIFACTS as a Windows path (created if missing); "" when unset.
std::wstring ArtifactsDir();

// ---- Processes ----------------------------------------------------------------------------

// A started program; the handles are closed when it goes out of scope (the program keeps running).
class Process {
 public:
  // Starts `exe` (a Windows path) with no arguments, in `workdir` ("" = the caller's).
  // Throws DriverError when CreateProcess fails.
  explicit Process(const std::wstring& exe, const std::wstring& workdir = L"");
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  DWORD Id() const { return info_.dwProcessId; }
  HANDLE Handle() const { return info_.hProcess; }  // full access; owned by this object
  bool Running() const;
  // Waits for the end; returns the exit code. Throws DriverError after `timeout_ms`.
  DWORD WaitExit(DWORD timeout_ms, const std::string& what = "the installer to end");
  // Ends it (a test's clean-up); no error when it has ended already.
  void Kill();

 private:
  PROCESS_INFORMATION info_{};
};

// Running processes by executable file name (compared without letter case): ids and full paths.
struct ProcessInfo {
  DWORD id = 0;
  std::wstring path;  // full image path when it can be had, else the bare file name
};
std::vector<ProcessInfo> ProcessesNamed(const std::wstring& exe_name);

// ---- Finding windows ----------------------------------------------------------------------

// A visible top-level window whose title is exactly `title`, of process `pid` (0 = any);
// nullptr when there is none.
HWND FindTopWindow(const std::wstring& title, DWORD pid = 0);
// Every visible top-level window of process `pid`.
std::vector<HWND> TopWindowsOf(DWORD pid);
// A descendant of `parent` whose text is exactly `text` and, when `cls` is not empty, whose window
// class is `cls` (compared without letter case); `visible_only` skips hidden ones (controls of
// the pages not shown). nullptr when there is none.
HWND FindChild(HWND parent, const std::wstring& text, const std::wstring& cls = L"",
               bool visible_only = true);
// A descendant of `parent` by the name the form layer gives its control ("NextButton1"), which
// it keeps as a global atom in the window property "CwName"; nullptr when there is none.
HWND FindByName(HWND parent, const std::wstring& name, bool visible_only = true);
// Every descendant of `parent` of class `cls`, in Z order.
std::vector<HWND> ChildrenOfClass(HWND parent, const std::wstring& cls, bool visible_only = true);

// ---- Reading state ------------------------------------------------------------------------

std::wstring Text(HWND w);
std::wstring ClassOf(HWND w);
std::wstring ControlName(HWND w);  // "" when the window carries no name
bool Enabled(HWND w);
bool Visible(HWND w);  // the window and all its parents are visible
bool Checked(HWND w);  // BM_GETCHECK of a radio button or check box
DWORD OwnerProcess(HWND w);

// `w`'s window rectangle in the client coordinates of `ref` (x = left, y = top).
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};
Box BoxIn(HWND w, HWND ref);
// The client area's size of `w`.
Box ClientBox(HWND w);
// The screen's density in dots per inch, as programs see it.
int ScreenDpi();

// ---- Acting -------------------------------------------------------------------------------

// Posts BM_CLICK, so a handler that opens a modal dialog does not block the driver.
void Click(HWND button);
// Replaces the text of an edit box (WM_SETTEXT) and tells its parent (EN_CHANGE), as typing does.
void SetEditText(HWND edit, const std::wstring& text);
// Types `text` into `w` as keystrokes (WM_CHAR each), after selecting all of its text.
void TypeText(HWND w, const std::wstring& text);
// The three ways a person closes a window.
void CloseByMessage(HWND w);     // WM_CLOSE
void CloseByAltF4(HWND w);       // Alt+F4 as the window receives it
void CloseBySystemMenu(HWND w);  // "Close" of the window menu (WM_SYSCOMMAND SC_CLOSE)

// ---- Waiting ------------------------------------------------------------------------------

// Polls `condition` until it holds; throws DriverError("timed out after N ms waiting for <what>").
void WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms, const std::string& what);
// Waits for a window (found by FindTopWindow) and returns it.
HWND WaitTopWindow(const std::wstring& title, DWORD pid, DWORD timeout_ms);
// Waits for a control (found by FindChild) and returns it.
HWND WaitChild(HWND parent, const std::wstring& text, const std::wstring& cls, DWORD timeout_ms);
// Waits until `w` no longer exists or is hidden (a dialog kept for reuse).
void WaitGone(HWND w, DWORD timeout_ms, const std::string& what);
// Lets pending painting settle: waits until the window's thread has handled our messages.
void Settle(HWND w);

// ---- Pictures -----------------------------------------------------------------------------

// Captures `w` as the screen shows it, its client area only or with its frame, and writes it as
// a PNG file at `path` (written aside and renamed: never half a file). The window is brought to
// the front first. Throws DriverError when capture or writing fails.
void SaveScreenshot(HWND w, const std::wstring& path, bool client_only = true);
// SaveScreenshot into ArtifactsDir()/name; does nothing when CW_ARTIFACTS is unset.
void SaveArtifact(HWND w, const std::wstring& name);

}  // namespace e2e
