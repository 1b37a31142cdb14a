// The status lines of the progress page, English and French, and the rule that sets one of them
// by the chosen language. The wizard's other texts live in src/ui; these stay here so the engine
// does not depend on the wizard.
#pragma once

#include "install/wizard_view.h"
#include "profile/language.h"

namespace install {

using profile::TextPair;

// StatusLine::kFiles.
inline constexpr TextPair kCreateFolderText = {"Create folder...", "Création de dossier..."};
inline constexpr TextPair kInProgressText = {"Installation in progress...", "Installation en cours..."};
inline constexpr TextPair kFinishedText = {"Finished", "Terminée"};
// StatusLine::kSteps.
inline constexpr TextPair kShortcutsText = {"Create short cut", "Création des raccourcis"};
inline constexpr TextPair kRegistryText = {"Updating Register...", "Mise à jour du Registre..."};

enum class RepaintAfterEachTest { kNothing, kWindow };

// Sets `line` to the English text when English is the chosen language, then to the French one
// when French is; no language chosen keeps the old text. With RepaintAfterEachTest::kWindow the
// window is repainted after each of the two tests, whatever they found. Never fails.
void SetStatusInLanguage(WizardView& view, StatusLine line, const TextPair& text,
                         RepaintAfterEachTest repaint = RepaintAfterEachTest::kNothing);

}  // namespace install
