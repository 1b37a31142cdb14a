// Start-up: the trailer check decides between the signature error and the language page.
#include <gtest/gtest.h>

#include "tests/e2e/scenarios/session.h"

namespace e2e {
namespace {

// A refused installer shows `message` in an error box instead of the wizard and ends after OK.
void ExpectRefusedWith(const wchar_t* installer, const wchar_t* message, const wchar_t* shot) {
  Process p(InstallerPath(installer));
  HWND box = WaitTopWindow(L"Error", p.Id(), kStartMs);
  Settle(box);
  SaveArtifact(box, shot);
  EXPECT_NE(FindChild(box, message, L"Static"), nullptr)
      << "the error box must say exactly: " << testing::PrintToString(std::wstring(message));
  EXPECT_EQ(FindTopWindow(kCaptionEn, p.Id()), nullptr) << "the wizard must not be offered";
  HWND ok = FindChild(box, L"OK", L"Button");
  ASSERT_NE(ok, nullptr);
  Click(ok);
  p.WaitExit(kStepMs, "the refused installer to end after OK");
}

TEST(Startup, BareStubShowsSignatureErrorAndEnds) {
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWith(
      L"bare.exe", L"La signature de l'entête est invalide !", L"startup-signature-error.png"));
  EXPECT_EQ(FindTopWindow(kCaptionEn, 0), nullptr);
}

// A sound signature over a payload that would start inside the program itself.
TEST(Startup, DamagedInstallerIsToldBeforeTheWizard) {
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWith(
      L"start0.exe", L"Le fichier d'installation est endommagé !", L"startup-damaged-error.png"));
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso"));
}

// A signed installer grown after signing, as its signature allows: an entry and a trailer added
// inside its certificate table, at the end of the file. Refused before anything is written.
TEST(Startup, SignedInstallerGrownAfterSigningIsToldDamaged) {
  ASSERT_NO_FATAL_FAILURE(ExpectRefusedWith(
      L"grown.exe", L"Le fichier d'installation est endommagé !", L"startup-grown-signed.png"));
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso"));
  EXPECT_EQ(GetFileAttributesW(L"C:\\windows\\cw_hidden.txt"), INVALID_FILE_ATTRIBUTES);
}

TEST(Startup, ValidTrailerWithoutEntriesShowsLanguagePage) {
  Session s(InstallerPath(L"empty.exe"));
  SaveArtifact(s.main(), L"startup-language-page.png");
  EXPECT_EQ(Text(s.main()), kCaptionEn);
  EXPECT_FALSE(Checked(s.Button(L"Installation in english")));
  EXPECT_FALSE(Checked(s.Button(L"Installation en français")));
  EXPECT_FALSE(Enabled(s.Button(L"Next >>")));
  EXPECT_TRUE(Enabled(s.Button(L"Cancel")));
  // The language page is the only page shown.
  EXPECT_FALSE(s.Shows(L"<< Previous"));
  EXPECT_FALSE(s.Shows(L"Finish"));
}

// A second copy started while the first runs (minimised, on its welcome page) brings the first
// back to the front and ends at once, saying nothing: no window of its own, the one wizard still
// on its page.
TEST(Startup, SecondCopyShowsTheFirstAndEnds) {
  Session s(InstallerPath(L"demo.exe"));
  s.Press(L"Installation in english");
  s.Go(L"Next >>", L"<< Previous");
  PostMessageW(s.main(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  WaitUntil([&] { return !IsWindowVisible(s.main()); }, kStepMs, "the wizard to be minimised");

  Process second(InstallerPath(L"demo.exe"));
  bool second_showed = false;  // any window of the second copy, at any time it runs
  WaitUntil(
      [&] {
        second_showed = second_showed || !TopWindowsOf(second.Id()).empty();
        return !second.Running();
      },
      kStartMs, "the second copy to end");
  EXPECT_EQ(second.WaitExit(kStepMs), 0u);
  EXPECT_FALSE(second_showed);
  WaitUntil([&] { return IsWindowVisible(s.main()) && GetForegroundWindow() == s.main(); },
            kStepMs, "the first wizard in front again");
  Settle(s.main());
  SaveArtifact(s.main(), L"startup-second-copy.png");
  EXPECT_TRUE(s.process().Running());
  EXPECT_TRUE(s.Shows(L"<< Previous")) << "the first wizard must stay on its page";
}

// A program that holds the installers' name, with no installer window to show: the installer
// says, in both languages, that an installation runs, and ends after OK without a wizard.
TEST(Startup, NameHeldWithoutAnInstallerWindowIsTold) {
  HANDLE squatter = CreateMutexW(nullptr, FALSE, L"Global\\Vantorel Glimmerfold DEMO setup");
  ASSERT_NE(squatter, nullptr);
  Process p(InstallerPath(L"demo.exe"));
  HWND box = WaitTopWindow(L"Glimmerfold DEMO installation", p.Id(), kStartMs);
  Settle(box);
  SaveArtifact(box, L"startup-name-held.png");
  bool english = false, french = false;
  for (const std::wstring& text : AllTexts(box)) {
    english |= text.find(L"Glimmerfold DEMO is already being installed or removed.") !=
               std::wstring::npos;
    french |= text.find(L"Glimmerfold DEMO est d\u00E9j\u00E0 en cours d'installation") !=
              std::wstring::npos;
  }
  EXPECT_TRUE(english && french) << "the message must say it in both languages";
  EXPECT_EQ(FindTopWindow(kCaptionEn, p.Id()), nullptr) << "the wizard must not be offered";
  HWND ok = FindChild(box, L"OK", L"Button");
  ASSERT_NE(ok, nullptr);
  Click(ok);
  EXPECT_EQ(p.WaitExit(kStepMs, "the installer to end after OK"), 0u);
  CloseHandle(squatter);
  EXPECT_FALSE(FolderExists(L"C:\\Program Files\\Vantorel\\Glimmerfold DEMO\\Iso"));
}

}  // namespace
}  // namespace e2e
