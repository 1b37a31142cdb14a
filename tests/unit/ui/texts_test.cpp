/*
 * Compares the wizard's wording with expected texts: the labels in English and French, the report
 * of what failed, and the way a name is shown. The report tests fill an install::Failures by hand
 * and compare the string made from it, which fixes the order of the sections and the blank lines
 * between them. The Texts fixture holds a table of controls with both wordings; its tests click
 * the language buttons and then compare the whole table, along with the texts that no choice may
 * alter.
 */
#include "ui/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/name_list.h"
#include "platform/error.h"
#include "profile/profile.h"
#include "tests/unit/app/wizard_fixture.h"
#include "platform/text.h"

namespace {

TEST(LanguageRows, AreWindows1252Bytes) {
  // "Installation de Glimmerfold version 3.2 DÉMO": É is one byte, 0xC9.
  const std::string caption = ui::kLanguageRows[0].text.french;
  // Four bytes from the end reach the D only if É takes one byte; in UTF-8 it would take two and
  // the D would fall outside.
  EXPECT_EQ(caption.substr(caption.size() - 4), "D\xC9MO");
  EXPECT_EQ(std::string(ui::kSignatureError), "La signature de l'ent\xEAte est invalide !");
  // The literal is split after \xE7 because the a that follows is a hex digit and would be taken
  // into the escape.
  EXPECT_EQ(std::string(ui::kRadioFrench), "Installation en fran\xE7" "ais");
}

TEST(ChosenLanguage, LaterCheckedLanguageWinsAndNeitherKeeps) {
  vcl::Form form("f");
  vcl::RadioButton english(&form, "RadioButton1"), french(&form, "RadioButton2");
  // With neither button checked there is no language, and the caller gets an empty value instead
  // of a default.
  EXPECT_FALSE(ui::ChosenLanguage(english, french).has_value());
  english.SetChecked(true);
  EXPECT_EQ(ui::ChosenLanguage(english, french), ui::Language::kEnglish);
  EXPECT_STREQ(ui::kFolderPickerTitle.In(ui::Language::kEnglish), "Search folder");
  // English is not unchecked by hand first; checking French is enough to change the answer.
  french.SetChecked(true);
  EXPECT_EQ(ui::ChosenLanguage(english, french), ui::Language::kFrench);
  EXPECT_STREQ(ui::kFolderPickerTitle.In(ui::Language::kFrench), "Rechercher un dossier");
}

TEST(ApplyLanguageSet, WindowWithoutADescribedControlIsAFaultOfTheBuild) {
  // Bare forms without a single control, so a text to be set finds no target. That must throw
  // rather than be skipped.
  vcl::Form main("frmPrincip"), info("InfoForm"), finish("MessFinishForm");
  EXPECT_THROW(ui::ApplyLanguageSet(ui::Language::kEnglish, main, info, finish), cw::ProgramError);
}

std::vector<std::string> Names(const char* stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(stem + std::to_string(i));
  return names;
}

// Builds failures from the lists a test names and leaves the other fields at their defaults. An
// unread range of 0 to 0 adds no line to the report, which is why tests can omit it.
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
  // A heading comes only with names under it, sections are parted by one blank line, and the text
  // does not end in a newline.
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
  // Leaves the incomplete shortcuts as the only section, which then stands without a blank line
  // before it.
  f.shortcuts.clear();
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, f),
            "Ces raccourcis ont \xE9t\xE9 cr\xE9\xE9s sans leur dossier de travail ou leur "
            "ic\xF4ne :\nC:\\M\\Platterine DEMO.lnk");
}

