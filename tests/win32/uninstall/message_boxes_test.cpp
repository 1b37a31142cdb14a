#include "uninstall/win32/message_boxes.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "uninstall/texts.h"

namespace {

// Plays the user from another thread: waits for the box titled `title`, notes its buttons'
// texts, then answers as `answer` says.
enum class Answer { kFirstButton, kSecondButton, kCloseBox, kEscape };

struct Seen {
  std::wstring first, second;  // IDOK's and IDCANCEL's texts ("" when there is none)
  std::wstring text;           // the message
  RECT box{};                  // where the box is on the screen
  bool found = false;
};

std::wstring ItemText(HWND box, int id) {
  HWND item = GetDlgItem(box, id);
  if (!item) return L"";
  wchar_t text[64] = L"";
  GetWindowTextW(item, text, 64);
  return text;
}

BOOL CALLBACK CloseOurBoxes(HWND w, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  wchar_t cls[16] = L"";
  GetClassNameW(w, cls, 16);
  if (pid == GetCurrentProcessId() && std::wstring(cls) == L"#32770")
    PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

void Play(const std::wstring& title, Answer answer, Seen* seen) {
  HWND box = nullptr;
  // A hang guard, not a timing: the box appears at once.
  for (int i = 0; i < 1000 && !(box = FindWindowW(L"#32770", title.c_str())); ++i) Sleep(10);
  if (!box) {
    // A box with another title (wrong accents, say) would wait for an answer forever: close it,
    // so the test fails on `found` instead of hanging.
    EnumWindows(CloseOurBoxes, 0);
    return;
  }
  Sleep(100);  // let the box finish showing
  seen->found = true;
  seen->first = ItemText(box, IDOK);
  seen->second = ItemText(box, IDCANCEL);
  HWND text = GetDlgItem(box, 0xFFFF);  // the message box's text
  seen->text.assign(size_t(GetWindowTextLengthW(text)) + 1, L'\0');
  seen->text.resize(size_t(GetWindowTextW(text, seen->text.data(), int(seen->text.size()))));
  GetWindowRect(box, &seen->box);
  switch (answer) {
    case Answer::kFirstButton:
      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      break;
    case Answer::kSecondButton:
      PostMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
      break;
    case Answer::kCloseBox:
      PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case Answer::kEscape:
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
      break;
  }
}

// Play on a thread of its own (the build has no std::thread); joined by the destructor.
class User {
 public:
  User(std::wstring title, Answer answer, Seen* seen)
      : title_(std::move(title)), answer_(answer), seen_(seen) {
    thread_ = CreateThread(nullptr, 0, &User::Run, this, 0, nullptr);
  }
  ~User() { Join(); }
  void Join() {
    if (!thread_) return;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    User* u = static_cast<User*>(self);
    Play(u->title_, u->answer_, u->seen_);
    return 0;
  }
  std::wstring title_;
  Answer answer_;
  Seen* seen_;
  HANDLE thread_ = nullptr;
};

std::wstring Wide1252(const char* text) {
  wchar_t out[256];
  int n = MultiByteToWideChar(1252, 0, text, -1, out, 256);
  return std::wstring(out, n > 0 ? size_t(n - 1) : 0);
}

TEST(UninstallerBoxes, TheQuestionSpeaksTheInstallationsLanguageAndOnlyYesSaysYes) {
  struct Case {
    uninstall::Language language;
    Answer answer;
    bool yes;
  } cases[] = {
      {uninstall::Language::kEnglish, Answer::kFirstButton, true},
      {uninstall::Language::kEnglish, Answer::kSecondButton, false},
      {uninstall::Language::kFrench, Answer::kFirstButton, true},
      {uninstall::Language::kFrench, Answer::kSecondButton, false},
      {uninstall::Language::kFrench, Answer::kCloseBox, false},
      {uninstall::Language::kEnglish, Answer::kEscape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.language)) + "/" + std::to_string(int(c.answer)));
    const char* caption = uninstall::kCaption.In(c.language);
    Seen seen;
    User user(Wide1252(caption), c.answer, &seen);
    uninstall::Win32Dialogs dialogs;
    const bool yes = dialogs.Ask(c.language, caption, uninstall::kQuestion.In(c.language));
    user.Join();
    ASSERT_TRUE(seen.found) << "no box titled with the caption";
    EXPECT_EQ(seen.first, Wide1252(uninstall::kYes.In(c.language)));
    EXPECT_EQ(seen.second, Wide1252(uninstall::kNo.In(c.language)));
    EXPECT_EQ(yes, c.yes);
  }
}

TEST(UninstallerBoxes, TheLastMessageHasOneButtonOk) {
  for (uninstall::Language language : {uninstall::Language::kEnglish, uninstall::Language::kFrench}) {
    const char* caption = uninstall::kCaption.In(language);
    Seen seen;
    User user(Wide1252(caption), Answer::kFirstButton, &seen);
    uninstall::Win32Dialogs().Tell(language, caption, uninstall::kRemoved.In(language));
    user.Join();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.first, L"OK");
    EXPECT_EQ(seen.second, L"") << "no second button";
  }
}

// A name too wide for the screen is cut in the middle, its file name kept, as the installer's
// boxes cut it: the box stays inside the screen.
TEST(UninstallerBoxes, ALongNameIsCutToFitTheScreen) {
  const std::string name = "C:\\Program Files\\" + std::string(300, 'W') + "\\glimfold.dat";
  const std::string message = std::string(uninstall::kLeftIntro.In(uninstall::Language::kEnglish)) +
                              "\n" + name + "\nC:\\short.txt";
  const char* caption = uninstall::kCaption.In(uninstall::Language::kEnglish);
  Seen seen;
  User user(Wide1252(caption), Answer::kFirstButton, &seen);
  uninstall::Win32Dialogs().Tell(uninstall::Language::kEnglish, caption, message);
  user.Join();
  ASSERT_TRUE(seen.found);
  const size_t first = seen.text.find(L'\n'), last = seen.text.rfind(L'\n');
  ASSERT_NE(first, last);
  const std::wstring shown = seen.text.substr(first + 1, last - first - 1);
  EXPECT_LT(shown.size(), name.size());
  EXPECT_NE(shown.find(L"..."), std::wstring::npos);
  EXPECT_EQ(shown.substr(0, 3), L"C:\\");
  EXPECT_EQ(shown.substr(shown.size() - 13), L"\\glimfold.dat");
  EXPECT_EQ(seen.text.substr(last + 1), L"C:\\short.txt");
  MONITORINFO mi{};
  mi.cbSize = sizeof(mi);
  GetMonitorInfoW(MonitorFromRect(&seen.box, MONITOR_DEFAULTTOPRIMARY), &mi);
  EXPECT_GE(seen.box.left, mi.rcWork.left);
  EXPECT_LE(seen.box.right, mi.rcWork.right);
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
