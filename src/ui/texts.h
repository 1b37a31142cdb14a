// Every text the wizard shows, English and French. Texts are Windows-1252 bytes, used byte for
// byte as the product has always shown them (its spelling slips included).
//
// A language set is a fixed list of (window, control, text) rows; both sets name the same controls
// in the same order: the main window's caption, the cancel dialog, the completion dialog, then the
// pages in page order. Texts shown later (the folder picker's title) are picked by language when
// they are needed.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "identity.h"
#include "install/failures.h"
#include "profile/language.h"
#include "vcl/vcl.h"

namespace ui {

using profile::Language;
using profile::TextPair;

// Which of the three windows a text belongs to.
enum class Window { kMain, kInfo, kFinish };

struct LanguageRow {
  Window window;
  const char* control;  // a control's name; "" is the window's own caption
  TextPair text;
};

// The 38 rows the language handlers set, in the order they are applied.
extern const std::array<LanguageRow, 38> kLanguageRows;

// Sets every row of kLanguageRows in `language` on the three windows, in order, whatever they
// held. Throws cw::ProgramError when a window lacks a named control (a fault of the build, never
// of the user).
void ApplyLanguageSet(Language language, vcl::Form& main, vcl::Form& info, vcl::Form& finish);

// The language the two language radio buttons give: English when `english` is checked, then
// French when `french` is (the later test wins); nullopt when neither is, and a text picked by
// it keeps what it had. Never fails.
std::optional<Language> ChosenLanguage(const vcl::RadioButton& english,
                                       const vcl::RadioButton& french);

// Texts picked when they are needed.

// Title of the folder picker opened by Browse.
inline constexpr TextPair kFolderPickerTitle = {"Search folder", "Rechercher un dossier"};

// Next on the folder page when the folder box holds no complete path (neither a drive path nor a
// network path): the message and its caption.
inline constexpr TextPair kFolderRefused = {
    "The installation directory must be a complete path, for example " CW_ID_EXAMPLE_FOLDER
    ". Enter a complete path or click Browse to choose one.",
    "Le répertoire d'installation doit être un chemin complet, par exemple " CW_ID_EXAMPLE_FOLDER
    ". Entrez un chemin complet ou cliquez sur Parcourir pour en choisir un."};
inline constexpr TextPair kFolderRefusedCaption = {"Installation directory",
                                                   "Répertoire d'installation"};
// The same for a path the product cannot be installed into: one reason each, then kFolderRetry.
inline constexpr TextPair kFolderCodePage = {
    "The installation directory holds characters that this system cannot use in it.",
    "Le répertoire d'installation contient des caractères que ce système ne peut pas y utiliser."};
inline constexpr TextPair kFolderReservedCharacter = {
    "A folder name cannot contain any of the characters / : * ? \" < > |.",
    "Un nom de dossier ne peut contenir aucun des caractères / : * ? \" < > |."};
inline constexpr TextPair kFolderNameEnd = {
    "A folder name cannot end with a space or a dot.",
    "Un nom de dossier ne peut pas se terminer par un espace ou un point."};
inline constexpr TextPair kFolderDeviceName = {
    "A folder name cannot be a name that Windows keeps for a device, such as CON, NUL, AUX or "
    "COM1.",
    "Un nom de dossier ne peut pas être un nom que Windows réserve à un périphérique, comme CON, "
    "NUL, AUX ou COM1."};
inline constexpr TextPair kFolderTooLong = {
    "The installation directory is too long for the paths of the product's files to fit within "
    "260 characters.",
    "Le répertoire d'installation est trop long pour que les chemins des fichiers du produit "
    "tiennent en 260 caractères."};
inline constexpr TextPair kFolderNoDrive = {
    "The drive of the installation directory does not exist or is not ready.",
    "Le lecteur du répertoire d'installation n'existe pas ou n'est pas prêt."};
inline constexpr TextPair kFolderFileInTheWay = {
    "Part of the installation directory is a file, not a folder.",
    "Une partie du répertoire d'installation est un fichier et non un dossier."};
inline constexpr TextPair kFolderShortName = {
    "The installation directory holds a short folder name, such as PROGRA~1, whose full name "
    "cannot be found.",
    "Le répertoire d'installation contient un nom de dossier court, comme PROGRA~1, dont le nom "
    "complet est introuvable."};
inline constexpr TextPair kFolderDriveRoot = {
    "The installation directory cannot be the root of a drive or of a network share.",
    "Le répertoire d'installation ne peut pas être la racine d'un lecteur ou d'un partage "
    "réseau."};
inline constexpr TextPair kFolderWindows = {
    "The installation directory cannot be the Windows folder, a folder inside it or a folder "
    "that holds it.",
    "Le répertoire d'installation ne peut pas être le dossier de Windows, un dossier qu'il "
    "contient ou un dossier qui le contient."};
inline constexpr TextPair kFolderKnown = {
    "The installation directory cannot be a folder that Windows keeps for you or for programs, "
    "such as Desktop, Documents or Program Files, nor a folder that holds one.",
    "Le répertoire d'installation ne peut pas être un dossier que Windows réserve pour vous ou "
    "pour les programmes, comme Bureau, Documents ou Program Files, ni un dossier qui en "
    "contient un."};
inline constexpr TextPair kFolderRetry = {
    " Enter another path or click Browse to choose one.",
    " Entrez un autre chemin ou cliquez sur Parcourir pour en choisir un."};

// Texts that do not depend on the language.
inline constexpr const char kDesignCaption[] = "Installation";  // main window, as built
inline constexpr const char kChoiceEnglish[] =
    "Choice a language installation of Glimmerfold DEMO, and click on Next to continue or Cancel "
    "to abord installation.";
inline constexpr const char kChoiceFrench[] =
    "Choisissez un langage pour l'installation du Glimmerfold , puis cliquer sur Suivant continuer "
    "ou Annuler pour arrêter l'installation.";
inline constexpr const char kRadioEnglish[] = "Installation in english";
inline constexpr const char kRadioFrench[] = "Installation en français";
inline constexpr const char kMakerLabel[] = "Vantorel Cargowrighter";
inline constexpr const char kDialogTitle[] = "Information";
inline constexpr const char kFinishOk[] = "Ok";
inline constexpr const char kFreeSpaceUnit[] = " Go";

// Initial texts, shown before a language is chosen.
inline constexpr const char kInitialInfoHeading[] = "Important";
inline constexpr const char kInitialInfoQuestion[] =
    "L'instalation n'est pas compètement terminée, êtes-vous certain de vouloir annuler maintenant";
inline constexpr const char kInitialInfoYes[] = "Oui";
inline constexpr const char kInitialInfoNo[] = "Non";

// The one message the installer words itself, before any language is chosen: French only.
inline constexpr const char kSignatureError[] = "La signature de l'entête est invalide !";
inline constexpr const char kSignatureErrorCaption[] = "Error";
// Shown the same way when the trailer is sound but the file around it is not: the payload would
// lie inside the program, past the trailer, or could not hold the counted entries.
inline constexpr const char kDamagedInstallerError[] = "Le fichier d'installation est endommagé !";
// And when the installer cannot open or read its own file.
inline constexpr const char kUnreadableInstallerError[] =
    "Le fichier d'installation ne peut pas être lu !";

// When another process holds the installers' name and no installer window can be shown: both
// languages, one after the other.
inline constexpr const char kAlreadyRunning[] =
    CW_ID_DISPLAY_NAME " is already being installed or removed. Start this installation again "
    "once that has ended.\n\n" CW_ID_DISPLAY_NAME " est déjà en cours d'installation ou de "
    "suppression. Relancez cette installation une fois celle-ci terminée.";

// When some files or shortcuts could not be installed: the message box that lists them, and the
// completion dialog's message in their place of "the installation is completed".
inline constexpr TextPair kFailureCaption = {"Error", "Erreur"};
inline constexpr TextPair kFailedFilesIntro = {"These files could not be installed:",
                                               "Ces fichiers n'ont pas pu être installés :"};
inline constexpr TextPair kFailedShortcutsIntro = {"These shortcuts could not be created:",
                                                   "Ces raccourcis n'ont pas pu être créés :"};
inline constexpr TextPair kIncompleteShortcutsIntro = {
    "These shortcuts were created without their working folder or icon:",
    "Ces raccourcis ont été créés sans leur dossier de travail ou leur icône :"};
// Entries of the installer file that could not be read: "entry 3 of the installer file",
// "entries 4 to 6 of the installer file".
inline constexpr TextPair kUnreadEntry = {"entry ", "élément "};
inline constexpr TextPair kUnreadEntries = {"entries ", "éléments "};
inline constexpr TextPair kUnreadEntriesTo = {" to ", " à "};
inline constexpr TextPair kUnreadEntriesOf = {" of the installer file", " du fichier d'installation"};
// A walk of the entries that did not end at the trailer: kDamagedAfter, the entry count, then
// kDamagedAfterEnd.
inline constexpr TextPair kDamagedAfter = {"The installer file is damaged after entry ",
                                           "Le fichier d'installation est endommagé après l'élément "};
inline constexpr TextPair kDamagedAfterEnd = {".", "."};
inline constexpr TextPair kNotEndedIntro = {"These programs could not be ended:",
                                            "Ces programmes n'ont pas pu être arrêtés :"};
inline constexpr TextPair kCompletedWithErrors = {"The installation ended with errors.",
                                                  "Installation terminée avec des erreurs."};

// The message that tells the user which companion programs could not be ended, which destination
// files (then the entries of the installer file that could not be read) failed, after which entry
// the installer file is damaged, and which shortcuts failed, in `language`; a list that is empty
// is left out, every name is shown by install::ShownName. Never fails.
std::string FailureReport(Language language, const install::Failures& failures);

}  // namespace ui
