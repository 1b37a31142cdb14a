/*
 * Sets a status line in the chosen language, asking for the choice once so that both tests use the
 * same answer, whatever happens during the repaint between them.
 */
#include "install/texts.h"

namespace install {

void SetStatusInLanguage(WizardView& view, StatusLine line, const TextPair& text,
                         RepaintAfterEachTest repaint) {
  const std::optional<profile::Language> language = view.ChosenLanguage();
  if (language == profile::Language::kEnglish) view.SetStatusText(line, text.english);
  if (repaint == RepaintAfterEachTest::kWindow) view.RepaintWindow();
  if (language == profile::Language::kFrench) view.SetStatusText(line, text.french);
  if (repaint == RepaintAfterEachTest::kWindow) view.RepaintWindow();
}

}  // namespace install
