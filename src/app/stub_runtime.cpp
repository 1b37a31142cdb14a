// The standard library's throw helpers, for the installer stub only.
//
// The containers and strings of libstdc++ report their faults through these functions. Its own
// copies all sit in one object that also builds every std::logic_error and std::runtime_error,
// and those pull the library's prebuilt string code with them: about 80 KB of the stub. The
// stub's code catches std::bad_alloc (for the inflation buffers) and otherwise std::exception,
// and only shows or drops what() (the error report, the per-entry catch of the extraction run),
// so each helper here throws what that code expects: std::bad_alloc and
// std::bad_array_new_length as the library does, and for the rest a cw::ProgramError (a
// std::exception) carrying the library's own text. Nothing here aborts.
//
// Being an object of the executable, these definitions come before the library's archive, so
// its object is never linked. Every other program keeps the library's.

#include <bits/functexcept.h>

#include <cstdarg>
#include <cstddef>
#include <new>
#include <string>
#include <utility>

#include "platform/error.h"

namespace {

// The library's messages with their fields filled in: %s takes a text, %zu a size, %% is a
// percent sign; anything else is copied as it stands.
std::string FormatLibraryText(const char* format, va_list args) {
  std::string text;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      text += *p;
    } else if (p[1] == 's') {
      const char* s = va_arg(args, const char*);
      text += s ? s : "(null)";
      ++p;
    } else if (p[1] == 'z' && p[2] == 'u') {
      text += std::to_string(va_arg(args, std::size_t));
      p += 2;
    } else if (p[1] == '%') {
      text += '%';
      ++p;
    } else {
      text += '%';
    }
  }
  return text;
}

}  // namespace

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }

void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }

// A length past max_size(), a string built from a null pointer: faults of the program.
void __throw_length_error(const char* text) { throw cw::ProgramError(text); }

void __throw_logic_error(const char* text) { throw cw::ProgramError(text); }

// A position past the end (at(), substr(), ...).
void __throw_out_of_range_fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatLibraryText(format, args);
  va_end(args);
  throw cw::ProgramError(std::move(text));
}

}  // namespace std

// The start-up code calls this to apply pseudo-relocations: references to data in a DLL that
// the compiler took for the program's own. The stub references only functions of the system's
// DLLs, and its linker script stops the link if it ever has such a reference, so the runtime's
// relocator and the walk of the image's sections it carries stay out of the stub.
extern "C" void _pei386_runtime_relocator() {}
