// Readable texts for system error codes, as program text (platform/text.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The system's own message for an error code of GetLastError or an HRESULT, without the trailing
// line break, whole in the user's language whatever its script (the message boxes show it as
// such). Never fails: an unknown code gives "System error <code>.".
std::string SystemErrorText(uint32_t code);

// SystemErrorText of GetLastError(), read before anything else can change it.
std::string LastErrorText();

}  // namespace platform