TEST(FailureReport, EntriesThatCouldNotBeReadFollowTheFiles) {
  // Unread entries are told by number, as one more line under the files. Equal bounds give the
  // singular, entry 3; the bounds 4 and 6 give the inclusive range, entries 4 to 6.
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
  // 15 names are the most listed in full, and then no line about more is added.
  const std::string fifteen = ui::FailureReport(ui::Language::kEnglish, Failed(Names("f", 15)));
  EXPECT_NE(fifteen.find("\nf15"), std::string::npos);
  EXPECT_EQ(fifteen.find("more"), std::string::npos);

  const std::string english = ui::FailureReport(ui::Language::kEnglish, Failed(Names("f", 40)));
  // 40 names show f1 to f15, and the other 40 - 15 = 25 are only counted.
  EXPECT_NE(english.find("\nf15\n... and 25 more"), std::string::npos) << english;
  EXPECT_EQ(english.find("f16"), std::string::npos);
  // 16 is the smallest number that is cut: one name is left over and counted as 1.
  const std::string french = ui::FailureReport(ui::Language::kFrench, Failed(Names("f", 16)));
  EXPECT_NE(french.find("\nf15\n... et 1 de plus"), std::string::npos) << french;
}

}  // namespace

namespace {

// Programs that would not end come first, the damaged payload after the files, in each language.
TEST(FailureReport, ProgramsNotEndedAndDamagedPayload) {
  install::Failures f = Failed({"C:\\G\\Gld.ico"}, {}, 0, 0);
  f.programs = {"kelrun.exe"};
  // The number goes into the sentence as it is, and the sentence forms a section of its own at the
  // end.
  f.damaged_after = 7;
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, f),
            "These programs could not be ended:\nkelrun.exe\n\n"
            "These files could not be installed:\nC:\\G\\Gld.ico\n\n"
            "The installer file is damaged after entry 7.");
  f.files.clear();
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, f),
            "Ces programmes n'ont pas pu \xEAtre arr\xEAt\xE9s :\nkelrun.exe\n\n"
            "Le fichier d'installation est endommag\xE9 apr\xE8s l'\xE9l\xE9ment 7.");
  // Damage alone, with no list filled, already counts as a failure to report.
  install::Failures only;
  only.damaged_after = 2;
  EXPECT_FALSE(only.empty());
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, only),
            "The installer file is damaged after entry 2.");
  // 0 is a real value here and is still reported, so the absence of damage must be told by
  // something other than 0. The reports above that leave this field unset have no such line.
  only.damaged_after = 0;  // a trailer that counts no entries over a payload that holds some
  EXPECT_FALSE(only.empty());
  EXPECT_EQ(ui::FailureReport(ui::Language::kFrench, only),
            "Le fichier d'installation est endommag\xE9 apr\xE8s l'\xE9l\xE9ment 0.");
}

// Whatever a name holds, the user sees printable text of a bounded length.
TEST(ShownName, PrintableAndCutInTheMiddle) {
  // 3 + 150 + 8 characters make 161, the number that the expected cuts below start from.
  const std::string long_name = "C:\\" + std::string(150, 'a') + "\\end.dll";
  // 14 characters in 26 bytes, since each of the four Cyrillic letters is an escape of four bytes.
  const std::string user = platform::FromUtf16(u"C:\\users\\\u0418\u0432\u0430\u043D\\");
  // A cut name keeps 30 characters in front and 67 at the end, with three dots between: 100 in
  // all. With the user folder in front, its 14 characters and 16 more make the 30; with it at the
  // end, 53 and 14 make the 67. Control characters and unassigned bytes become one ? each. A
  // string holding a NUL needs its length given, or it would end there, and \x9D is split from b
  // because b is a hex digit.
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"C:\\G\\caf\xE9.txt", "C:\\G\\caf\xE9.txt"},  // Windows-1252 letters stay
      {std::string("C:\\a\x01\x1F\x7F\x81\x8D\x8F\x90\x9D" "b", 13), "C:\\a????????b"},
      {std::string("C:\\a\0b", 6), "C:\\a?b"},
      {long_name, long_name.substr(0, 30) + "..." + long_name.substr(long_name.size() - 67)},
      {std::string(install::kShownNameMax, 'x'), std::string(install::kShownNameMax, 'x')},
      // A user folder C:\users\Иван: shown whole, each letter one character of the cut.
      {user, user},
      {user + long_name, user + long_name.substr(0, 16) + "..." + long_name.substr(161 - 67)},
      {long_name + user, long_name.substr(0, 30) + "..." + long_name.substr(161 - 53) + user},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(install::ShownName(c.name), c.shown) << c.name;
    EXPECT_LE(platform::Utf16Length(install::ShownName(c.name)), install::kShownNameMax);
  }
  // And so in the report.
  install::Failures f;
  f.files = {std::string("C:\\x\x07y", 6)};
  EXPECT_EQ(ui::FailureReport(ui::Language::kEnglish, f),
            "These files could not be installed:\nC:\\x?y");
}

}  // namespace

