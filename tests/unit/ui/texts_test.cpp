#include "ui/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/name_list.h"
#include "platform/error.h"

namespace {

TEST(Texts, AreWindows1252Bytes) {
  // "Installation de Glimmerfold version 3.2 DÉMO": É is one byte, 0xC9.
  const std::string caption = ui::kLanguageRows[0].text.french;
  EXPECT_EQ(caption.substr(caption.size() - 4), "D\xC9MO");
  EXPECT_EQ(std::string(ui::kSignatureError), "La signature de l'ent\xEAte est invalide !");
  EXPECT_EQ(std::string(ui::kRadioFrench), "Installation en fran\xE7" "ais");
}

TEST(ChosenLanguage, LaterCheckedLanguageWinsAndNeitherKeeps) {
  vcl::Form form("f");
  vcl::RadioButton english(&form, "RadioButton1"), french(&form, "RadioButton2");
  EXPECT_FALSE(ui::ChosenLanguage(english, french).has_value());
  english.SetChecked(true);
  EXPECT_EQ(ui::ChosenLanguage(english, french), ui::Language::kEnglish);
  EXPECT_STREQ(ui::kFolderPickerTitle.In(ui::Language::kEnglish), "Search folder");
  french.SetChecked(true);
  EXPECT_EQ(ui::ChosenLanguage(english, french), ui::Language::kFrench);
  EXPECT_STREQ(ui::kFolderPickerTitle.In(ui::Language::kFrench), "Rechercher un dossier");
}

TEST(ApplyLanguageSet, WindowWithoutADescribedControlIsAFaultOfTheBuild) {
  vcl::Form main("frmPrincip"), info("InfoForm"), finish("MessFinishForm");
  EXPECT_THROW(ui::ApplyLanguageSet(ui::Language::kEnglish, main, info, finish), cw::ProgramError);
}

std::vector<std::string> Names(const char* stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

install::Failures Failed(std::vector<std::string> files, std::vector<std::string> links = {},
                         int32_t unread_first = 0, int32_t unread_last = 0) {
  install::Failures f;
  f.files = std::move(files);
  f.shortcuts = std::move(links);
  f.unread_first = unread_first;
  f.unread_last = unread_last;
  return f;
}

TEST(FailureReport, ListsFilesThenShortcutsInTheLanguage) {
  const std::vector<std::string> files = {"C:\\G\\Glimfold.exe", "C:\\G\\Gld.ico"};
  const std::vector<std::string> links = {"D:\\Desk\\Vantorel Glimmerfold DEMO.lnk"};
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, Failed(files, links)),
            "These files could not be installed:\nC:\\G\\Glimfold.exe\nC:\\G\\Gld.ico\n\n"
            "These shortcuts could not be created:\nD:\\Desk\\Vantorel Glimmerfold DEMO.lnk");
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, Failed({}, links)),
            "Ces raccourcis n'ont pas pu \xEAtre cr\xE9\xE9s :\n"
            "D:\\Desk\\Vantorel Glimmerfold DEMO.lnk");
}

// Shortcuts saved without their working folder or icon are told after those not created at all.
TEST(FailureReport, ShortcutsSavedWithoutFolderOrIconComeLast) {
  install::Failures f = Failed({}, {"D:\\Desk\\Vantorel Glimmerfold DEMO.lnk"});
  f.shortcuts_incomplete = {"C:\\M\\Platterine DEMO.lnk"};
  EXPECT_FALSE(f.empty());
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, f),
            "These shortcuts could not be created:\nD:\\Desk\\Vantorel Glimmerfold DEMO.lnk\n\n"
            "These shortcuts were created without their working folder or icon:\n"
            "C:\\M\\Platterine DEMO.lnk");
  f.shortcuts.clear();
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, f),
            "Ces raccourcis ont \xE9t\xE9 cr\xE9\xE9s sans leur dossier de travail ou leur "
            "ic\xF4ne :\nC:\\M\\Platterine DEMO.lnk");
}

