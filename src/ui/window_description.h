// How the three windows look as built: every component's place, size, font, colour, flags, tab
// order, picture and initial text, and each window's client size and border. The forms create
// their components as named members; Describe* then gives each its look by name, as a form
// definition file would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/texts.h"
#include "vcl/vcl.h"

namespace ui {

// Look flags of one component.
enum LookFlag : unsigned {
  kBold = 1u << 0,         // window font in bold
  kLargeBold = 1u << 1,    // "MS Sans Serif" 12 points, bold
  kMakerColour = 1u << 2,  // text in the system's 3-D dark-shadow colour
  kTransparent = 1u << 3,  // the parent shows through (graphic controls)
  kFixed = 1u << 4,        // a label that keeps its given size
  kWrap = 1u << 5,         // a label that breaks its text into lines
  kDisabled = 1u << 6,
  kChecked = 1u << 7,      // check box
  kAlignTop = 1u << 8,
  kAlignBottom = 1u << 9,
  kAlignLeft = 1u << 10,
  kAlignClient = 1u << 11,
  kLineBottom = 1u << 12,  // a bevel's lowered line along its bottom edge (else its top edge)
  kStretch = 1u << 13,     // picture stretched to the image's size
  kCenter = 1u << 14,      // picture centred
  kLoweredPanel = 1u << 15,
  kEnglishLicence = 1u << 16,  // text: the English licence agreement (unpacked when needed)
  kFrenchLicence = 1u << 17,   // text: the French one
};

// A component's place: left, top inside the parent; width, height; pixels at 96 dpi. Two bytes
// a figure, as the tables hold some hundred of them in the installer.
struct Place {
  int16_t left, top, width, height;
  vcl::Rect rect() const { return {left, top, width, height}; }
};

struct ComponentLook {
  const char* name;
  Place bounds;
  unsigned flags = 0;
  int8_t tab_order = -1;
  vcl::Picture picture = vcl::Picture::kNone;
  const char* caption = nullptr;  // initial text, when not a row of the language sets
};

struct Looks {
  const ComponentLook* data;
  size_t size;
  const ComponentLook* begin() const { return data; }
  const ComponentLook* end() const { return data + size; }
};

// The tables, for checking that a window is described whole.
Looks MainWindowLooks();
Looks InfoFormLooks();
Looks FinishFormLooks();

// Give a window (with all its components already created) its look and initial texts. Throw
// cw::ProgramError when a described component is missing.
void DescribeMainWindow(vcl::Form& frmPrincip);
void DescribeInfoForm(vcl::Form& InfoForm);
void DescribeFinishForm(vcl::Form& MessFinishForm);

}  // namespace ui
