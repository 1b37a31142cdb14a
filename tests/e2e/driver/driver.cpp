/*
 * Works another program's windows from outside through Win32 calls. Enumeration callbacks collect
 * the handles that pass a filter, and those handles feed the reading, acting and capturing
 * functions. Text and check state are fetched with a two-second limit, while clicks, keystrokes
 * and closes are only posted, so their effect may come after the call has returned. A caller
 * therefore follows an action with a wait; the waits for windows and controls re-run a find or a
 * check through WaitUntil until it holds or time runs out. Only Process holds state between calls.
 */
#include "tests/e2e/driver/driver.h"

#include <tlhelp32.h>

#include <cstdio>
#include <cwctype>

#include "tests/e2e/driver/png.h"

namespace e2e {
namespace {

constexpr DWORD kPollMs = 20;

// Ordinal comparison ignores case without regard to the user's language, so "Button" equals
// "BUTTON" under any locale.
bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(),
                                                      int(b.size()), TRUE) == CSTR_EQUAL;
}

// Reads the calling thread's last-error value at this moment, so the text describes whichever API
// call set it last.
std::wstring LastErrorText() {
  return L" (error " + std::to_wstring(GetLastError()) + L")";
}

[[noreturn]] void Fail(const std::wstring& message) { throw DriverError(Utf8(message)); }

// Travels to the callback as an LPARAM. The strings are borrowed from the caller, which works
// because the enumeration ends before the caller returns. `cls` is dereferenced unconditionally
// and must not be null.
struct ChildSearch {
  const std::wstring* text;  // nullptr: any text
  const std::wstring* cls;   // empty: any class
  bool visible_only;
  std::vector<HWND> found;
  bool first_only;
};

// EnumChildWindows calls this for descendants at any depth. The text test comes last because it
// sends a message that may take up to two seconds. TRUE after a mismatch means "go on".
BOOL CALLBACK CollectChild(HWND w, LPARAM param) {
  auto* s = reinterpret_cast<ChildSearch*>(param);
  if (s->visible_only && !IsWindowVisible(w)) return TRUE;
  if (!s->cls->empty() && !SameNoCase(ClassOf(w), *s->cls)) return TRUE;
  if (s->text && Text(w) != *s->text) return TRUE;
  s->found.push_back(w);
  return s->first_only ? FALSE : TRUE;
}

struct TopSearch {
  const std::wstring* title;  // nullptr: any
  DWORD pid;
  std::vector<HWND> found;
};

// The process is checked before the title, so with a pid given no message goes to other programs'
// windows.
BOOL CALLBACK CollectTop(HWND w, LPARAM param) {
  auto* s = reinterpret_cast<TopSearch*>(param);
  if (!IsWindowVisible(w)) return TRUE;
  if (s->pid && OwnerProcess(w) != s->pid) return TRUE;
  if (s->title && Text(w) != *s->title) return TRUE;
  s->found.push_back(w);
  return TRUE;
}

}  // namespace

// Converts in two calls, one to measure and one to fill. The explicit length leaves the terminator
// out of the count: L"É" is one unit and gives n = 2. Empty text returns early because the API
// treats a length of 0 as an error.
std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &out[0], n);
  return out;
}

// ---- Environment --------------------------------------------------------------------------

std::wstring Env(const wchar_t* name) {
  // With no buffer the call returns the size including the terminator; the second call returns the
  // length without it. For "abc" that is 4, then 3, and the resize drops the spare character.
  DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
  if (n == 0) return {};
  std::wstring v(n, L'\0');
  n = GetEnvironmentVariableW(name, &v[0], n);
  v.resize(n);
  return v;
}

std::wstring WinPath(const std::wstring& path) {
  // Only the first character decides, so "C:/a" keeps its forward slashes.
  if (path.empty() || path[0] != L'/') return path;
  std::wstring out = L"Z:" + path;
  for (auto& c : out)
    if (c == L'/') c = L'\\';
  return out;
}

// CreateDirectoryW makes one level at a time, so parents come first. Index 3 skips a drive prefix:
// "Z:\a\b" is cut at index 4 for "Z:\a", then at its end for the whole path.
std::wstring ArtifactsDir() {
  std::wstring dir = WinPath(Env(L"CW_ARTIFACTS"));
  if (dir.empty()) return dir;
  // Create each level; an existing one is fine.
  for (size_t i = 3; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == L'\\') CreateDirectoryW(dir.substr(0, i).c_str(), nullptr);
  return dir;
}

