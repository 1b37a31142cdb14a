#include "ui/window_description.h"

#include <iterator>

#include "profile/profile.h"
#include "ui/find_control.h"

namespace ui {

namespace {

using vcl::Picture;

// Shared page furniture.
constexpr Place kBannerPlace = {0, 0, 568, 65};
constexpr Place kLogoPlace = {4, 4, 160, 55};
constexpr Place kTopRulePlace = {0, 65, 568, 15};
constexpr Place kBottomRulePlace = {0, 320, 568, 50};
constexpr Place kMakerPlace = {24, 315, 157, 13};
constexpr Place kPreviousPlace = {312, 334, 75, 25};
constexpr Place kNextPlace = {392, 334, 75, 25};
constexpr Place kCancelPlace = {480, 334, 75, 25};
// The page area inside the page control (tabs hidden, flat buttons).
constexpr Place kPagePlace = {4, 6, 568, 370};
constexpr unsigned kMaker = kBold | kMakerColour;
constexpr unsigned kBanner = kAlignTop;
// Without kLineBottom, Apply gives a bevel its line along the top edge, so this rule shows at 65
// and the bottom one at 320.
constexpr unsigned kTopRule = kAlignTop;
constexpr unsigned kBottomRule = kAlignBottom;

// Drawing order is creation order: the forms create their members in this order.
const ComponentLook kMainWindow[] = {
    {"PageControl1", {0, 0, 576, 380}, kAlignClient},

    // Language page.
    {"TabSheet1", kPagePlace},
    {"Image1", kBannerPlace, kBanner, -1, Picture::kBanner},
    {"Image6", kLogoPlace, 0, -1, Picture::kLogo},
    {"LabelTitre1", {168, 28, 203, 13}, kBold | kTransparent},
    {"Bevel9", kTopRulePlace, kTopRule},
    {"LabelChoiceEng", {49, 84, 472, 26}, kFixed | kWrap, -1, Picture::kNone, kChoiceEnglish},
    {"LabelChioceFr", {47, 126, 474, 26}, kFixed | kWrap, -1, Picture::kNone, kChoiceFrench},
    {"Bevel10", kBottomRulePlace, kBottomRule},
    {"LabelBrand1", kMakerPlace, kMaker, -1, Picture::kNone, kMakerLabel},
    {"RadioButton1", {48, 184, 145, 17}, 0, 0, Picture::kNone, kRadioEnglish},
    {"RadioButton2", {48, 248, 145, 17}, 0, 1, Picture::kNone, kRadioFrench},
    {"NextButton1", {400, 334, 75, 25}, kDisabled, 2},
    {"AbordButton1", kCancelPlace, 0, 3},

    // Welcome page.
    {"TabSheet2", kPagePlace},
    {"Image2", {0, 0, 197, 370}, kAlignLeft | kCenter, -1, Picture::kSide},
    {"LabelWelcome", {224, 24, 329, 40}, kLargeBold | kFixed | kWrap},
    {"Label2", {224, 64, 249, 20}, kLargeBold | kWrap, -1, Picture::kNone,
     profile::kProductDisplayName},
    {"Bevel1", {208, 80, 369, 18}, kLineBottom},
    {"LabelAssistant", {224, 110, 321, 35}, kFixed | kWrap | kTransparent},
    {"LabelRecommender", {224, 152, 329, 26}, kFixed | kWrap | kTransparent},
    {"LabelAnnuler", {224, 192, 321, 26}, kFixed | kWrap | kTransparent},
    {"LabelPousuivre", {224, 232, 337, 13}, kFixed | kTransparent},
    {"Bevel2", {208, 248, 369, 18}, kLineBottom},
    {"PreviousButton1", kPreviousPlace, 0, 0},
    {"NextButton2", kNextPlace, 0, 1},
    {"AbordButton2", kCancelPlace, 0, 2},

    // Agreement page.
    {"TabSheet5", kPagePlace},
    {"Image3", kBannerPlace, kBanner, -1, Picture::kBanner},
    {"LabelTitre3", {176, 20, 102, 13}, kBold | kTransparent},
    {"LabelTitre4", {176, 39, 363, 13}, kTransparent},
    {"Image7", kLogoPlace, 0, -1, Picture::kLogo},
    {"Bevel4", kTopRulePlace, kTopRule},
    {"Bevel3", kBottomRulePlace, kBottomRule},
    {"LabelBrand2", kMakerPlace, kMaker, -1, Picture::kNone, kMakerLabel},
    {"Memo2", {56, 80, 473, 161}, kFrenchLicence, 0, Picture::kNone},
    {"Memo1", {56, 80, 473, 161}, kEnglishLicence, 1, Picture::kNone},
    {"RadioButton3", {56, 257, 225, 17}, 0, 2},
    {"RadioButton4", {56, 288, 225, 17}, 0, 3},
    {"PreviousButton2", kPreviousPlace, 0, 4},
    {"NextButton3", kNextPlace, kDisabled, 5},
    {"AbordButton3", kCancelPlace, 0, 6},

    // Folder page. Browse and the folder box are usable: the user may install elsewhere, as the
    // page's instruction invites.
    {"TabSheet6", kPagePlace},
    {"Image4", kBannerPlace, kBanner, -1, Picture::kBanner},
    {"Image8", kLogoPlace, 0, -1, Picture::kLogo},
    {"LabelTitre5", {176, 20, 135, 13}, kBold | kTransparent},
    {"LabelTitre6", {176, 39, 291, 13}, kTransparent},
    {"Bevel5", kTopRulePlace, kTopRule},
    {"LabelInstruction3", {56, 84, 465, 26}, kFixed | kWrap},
    {"BrowseBtn", {56, 128, 78, 21}, 0, 0},
    {"EditFolder", {136, 128, 393, 21}, 0, 1, Picture::kNone, profile::kDefaultInstallFolder},
    {"LabelSpaceRequis", {56, 168, 193, 13}, kFixed},
    {"LabelSizeTotal", {224, 168, 0, 13}},
    {"LabelSpaceTotal", {56, 200, 193, 13}, kFixed},
    {"LabelSizeHDD", {224, 200, 0, 13}},
    {"CheckBox3", {56, 232, 280, 17}, kChecked, 2},
    {"Bevel6", kBottomRulePlace, kBottomRule},
    {"LabelBrand3", kMakerPlace, kMaker, -1, Picture::kNone, kMakerLabel},
    {"PreviousButton3", kPreviousPlace, 0, 3},
    {"NextButton4", kNextPlace, 0, 4},
    {"AbordButton4", kCancelPlace, 0, 5},

    // Progress page.
    {"TabSheet7", kPagePlace},
    {"Bevel8", kBottomRulePlace, kBottomRule},
    {"Image5", kBannerPlace, kBanner, -1, Picture::kBanner},
    {"LabelTitre7", {176, 25, 282, 13}, kBold | kTransparent},
    {"Image9", kLogoPlace, 0, -1, Picture::kLogo},
    {"Bevel7", kTopRulePlace, kTopRule},
    {"LabelInstruction4", {80, 88, 409, 41}, kFixed | kWrap},
    {"lblFichier", {82, 144, 411, 13}, kFixed},
    {"AdvProgressBar1", {80, 160, 419, 17}},
    {"Label3", {82, 200, 411, 13}, kFixed},
    {"AdvProgressBar2", {80, 216, 419, 17}},
    {"LabelBrand4", kMakerPlace, kMaker, -1, Picture::kNone, kMakerLabel},
    {"TerminedButton", kCancelPlace, 0, 0},
};

// The cancel dialog shows its French texts until a language is chosen.
const ComponentLook kInfoForm[] = {
    {"Panel", {0, 0, 449, 161}, kLoweredPanel},
    {"Panel3", {1, 1, 447, 40}, kAlignTop, 2},
    {"Label2", {32, 12, 0, 13}, kBold, -1, Picture::kNone, kInitialInfoHeading},
    {"Bevel7", {1, 41, 447, 8}, kAlignTop | kLineBottom},
    {"Image6", {1, 49, 447, 65}, kAlignClient | kStretch | kCenter, -1, Picture::kBackdrop},
    {"Image3", {48, 64, 32, 32}, kTransparent, -1, Picture::kInfoIcon},
    {"Label1", {104, 64, 313, 25}, kFixed | kWrap | kTransparent, -1, Picture::kNone,
     kInitialInfoQuestion},
    {"Bevel8", {1, 114, 447, 46}, kAlignBottom},
    {"YesButton", {272, 126, 75, 25}, 0, 0, Picture::kNone, kInitialInfoYes},
    {"NoButton", {360, 126, 75, 25}, 0, 1, Picture::kNone, kInitialInfoNo},
};

// The parts stack without gaps inside a 1-pixel edge: 1 + 40 = 41, 41 + 8 = 49, 49 + 65 = 114, 114
// + 46 = 160 of 161. Label1 and Label2 have no caption here because the language table supplies
// it; the button's caption is in no language row and stays the same in both languages.
const ComponentLook kFinishForm[] = {
    {"Panel", {0, 0, 358, 161}, kLoweredPanel},
    {"Panel3", {1, 1, 356, 40}, kAlignTop, 0},
    {"Label2", {32, 12, 0, 13}, kBold},
    {"Bevel7", {1, 41, 356, 8}, kAlignTop | kLineBottom},
    {"Image6", {1, 49, 356, 65}, kAlignClient | kStretch | kCenter, -1, Picture::kBackdrop},
    {"Image3", {48, 64, 32, 32}, kTransparent, -1, Picture::kInfoIcon},
    {"Label1", {104, 64, 209, 13}, kFixed | kWrap | kTransparent},
    {"Bevel8", {1, 114, 356, 46}, kAlignBottom},
    {"YesButton", {272, 126, 75, 25}, 0, 1, Picture::kNone, kFinishOk},
};

// The first flag found wins, so a row should carry at most one alignment flag, as the rows above
// do.
vcl::Align AlignOf(unsigned flags) {
  if (flags & kAlignTop) return vcl::Align::kTop;
  if (flags & kAlignBottom) return vcl::Align::kBottom;
  if (flags & kAlignLeft) return vcl::Align::kLeft;
  if (flags & kAlignClient) return vcl::Align::kClient;
  return vcl::Align::kNone;
}

void Apply(vcl::Control& c, const ComponentLook& look) {
  c.SetBounds(look.bounds.rect());
  c.align = AlignOf(look.flags);
  c.tab_order = look.tab_order;
  c.transparent = (look.flags & kTransparent) != 0;
  if (look.flags & kBold) c.font.bold = true;
  if (look.flags & kLargeBold) {
    c.font.points = 12;
    c.font.bold = true;
  }
  if (look.flags & kMakerColour) c.font.color = vcl::cl3DDkShadow;
  if (look.flags & kDisabled) c.SetEnabled(false);
  if (look.caption) c.SetCaption(look.caption);
  if (look.flags & kEnglishLicence) c.SetCaption(profile::LicenceEnglish());
  if (look.flags & kFrenchLicence) c.SetCaption(profile::LicenceFrench());
  // Each control's kind names its class, as the form layer's painting and window code use it.
  switch (c.kind()) {
    case vcl::Kind::kLabel: {
      auto& label = static_cast<vcl::Label&>(c);
      label.auto_size = (look.flags & kFixed) == 0;
      label.word_wrap = (look.flags & kWrap) != 0;
      break;
    }
    case vcl::Kind::kImage: {
      auto& image = static_cast<vcl::Image&>(c);
      image.picture = look.picture;
      image.stretch = (look.flags & kStretch) != 0;
      image.center = (look.flags & kCenter) != 0;
      break;
    }
    case vcl::Kind::kBevel:
      static_cast<vcl::Bevel&>(c).shape = (look.flags & kLineBottom)
                                              ? vcl::Bevel::Shape::kBottomLine
                                              : vcl::Bevel::Shape::kTopLine;
      break;
    case vcl::Kind::kPanel:
      static_cast<vcl::Panel&>(c).bevel_lowered = (look.flags & kLoweredPanel) != 0;
      break;
    case vcl::Kind::kCheckBox:
      static_cast<vcl::CheckBox&>(c).SetChecked((look.flags & kChecked) != 0);
      break;
    default:
      break;
  }
}

// Design-time texts of the rows the language sets replace: English, as they are never seen
// before a language is chosen (the language page's own ones read the same).
void EnglishDesignTexts(vcl::Form& form, Window window) {
  // The row with an empty name is skipped: it stands for the window's own title, which the
  // Describe functions set themselves. FindControl could not be given "" as a control's name.
  for (const LanguageRow& row : kLanguageRows) {
    if (row.window == window && *row.control) {
      FindControl(form, row.control).SetCaption(row.text.english);
    }
  }
}

// Controls are found by name, so the order of the rows does not matter to this loop, only to
// drawing.
void Describe(vcl::Form& form, Looks looks) {
  for (const ComponentLook& look : looks) Apply(FindControl(form, look.name), look);
}

}  // namespace

// The arrays live for the whole run, so the pointers handed out stay valid. std::size follows the
// table, so a new row needs no count changed here.
Looks MainWindowLooks() { return {kMainWindow, std::size(kMainWindow)}; }
Looks InfoFormLooks() { return {kInfoForm, std::size(kInfoForm)}; }
Looks FinishFormLooks() { return {kFinishForm, std::size(kFinishForm)}; }

// The client area of 576 by 380 equals the bounds of PageControl1, and the page fits in it: 4 +
// 568 + 4 and 6 + 370 + 4. Change these sizes together.
void DescribeMainWindow(vcl::Form& frmPrincip) {
  frmPrincip.client_width = 576;
  frmPrincip.client_height = 380;
  frmPrincip.border = vcl::BorderStyle::kSingle;
  frmPrincip.SetCaption(kDesignCaption);
  // Must come before Describe, so that a caption given in the look table has the last word. At
  // present no row of this window has a text in both tables.
  EnglishDesignTexts(frmPrincip, Window::kMain);
  Describe(frmPrincip, MainWindowLooks());
}

// The English design texts are not applied here: kInfoForm holds French captions for all four
// controls that the language table names in this dialog, and they would overwrite the English ones
// at once.
void DescribeInfoForm(vcl::Form& InfoForm) {
  InfoForm.client_width = 449;
  InfoForm.client_height = 161;
  InfoForm.border = vcl::BorderStyle::kDialog;
  InfoForm.SetCaption(kDialogTitle);
  Describe(InfoForm, InfoFormLooks());
}

// Only Label1 and Label2 get their text from the language table here; the title and the button
// text are the same in both languages.
void DescribeFinishForm(vcl::Form& MessFinishForm) {
  MessFinishForm.client_width = 358;
  MessFinishForm.client_height = 161;
  MessFinishForm.border = vcl::BorderStyle::kDialog;
  MessFinishForm.SetCaption(kDialogTitle);
  EnglishDesignTexts(MessFinishForm, Window::kFinish);
  Describe(MessFinishForm, FinishFormLooks());
}

}  // namespace ui
