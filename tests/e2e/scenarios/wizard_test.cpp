// The wizard walked with clicks: enabled states on every page, the cancel dialog, the close box.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "tests/e2e/scenarios/session.h"

namespace e2e {
namespace {

std::wstring Shot(Lang lang, const wchar_t* what) {
  return std::wstring(TextsOf(lang).tag) + L"-" + what + L".png";
}

// Cancel on the current page, look at the dialog, answer No: everything stays as it was.
void CancelAndStay(Session& s, const std::wstring& cancel, const std::wstring& yes,
                   const std::wstring& no, const std::wstring& shot) {
  s.Press(cancel);
  HWND dialog = s.WaitDialog(kDialogTitle, no);
  EXPECT_NE(FindChild(dialog, yes, L"Button"), nullptr) << Utf8(yes) << " missing";
  if (!shot.empty()) SaveArtifact(dialog, shot);
  Click(FindChild(dialog, no, L"Button"));
  WaitGone(dialog, kStepMs, "the cancel dialog to close after No");
  EXPECT_TRUE(s.process().Running());
}

void WalkPages(Lang lang) {
  const LangTexts& t = TextsOf(lang);
  Session s(InstallerPath(L"empty.exe"));

  // Language page before any choice: Next disabled; Cancel offers the dialog as built.
  s.WaitEnabled(L"Next >>", false);
  CancelAndStay(s, L"Cancel", L"Oui", L"Non",
                lang == Lang::kEnglish ? L"dialog-cancel-initial.png" : L"");
  EXPECT_FALSE(Enabled(s.Button(L"Next >>")));

  // Choosing the language applies its texts and enables Next.
  s.Press(t.radio);
  s.WaitChecked(t.radio, true);
  s.WaitEnabled(t.next, true);
  WaitUntil([&] { return Text(s.main()) == t.caption; }, kStepMs, "the caption in the language");
  EXPECT_TRUE(Enabled(s.Button(t.cancel)));
  SaveArtifact(s.main(), Shot(lang, L"1-language"));

  // Welcome page.
  s.Go(t.next, t.previous);
  HWND previous = s.Button(t.previous);
  EXPECT_TRUE(Enabled(previous));
  EXPECT_TRUE(Enabled(s.Button(t.next)));
  EXPECT_TRUE(Enabled(s.Button(t.cancel)));
  EXPECT_FALSE(s.Shows(t.radio)) << "the language page must be hidden";
  SaveArtifact(s.main(), Shot(lang, L"2-welcome"));

  // Agreement page: decline selected, Next disabled until accept.
  s.Go(t.next, t.decline);
  s.WaitChecked(t.decline, true);
  EXPECT_FALSE(Checked(s.Button(t.accept)));
  s.WaitEnabled(t.next, false);
  EXPECT_EQ(ControlName(s.VisibleMemo()), lang == Lang::kEnglish ? L"Memo1" : L"Memo2")
      << "the licence of the chosen language must be shown";
  s.Press(t.accept);
  s.WaitEnabled(t.next, true);
  s.Press(t.decline);
  s.WaitEnabled(t.next, false);
  s.Press(t.accept);
  s.WaitEnabled(t.next, true);
  SaveArtifact(s.main(), Shot(lang, L"3-agreement"));
  CancelAndStay(s, t.cancel, t.yes, t.no, Shot(lang, L"dialog-cancel"));
  EXPECT_TRUE(Checked(s.Button(t.accept))) << "No must keep the choice";
  EXPECT_TRUE(Enabled(s.Button(t.next)));

  // Folder page.
  s.Go(t.next, t.desktop_box);
  HWND box = s.Button(t.desktop_box);
  EXPECT_TRUE(Checked(box));
  EXPECT_EQ(Text(s.FolderBox()), kDefaultFolder);
  EXPECT_TRUE(Enabled(s.Button(t.previous)));
  EXPECT_TRUE(Enabled(s.Button(t.next)));
  EXPECT_TRUE(Enabled(s.Button(t.folder_cancel)));
  SaveArtifact(s.main(), Shot(lang, L"4-folder"));

  // Back to the agreement page: the choice stays; back to welcome and on again: it is cleared.
  s.Go(t.previous, t.accept);
  s.WaitChecked(t.accept, true);
  s.WaitEnabled(t.next, true);
  s.Leave(t.previous, t.accept);
  s.Go(t.next, t.decline);
  s.WaitChecked(t.decline, true);
  EXPECT_FALSE(Checked(s.Button(t.accept)));
  s.WaitEnabled(t.next, false);

  // On to the folder page again; its choices were kept. Cancel, Yes: the installer ends.
  s.Press(t.accept);
  s.WaitEnabled(t.next, true);
  s.Go(t.next, t.desktop_box);
  EXPECT_TRUE(Checked(s.Button(t.desktop_box)));
  s.Press(t.folder_cancel);
  HWND dialog = s.WaitDialog(kDialogTitle, t.yes);
  Click(FindChild(dialog, t.yes, L"Button"));
  s.process().WaitExit(kStepMs, "the installer to end after Yes");
  EXPECT_FALSE(FolderExists(kDefaultFolder)) << "nothing may be installed";
}

TEST(Wizard, WalkInEnglish) { WalkPages(Lang::kEnglish); }
TEST(Wizard, WalkInFrench) { WalkPages(Lang::kFrench); }

// French then English again: every text follows the last choice, the licence shown too.
TEST(Wizard, ChangingLanguageSwitchesEverything) {
  const LangTexts& en = TextsOf(Lang::kEnglish);
  const LangTexts& fr = TextsOf(Lang::kFrench);
  Session s(InstallerPath(L"empty.exe"));
  s.Press(fr.radio);
  s.WaitEnabled(fr.next, true);
  s.Go(fr.next, fr.previous);
  s.Go(fr.next, fr.decline);
  s.WaitChecked(fr.decline, true);
  std::wstring french_licence = Text(s.VisibleMemo());
  s.Leave(fr.previous, fr.accept);
  s.Go(fr.previous, fr.radio);
  s.Press(en.radio);
  s.WaitEnabled(en.next, true);
  EXPECT_EQ(Text(s.main()), en.caption);
  EXPECT_FALSE(Checked(s.Button(fr.radio)));
  s.Go(en.next, en.previous);
  s.Go(en.next, en.decline);
  s.WaitChecked(en.decline, true);
  std::wstring english_licence = Text(s.VisibleMemo());
  EXPECT_FALSE(english_licence.empty());
  EXPECT_NE(english_licence, french_licence) << "the English licence must replace the French one";
  EXPECT_EQ(ControlName(s.VisibleMemo()), L"Memo1");
  EXPECT_FALSE(s.Shows(fr.accept));
  s.Press(en.cancel);
  HWND dialog = s.WaitDialog(kDialogTitle, en.no);
  EXPECT_NE(FindChild(dialog, en.yes, L"Button"), nullptr);
}

// Closing the main window ends the program at once, without the cancel dialog, on any page.
TEST(Wizard, ClosingTheWindowEndsAtOnce) {
  struct Way {
    const char* name;
    void (*close)(HWND);
    int pages_forward;  // 0 = language page, 1 = welcome, 3 = folder
  };
  const Way ways[] = {
      {"close box on the language page", CloseByMessage, 0},
      {"Alt+F4 on the welcome page", CloseByAltF4, 1},
      {"window menu Close on the folder page", CloseBySystemMenu, 3},
  };
  const LangTexts& t = TextsOf(Lang::kEnglish);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    Session s(InstallerPath(L"empty.exe"));
    if (way.pages_forward == 1) {
      s.Press(t.radio);
      s.WaitEnabled(t.next, true);
      s.Go(t.next, t.previous);
    } else if (way.pages_forward == 3) {
      s.WalkToFolderPage(Lang::kEnglish);
    }
    way.close(s.main());
    bool dialog_seen = false;
    WaitUntil(
        [&] {
          for (HWND w : TopWindowsOf(s.process().Id()))
            dialog_seen |= Text(w) == kDialogTitle;
          return !s.process().Running();
        },
        kStepMs, std::string("the installer to end after ") + way.name);
    EXPECT_FALSE(dialog_seen) << "no confirmation may be asked";
  }
}

// Next with an empty folder box, then a relative folder: each time a message in the chosen
// language, and the folder page stays; nothing is installed.
// Each fault told in French, the box keeping what was typed, the page staying, nothing made:
// among them the folders the uninstaller could not empty again (a root, the Windows folder, the
// user's Documents and the folder above the profiles, a short alias that names nothing).
TEST(Wizard, FolderBoxRefusesWhatCannotBeInstalledInto) {
  const LangTexts& t = TextsOf(Lang::kFrench);
  Session s(InstallerPath(L"demo.exe"));
  s.WalkToFolderPage(Lang::kFrench);
  HWND box = s.FolderBox();
  struct Case {
    std::wstring folder, says;
  } cases[] = {
      {L"", L"doit \u00EAtre un chemin complet"},
      {L"Glim", L"doit \u00EAtre un chemin complet"},
      {L"C:\\Jeux\\\u0141\u00F3d\u017A",
       L"contient des caract\u00E8res que ce syst\u00E8me ne peut pas y utiliser"},
      {L"C:\\a<b>|c", L"ne peut contenir aucun des caract\u00E8res"},
      {L"Q:\\Glimmer", L"n'existe pas ou n'est pas pr\u00EAt"},
      {L"C:\\", L"ne peut pas \u00EAtre la racine d'un lecteur"},
      {L"C:/windows/", L"ne peut pas \u00EAtre le dossier de Windows"},
      {ShellFolder(CSIDL_PERSONAL), L"un dossier que Windows r\u00E9serve"},
      {L"C:\\users", L"un dossier que Windows r\u00E9serve"},
      {L"C:\\NOSUCH~1\\Glim", L"contient un nom de dossier court"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(L"folder box \"" + c.folder + L"\""));
    SetEditText(box, c.folder);
    WaitUntil([&] { return Text(box) == c.folder; }, kStepMs, "the folder box's new text");
    s.Press(t.next);
    HWND message = nullptr;
    WaitUntil(
        [&] {
          for (HWND w : TopWindowsOf(s.process().Id()))
            if (w != s.main() && Text(w) == L"R\u00E9pertoire d'installation") message = w;
          return message != nullptr;
        },
        kStepMs, "the message about the folder");
    Settle(message);
    bool told = false;
    for (const std::wstring& text : AllTexts(message))
      told |= text.find(c.says) != std::wstring::npos;
    EXPECT_TRUE(told) << "the message must say why, in French: " << Utf8(c.says);
    if (c.folder.empty()) SaveArtifact(message, L"fr-dialog-folder-refused.png");
    std::vector<HWND> buttons = ChildrenOfClass(message, L"Button");
    ASSERT_FALSE(buttons.empty());
    Click(buttons.front());
    WaitGone(message, kStepMs, "the message to close");
    // Under load the page can take a moment to be drawn visible again after the box closes.
    WaitUntil([&] { return s.Shows(t.browse); }, kStepMs, "the folder page to stay");
    EXPECT_EQ(Text(box), c.folder);
  }
  EXPECT_FALSE(FolderExists(kDefaultFolder));
  EXPECT_FALSE(FolderExists(L"C:\\Jeux"));
  EXPECT_FALSE(FolderExists(L"C:\\NOSUCH~1"));
  EXPECT_FALSE(FileExists(WindowsFolder() + L"\\GlimfoldDEMO.ini"));
}

}  // namespace
}  // namespace e2e