// The wizard over them: its windows on the headless backend, a test playing the user.
namespace wizardtest {
namespace {

struct Row {
  // Points to a member of the fixture's forms, so a row is valid only during the test that made
  // it.
  vcl::Control* control;
  const char* english;
  const char* french;
};

// The checks here only read the forms. A test has to call Start() first and, for ExpectLanguage,
// choose a language.
class Texts : public Wizard {
 protected:
  // Rows 1 to 38, on the members themselves.
  std::vector<Row> Rows() {
    TfrmPrincip& f = frmPrincip;
    return {
        {&f, "Glimmerfold Installation version 3.2 DEMO",
         "Installation de Glimmerfold version 3.2 DÉMO"},
        {&InfoForm.Label2, "Important", "Important"},
        {&InfoForm.Label1, "Setup is not completed, are your sure to exit now",
         "L'installation n'est pas complètement terminée, êtes-vous certain de vouloir annuler "
         "maintenant"},
        {&InfoForm.YesButton, "Yes", "Oui"},
        {&InfoForm.NoButton, "No", "Non"},
        {&MessFinishForm.Label2, "Important", "Important"},
        {&MessFinishForm.Label1, "L'instalation is completed.",
         "L'instalation est complètement terminée."},
        {&f.LabelTitre1, "Language choice/Choix du langage", "Language choice/Choix du langage"},
        {&f.NextButton1, "Next >>", "Suivant >>"},
        {&f.AbordButton1, "Cancel", "Annuler"},
        {&f.LabelWelcome, "The assistant wishes you the Welcome in the installation of",
         "L'assistanse vous souhaite la Bienvenue dans l'installation de"},
        {&f.LabelAssistant,
         "This assistant will guide you through the stages of installation of Glimmerfold.",
         "Cet assistant vous guidera à travers les étapes d'installation de Glimmerfold."},
        {&f.LabelRecommender, "Close all application programs before to prossess installation.",
         "Il est fortement recommandé de quitter les autres applications avant de procéder à "
         "l'installation."},
        {&f.LabelAnnuler,
         "Click on Cancel to quick installation and close all programs in progess.",
         "Cliquer sur Annuler pour quitter l'installation et fermer tous les Programmes en cours."},
        {&f.LabelPousuivre, "Click on Next for continue setup.",
         "Cliquer sur Suivant pour poursuivre l'installation."},
        {&f.PreviousButton1, "<< Previous", "<< Précédent"},
        {&f.NextButton2, "Next >>", "Suivant >>"},
        {&f.AbordButton2, "Cancel", "Annuler"},
        {&f.LabelTitre3, "Termes and licence", "Termes et licence"},
        {&f.LabelTitre4, "Read attentively this contract of licence, and click on Next.",
         "Lisez attentivement le contrat de licence ci-dessous, puis cliquez sur Suivant."},
        {&f.RadioButton3, "I accept the termes of licence", "J'accepte les conditions de la licence"},
        {&f.RadioButton4, "I decline the termes of licence",
         "Je décline les conditions de la licence"},
        {&f.PreviousButton2, "<< Previous", "<< Précédent"},
        {&f.NextButton3, "Next >>", "Suivant >>"},
        {&f.AbordButton3, "Cancel", "Annuler"},
        {&f.LabelTitre5, "Installation directory", "Répertoire d'installation"},
        {&f.LabelTitre6, "Choice an installation directory , and click Next.",
         "Choisissez un répertoire d'installation, puis cliquez sur Suivant."},
        {&f.LabelInstruction3,
         "Glimmerfold will installed in directory on down. For install other directory, enter a "
         "new folder oy click browse to choice one.",
         "Glimmerfold sera installé dans le répertoire indiqué ci-dessous. Pour installer "
         "ailleurs, entrer un nouveau chemin ou cliquez sur Parcourir pour en choisir un."},
        {&f.LabelSpaceRequis, "Disk space necessary", "Espace nécessaire sur le disque"},
        {&f.LabelSpaceTotal, "Disk space disponibled", "Espace disponible sur le disque"},
        {&f.CheckBox3, "Install a shorcut on desktop", "Installer un racourci sur le bureau"},
        {&f.BrowseBtn, "Browse", "Parcourir"},
        {&f.PreviousButton3, "<< Previous", "<< Précédent"},
        {&f.NextButton4, "Next >>", "Suivant >>"},
        {&f.AbordButton4, "cancel", "Annuler"},
        {&f.LabelTitre7, "Installation in progress... of Glimmerfold",
         "Installation en cours... de Glimmerfold"},
        {&f.LabelInstruction4,
         "Please have patience while Cargowrighter extracts the files required to install "
         "Glimmerfold on your hard disk.",
         "Veuillez patienter pendant qu'Cargowrighter extrait les fichiers requis pour installer "
         "Glimmerfold sur votre disque dur."},
        {&f.TerminedButton, "Finish", "Terminer"},
    };
  }