TEST(FailureReport, EntriesThatCouldNotBeReadFollowTheFiles) {
  struct Case {
    ui::Language language;
    int32_t first, last;
    const char* expected;
  } cases[] = {
      {ui::Language::kEnglish, 3, 3,
       "These files could not be installed:\nC:\\G\\Gld.ico\nentry 3 of the installer file"},
      {ui::Language::kEnglish, 4, 6,
       "These files could not be installed:\nC:\\G\\Gld.ico\nentries 4 to 6 of the installer file"},
      {ui::Language::kFrench, 4, 6,
       "Ces fichiers n'ont pas pu \xEAtre install\xE9s :\nC:\\G\\Gld.ico\n"
       "\xE9l\xE9ments 4 \xE0 6 du fichier d'installation"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::FailureReport(c.language, Failed({"C:\\G\\Gld.ico"}, {}, c.first, c.last)),
              c.expected);
  }
}

TEST(FailureReport, LongListStaysReadable) {
  const std::string fifteen = ui::FailureReport(ui::Language::kEnglish, Failed(Names("f", 15)));
  EXPECT_NE(fifteen.find("\nf15"), std::string::npos);
  EXPECT_EQ(fifteen.find("more"), std::string::npos);

  const std::string english = ui::FailureReport(ui::Language::kEnglish, Failed(Names("f", 40)));
  EXPECT_NE(english.find("\nf15\n... and 25 more"), std::string::npos) << english;
  EXPECT_EQ(english.find("f16"), std::string::npos);
  const std::string french = ui::FailureReport(ui::Language::kFrench, Failed(Names("f", 16)));
  EXPECT_NE(french.find("\nf15\n... et 1 de plus"), std::string::npos) << french;
}

}  // namespace

namespace {

// Programs that would not end come first, the damaged payload after the files, in each language.
TEST(FailureReport, ProgramsNotEndedAndDamagedPayload) {
  install::Failures f = Failed({"C:\\G\\Gld.ico"}, {}, 0, 0);
  f.programs = {"kelrun.exe"};
  f.damaged_after = 7;
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, f),
            "These programs could not be ended:\nkelrun.exe\n\n"
            "These files could not be installed:\nC:\\G\\Gld.ico\n\n"
            "The installer file is damaged after entry 7.");
  f.files.clear();
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, f),
            "Ces programmes n'ont pas pu \xEAtre arr\xEAt\xE9s :\nkelrun.exe\n\n"
            "Le fichier d'installation est endommag\xE9 apr\xE8s l'\xE9l\xE9ment 7.");
  install::Failures only;
  only.damaged_after = 2;
  EXPECT_FALSE(only.empty());
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, only),
            "The installer file is damaged after entry 2.");
  only.damaged_after = 0;  // a trailer that counts no entries over a payload that holds some
  EXPECT_FALSE(only.empty());
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, only),
            "Le fichier d'installation est endommag\xE9 apr\xE8s l'\xE9l\xE9ment 0.");
}

// Whatever a name holds, the user sees printable text of a bounded length.
TEST(ShownName, PrintableAndCutInTheMiddle) {
  const std::string long_name = "C:\\" + std::string(150, 'a') + "\\end.dll";
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"C:\\G\\caf\xE9.txt", "C:\\G\\caf\xE9.txt"},  // Windows-1252 letters stay
      {std::string("C:\\a\x01\x1F\x7F\x81\x8D\x8F\x90\x9D" "b", 13), "C:\\a????????b"},
      {std::string("C:\\a\0b", 6), "C:\\a?b"},
      {long_name, long_name.substr(0, 30) + "..." + long_name.substr(long_name.size() - 67)},
      {std::string(install::kShownNameMax, 'x'), std::string(install::kShownNameMax, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(install::ShownName(c.name), c.shown) << c.name;
    EXPECT_LE(install::ShownName(c.name).size(), install::kShownNameMax);
  }
  // And so in the report.
  install::Failures f;
  f.files = {std::string("C:\\x\x07y", 6)};
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, f),
            "These files could not be installed:\nC:\\x?y");
}

}  // namespace
