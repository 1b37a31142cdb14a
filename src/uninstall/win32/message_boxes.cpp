#include "uninstall/win32/message_boxes.h"

#include <windows.h>

#include "uninstall/texts.h"

namespace uninstall {
namespace {

// The captions for the box being opened on this thread; the hook sets them once its window
// exists, before it is shown.
struct Captions {
  const char* ok;
  const char* cancel;
};
// The uninstaller has one thread.
const Captions* t_captions = nullptr;
HHOOK t_hook = nullptr;

LRESULT CALLBACK CaptionButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && t_captions != nullptr) {
    HWND box = reinterpret_cast<HWND>(wparam);
    SetDlgItemTextA(box, IDOK, t_captions->ok);
    if (t_captions->cancel != nullptr) SetDlgItemTextA(box, IDCANCEL, t_captions->cancel);
    t_captions = nullptr;  // the box's own later activations keep what it shows
  }
  return CallNextHookEx(t_hook, code, wparam, lparam);
}

int Box(const std::string& caption, const std::string& text, UINT type, const Captions& captions) {
  t_captions = &captions;
  t_hook = SetWindowsHookExA(WH_CBT, CaptionButtons, nullptr, GetCurrentThreadId());
  int answer = MessageBoxA(nullptr, text.c_str(), caption.c_str(), type | MB_SETFOREGROUND);
  if (t_hook != nullptr) UnhookWindowsHookEx(t_hook);
  t_hook = nullptr;
  t_captions = nullptr;
  return answer;
}

const char* Pick(ui::Language language, const ui::TextPair& text) {
  return language == ui::Language::kEnglish ? text.english : text.french;
}

}  // namespace

bool Win32Dialogs::Ask(ui::Language language, const std::string& caption,
                       const std::string& text) {
  const Captions captions = {Pick(language, kYes), Pick(language, kNo)};
  return Box(caption, text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, captions) == IDOK;
}

void Win32Dialogs::Tell(ui::Language language, const std::string& caption,
                        const std::string& text) {
  const Captions captions = {Pick(language, kOk), nullptr};
  Box(caption, text, MB_OK | MB_ICONINFORMATION, captions);
}

}  // namespace uninstall