  // Texts no language handler touches.
  void ExpectLanguageIndependentTexts() {
    // Checked after a language choice and also before any, so a handler that starts to touch one
    // of these texts makes a test fail.
    TfrmPrincip& f = frmPrincip;
    EXPECT_EQ(f.LabelChoiceEng.Caption(),
              "Choice a language installation of Glimmerfold DEMO, and click on Next to continue "
              "or Cancel to abord installation.");
    EXPECT_EQ(f.LabelChioceFr.Caption(),
              "Choisissez un langage pour l'installation du Glimmerfold , puis cliquer sur Suivant "
              "continuer ou Annuler pour arrêter l'installation.");
    EXPECT_EQ(f.RadioButton1.Caption(), "Installation in english");
    EXPECT_EQ(f.RadioButton2.Caption(), "Installation en français");
    EXPECT_EQ(f.Label2.Caption(), "Glimmerfold DEMO");
    for (vcl::Label* brand : {&f.LabelBrand1, &f.LabelBrand2, &f.LabelBrand3, &f.LabelBrand4}) {
      EXPECT_EQ(brand->Caption(), "Vantorel Cargowrighter") << brand->Name();
    }
    EXPECT_EQ(InfoForm.Caption(), "Information");
    EXPECT_EQ(MessFinishForm.Caption(), "Information");
    // This button reads Ok in both languages and so has no row in Rows().
    EXPECT_EQ(MessFinishForm.YesButton.Caption(), "Ok");
    EXPECT_EQ(f.EditFolder.Text(), "C:\\Program Files\\Vantorel\\Glimmerfold DEMO");
    EXPECT_EQ(f.Memo1.Text(), profile::LicenceEnglish());
    EXPECT_EQ(f.Memo2.Text(), profile::LicenceFrench());
  }

  void ExpectLanguage(bool english) {
    const std::vector<Row> rows = Rows();
    // Guards the row numbers in the messages below: a row added or lost is noticed before any
    // caption is compared. ASSERT leaves only this function, so the calling test goes on.
    ASSERT_EQ(rows.size(), 38u);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].control->Caption(), english ? rows[i].english : rows[i].french)
          << "row " << i + 1 << " (" << rows[i].control->Name() << ")";
    }
    // NextButton1 starts disabled and is released by the choice of a language.
    EXPECT_TRUE(frmPrincip.NextButton1.Enabled());
    ExpectLanguageIndependentTexts();
  }
};

