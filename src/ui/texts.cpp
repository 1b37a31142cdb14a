/*
 * Turns a choice of language into the captions of the three windows, and a record of failures into
 * one readable message. ApplyLanguageSet walks the caption table in order, resolves each row to a
 * window or to a named control in it, and overwrites that caption. The window descriptions read
 * the same table for their English design texts, so an edited row changes both. ChosenLanguage
 * reads the radio buttons and yields no language while neither is checked. FailureReport does not
 * use the table: it joins text pairs from the header with the recorded names and numbers, block
 * after block.
 */
#include "ui/texts.h"

#include <stdexcept>

#include "install/name_list.h"
#include "profile/profile.h"
#include "ui/find_control.h"

namespace ui {

// A control name is looked up only in its row's window, so Label1 and Label2 can stand for
// different controls in the two dialogs. The count in the type must match the number of rows: with
// one row fewer, the last element would be zero-filled, and the loops over the table would
// dereference its null `control`.
const std::array<LanguageRow, 38> kLanguageRows = {{
    {Window::kMain, "", {profile::kCaptionEnglish, profile::kCaptionFrench}},
    {Window::kInfo, "Label2", {"Important",
      "Important"}},
    {Window::kInfo, "Label1", {"Setup is not completed, are your sure to exit now",
      "L'installation n'est pas complètement terminée, êtes-vous certain de vouloir annuler maintenant"}},
    {Window::kInfo, "YesButton", {"Yes",
      "Oui"}},
    {Window::kInfo, "NoButton", {"No",
      "Non"}},
    {Window::kFinish, "Label2", {"Important",
      "Important"}},
    {Window::kFinish, "Label1", {"L'instalation is completed.",
      "L'instalation est complètement terminée."}},
    {Window::kMain, "LabelTitre1", {"Language choice/Choix du langage",
      "Language choice/Choix du langage"}},
    {Window::kMain, "NextButton1", {"Next >>",
      "Suivant >>"}},
    {Window::kMain, "AbordButton1", {"Cancel",
      "Annuler"}},
    {Window::kMain, "LabelWelcome", {"The assistant wishes you the Welcome in the installation of",
      "L'assistanse vous souhaite la Bienvenue dans l'installation de"}},
    {Window::kMain, "LabelAssistant", {"This assistant will guide you through the stages of installation of Glimmerfold.",
      "Cet assistant vous guidera à travers les étapes d'installation de Glimmerfold."}},
    {Window::kMain, "LabelRecommender", {"Close all application programs before to prossess installation.",
      "Il est fortement recommandé de quitter les autres applications avant de procéder à l'installation."}},
    {Window::kMain, "LabelAnnuler", {"Click on Cancel to quick installation and close all programs in progess.",
      "Cliquer sur Annuler pour quitter l'installation et fermer tous les Programmes en cours."}},
    {Window::kMain, "LabelPousuivre", {"Click on Next for continue setup.",
      "Cliquer sur Suivant pour poursuivre l'installation."}},
    {Window::kMain, "PreviousButton1", {"<< Previous",
      "<< Précédent"}},
    {Window::kMain, "NextButton2", {"Next >>",
      "Suivant >>"}},
    {Window::kMain, "AbordButton2", {"Cancel",
      "Annuler"}},
    {Window::kMain, "LabelTitre3", {"Termes and licence",
      "Termes et licence"}},
    {Window::kMain, "LabelTitre4", {"Read attentively this contract of licence, and click on Next.",
      "Lisez attentivement le contrat de licence ci-dessous, puis cliquez sur Suivant."}},
    {Window::kMain, "RadioButton3", {"I accept the termes of licence",
      "J'accepte les conditions de la licence"}},
    {Window::kMain, "RadioButton4", {"I decline the termes of licence",
      "Je décline les conditions de la licence"}},
    {Window::kMain, "PreviousButton2", {"<< Previous",
      "<< Précédent"}},
    {Window::kMain, "NextButton3", {"Next >>",
      "Suivant >>"}},
    {Window::kMain, "AbordButton3", {"Cancel",
      "Annuler"}},
    {Window::kMain, "LabelTitre5", {"Installation directory",
      "Répertoire d'installation"}},
    {Window::kMain, "LabelTitre6", {"Choice an installation directory , and click Next.",
      "Choisissez un répertoire d'installation, puis cliquez sur Suivant."}},
    {Window::kMain, "LabelInstruction3", {"Glimmerfold will installed in directory on down. For install other directory, enter a new folder oy click browse to choice one.",
      "Glimmerfold sera installé dans le répertoire indiqué ci-dessous. Pour installer ailleurs, entrer un nouveau chemin ou cliquez sur Parcourir pour en choisir un."}},
    {Window::kMain, "LabelSpaceRequis", {"Disk space necessary",
      "Espace nécessaire sur le disque"}},
    {Window::kMain, "LabelSpaceTotal", {"Disk space disponibled",
      "Espace disponible sur le disque"}},
    {Window::kMain, "CheckBox3", {"Install a shorcut on desktop",
      "Installer un racourci sur le bureau"}},
    {Window::kMain, "BrowseBtn", {"Browse",
      "Parcourir"}},
    {Window::kMain, "PreviousButton3", {"<< Previous",
      "<< Précédent"}},
    {Window::kMain, "NextButton4", {"Next >>",
      "Suivant >>"}},
    {Window::kMain, "AbordButton4", {"cancel",
      "Annuler"}},
    {Window::kMain, "LabelTitre7", {"Installation in progress... of Glimmerfold",
      "Installation en cours... de Glimmerfold"}},
    {Window::kMain, "LabelInstruction4", {"Please have patience while Cargowrighter extracts the files required to install Glimmerfold on your hard disk.",
      "Veuillez patienter pendant qu'Cargowrighter extrait les fichiers requis pour installer Glimmerfold sur votre disque dur."}},
    {Window::kMain, "TerminedButton", {"Finish",
      "Terminer"}},
}};

// Rows take effect one at a time: if a lookup throws, the rows before it already show the new
// language and the later ones keep their old captions.
void ApplyLanguageSet(Language language, vcl::Form& main, vcl::Form& info, vcl::Form& finish) {
  for (const LanguageRow& row : kLanguageRows) {
    // Whatever is neither kMain nor kInfo goes to the completion dialog, so a new Window value
    // needs its own test here.
    vcl::Form& form = row.window == Window::kMain ? main : row.window == Window::kInfo ? info : finish;
    // The first character tells an empty name from a real one. For "" the form itself is the
    // target, so the window's title and a control's caption go through the same SetCaption call.
    vcl::Control& target = *row.control ? FindControl(form, row.control) : form;
    target.SetCaption(row.text.In(language));
  }
}

std::optional<Language> ChosenLanguage(const vcl::RadioButton& english,
                                       const vcl::RadioButton& french) {
  std::optional<Language> language;
  // These are two separate tests, not an if and else: with both buttons checked the second
  // assignment replaces the first, and with neither the optional stays empty.
  if (english.Checked()) language = Language::kEnglish;
  if (french.Checked()) language = Language::kFrench;
  return language;
}

// The order of the blocks is fixed here: programs, files with the unread entries, damage,
// shortcuts, incomplete shortcuts. Each step appends to the same `out`.
std::string FailureReport(Language language, const install::Failures& failures) {
  const auto pick = [language](const TextPair& t) { return t.In(language); };
  // Copied because the unread entries are added below as one more line, and `failures` is const.
  std::vector<std::string> files = failures.files;
  // A first entry of 0 means that no entry went unread. Otherwise the range includes both ends,
  // and equal ends take the singular wording.
  if (failures.unread_first > 0) {
    const int32_t first = failures.unread_first, last = failures.unread_last;
    std::string entries = first == last
        ? pick(kUnreadEntry) + std::to_string(first)
        : pick(kUnreadEntries) + std::to_string(first) + pick(kUnreadEntriesTo) +
              std::to_string(last);
    // In French, 4 and 6 give "éléments 4 à 6 du fichier d'installation". The line joins the file
    // list, so it appears under that list's heading even when no destination file failed.
    files.push_back(entries + pick(kUnreadEntriesOf));
  }
  std::string out;
  install::AppendNameList(language, kNotEndedIntro, failures.programs, out);
  install::AppendNameList(language, kFailedFilesIntro, files, out);
  // Tests whether a number is present, not its value: 0 is still reported, as "damaged after entry
  // 0." This block is a sentence and not a list, so it writes its own blank line, and only when
  // something precedes it.
  if (failures.damaged_after) {
    if (!out.empty()) out += "\n\n";
    out += pick(kDamagedAfter) + std::to_string(*failures.damaged_after) + pick(kDamagedAfterEnd);
  }
  install::AppendNameList(language, kFailedShortcutsIntro, failures.shortcuts, out);
  install::AppendNameList(language, kIncompleteShortcutsIntro, failures.shortcuts_incomplete, out);
  return out;
}

}  // namespace ui
