// What every scenario needs: the installers the native side packed, a running installer with its
// main window, and short ways to reach its pages and dialogs.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/driver/driver.h"

namespace e2e {

// Waits, in milliseconds. Generous: a first start in a fresh prefix can be slow.
inline constexpr DWORD kStartMs = 30000;
inline constexpr DWORD kStepMs = 10000;
inline constexpr DWORD kInstallMs = 180000;

// Texts of the wizard, as the user reads them.
inline constexpr const wchar_t kCaptionEn[] = L"Glimmerfold Installation version 3.2 DEMO";
inline constexpr const wchar_t kCaptionFr[] = L"Installation de Glimmerfold version 3.2 DÉMO";
inline constexpr const wchar_t kDialogTitle[] = L"Information";
inline constexpr const wchar_t kDefaultFolder[] = L"C:\\Program Files\\Vantorel\\Glimmerfold DEMO";

enum class Lang { kEnglish, kFrench };

// The page-by-page texts a scenario clicks and checks, per language.
struct LangTexts {
  const wchar_t* tag;  // "en" / "fr", for artefact names
  const wchar_t* caption;
  const wchar_t* radio;  // the language page's radio button of this language
  const wchar_t* next;
  const wchar_t* previous;
  const wchar_t* cancel;         // Cancel of the language, welcome and agreement pages
  const wchar_t* folder_cancel;  // Cancel of the folder page
  const wchar_t* accept;
  const wchar_t* decline;
  const wchar_t* desktop_box;
  const wchar_t* browse;
  const wchar_t* finish;
  const wchar_t* yes;
  const wchar_t* no;
  const wchar_t* settings_lang;  // "Lang" in the settings file
};
const LangTexts& TextsOf(Lang lang);

// A packed installer of the fixture set (CW_E2E_DIR), as a Windows path: "bare.exe", "empty.exe",
// "demo.exe", "corrupt.exe", "cut.exe".
std::wstring InstallerPath(const wchar_t* name);
// A note the fixture step wrote beside the installers (UTF-8 lines), e.g. "corrupt.txt".
std::vector<std::wstring> FixtureNote(const wchar_t* name);

// One manifest line: where the file is installed for the default folder, and its source.
struct ManifestEntry {
  std::wstring stored;  // Windows path
  std::wstring source;  // Windows path of the local file
};
// The demo product's manifest ($CW_DEMO_MANIFEST). Throws DriverError when it cannot be read.
std::vector<ManifestEntry> DemoManifest();
// The demo product with a folder tree under the default folder (tree.exe): tree\\manifest.txt.
std::vector<ManifestEntry> TreeManifest();

// The whole content of a file; throws DriverError when it cannot be read.
std::string ReadAll(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
std::wstring WindowsFolder();
std::wstring SystemFolder();
// A shell folder of the current user (CSIDL_DESKTOPDIRECTORY, CSIDL_PROGRAMS).
std::wstring ShellFolder(int csidl);
// The file-name part of a path (after its last "\" or ":").
std::wstring FileNamePart(const std::wstring& path);

// A running installer; ends it (if still running) when the scenario is over.
class Session {
 public:
  // Starts `installer` and waits for its main window, captioned in English as at start-up.
  explicit Session(const std::wstring& installer);
  ~Session();

  Process& process() { return *process_; }
  HWND main() const { return main_; }

  // A visible button (push, radio or check box) of the main window with this text; throws
  // DriverError naming it when it does not appear.
  HWND Button(const std::wstring& text);
  // True when a visible button with this text is on the main window now.
  bool Shows(const std::wstring& text);
  void Press(const std::wstring& text) { Click(Button(text)); }
  // Presses `text` and waits until a button `arrive` shows (the next page is up).
  void Go(const std::wstring& text, const std::wstring& arrive);
  // Presses `text` and waits until the button `gone` is no longer shown (the page has left).
  void Leave(const std::wstring& text, const std::wstring& gone);
  // Waits until the button `text` is enabled (or disabled) and visible.
  void WaitEnabled(const std::wstring& text, bool enabled);
  // Waits until the radio button or check box `text` is (un)checked.
  void WaitChecked(const std::wstring& text, bool checked);
  // The one visible multi-line edit (the licence shown) and the folder box.
  HWND VisibleMemo();
  HWND FolderBox();

  // A dialog of the installer titled `title` and showing a button `button`.
  HWND WaitDialog(const std::wstring& title, const std::wstring& button);

  // Walks from the language page to the folder page in `lang`, accepting the agreement.
  void WalkToFolderPage(Lang lang);
  // Presses Next on the folder page and waits for the progress page's Finish button.
  void StartInstallation(Lang lang);
  // Waits for the completion dialog, passing over (and recording the texts of) any other
  // window the installer opens meanwhile; returns the dialog.
  HWND WaitCompletion(std::vector<std::wstring>* other_window_texts);

 private:
  std::unique_ptr<Process> process_;
  HWND main_ = nullptr;
};

// Every text of `w` and its descendants, one per window.
std::vector<std::wstring> AllTexts(HWND w);

}  // namespace e2e
