/*
 * Checks the captions of the wizard's windows before a language is chosen and after each choice,
 * against a table with an English and a French column. A test creates the windows with Start,
 * clicks the language radio buttons as a user would, then calls ExpectLanguage, which compares one
 * column with the live captions and goes on to the texts that are the same in both languages.
 * Start has to come first, since it runs FormCreate and attaches the two dialogs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile/profile.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

// One control with the caption it must carry after each choice. The pointer refers to a member of
// the running fixture, so a row is good for that test alone.
struct Row {
  vcl::Control* control;
  const char* english;
  const char* french;
};

// The helpers read the captions at the moment of the call, so a test can click through several
// choices first and check what is left at the end.
class Texts : public Wizard {
 protected:
  // Rows 1 to 38, on the members themselves.
  std::vector<Row> Rows() {
    TfrmPrincip& f = frmPrincip;
    // The form itself is the first row, so its window caption is checked like that of a button.
    // Where both columns agree, as for "Important", the row cannot tell the languages apart but
    // still catches a caption that was overwritten.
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
    TfrmPrincip& f = frmPrincip;
    // Expected unchanged before a choice, after English and after French, as this helper is called
    // in all three states. A handler that began to translate one of these captions would fail
    // here.
    EXPECT_EQ(f.LabelChoiceEng.Caption(),
              "Choice a language installation of Glimmerfold DEMO, and click on Next to continue "
              "or Cancel to abord installation.");
    EXPECT_EQ(f.LabelChioceFr.Caption(),
              "Choisissez un langage pour l'installation du Glimmerfold , puis cliquer sur Suivant "
              "continuer ou Annuler pour arrêter l'installation.");
    EXPECT_EQ(f.RadioButton1.Caption(), "Installation in english");
    EXPECT_EQ(f.RadioButton2.Caption(), "Installation en français");
    EXPECT_EQ(f.Label2.Caption(), "Glimmerfold DEMO");
    // The four labels expect the same text, so the control's name is added to tell which one
    // failed.
    for (vcl::Label* brand : {&f.LabelBrand1, &f.LabelBrand2, &f.LabelBrand3, &f.LabelBrand4}) {
      EXPECT_EQ(brand->Caption(), "Vantorel Cargowrighter") << brand->Name();
    }
    EXPECT_EQ(InfoForm.Caption(), "Information");
    EXPECT_EQ(MessFinishForm.Caption(), "Information");
    EXPECT_EQ(MessFinishForm.YesButton.Caption(), "Ok");
    EXPECT_EQ(f.EditFolder.Text(), "C:\\Program Files\\Vantorel\\Glimmerfold DEMO");
    // Each memo holds the licence in its own language whichever one is chosen; which of the two is
    // showing is not checked here.
    EXPECT_EQ(f.Memo1.Text(), profile::LicenceEnglish());
    EXPECT_EQ(f.Memo2.Text(), profile::LicenceFrench());
  }

  // True takes the English column, false the French one. A wrong caption does not end the loop, so
  // one run reports all the controls that differ.
  void ExpectLanguage(bool english) {
    const std::vector<Row> rows = Rows();
    // Without this, a row dropped from the table would simply go unchecked. A failed ASSERT leaves
    // this helper, not the test that called it.
    ASSERT_EQ(rows.size(), 38u);
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].control->Caption(), english ? rows[i].english : rows[i].french)
          << "row " << i + 1 << " (" << rows[i].control->Name() << ")";
    }
    // A choice of either language has to unlock the way forward: the button is disabled until
    // then.
    EXPECT_TRUE(frmPrincip.NextButton1.Enabled());
    ExpectLanguageIndependentTexts();
  }
};

// The state that FormCreate and the design leave, with no language handler run yet: the main
// form's texts are English or bilingual while the exit dialog's are French.
TEST_F(Texts, InitialTextsBeforeAnyChoice) {
  Start();
  EXPECT_EQ(frmPrincip.Caption(), "Glimmerfold Installation version 3.2 DEMO");
  EXPECT_EQ(frmPrincip.LabelTitre1.Caption(), "Language choice/Choix du langage");
  EXPECT_EQ(frmPrincip.NextButton1.Caption(), "Next >>");
  EXPECT_FALSE(frmPrincip.NextButton1.Enabled());
  EXPECT_EQ(frmPrincip.AbordButton1.Caption(), "Cancel");
  EXPECT_EQ(InfoForm.Label2.Caption(), "Important");
  // Spelled differently from the French row of the table, so this also tells the design text from
  // the one the French handler sets.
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

// Reads the dialog's captions while it is up, because the modal call has returned by the time the
// click on Cancel does.
TEST_F(Texts, CancelBeforeAnyChoiceShowsTheDesignTexts) {
  Start();
  std::vector<std::string> seen;
  backend.on_show_modal = [&](vcl::Form&) {
    seen = {InfoForm.Label2.Caption(), InfoForm.Label1.Caption(), InfoForm.YesButton.Caption(),
            InfoForm.NoButton.Caption()};
    // Answers from inside the hook, where the dialog is showing; UserClick would refuse the button
    // at another time.
    UserClick(InfoForm.NoButton);
  };
  UserClick(frmPrincip.AbordButton1);
  // Stays empty if Cancel showed no dialog, and the indexing below would then run past the end.
  ASSERT_EQ(seen.size(), 4u);
  // Fifteen characters are enough to tell the texts apart: the French row would give
  // "L'installation " here, with a double l and ending in the space.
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

// The second and third choices start from captions already translated, so a control that one
// handler sets and the other forgets would keep its French text here.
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
  // Possible only because the choice above enabled the button; UserClick fails on a disabled one.
  UserClick(frmPrincip.NextButton1);
  UserClick(frmPrincip.PreviousButton1);
  // The button was chosen before, so its handler has to run on a repeated click too, or the text
  // changed above would stay.
  UserClick(frmPrincip.RadioButton2);
  ExpectLanguage(false);
  // Choosing a language does not turn the page.
  EXPECT_EQ(frmPrincip.PageControl1.ActivePage(), &frmPrincip.TabSheet1);
}

}  // namespace
}  // namespace wizardtest
