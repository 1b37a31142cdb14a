/*
 * Holds a tree of plain control objects and keeps the platform in step with it: a setter that
 * finds a new value stores it first and then tells the control's peer, so the peer can read it
 * back. A click passes TakesInput, reaches RunOnClick and runs the handler inside Application's
 * Dispatch, which turns exceptions into message boxes. One global pointer joins the parts, so the
 * Application must exist before a form can be shown modally.
 */
#include "vcl/vcl.h"

#include <algorithm>
#include <exception>

#include "platform/error.h"

namespace vcl {

namespace {
Application* g_app = nullptr;
}  // namespace

Application* App() { return g_app; }

// ---- Control ----

Control::Control(Control* parent, Kind kind, const char* name)
    : kind_(kind), name_(name), parent_(parent) {
  if (parent_) parent_->children_.push_back(this);
}

Control::~Control() {
  // The peer may hold a window; it goes with the control.
  if (peer_) {
    // peer_ is cleared before Detached is called, so a Notify or Repaint set off during the peer's
    // teardown finds no peer.
    Peer* p = peer_;
    peer_ = nullptr;
    p->Detached();
  }
  // Children are not owned. They only lose their parent pointer, so their own destructors, running
  // later, do not reach into this control's freed list.
  for (Control* child : children_) child->parent_ = nullptr;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
}

Form* Control::OwnerForm() {
  for (Control* c = this; c; c = c->parent_) {
    if (c->kind_ == Kind::kForm) return static_cast<Form*>(c);
  }
  return nullptr;
}

void Control::SetCaption(const std::string& text) {
  if (caption_ == text) return;
  caption_ = text;
  Notify(Change::kCaption);
}

void Control::SetCaptionQuietly(const std::string& text) { caption_ = text; }

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Notify(Change::kEnabled);
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  Notify(Change::kVisible);
}

bool Control::Showing() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (c->kind_ == Kind::kForm) return true;  // the form's own visibility is Visible()
    if (!c->visible_) return false;
    if (c->kind_ == Kind::kTabSheet && c->parent_ && c->parent_->kind_ == Kind::kPageControl &&
        static_cast<const PageControl*>(c->parent_)->ActivePage() != c) {
      return false;
    }
  }
  return true;
}

bool Control::TakesInput() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_) return false;
  }
  return true;
}

void Control::SetBounds(Rect r) {
  if (bounds_ == r) return;
  bounds_ = r;
  Notify(Change::kBounds);
}

void Control::Click() {
  if (TakesInput()) RunOnClick();
}

void Control::RunOnClick() {
  auto run = [this] {
    if (OnClick) OnClick(*this);
  };
  // Dispatch calls run before it returns, so capturing this is enough. With no application, an
  // exception from the handler reaches the caller instead.
  if (Application* app = App()) {
    app->Dispatch(run);
  } else {
    run();
  }
}

void Control::Repaint() {
  if (peer_) peer_->Repaint();
}

void Control::Notify(Change what) {
  if (peer_) peer_->Changed(what);
}

// ---- PageControl ----

void PageControl::SetActivePage(TabSheet* page) {
  if (page && page->Parent() != this) {
    throw cw::ProgramError("tab sheet " + page->Name() + " does not belong to " + Name());
  }
  if (active_ == page) return;
  active_ = page;
  Notify(Change::kActivePage);
}

Rect PageControl::PageArea() const {
  Rect b = Bounds();
  return Rect{4, 6, b.width - 8, b.height - 10};
}

// ---- RadioButton, CheckBox ----

void RadioButton::SetChecked(bool checked) {
  if (!checked) {
    if (checked_) {
      checked_ = false;
      Notify(Change::kChecked);
    }
    return;
  }
  // The others are cleared first, so this button's peer is told of the check only when no second
  // button of the group is still checked. A button without a parent has no group.
  if (Parent()) {
    for (Control* sibling : Parent()->Children()) {
      if (sibling == this || sibling->kind() != Kind::kRadioButton) continue;
      auto* radio = static_cast<RadioButton*>(sibling);
      if (radio->checked_) {
        radio->checked_ = false;
        radio->Notify(Change::kChecked);
      }
    }
  }
  if (!checked_) {
    checked_ = true;
    Notify(Change::kChecked);
  }
  // Selecting always runs the handler, also when the button was checked already: selecting
  // decline must disable Next whatever the page's earlier state.
  RunOnClick();
}

void RadioButton::Click() {
  // SetChecked already runs the handler; calling RunOnClick here as CheckBox does would run it
  // twice.
  if (TakesInput()) SetChecked(true);
}

void CheckBox::SetChecked(bool checked) {
  if (checked_ == checked) return;
  checked_ = checked;
  Notify(Change::kChecked);
}

