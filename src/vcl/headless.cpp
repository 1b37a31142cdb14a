/*
 * Plays the windowing system without windows: calls are recorded in public fields before any
 * callback runs, so a callback already sees its own call counted.
 */
#include "vcl/headless.h"

namespace vcl {

void HeadlessBackend::Run(Form& main) {
  ++runs;
  if (on_run) on_run(main);
}

void HeadlessBackend::ProcessMessages() {
  ++process_messages_calls;
  if (on_process_messages) on_process_messages();
}

void HeadlessBackend::ShowModal(Form& form) {
  modal_forms.push_back(form.Name());
  if (on_show_modal) {
    on_show_modal(form);
  } else {
    // With a callback set, closing the form is left to it.
    form.Close();  // as if its close box had been used
  }
}

void HeadlessBackend::MessageBox(Form* owner, const std::string& text, const std::string& caption,
                                 MessageIcon icon) {
  boxes.push_back(Box{text, caption, icon});
  // The reference points into boxes and holds only until that vector grows.
  if (on_message_box) on_message_box(boxes.back());
}

std::optional<std::string> HeadlessBackend::BrowseForFolder(Form* owner, const std::string& title) {
  browse_titles.push_back(title);
  return browse_result;
}

}  // namespace vcl
