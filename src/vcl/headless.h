// A backend with no windows, for native tests: the test plays the user and the message loop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "vcl/vcl.h"

namespace vcl {

class HeadlessBackend : public Backend {
 public:
  struct Box {
    std::string text, caption;
    MessageIcon icon;
  };

  // The user while the main loop runs (Run); without it the loop returns at once.
  std::function<void(Form&)> on_run;
  // What "handle pending messages" does: a test may click Finish in the middle of a run.
  std::function<void()> on_process_messages;
  // The user in a modal dialog; should click one of its buttons. Without it the dialog
  // returns at once as if its close box had been used.
  std::function<void(Form&)> on_show_modal;
  // Called for each message box after it is recorded.
  std::function<void(const Box&)> on_message_box;
  // What the folder picker returns (nullopt: the user cancels).
  std::optional<std::string> browse_result;

  // What happened.
  std::vector<Box> boxes;
  std::vector<std::string> browse_titles;
  std::vector<std::string> modal_forms;  // names of the forms shown modally, in order
  int process_messages_calls = 0;
  int runs = 0;  // times the main loop ran
  std::string title;
  bool initialized = false;

  void Initialize() override { initialized = true; }
  void SetTitle(const std::string& t) override { title = t; }
  void Run(Form& main) override;
  void ProcessMessages() override;
  void ShowModal(Form& form) override;
  void Hide(Form& form) override {}
  void MessageBox(Form* owner, const std::string& text, const std::string& caption,
                  MessageIcon icon) override;
  std::optional<std::string> BrowseForFolder(Form* owner, const std::string& title) override;
  uintptr_t Handle(const Form&) override { return 0; }
};

}  // namespace vcl
