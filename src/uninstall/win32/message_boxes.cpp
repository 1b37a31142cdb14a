#include "uninstall/win32/message_boxes.h"

#include <windows.h>

#include "platform/win32/message_text.h"
#include "platform/win32/text1252.h"
#include "uninstall/texts.h"

namespace uninstall {
namespace {

// The captions for the box being opened on this thread; the hook sets them once its window
// exists, before it is shown.
struct Captions {
  std::wstring ok;
  std::wstring cancel;  // empty: the box has no second button
};
// The uninstaller has one thread.
const Captions* t_captions = nullptr;
HHOOK t_hook = nullptr;

LRESULT CALLBACK CaptionButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && t_captions != nullptr) {
    HWND box = reinterpret_cast<HWND>(wparam);
    SetDlgItemTextW(box, IDOK, t_captions->ok.c_str());
    if (!t_captions->cancel.empty()) SetDlgItemTextW(box, IDCANCEL, t_captions->cancel.c_str());
    t_captions = nullptr;  // the box's own later activations keep what it shows
  }
  return CallNextHookEx(t_hook, code, wparam, lparam);
}

int Box(const std::string& caption, const std::string& text, UINT type, const Captions& captions) {
  t_captions = &captions;
  t_hook = SetWindowsHookExA(WH_CBT, CaptionButtons, nullptr, GetCurrentThreadId());
  // Wide, so that the accents are right whatever the system's code page; a long name cut to fit
  // the screen, as the installer's boxes cut it.
  const std::wstring shown = platform::FittedToScreen(platform::Widen(text), nullptr);
  int answer = MessageBoxW(nullptr, shown.c_str(), platform::Widen(caption).c_str(),
                           type | MB_SETFOREGROUND);
  if (t_hook != nullptr) UnhookWindowsHookEx(t_hook);
  t_hook = nullptr;
  t_captions = nullptr;
  return answer;
}

}  // namespace

bool Win32Dialogs::Ask(Language language, const std::string& caption,
                       const std::string& text) {
  const Captions captions = {platform::Widen(kYes.In(language)),
                             platform::Widen(kNo.In(language))};
  return Box(caption, text, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, captions) == IDOK;
}

void Win32Dialogs::Tell(Language language, const std::string& caption,
                        const std::string& text) {
  const Captions captions = {platform::Widen(kOk.In(language)), L""};
  Box(caption, text, MB_OK | MB_ICONINFORMATION, captions);
}

}  // namespace uninstall