void CheckBox::Click() {
  if (!TakesInput()) return;
  SetChecked(!checked_);
  RunOnClick();
}

// ---- Edit ----

bool Edit::UserTyped(const std::string& text) {
  if (!TakesInput()) return false;
  SetCaptionQuietly(text);
  return true;
}

// ---- ProgressBar ----

void ProgressBar::SetMin(int v) {
  if (min_ == v) return;
  min_ = v;
  Notify(Change::kPosition);
}

void ProgressBar::SetMax(int v) {
  if (max_ == v) return;
  max_ = v;
  Notify(Change::kPosition);
}

void ProgressBar::SetPosition(int v) {
  if (position_ == v) return;
  position_ = v;
  Notify(Change::kPosition);
}

double ProgressBar::Fraction() const {
  if (max_ <= min_) return 0.0;
  // std::clamp needs min_ <= max_, which the return above ensures. With a range of 0 to 200,
  // position 50 gives 0.25 and position 250 is clamped to give 1.0.
  int p = std::clamp(position_, min_, max_);
  // Widened before subtracting: from -2000000000 to 2000000000 the span is 4000000000, more than a
  // 32-bit int holds.
  return double(int64_t(p) - min_) / double(int64_t(max_) - min_);
}

// ---- Form ----

Form::Form(const char* name) : Control(nullptr, Kind::kForm, name) {
  SetVisible(false);  // shown by Run or ShowModal
}

Form::~Form() {
  // Runs before ~Control detaches the peer, so by then neither MainForm nor Forms gives out this
  // form.
  if (Application* app = App()) app->Forget(*this);
}

void Form::ShowModal() {
  Application* app = App();
  if (!app || app->Terminated()) return;  // a terminating program waits for no one
  close_requested_ = false;
  in_modal_ = true;
  SetVisible(true);
  try {
    app->backend().ShowModal(*this);
  } catch (...) {
    // Were in_modal_ left true, a later Close would only set a flag that no loop reads.
    in_modal_ = false;
    SetVisible(false);
    app->backend().Hide(*this);
    throw;
  }
  in_modal_ = false;
  close_requested_ = false;
  SetVisible(false);
  app->backend().Hide(*this);
}

void Form::Close() {
  // Tested before the main form check: a form inside a modal loop ends that loop, even if it is
  // the main form.
  if (in_modal_) {
    close_requested_ = true;  // the modal loop ends and hides the form
    return;
  }
  Application* app = App();
  if (app && app->MainForm() == this) {
    app->Terminate();  // closing the main window ends the program, no question asked
    return;
  }
  SetVisible(false);
  if (app) app->backend().Hide(*this);
}

void Form::UserClose() {
  if (TakesInput()) Close();
}

uintptr_t Form::Handle() const {
  Application* app = App();
  return app ? app->backend().Handle(*this) : 0;
}

// ---- Application ----

Application::Application(Backend& backend) : backend_(backend) {
  // Throwing here leaves g_app on the first object, and the failed one's destructor does not run,
  // so the first stays registered.
  if (g_app) throw cw::ProgramError("only one application object may exist");
  g_app = this;
}

Application::~Application() {
  if (g_app == this) g_app = nullptr;
}

void Application::Initialize() { backend_.Initialize(); }

void Application::SetTitle(const std::string& title) {
  title_ = title;
  backend_.SetTitle(title);
}

void Application::CreateForm(Form& form, const std::function<void()>& on_create) {
  // Registering the same form twice keeps one entry. The handler runs last, so it already finds
  // the form in Forms, and the form stays registered if the handler throws.
  if (std::find(forms_.begin(), forms_.end(), &form) == forms_.end()) forms_.push_back(&form);
  if (!main_) main_ = &form;
  if (on_create) Dispatch(on_create);
}

void Application::Forget(Form& form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), &form), forms_.end());
  // No other form is promoted; Run does nothing until a later CreateForm names a new main form.
  if (main_ == &form) main_ = nullptr;
}

void Application::Run() {
  // A program terminated during start-up never offers its main window.
  if (!main_ || terminated_) return;
  main_->SetVisible(true);
  backend_.Run(*main_);
}

void Application::ProcessMessages() { backend_.ProcessMessages(); }

void Application::Dispatch(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ShowException(e);
  } catch (...) {
    ShowException(cw::Error("Unknown error"));
  }
}

void Application::ShowException(const std::exception& e) {
  backend_.MessageBox(nullptr, e.what(), title_, MessageIcon::kError);
}

void Application::MessageBox(const std::string& text, const std::string& caption,
                             MessageIcon icon) {
  backend_.MessageBox(nullptr, text, caption, icon);
}

}  // namespace vcl
