// The whole installation that Next on the folder page sets off, in order: Run-key marker, stop the
// product's programs, progress page, product subfolders, every payload entry extracted and checked,
// shortcuts, settings file, uninstall entry, marker deleted, companion programs started. The
// completion dialog and closing the window belong to the wizard, which `Finish` reaches.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vcl/vcl.h"

namespace install {

// What could not be installed, for the user to be told (nothing is rolled back).
struct Failures {
  std::vector<std::string> files;      // destination paths not written in full or not verified
  std::vector<std::string> shortcuts;  // link paths that could not be saved
  // Entries unread_first to unread_last (numbered from 1; 0 when none) whose headers could not
  // be read: the installer file ends before them, so where they were to go is not known.
  int32_t unread_first = 0, unread_last = 0;
  bool empty() const { return files.empty() && shortcuts.empty() && unread_first == 0; }
};

// The wizard's controls and state the installation reads and updates; all owned by the main window.
struct Context {
  platform::Platform& platform;
  vcl::Application& app;
  vcl::Form& main_window;            // owner of started programs
  vcl::PageControl& pages;           // PageControl1
  vcl::TabSheet& progress_page;      // TabSheet7
  vcl::Edit& folder;                 // EditFolder: the installation folder, read at each use
  vcl::CheckBox& desktop_shortcut;   // CheckBox3
  vcl::RadioButton& english;         // RadioButton1
  vcl::RadioButton& french;          // RadioButton2
  vcl::Label& status_files;          // lblFichier
  vcl::Label& status_steps;          // Label3
  vcl::ProgressBar& files_bar;       // AdvProgressBar1
  vcl::ProgressBar& steps_bar;       // AdvProgressBar2
  int32_t entry_count;               // from the payload trailer; 0 or less: no entries
  uint32_t payload_start;            // offset of the first entry header in the installer file
  // Called at the very end, after the companion programs were started: the wizard tells the user
  // about `failures` (when any), shows the completion dialog and closes the main window.
  std::function<void(const Failures& failures)> finish;
};

// Runs the installation to its end. Throws cw::Error (the text the user is shown in the standard
// error report) when it must stop: the Run-key marker or a registry value cannot be written, the
// settings file refuses a write, a shell-link object cannot be had, the installer file cannot be
// opened or its payload start reached. Then `finish` is not called.
void RunInstallation(Context& context);

}  // namespace install
