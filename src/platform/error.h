// The failure types of the portable core. They derive from std::exception and hold their own
// text: the standard library's runtime_error/logic_error would link its whole prebuilt string
// copy into the installer stub.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace cw {

// An exception that carries a text; what() returns it unchanged.
class TextError : public std::exception {
 public:
  explicit TextError(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// The one failure type the user is shown: its text is what the error report displays.
class Error : public TextError {
 public:
  using TextError::TextError;
};

// An input/output failure of a file operation; the text is the system's.
class IoError : public Error {
 public:
  using Error::Error;
};

// A fault of the program itself (a window built without a component it is described with, a
// second application object), never of the user or the machine. Not a cw::Error, so code that
// handles failures of the installation does not mistake one for them.
class ProgramError : public TextError {
 public:
  using TextError::TextError;
};

}  // namespace cw
