// The uninstaller's boxes on Windows: the system's message box, its buttons captioned in the
// installation's language whatever the system's own language.
#pragma once

#include "uninstall/uninstaller.h"

namespace uninstall {

// The question is an OK/Cancel box whose buttons read Yes and No (Oui and Non): Cancel is what
// the close box and Escape answer, so closing the box says No.
class Win32Dialogs : public Dialogs {
 public:
  bool Ask(Language language, const std::string& caption, const std::string& text) override;
  void Tell(Language language, const std::string& caption, const std::string& text) override;
};

}  // namespace uninstall
