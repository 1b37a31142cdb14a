// The wizard as the engine sees it, with no windows: it answers with what the test set and
// records what it was told.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/wizard_view.h"
#include "profile/profile.h"

namespace installtest {

class RecordingView : public install::WizardView {
 public:
  struct BarState {
    int min = 0, max = 100, position = 0;
  };

  // What the user chose.
  std::string folder = profile::kDefaultInstallFolder;
  std::optional<profile::Language> language = profile::Language::kEnglish;
  bool desktop = true;
  uintptr_t owner_window = 0x1234;
  // What handling pending messages does: a test may click in the middle of a run.
  std::function<void()> on_messages;

  // What the engine did.
  bool progress_page_shown = false;
  std::string status[2];  // by StatusLine
  BarState bars[2];       // by Bar
  // Status texts and immediate repaints, in order: "files=Finished", "files repaint",
  // "window repaint".
  std::vector<std::string> paints;
  int message_calls = 0;
  std::vector<int> file_bar_positions;  // every position the files bar was set to, in order

  const std::string& Status(install::StatusLine line) const { return status[int(line)]; }
  const BarState& BarOf(install::Bar bar) const { return bars[int(bar)]; }

  std::string InstallFolder() const override { return folder; }
  std::optional<profile::Language> ChosenLanguage() const override { return language; }
  bool DesktopShortcutWanted() const override { return desktop; }
  void ShowProgressPage() override { progress_page_shown = true; }
  void SetStatusText(install::StatusLine line, const std::string& text) override {
    status[int(line)] = text;
    paints.push_back(Name(line) + "=" + text);
  }
  void RepaintStatus(install::StatusLine line) override {
    paints.push_back(Name(line) + " repaint");
  }
  void RepaintWindow() override { paints.push_back("window repaint"); }
  void SetBarMin(install::Bar bar, int value) override { bars[int(bar)].min = value; }
  void SetBarMax(install::Bar bar, int value) override { bars[int(bar)].max = value; }
  void SetBarPosition(install::Bar bar, int value) override {
    bars[int(bar)].position = value;
    if (bar == install::Bar::kFiles) file_bar_positions.push_back(value);
  }
  void HandlePendingMessages() override {
    ++message_calls;
    if (on_messages) on_messages();
  }
  uintptr_t OwnerWindow() const override { return owner_window; }

 private:
  static std::string Name(install::StatusLine line) {
    return line == install::StatusLine::kFiles ? "files" : "steps";
  }
};

}  // namespace installtest
