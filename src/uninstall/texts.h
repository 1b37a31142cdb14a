// What the uninstaller says, English and French, in the words of the installer's own messages.
// Windows-1252 bytes.
#pragma once

#include <string>
#include <vector>

#include "identity.h"
#include "profile/language.h"

namespace uninstall {

using profile::Language;
using profile::TextPair;

inline constexpr TextPair kCaption = {CW_ID_DISPLAY_NAME " uninstallation",
                                      "Désinstallation de " CW_ID_DISPLAY_NAME};
inline constexpr TextPair kQuestion = {
    "Are you sure to remove " CW_ID_DISPLAY_NAME " and all its components?",
    "Êtes-vous certain de vouloir supprimer " CW_ID_DISPLAY_NAME " et tous ses composants ?"};
// The two answers of the question, and the button of the last message.
inline constexpr TextPair kYes = {"Yes", "Oui"};
inline constexpr TextPair kNo = {"No", "Non"};
inline constexpr TextPair kOk = {"OK", "OK"};

inline constexpr TextPair kNothingInstalled = {
    CW_ID_DISPLAY_NAME " is not installed on this computer. Nothing was changed.",
    CW_ID_DISPLAY_NAME " n'est pas installé sur cet ordinateur. Rien n'a été modifié."};
inline constexpr TextPair kInstallationRunning = {
    CW_ID_DISPLAY_NAME " is being installed or removed. Nothing was changed: try again once that "
    "has ended.",
    CW_ID_DISPLAY_NAME " est en cours d'installation ou de suppression. Rien n'a été modifié : "
    "réessayez une fois celle-ci terminée."};
inline constexpr TextPair kRecordDamaged = {
    "The record of the installation was missing or damaged: only the items named by the "
    "settings file and by the product's own list were removed.",
    "Le relevé de l'installation était absent ou endommagé : seuls les éléments nommés par le "
    "fichier de paramètres et par la liste du produit ont été supprimés."};
inline constexpr TextPair kRemoved = {CW_ID_DISPLAY_NAME " was removed from your computer.",
                                      CW_ID_DISPLAY_NAME " a été supprimé de votre ordinateur."};
inline constexpr TextPair kAtRestartIntro = {
    "These items are in use; they will go when you restart your computer:",
    "Ces éléments sont utilisés ; ils seront supprimés au redémarrage de votre ordinateur :"};
inline constexpr TextPair kLeftIntro = {
    "These items could not be removed; remove them by hand:",
    "Ces éléments n'ont pas pu être supprimés ; supprimez-les vous-même :"};

inline constexpr TextPair kRefusedIntro = {
    "These recorded items were left alone, as they lie outside what the installation made:",
    "Ces éléments du relevé ont été laissés en place, car ils sont hors de ce que "
    "l'installation a créé :"};

// The last message: removed, then the items that were not under their headings (each list
// shows its first install::kFailureReportListed names, then "... and N more"), preceded by
// kRecordDamaged when the record could not be used.
std::string FinalMessage(Language language, bool record_damaged,
                         const std::vector<std::string>& at_restart,
                         const std::vector<std::string>& left,
                         const std::vector<std::string>& refused = {});

}  // namespace uninstall
