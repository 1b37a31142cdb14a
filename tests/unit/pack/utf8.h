// UTF-8 text in the packer's tests. The sources compile to Windows-1252 (-fexec-charset), so the
// UTF-8 a manifest holds is written u8"..."; since C++20 that is char8_t, taken here as the
// bytes the packer reads.
#pragma once

inline const char* Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }
