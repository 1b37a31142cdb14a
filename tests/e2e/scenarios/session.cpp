/*
 * Drives one installer process through its windows, finding controls by their shown text and
 * waiting after each action until its effect can be seen. A Session starts the process, keeps its
 * main window for its whole life and looks other controls up afresh, since they change from page
 * to page. The walk methods build on each other: WalkToFolderPage, then StartInstallation in the
 * same language, then WaitCompletion. The free functions supply the expected texts, the manifest
 * entries and the file and folder lookups that tests compare against; a missing setting, file or
 * manifest entry list ends in a DriverError.
 */
#include "tests/e2e/scenarios/session.h"

#include <shlobj.h>

namespace e2e {
namespace {

// These strings are search keys for the controls, spelling and case included, so change one only
// together with the text the installer shows.
constexpr LangTexts kEnglish = {
    L"en", kCaptionEn, L"Installation in english", L"Next >>", L"<< Previous", L"Cancel",
    L"cancel", L"I accept the termes of licence", L"I decline the termes of licence",
    L"Install a shorcut on desktop", L"Browse", L"Finish", L"Yes", L"No", L"English"};
constexpr LangTexts kFrench = {
    L"fr", kCaptionFr, L"Installation en français", L"Suivant >>", L"<< Précédent", L"Annuler",
    L"Annuler", L"J'accepte les conditions de la licence", L"Je décline les conditions de la licence",
    L"Installer un racourci sur le bureau", L"Parcourir", L"Terminer", L"Oui", L"Non", L"Francais"};

// An empty value counts as unset.
std::wstring Required(const wchar_t* var) {
  std::wstring v = Env(var);
  if (v.empty()) throw DriverError(Utf8(std::wstring(var)) + " is not set (run through ctest)");
  return WinPath(v);
}

// Splits on line feeds, drops one carriage return before each and leaves out empty lines:
// "a\r\n\r\nb" gives "a" and "b". A last line without a line feed is kept.
std::vector<std::wstring> Lines(const std::string& bytes) {
  std::vector<std::wstring> out;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(Wide(line));
    at = end + 1;
  }
  return out;
}

// Returning TRUE keeps the enumeration going; `param` is the vector that AllTexts passes.
BOOL CALLBACK CollectTexts(HWND w, LPARAM param) {
  reinterpret_cast<std::vector<std::wstring>*>(param)->push_back(Text(w));
  return TRUE;
}

}  // namespace

const LangTexts& TextsOf(Lang lang) { return lang == Lang::kEnglish ? kEnglish : kFrench; }

std::wstring InstallerPath(const wchar_t* name) {
  return Required(L"CW_E2E_DIR") + L"\\" + name;
}

std::vector<std::wstring> FixtureNote(const wchar_t* name) {
  return Lines(ReadAll(Required(L"CW_E2E_DIR") + L"\\" + name));
}

namespace {

// The entries of the manifest at `manifest` (a Windows path; UTF-8, or plain Windows-1252 as the
// demo's is written), sources made full paths from the manifest's folder.
std::vector<ManifestEntry> ReadManifest(const std::wstring& manifest) {
  std::wstring dir = manifest.substr(0, manifest.find_last_of(L'\\'));
  std::vector<ManifestEntry> out;
  std::string bytes = ReadAll(manifest);
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    // Moved on before the `continue` below, or a skipped line would be read again forever.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    // Comments, blank lines and lines without a tab are not entries. The first tab splits an
    // entry; later ones stay in the source.
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    std::wstring source = WinPath(Wide(line.substr(tab + 1)));
    // A colon in second place marks a full path: "C:\x\a.txt" stays as it is, while "sub\a.txt" is
    // put under the manifest's folder.
    if (source.size() < 2 || source[1] != L':') source = dir + L"\\" + source;
    out.push_back({Wide(line.substr(0, tab)), source});
  }
  // With no entries, a test looping over them would pass without checking anything.
  if (out.empty()) throw DriverError("the manifest " + Utf8(manifest) + " lists no file");
  return out;
}

}  // namespace

std::vector<ManifestEntry> DemoManifest() { return ReadManifest(Required(L"CW_DEMO_MANIFEST")); }

std::vector<ManifestEntry> TreeManifest() {
  return ReadManifest(Required(L"CW_E2E_DIR") + L"\\tree\\manifest.txt");
}

std::string ReadAll(const std::wstring& path) {
  // Sharing write access lets a file be read while another process still has it open for writing.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) throw DriverError("cannot open " + Utf8(path));
  std::string out;
  char buf[65536];
  // At the end of the file ReadFile succeeds with zero bytes, so the loop tests the count as well
  // as the result.
  DWORD got = 0;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  CloseHandle(f);
  return out;
}

bool FileExists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring WindowsFolder() {
  wchar_t buf[MAX_PATH];
  // The call returns the length without the terminator, which is just what the string constructor
  // needs.
  return std::wstring(buf, GetWindowsDirectoryW(buf, MAX_PATH));
}

std::wstring SystemFolder() {
  wchar_t buf[MAX_PATH];
  return std::wstring(buf, GetSystemDirectoryW(buf, MAX_PATH));
}

std::wstring ShellFolder(int csidl) {
  wchar_t buf[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, 0, buf)))
    throw DriverError("shell folder " + std::to_string(csidl) + " cannot be located");
  return buf;
}

