// The one failure type of the portable core: carries the text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace cw {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

// An input/output failure of a file operation; the text is the system's.
class IoError : public Error {
 public:
  using Error::Error;
};

}  // namespace cw