TEST_F(Texts, InitialTextsBeforeAnyChoice) {
  Start();
  EXPECT_EQ(frmPrincip.Caption(), "Glimmerfold Installation version 3.2 DEMO");
  EXPECT_EQ(frmPrincip.LabelTitre1.Caption(), "Language choice/Choix du langage");
  EXPECT_EQ(frmPrincip.NextButton1.Caption(), "Next >>");
  EXPECT_FALSE(frmPrincip.NextButton1.Enabled());
  EXPECT_EQ(frmPrincip.AbordButton1.Caption(), "Cancel");
  EXPECT_EQ(InfoForm.Label2.Caption(), "Important");
  // This wording differs from the French row in Rows(), so the check tells a form that no handler
  // has touched from one already set to French.
  EXPECT_EQ(InfoForm.Label1.Caption(),
            "L'instalation n'est pas compètement terminée, êtes-vous certain de vouloir annuler "
            "maintenant");
  EXPECT_EQ(InfoForm.YesButton.Caption(), "Oui");
  EXPECT_EQ(InfoForm.NoButton.Caption(), "Non");
  EXPECT_EQ(frmPrincip.lblFichier.Caption(), "");
  EXPECT_EQ(frmPrincip.Label3.Caption(), "");
  EXPECT_EQ(frmPrincip.LabelSizeTotal.Caption(), "");
  EXPECT_EQ(frmPrincip.LabelSizeHDD.Caption(), "");
  ExpectLanguageIndependentTexts();
}

TEST_F(Texts, CancelBeforeAnyChoiceShowsTheDesignTexts) {
  Start();
  std::vector<std::string> seen;
  // Runs while the form is shown, so the captions are taken as the user would see them. The click
  // on No then answers the form.
  backend.on_show_modal = [&](vcl::Form&) {
    seen = {InfoForm.Label2.Caption(), InfoForm.Label1.Caption(), InfoForm.YesButton.Caption(),
            InfoForm.NoButton.Caption()};
    UserClick(InfoForm.NoButton);
  };
  UserClick(frmPrincip.AbordButton1);
  // Fails if no form was shown, and protects the indexing below.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].substr(0, 15), "L'instalation n");
  EXPECT_EQ(seen[2], "Oui");
  EXPECT_EQ(seen[3], "Non");
}

TEST_F(Texts, English) {
  Start();
  UserClick(frmPrincip.RadioButton1);
  ExpectLanguage(true);
}

TEST_F(Texts, French) {
  Start();
  UserClick(frmPrincip.RadioButton2);
  ExpectLanguage(false);
}

// English after French must leave no French caption behind, so each choice has to set the whole
// table and not just what differs from the design texts.
TEST_F(Texts, EnglishFrenchEnglish) {
  Start();
  UserClick(frmPrincip.RadioButton1);
  UserClick(frmPrincip.RadioButton2);
  UserClick(frmPrincip.RadioButton1);
  ExpectLanguage(true);
}

TEST_F(Texts, FrenchAgainAfterVisitingPagesReappliesEverything) {
  Start();
  UserClick(frmPrincip.RadioButton2);
  // A later step changed a text of the set; the next choice sets it again.
  MessFinishForm.Label1.SetCaption("something else");
  UserClick(frmPrincip.NextButton1);
  UserClick(frmPrincip.PreviousButton1);
  // RadioButton2 was the last choice already, so this passes only if the handler applies the texts
  // on a repeated click too, not just on a change of language.
  UserClick(frmPrincip.RadioButton2);
  ExpectLanguage(false);
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
}

}  // namespace
}  // namespace wizardtest
