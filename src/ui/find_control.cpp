/*
 * Searches a control tree recursively, testing a control before its children. With duplicate names
 * a parent wins over its descendants, and an earlier child's whole subtree over later siblings.
 */
#include "ui/find_control.h"

#include "platform/error.h"

namespace ui {

vcl::Control* FindControlOrNull(vcl::Control& root, const std::string& name) {
  if (root.Name() == name) return &root;
  for (vcl::Control* child : root.Children()) {
    if (vcl::Control* found = FindControlOrNull(*child, name)) return found;
  }
  return nullptr;
}

vcl::Control& FindControl(vcl::Control& root, const std::string& name) {
  vcl::Control* found = FindControlOrNull(root, name);
  if (!found) throw cw::ProgramError("window " + root.Name() + " has no control " + name);
  return *found;
}

}  // namespace ui
