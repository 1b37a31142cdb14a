// Finding a component of a window by its name, as the window description and the language sets
// name them.
#pragma once

#include <string>

#include "vcl/vcl.h"

namespace ui {

// The control called `name` among `root`'s descendants (root included), depth first; nullptr when
// there is none.
vcl::Control* FindControlOrNull(vcl::Control& root, const std::string& name);

// As FindControlOrNull, but throws cw::ProgramError naming the control when there is none (a
// window built without a component it is described with).
vcl::Control& FindControl(vcl::Control& root, const std::string& name);

}  // namespace ui
