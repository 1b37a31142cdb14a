// What the installation engine needs of the wizard, in the engine's own terms: the choices the
// user made, the progress page's two status lines and two bars, and the window's message pump.
// The wizard implements it once over its controls; tests use a recording fake.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "profile/language.h"

namespace install {

// The status line above each bar: kFiles tells the extraction, kSteps the desktop integration.
enum class StatusLine { kFiles, kSteps };
// kFiles counts the payload entries, kSteps the integration's steps (0 to 7).
enum class Bar { kFiles, kSteps };

// A window's message pump: what keeps a window answering while the engine works (the wizard's,
// or the uninstaller's).
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Handles the window's pending messages, so that it keeps answering; a click handled here may
  // reach the wizard (Finish, or Next again). Exceptions of a handler pass.
  virtual void HandlePendingMessages() = 0;
};

class WizardView : public MessagePump {
 public:

  // The installation folder as it stands now; read at each use, never kept. Never fails.
  virtual std::string InstallFolder() const = 0;
  // The language chosen on the first page; nullopt before one is. Never fails.
  virtual std::optional<profile::Language> ChosenLanguage() const = 0;
  // Whether the user wants the desktop shortcut. Never fails.
  virtual bool DesktopShortcutWanted() const = 0;

  // Brings the progress page to the front. Never fails.
  virtual void ShowProgressPage() = 0;
  // Sets the text of `line`, shown at the next paint. Never fails.
  virtual void SetStatusText(StatusLine line, const std::string& text) = 0;
  // Paints `line` now. Never fails.
  virtual void RepaintStatus(StatusLine line) = 0;
  // Paints the whole window now. Never fails.
  virtual void RepaintWindow() = 0;
  // The bar's range ends and its position, in its own units (entries, steps); a position
  // outside the range is kept as given and drawn clamped. Never fail.
  virtual void SetBarMin(Bar bar, int value) = 0;
  virtual void SetBarMax(Bar bar, int value) = 0;
  virtual void SetBarPosition(Bar bar, int value) = 0;

  // The window that owns the programs the installation starts; 0 for none. Never fails.
  virtual uintptr_t OwnerWindow() const = 0;
};

}  // namespace install