// ---- Processes ----------------------------------------------------------------------------

Process::Process(const std::wstring& exe, const std::wstring& workdir) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // The quotes keep a path with spaces together as the program's first argument. CreateProcessW
  // may write into this buffer, so it has to be a modifiable string.
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                      workdir.empty() ? nullptr : workdir.c_str(), &si, &info_))
    Fail(L"cannot start " + exe + LastErrorText());
}

Process::~Process() {
  if (info_.hThread) CloseHandle(info_.hThread);
  if (info_.hProcess) CloseHandle(info_.hProcess);
}

// A process handle is signalled once the process has ended, so a zero wait that times out means it
// still runs.
bool Process::Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }

// Waits on the handle instead of polling the exit code, since a program may itself return 259, the
// value that stands for "still active".
DWORD Process::WaitExit(DWORD timeout_ms, const std::string& what) {
  if (WaitForSingleObject(info_.hProcess, timeout_ms) != WAIT_OBJECT_0)
    throw DriverError("timed out after " + std::to_string(timeout_ms) + " ms waiting for " + what);
  DWORD code = 0;
  GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

void Process::Kill() {
  if (Running()) {
    TerminateProcess(info_.hProcess, 1);
    // TerminateProcess only starts the end; waiting lets the process really go before the test
    // continues.
    WaitForSingleObject(info_.hProcess, 5000);
  }
}

std::vector<ProcessInfo> ProcessesNamed(const std::wstring& exe_name) {
  std::vector<ProcessInfo> out;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) Fail(L"no process snapshot" + LastErrorText());
  PROCESSENTRY32W pe{};
  // Process32FirstW fails unless the structure size is set beforehand.
  pe.dwSize = sizeof pe;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
    std::wstring file = pe.szExeFile;
    size_t cut = file.find_last_of(L"\\:");
    if (cut != std::wstring::npos) file = file.substr(cut + 1);
    if (!SameNoCase(file, exe_name)) continue;
    // The snapshot's name is the fallback. A process that has ended or refuses to be opened is
    // still listed, just without its full path.
    ProcessInfo info{pe.th32ProcessID, pe.szExeFile};
    if (HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pe.th32ProcessID)) {
      wchar_t buf[MAX_PATH * 2];
      // Goes in as the buffer's capacity and comes back as the path's length without the
      // terminator.
      DWORD n = MAX_PATH * 2;
      if (QueryFullProcessImageNameW(h, 0, buf, &n)) info.path.assign(buf, n);
      CloseHandle(h);
    }
    out.push_back(info);
  }
  CloseHandle(snap);
  return out;
}

// ---- Finding windows ----------------------------------------------------------------------

HWND FindTopWindow(const std::wstring& title, DWORD pid) {
  TopSearch s{&title, pid, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found.empty() ? nullptr : s.found.front();
}

std::vector<HWND> TopWindowsOf(DWORD pid) {
  TopSearch s{nullptr, pid, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND FindChild(HWND parent, const std::wstring& text, const std::wstring& cls, bool visible_only) {
  ChildSearch s{&text, &cls, visible_only, {}, true};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&s));
  return s.found.empty() ? nullptr : s.found.front();
}

HWND FindByName(HWND parent, const std::wstring& name, bool visible_only) {
  // Needs a name of its own because the search keeps a pointer to it. Control names are not part
  // of ChildSearch, so all candidates are gathered first and compared afterwards.
  const std::wstring any;
  ChildSearch s{nullptr, &any, visible_only, {}, false};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&s));
  for (HWND w : s.found)
    if (ControlName(w) == name) return w;
  return nullptr;
}

std::vector<HWND> ChildrenOfClass(HWND parent, const std::wstring& cls, bool visible_only) {
  ChildSearch s{nullptr, &cls, visible_only, {}, false};
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// ---- Reading state ------------------------------------------------------------------------

std::wstring Text(HWND w) {
  // WM_GETTEXT through SendMessageTimeout: a busy installer must not hang the driver.
  DWORD_PTR len = 0;
  // GetWindowTextW cannot read a control of another process, whereas WM_GETTEXT is carried across.
  // A window that does not answer in time reads as empty text.
  if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &len)) return {};
  // One extra place for the terminator. The reported length may be too high, so the count copied
  // by WM_GETTEXT decides the final size.
  std::wstring text(size_t(len) + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendMessageTimeoutW(w, WM_GETTEXT, WPARAM(len + 1), reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_ABORTIFHUNG, 2000, &got))
    return {};
  text.resize(size_t(got));
  return text;
}