// The colon also cuts, so "C:setup.exe" gives "setup.exe"; a path ending in a backslash gives an
// empty name.
std::wstring FileNamePart(const std::wstring& path) {
  size_t cut = path.find_last_of(L"\\:");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// The window's own text comes first, then those of its descendants at every depth.
std::vector<std::wstring> AllTexts(HWND w) {
  std::vector<std::wstring> out{Text(w)};
  EnumChildWindows(w, CollectTexts, reinterpret_cast<LPARAM>(&out));
  return out;
}

// ---- Session ------------------------------------------------------------------------------

Session::Session(const std::wstring& installer)
    : process_(std::make_unique<Process>(installer)) {
  // Every session begins under the English caption, whichever language the test picks later.
  main_ = WaitTopWindow(kCaptionEn, process_->Id(), kStartMs);
  Settle(main_);
}

// Runs also when a test stops midway, so its installer does not linger into the next one.
Session::~Session() { process_->Kill(); }

HWND Session::Button(const std::wstring& text) { return WaitChild(main_, text, L"Button", kStepMs); }

// Answers at once for the present moment, whereas Button waits for the control to appear.
bool Session::Shows(const std::wstring& text) {
  return FindChild(main_, text, L"Button") != nullptr;
}

// `arrive` must be a button the current page lacks; one already there would end the wait before
// the page changed.
void Session::Go(const std::wstring& text, const std::wstring& arrive) {
  Press(text);
  Button(arrive);
}

// The counterpart of Go, for when the sign of success is a button disappearing.
void Session::Leave(const std::wstring& text, const std::wstring& gone) {
  Press(text);
  WaitUntil([&] { return !Shows(gone); }, kStepMs,
            "\"" + Utf8(gone) + "\" to go after pressing \"" + Utf8(text) + "\"");
}

void Session::WaitEnabled(const std::wstring& text, bool enabled) {
  WaitUntil(
      [&] {
        // Looked up on each try, so a button that does not exist yet means "keep waiting", even
        // when `enabled` is false.
        HWND b = FindChild(main_, text, L"Button");
        return b && Enabled(b) == enabled;
      },
      kStepMs, "\"" + Utf8(text) + "\" to be " + (enabled ? "enabled" : "disabled"));
}

void Session::WaitChecked(const std::wstring& text, bool checked) {
  WaitUntil(
      [&] {
        HWND b = FindChild(main_, text, L"Button");
        return b && Checked(b) == checked;
      },
      kStepMs, "\"" + Utf8(text) + "\" to be " + (checked ? "checked" : "unchecked"));
}

HWND Session::VisibleMemo() {
  HWND memo = nullptr;
  WaitUntil(
      [&] {
        // Counted anew on each try; two multi-line boxes at once, or none, keep the wait going.
        int count = 0;
        for (HWND e : ChildrenOfClass(main_, L"Edit"))
          if (GetWindowLongW(e, GWL_STYLE) & ES_MULTILINE) memo = e, ++count;
        return count == 1;
      },
      kStepMs, "exactly one licence text to be shown");
  return memo;
}

HWND Session::FolderBox() {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        for (HWND e : ChildrenOfClass(main_, L"Edit"))
          if (!(GetWindowLongW(e, GWL_STYLE) & ES_MULTILINE)) return (box = e) != nullptr;
        return false;
      },
      kStepMs, "the installation-folder box");
  return box;
}

HWND Session::WaitDialog(const std::wstring& title, const std::wstring& button) {
  HWND dialog = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : TopWindowsOf(process_->Id()))
          if (w != main_ && Text(w) == title && FindChild(w, button, L"Button"))
            return (dialog = w) != nullptr;
        return false;
      },
      kStepMs, "a dialog \"" + Utf8(title) + "\" with a button \"" + Utf8(button) + "\"");
  Settle(dialog);
  return dialog;
}

// Must start on the language page. Each choice has to enable the next button before it is pressed.
void Session::WalkToFolderPage(Lang lang) {
  const LangTexts& t = TextsOf(lang);
  Press(t.radio);
  WaitEnabled(t.next, true);
  Go(t.next, t.previous);  // welcome page
  Go(t.next, t.accept);    // agreement page
  Press(t.accept);
  WaitEnabled(t.next, true);
  Go(t.next, t.desktop_box);  // folder page
  Settle(main_);
}

void Session::StartInstallation(Lang lang) {
  const LangTexts& t = TextsOf(lang);
  Press(t.next);
  // A main window that is already gone also ends the wait, so a quick installation is not taken
  // for a failure.
  WaitUntil([&] { return Shows(t.finish) || !IsWindow(main_); }, kStepMs,
            "the progress page's \"" + Utf8(t.finish) + "\" button");
}

HWND Session::WaitCompletion(std::vector<std::wstring>* other_window_texts) {
  HWND done = nullptr;
  // Windows already dismissed: one that is slow to close is neither clicked nor recorded twice.
  std::vector<HWND> seen;
  WaitUntil(
      [&] {
        for (HWND w : TopWindowsOf(process_->Id())) {
          if (w == main_) continue;
          // Tested before the dismissal below, so the completion dialog is handed back still open.
          // "Ok" is the same in both languages.
          if (Text(w) == kDialogTitle && FindChild(w, L"Ok", L"Button"))
            return (done = w) != nullptr;
          // Another window: read what it tells and dismiss it with its first button.
          bool known = false;
          for (HWND s : seen) known |= s == w;
          if (known) continue;
          // The application's own window (the task-bar entry) has no buttons: not a message.
          std::vector<HWND> buttons = ChildrenOfClass(w, L"Button");
          // Not added to `seen`, so the window is looked at again should it gain buttons later.
          if (buttons.empty()) continue;
          Settle(w);
          std::vector<std::wstring> texts = AllTexts(w);
          // With a null `other_window_texts` the windows are still dismissed, only not reported.
          if (other_window_texts)
            other_window_texts->insert(other_window_texts->end(), texts.begin(), texts.end());
          Click(buttons.front());
          seen.push_back(w);
        }
        return false;
      },
      kInstallMs, "the completion dialog (\"Information\" with \"Ok\")");
  Settle(done);
  return done;
}

}  // namespace e2e
