// Readable texts for system error codes, in the installer's Windows-1252 encoding.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The system's own message for an error code of GetLastError or an HRESULT, without the trailing
// line break, in Windows-1252 (the text the message boxes show). When the user's language cannot be
// written in Windows-1252 the English text is taken if the system has it. Never fails: an unknown
// code gives "System error <code>.".
std::string SystemErrorText(uint32_t code);

// SystemErrorText of GetLastError(), read before anything else can change it.
std::string LastErrorText();

}  // namespace platform