std::wstring ClassOf(HWND w) {
  wchar_t buf[256];
  int n = GetClassNameW(w, buf, 256);
  return std::wstring(buf, n > 0 ? size_t(n) : 0);
}

// The property value is the atom number itself, not a pointer. Global atoms are shared between
// processes, so the name can be looked up from here.
std::wstring ControlName(HWND w) {
  ATOM atom = ATOM(reinterpret_cast<UINT_PTR>(GetPropW(w, L"CwName")));
  if (!atom) return {};
  wchar_t buf[256];
  UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return std::wstring(buf, n);
}

bool Enabled(HWND w) { return IsWindowEnabled(w) != FALSE; }
bool Visible(HWND w) { return IsWindowVisible(w) != FALSE; }

// `state` stays 0 when the window does not answer, which reads as unchecked; the indeterminate
// state also gives false.
bool Checked(HWND w) {
  DWORD_PTR state = 0;
  SendMessageTimeoutW(w, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 2000, &state);
  return state == BST_CHECKED;
}

DWORD OwnerProcess(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// Maps both corners from screen to client coordinates and subtracts to get the size. With `ref`'s
// client origin at (100, 200), a window from (140, 230) to (215, 255) gives 40, 30, 75, 25.
// Positions left of or above the origin are negative.
Box BoxIn(HWND w, HWND ref) {
  RECT r;
  GetWindowRect(w, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  MapWindowPoints(HWND_DESKTOP, ref, corners, 2);
  return {corners[0].x, corners[0].y, corners[1].x - corners[0].x, corners[1].y - corners[0].y};
}

Box ClientBox(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  return {0, 0, r.right, r.bottom};
}

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  ReleaseDC(nullptr, dc);
  return dpi;
}

// ---- Acting -------------------------------------------------------------------------------

void Click(HWND button) {
  // Success means only that the message was queued; the handler may not have run yet.
  if (!PostMessageW(button, BM_CLICK, 0, 0)) Fail(L"cannot click \"" + Text(button) + L"\"");
}

// WM_SETTEXT has to be sent: the system copies the string into the other process for a sent
// message, not for a posted one. EN_CHANGE carries just the control id and handle, so it can be
// posted.
void SetEditText(HWND edit, const std::wstring& text) {
  DWORD_PTR ignored;
  SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                      SMTO_ABORTIFHUNG, 2000, &ignored);
  HWND parent = GetParent(edit);
  WPARAM id = MAKEWPARAM(GetDlgCtrlID(edit), EN_CHANGE);
  PostMessageW(parent, WM_COMMAND, id, reinterpret_cast<LPARAM>(edit));
}

void TypeText(HWND w, const std::wstring& text) {
  DWORD_PTR ignored;
  // Selecting everything makes the first character replace the old text. This is sent, so it is
  // normally done before the posted characters are handled. Empty `text` leaves the old text in
  // place, selected.
  SendMessageTimeoutW(w, EM_SETSEL, 0, -1, SMTO_ABORTIFHUNG, 2000, &ignored);
  for (wchar_t c : text) PostMessageW(w, WM_CHAR, WPARAM(c), 1);
}

void CloseByMessage(HWND w) { PostMessageW(w, WM_CLOSE, 0, 0); }

// The low word is the repeat count, the scan code starts at bit 16 and Alt is bit 29. With scan
// code 0x3E, `lp` is 0x203E0001.
void CloseByAltF4(HWND w) {
  // As the system delivers it to the focused window: F4 with the Alt bit (context code) set.
  LPARAM lp = 1 | (LPARAM(MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC)) << 16) | (LPARAM(1) << 29);
  PostMessageW(w, WM_SYSKEYDOWN, VK_F4, lp);
  // Bit 30 says the key was down before, bit 31 that it is being released.
  PostMessageW(w, WM_SYSKEYUP, VK_F4, lp | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}

void CloseBySystemMenu(HWND w) { PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }

// ---- Waiting ------------------------------------------------------------------------------

void WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms, const std::string& what) {
  // The condition is tested before the clock, so a timeout of 0 still gives one try. The unsigned
  // subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms. A slow
  // condition can overrun the limit, as it is not interrupted.
  DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return;
    if (GetTickCount() - start >= timeout_ms)
      throw DriverError("timed out after " + std::to_string(timeout_ms) + " ms waiting for " +
                        what);
    Sleep(kPollMs);
  }
}

