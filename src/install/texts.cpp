#include "install/texts.h"

namespace install {

void PickByLanguage(vcl::Label& label, const TextPair& text, const vcl::RadioButton& english,
                    const vcl::RadioButton& french, vcl::Control* after_each_test) {
  if (english.Checked()) label.SetCaption(text.english);
  if (after_each_test) after_each_test->Repaint();
  if (french.Checked()) label.SetCaption(text.french);
  if (after_each_test) after_each_test->Repaint();
}

}  // namespace install
