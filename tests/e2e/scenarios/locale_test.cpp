// Accented texts reach the screen as the right Unicode letters whatever the system's code page:
// run under a Cyrillic locale (code page 1251), where the Windows-1252 bytes of the French texts
// would show as Cyrillic letters if passed to the ANSI APIs.
#include <gtest/gtest.h>

#include "tests/e2e/scenarios/session.h"

namespace e2e {
namespace {

TEST(Locale, FrenchAccentsUnderAnotherCodePage) {
  if (Env(L"CW_LOCALE").find(L"ru_RU") != std::wstring::npos) {
    ASSERT_EQ(GetACP(), 1251u) << "the Cyrillic locale did not reach Wine";
  }
  const LangTexts& fr = TextsOf(Lang::kFrench);
  Session s(InstallerPath(L"empty.exe"));
  // Before any choice: the radio button's "ç" and the initial cancel dialog.
  EXPECT_NE(FindChild(s.main(), L"Installation en français", L"Button"), nullptr);
  s.Press(fr.radio);
  s.WaitEnabled(fr.next, true);
  WaitUntil([&] { return Text(s.main()) == kCaptionFr; }, kStepMs, "the French caption");
  std::wstring caption = Text(s.main());
  EXPECT_NE(caption.find(L'\u00C9'), std::wstring::npos) << "DÉMO must hold U+00C9";
  s.Go(fr.next, fr.previous);
  EXPECT_EQ(Text(s.Button(L"<< Précédent")), L"<< Pr\u00E9c\u00E9dent");
  s.Go(fr.next, fr.decline);
  EXPECT_NE(FindChild(s.main(), L"Je d\u00E9cline les conditions de la licence", L"Button"),
            nullptr);
  // The French licence: its accented letters arrive as Latin letters, not Cyrillic ones.
  std::wstring licence = Text(s.VisibleMemo());
  EXPECT_NE(licence.find_first_of(L"éèàçê"), std::wstring::npos);
  for (wchar_t c : licence) ASSERT_FALSE(c >= 0x0400 && c <= 0x04FF) << "Cyrillic in the licence";
  SaveArtifact(s.main(), L"locale-ru-fr-agreement.png");
}

}  // namespace
}  // namespace e2e
