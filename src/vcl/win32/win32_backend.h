// The form layer on Windows: one window per form, real system controls for the windowed
// controls, the graphic ones painted by their parent, and the application's message loop.
//
// Every windowed control's window carries its model name in the window property "CwName", a
// global atom (GetPropW(hwnd, L"CwName") → GlobalGetAtomNameW), readable from another process.
// The taskbar entry is a zero-size application window titled with the application title; it owns
// the main form, which owns the dialogs (classes "CwApplication", "CwForm"; containers
// "CwContainer"; progress bars "CwProgressBar").
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vcl/vcl.h"

namespace vcl {

class Win32Backend : public Backend {
 public:
  // `dpi` 0: lay out for the screen's pixels per inch (LOGPIXELSY); any other value overrides it.
  explicit Win32Backend(int dpi = 0);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  // COM (single-threaded apartment), the common controls, our window classes, the application
  // window. Never fails: what the system refuses shows up as missing pictures.
  void Initialize() override;
  void SetTitle(const std::string& title) override;
  void Run(Form& main) override;
  void ProcessMessages() override;
  void ShowModal(Form& form) override;
  void Hide(Form& form) override;
  void MessageBox(Form* owner, const std::string& text, const std::string& caption,
                  MessageIcon icon) override;
  // A chosen folder whose path has characters outside Windows-1252 is given by its short (8.3)
  // path when that one fits; otherwise nullopt, as if cancelled.
  std::optional<std::string> BrowseForFolder(Form* owner, const std::string& title) override;
  uintptr_t Handle(const Form& form) override;

  // Brings another running program's taskbar entry titled `title`, with the window it shows
  // (the main form or its open dialog), to the front, restored when minimised. Waits up to
  // `wait_ms` for the entry to appear (the other program may still be starting). False when
  // there is none.
  static bool BringOtherToFront(const std::string& title, int wait_ms);

  // Creates the windows of `form` (once) and shows it, without a message loop (tests).
  void Show(Form& form);
  // The window (HWND) of a windowed control or form; 0 for graphic controls and before creation.
  uintptr_t WindowOf(const Control& c) const;
  uintptr_t ApplicationWindow() const;
  int Dpi() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace vcl