HWND WaitTopWindow(const std::wstring& title, DWORD pid, DWORD timeout_ms) {
  HWND found = nullptr;
  // The lambda stores the handle it tests, so the window returned is the one that met the
  // condition.
  WaitUntil([&] { return (found = FindTopWindow(title, pid)) != nullptr; }, timeout_ms,
            "a window titled \"" + Utf8(title) + "\"");
  return found;
}

HWND WaitChild(HWND parent, const std::wstring& text, const std::wstring& cls, DWORD timeout_ms) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindChild(parent, text, cls)) != nullptr; }, timeout_ms,
            "a visible control \"" + Utf8(text) + "\"" +
                (cls.empty() ? std::string() : " of class " + Utf8(cls)));
  return found;
}

void WaitGone(HWND w, DWORD timeout_ms, const std::string& what) {
  // IsWindowVisible also needs visible parents, so hiding a parent ends the wait too.
  WaitUntil([&] { return !IsWindow(w) || !IsWindowVisible(w); }, timeout_ms, what);
}

// WM_NULL does nothing, but its answer shows that the thread is handling messages. Painting comes
// after other messages, hence the pause and the second round. A busy window costs at most about 2
// × (2000 + 60) = 4120 ms.
void Settle(HWND w) {
  DWORD_PTR ignored;
  for (int i = 0; i < 2; ++i) {
    SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &ignored);
    Sleep(60);
  }
}

// ---- Pictures -----------------------------------------------------------------------------

void SaveScreenshot(HWND w, const std::wstring& path, bool client_only) {
  // The pixels are copied from the screen, so a window lying on top would appear in the picture.
  // Bringing this one forward, invalidating it and settling must all precede the copy.
  SetForegroundWindow(w);
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  Settle(w);
  RECT r;
  if (!GetWindowRect(w, &r)) Fail(L"screenshot: no such window" + LastErrorText());
  if (client_only) {
    // The client rectangle starts at (0, 0) in the window's own coordinates and must be mapped to
    // the screen before it can be captured.
    GetClientRect(w, &r);
    MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  }
  // Only what lies on the screen can be captured.
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // A window reaching from x = -10 to 290 yields a picture 290 wide. Without any overlap the
  // rectangle becomes empty.
  IntersectRect(&r, &r, &screen);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) Fail(L"screenshot: the window lies off the screen");

  HDC screen_dc = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen_dc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  // Four bytes per pixel keep the rows free of padding, so the copy loop can run through them as
  // one array.
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = bmp != nullptr;
  if (ok) {
    HGDIOBJ old = SelectObject(mem, bmp);
    ok = BitBlt(mem, 0, 0, width, height, screen_dc, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
    // GDI may batch drawing calls; flushing makes sure the copy is finished before `bits` is read
    // directly.
    GdiFlush();
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(mem, old);
  }
  RgbImage image{width, height, {}};
  if (ok) {
    image.pixels.resize(size_t(width) * size_t(height) * 3);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
      // The bitmap stores blue, green, red and an unused byte; the picture wants red first. Bytes
      // 0, 0, 255, x become 255, 0, 0.
      image.pixels[i * 3 + 0] = src[i * 4 + 2];
      image.pixels[i * 3 + 1] = src[i * 4 + 1];
      image.pixels[i * 3 + 2] = src[i * 4 + 0];
    }
  }
  // `bits` belongs to the bitmap, so this comes after the pixels are copied, and before Fail can
  // throw past the clean-up.
  if (bmp) DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen_dc);
  if (!ok) Fail(L"screenshot: the screen could not be copied" + LastErrorText());

  std::vector<uint8_t> png = EncodePng(image);
  // Write beside the target and rename, so a failed write leaves no half-written picture.
  std::wstring part = path + L".part";
  HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) Fail(L"screenshot: cannot create " + part + LastErrorText());
  DWORD written = 0;
  BOOL wrote = WriteFile(f, png.data(), DWORD(png.size()), &written, nullptr);
  // The file was opened without sharing, so it must be closed before it can be renamed.
  CloseHandle(f);
  // A write that stored fewer bytes than asked counts as a failure too.
  if (!wrote || written != png.size() ||
      !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(part.c_str());
    Fail(L"screenshot: cannot write " + path + LastErrorText());
  }
}

void SaveArtifact(HWND w, const std::wstring& name) {
  std::wstring dir = ArtifactsDir();
  if (dir.empty()) return;
  SaveScreenshot(w, dir + L"\\" + name);
}

}  // namespace e2e
