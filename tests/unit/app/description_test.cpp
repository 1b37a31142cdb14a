/*
 * Checks the wizard's three windows as they stand once built, with no start-up call made by the
 * tests. One test walks the control tree of each window and compares its names with the list of
 * looks kept for that window, so the two cannot drift apart unnoticed. The others read sizes,
 * states, placement and tab orders straight from the fixture's forms, and change nothing on them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "ui/window_description.h"
#include "wizard_fixture.h"

namespace wizardtest {
namespace {

// Goes down the tree depth first, adding each child before its own children. The starting
// control's own name is left out, so a form is not expected in its own list of looks. A multiset
// keeps repeated names, which a set would silently merge.
void CollectNames(vcl::Control& c, std::multiset<std::string>& names) {
  for (vcl::Control* child : c.Children()) {
    names.insert(child->Name());
    CollectNames(*child, names);
  }
}

// Every component a window creates is described, once, and every description names one.
void ExpectDescribedWhole(vcl::Form& form, ui::Looks looks) {
  std::multiset<std::string> created;
  CollectNames(form, created);
  std::multiset<std::string> described;
  for (const ui::ComponentLook& look : looks) described.insert(look.name);
  // Equal multisets rule out a missing look, a surplus one and a different number of repeats.
  EXPECT_EQ(created, described) << form.Name();
  // Needed besides the comparison above: a name used twice by controls and twice in the looks
  // would compare equal, and only this count reports it.
  for (const std::string& name : created) EXPECT_EQ(created.count(name), 1u) << name;
}

using Description = Wizard;

TEST_F(Description, EveryComponentIsDescribed) {
  ExpectDescribedWhole(frmPrincip, ui::MainWindowLooks());
  ExpectDescribedWhole(InfoForm, ui::InfoFormLooks());
  ExpectDescribedWhole(MessFinishForm, ui::FinishFormLooks());
}

TEST_F(Description, Windows) {
  EXPECT_EQ(frmPrincip.Caption(), "Installation");  // as built, before start-up
  EXPECT_EQ(frmPrincip.client_width, 576);
  EXPECT_EQ(frmPrincip.client_height, 380);
  EXPECT_EQ(frmPrincip.border, vcl::BorderStyle::kSingle);
  EXPECT_EQ(InfoForm.client_width, 449);
  EXPECT_EQ(InfoForm.client_height, 161);
  EXPECT_EQ(InfoForm.border, vcl::BorderStyle::kDialog);
  EXPECT_EQ(MessFinishForm.client_width, 358);
  EXPECT_EQ(MessFinishForm.client_height, 161);
  EXPECT_EQ(MessFinishForm.border, vcl::BorderStyle::kDialog);
  // Both dialogs exist hidden from the start; the completion dialog is shown modally only later,
  // when the installation finishes.
  EXPECT_FALSE(InfoForm.Visible());
  EXPECT_FALSE(MessFinishForm.Visible());
}

TEST_F(Description, StatesAsBuilt) {
  TfrmPrincip& f = frmPrincip;
  EXPECT_FALSE(f.NextButton1.Enabled());
  EXPECT_FALSE(f.NextButton3.Enabled());
  EXPECT_TRUE(f.NextButton2.Enabled());
  EXPECT_TRUE(f.NextButton4.Enabled());
  EXPECT_TRUE(f.CheckBox3.Checked());
  EXPECT_TRUE(f.EditFolder.Enabled());  // the user may install elsewhere
  EXPECT_TRUE(f.BrowseBtn.Enabled());
  // One expectation covers four radio buttons, so a failure tells that some button is checked but
  // not which.
  EXPECT_FALSE(f.RadioButton1.Checked() || f.RadioButton2.Checked() || f.RadioButton3.Checked() ||
               f.RadioButton4.Checked());
  EXPECT_EQ(f.AdvProgressBar1.Position(), 0);
  EXPECT_EQ(f.AdvProgressBar2.Position(), 0);
}

TEST_F(Description, PlacesAndLook) {
  TfrmPrincip& f = frmPrincip;
  EXPECT_EQ(f.NextButton1.Bounds(), (vcl::Rect{400, 334, 75, 25}));  // not at 392
  EXPECT_EQ(f.NextButton2.Bounds(), (vcl::Rect{392, 334, 75, 25}));
  // The licences of the two languages share one place, so showing the other one after a language
  // change moves nothing on the page.
  EXPECT_EQ(f.Memo1.Bounds(), f.Memo2.Bounds());
  EXPECT_EQ(f.PageControl1.align, vcl::Align::kClient);
  EXPECT_EQ(f.Image2.align, vcl::Align::kLeft);
  EXPECT_EQ(f.Image2.picture, vcl::Picture::kSide);
  for (vcl::Label* brand : {&f.LabelBrand1, &f.LabelBrand2, &f.LabelBrand3, &f.LabelBrand4}) {
    EXPECT_TRUE(brand->font.bold);
    EXPECT_EQ(brand->font.color, vcl::cl3DDkShadow);
    EXPECT_FALSE(brand->transparent);
    EXPECT_EQ(brand->Bounds(), (vcl::Rect{24, 315, 157, 13}));
  }
  EXPECT_EQ(f.LabelWelcome.font.points, 12);
  EXPECT_TRUE(f.LabelWelcome.font.bold);
  EXPECT_FALSE(f.LabelWelcome.auto_size);
  EXPECT_TRUE(f.LabelWelcome.word_wrap);
  EXPECT_EQ(f.Label2.font.points, 12);
  EXPECT_TRUE(f.LabelTitre4.transparent);
  EXPECT_FALSE(f.LabelTitre4.font.bold);
  EXPECT_TRUE(f.LabelSizeHDD.auto_size);
  EXPECT_EQ(f.Bevel1.shape, vcl::Bevel::Shape::kBottomLine);
  EXPECT_EQ(f.Bevel10.shape, vcl::Bevel::Shape::kTopLine);
  EXPECT_EQ(f.Bevel10.align, vcl::Align::kBottom);
  for (vcl::Image* banner : {&f.Image1, &f.Image3, &f.Image4, &f.Image5}) {
    EXPECT_EQ(banner->picture, vcl::Picture::kBanner);
  }
  for (vcl::Image* logo : {&f.Image6, &f.Image7, &f.Image8, &f.Image9}) {
    EXPECT_EQ(logo->picture, vcl::Picture::kLogo);
  }
  EXPECT_EQ(InfoForm.Image6.picture, vcl::Picture::kBackdrop);
  EXPECT_TRUE(InfoForm.Image6.stretch);
  EXPECT_EQ(MessFinishForm.Image3.picture, vcl::Picture::kInfoIcon);
  EXPECT_TRUE(MessFinishForm.Image3.transparent);
  EXPECT_TRUE(InfoForm.Panel.bevel_lowered);
  EXPECT_FALSE(InfoForm.Panel3.bevel_lowered);
}

// Tab orders run 0, 1, 2, ... without gaps on every page and dialog.
TEST_F(Description, TabOrdersAreConsecutive) {
  // The number of tab stops expected among the direct children of each parent. Controls nested
  // deeper are not counted here, since tab orders are numbered per parent.
  const std::map<vcl::Control*, int> expected_count = {
      {&frmPrincip.TabSheet1, 4}, {&frmPrincip.TabSheet2, 3}, {&frmPrincip.TabSheet5, 7},
      {&frmPrincip.TabSheet6, 6}, {&frmPrincip.TabSheet7, 1}, {&InfoForm.Panel, 3},
      {&MessFinishForm.Panel, 2}};
  for (const auto& [parent, count] : expected_count) {
    std::set<int> orders;
    for (vcl::Control* c : parent->Children()) {
      // A negative tab order marks a control outside the sequence, so it is passed over.
      if (c->tab_order >= 0) orders.insert(c->tab_order);
    }
    // Size and largest value together show that 0 to count - 1 all occur. With a count of 4, the
    // orders 0, 1, 3 fail on size, and 0, 1, 2, 4 have the right size but fail because 4 is not 3.
    EXPECT_EQ(orders.size(), size_t(count)) << parent->Name();
    // The size check does not stop the test when it fails, and rbegin of an empty set must not be
    // dereferenced.
    if (!orders.empty()) {
      EXPECT_EQ(*orders.rbegin(), count - 1) << parent->Name();
    }
  }
  EXPECT_EQ(frmPrincip.Memo2.tab_order, 0);
  EXPECT_EQ(frmPrincip.BrowseBtn.tab_order, 0);
  EXPECT_EQ(InfoForm.Panel3.tab_order, 2);
  EXPECT_EQ(MessFinishForm.YesButton.tab_order, 1);
}

}  // namespace
}  // namespace wizardtest
