// The status lines of the progress page, English and French, and the rule that picks one of a
// pair by the language radio buttons. The wizard's other texts live in src/ui; these stay here so
// the engine does not depend on the wizard.
#pragma once

#include "vcl/vcl.h"

namespace install {

struct TextPair {
  const char* english;
  const char* french;
};

// lblFichier.
inline constexpr TextPair kCreateFolderText = {"Create folder...", "Création de dossier..."};
inline constexpr TextPair kInProgressText = {"Installation in progress...", "Installation en cours..."};
inline constexpr TextPair kFinishedText = {"Finished", "Terminée"};
// Label3.
inline constexpr TextPair kShortcutsText = {"Create short cut", "Création des raccourcis"};
inline constexpr TextPair kRegistryText = {"Updating Register...", "Mise à jour du Registre..."};

// Sets `label` to the English text when `english` is checked, then to the French one when
// `french` is checked; neither checked keeps the old text. `after_each_test`, when given, is
// repainted after each of the two tests, whatever they found.
void PickByLanguage(vcl::Label& label, const TextPair& text, const vcl::RadioButton& english,
                    const vcl::RadioButton& french, vcl::Control* after_each_test = nullptr);

}  // namespace install
