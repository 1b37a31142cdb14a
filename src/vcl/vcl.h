// Our small form layer, in place of the platform the installer was drawn for. Controls are plain
// C++ objects holding the properties the handlers use; on Windows a backend (src/vcl/win32) gives
// them real windows and paints the graphic ones, headless (src/vcl/headless.h) nothing does, so a
// native test can build a whole form, click its buttons and read every caption.
//
// Texts are Windows-1252 bytes. Measures are pixels at 96 dpi; the backend scales them.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// <windows.h> renames MessageBox to MessageBoxA/W; our members keep their names in every unit
// that includes this header after it.
#ifdef MessageBox
#undef MessageBox
#endif

namespace vcl {

class Control;
class Form;
class TabSheet;
class Application;

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && width == o.width && height == o.height;
  }
};

// Colours: plain RGB (0x00BBGGRR) or a system colour (kSystemColor | COLOR_* index).
using Color = uint32_t;
inline constexpr Color kSystemColor = 0x80000000u;
inline constexpr Color clBtnFace = kSystemColor | 15;    // COLOR_BTNFACE
inline constexpr Color clWindowText = kSystemColor | 8;  // COLOR_WINDOWTEXT
inline constexpr Color cl3DDkShadow = kSystemColor | 21; // COLOR_3DDKSHADOW
inline constexpr Color clWindow = kSystemColor | 5;      // COLOR_WINDOW
constexpr Color Rgb(int r, int g, int b) { return Color(r | (g << 8) | (b << 16)); }

struct Font {
  std::string name = "MS Sans Serif";
  int points = 8;
  bool bold = false;
  Color color = clWindowText;
};

enum class Align { kNone, kTop, kBottom, kLeft, kClient };

enum class Kind {
  kForm, kPageControl, kTabSheet, kPanel, kLabel, kImage, kBevel,
  kButton, kRadioButton, kCheckBox, kMemo, kEdit, kProgressBar
};

// Which property changed, for the backend.
enum class Change { kCaption, kEnabled, kVisible, kChecked, kText, kPosition, kBounds, kActivePage };

// The platform side of one control (a window, or a painter for a graphic control).
class Peer {
 public:
  virtual ~Peer() = default;
  virtual void Changed(Change what) = 0;
  // Redraw at once, without returning to the message loop.
  virtual void Repaint() = 0;
  // The control is being destroyed: drop the pointer to it (and any window); it is called once,
  // after which the control no longer refers to the peer.
  virtual void Detached() {}
};

using Handler = std::function<void(Control& sender)>;

class Control {
 public:
  // The control joins `parent`'s children (in creation order, which is the drawing order).
  Control(Control* parent, Kind kind, const char* name);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  Control* Parent() const { return parent_; }
  const std::vector<Control*>& Children() const { return children_; }
  Form* OwnerForm();  // the form this control lies on (itself for a form)

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& text);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible and every parent up to the form visible (for a tab sheet: its page is the active
  // one). The form's own visibility is not counted; it is Visible() (shown by Run/ShowModal).
  bool Showing() const;
  // Whether the user can act on the control: it and every control it lies on, its form
  // included, are enabled. A disabled form takes no input at all (clicks, typing, its close
  // box) and keeps painting.
  bool TakesInput() const;

  // Place inside the parent, at 96 dpi.
  Rect Bounds() const { return bounds_; }
  void SetBounds(Rect r);

  // Design-time settings, set by the window description before the form is shown.
  Align align = Align::kNone;
  Font font;
  Color color = clBtnFace;
  bool transparent = false;  // graphic controls: the parent shows through
  int tab_order = -1;        // windowed controls; -1 = not a tab stop

  Handler OnClick;
  // What a user's click does: runs OnClick through the application's error report (an exception
  // that leaves the handler becomes the standard error box); nothing when the control does not
  // take input.
  virtual void Click();

  // Redraw at once (no-op headless).
  void Repaint();

  Peer* peer() const { return peer_; }
  void set_peer(Peer* p) { peer_ = p; }

 protected:
  void Notify(Change what);
  void SetCaptionQuietly(const std::string& text);  // no notification (the window has it)
  void RunOnClick();  // OnClick through the error report, whoever asks

 private:
  Kind kind_;
  std::string name_;
  Control* parent_;
  std::vector<Control*> children_;
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  Rect bounds_;
  Peer* peer_ = nullptr;
};

// Graphic controls, drawn by their parent.
class Label : public Control {
 public:
  Label(Control* parent, const char* name) : Control(parent, Kind::kLabel, name) {}
  bool auto_size = true;   // sizes itself to its text; false = "fixed"
  bool word_wrap = false;  // breaks its text into lines within its width
};

// kInfoIcon stays the last: the Windows backend keeps a slot for each picture up to it.
enum class Picture : unsigned char { kNone, kAppIcon, kBanner, kLogo, kSide, kBackdrop, kInfoIcon };

class Image : public Control {
 public:
  Image(Control* parent, const char* name) : Control(parent, Kind::kImage, name) {}
  Picture picture = Picture::kNone;
  bool stretch = false;
  bool center = false;
};

class Bevel : public Control {
 public:
  enum class Shape { kTopLine, kBottomLine };
  Bevel(Control* parent, const char* name) : Control(parent, Kind::kBevel, name) {}
  Shape shape = Shape::kTopLine;  // always lowered
};

// Containers.
class Panel : public Control {
 public:
  Panel(Control* parent, const char* name) : Control(parent, Kind::kPanel, name) {}
  bool bevel_lowered = false;  // lowered outer bevel; false = none
};

class TabSheet : public Control {
 public:
  TabSheet(Control* parent, const char* name) : Control(parent, Kind::kTabSheet, name) {}
};

// Shows one of its tab sheets at a time; no tabs are drawn.
class PageControl : public Control {
 public:
  PageControl(Control* parent, const char* name) : Control(parent, Kind::kPageControl, name) {}
  TabSheet* ActivePage() const { return active_; }
  // Shows `page` (null: none). Throws cw::ProgramError if `page` is not one of this control's.
  void SetActivePage(TabSheet* page);
  // Where a tab sheet whose bounds were never set lies: 4 px in from the left and right, 6 px
  // from the top and 4 px from the bottom (8 of width and 10 of height in all).
  Rect PageArea() const;

 private:
  TabSheet* active_ = nullptr;
};

// Windowed controls, real system controls on Windows.
class Button : public Control {
 public:
  Button(Control* parent, const char* name) : Control(parent, Kind::kButton, name) {}
};

class RadioButton : public Control {
 public:
  RadioButton(Control* parent, const char* name) : Control(parent, Kind::kRadioButton, name) {}
  bool Checked() const { return checked_; }
  // Checking clears the other radio buttons of the same parent and runs OnClick (every time, also
  // when it was checked already); clearing runs nothing.
  void SetChecked(bool checked);
  // A user's click: checks the button (which runs OnClick); nothing when it takes no input.
  void Click() override;

 private:
  bool checked_ = false;
};

class CheckBox : public Control {
 public:
  CheckBox(Control* parent, const char* name) : Control(parent, Kind::kCheckBox, name) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);  // runs nothing
  // A user's click: toggles, then runs OnClick; nothing when it takes no input.
  void Click() override;

 private:
  bool checked_ = false;
};

// Read-only multi-line text with a vertical scroll bar; lines wrap. The text uses CRLF.
class Memo : public Control {
 public:
  Memo(Control* parent, const char* name) : Control(parent, Kind::kMemo, name) {}
  const std::string& Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }
};

// Single-line edit box; the backend reports the user's typing with UserTyped.
class Edit : public Control {
 public:
  Edit(Control* parent, const char* name) : Control(parent, Kind::kEdit, name) {}
  const std::string& Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }
  // The user's typing: the model follows the window, with no notification back. False, and the
  // text kept, when the edit takes no input (the backend then puts the kept text back).
  bool UserTyped(const std::string& text);
};

// Horizontal progress bar drawn as a gradient (see the backend); only min, max and position.
class ProgressBar : public Control {
 public:
  ProgressBar(Control* parent, const char* name) : Control(parent, Kind::kProgressBar, name) {}
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int v);
  void SetMax(int v);
  void SetPosition(int v);  // kept as given; drawing clamps it into [min, max]
  // Filled part, 0..1: position clamped into [min, max]; 0 when max <= min.
  double Fraction() const;

 private:
  int min_ = 0, max_ = 100, position_ = 0;
};

enum class BorderStyle { kSingle, kDialog };  // fixed border with min+close / dialog with close

class Form : public Control {
 public:
  explicit Form(const char* name);
  ~Form() override;

  // Client area at 96 dpi; the form is centred on the screen when first shown.
  int client_width = 0, client_height = 0;
  BorderStyle border = BorderStyle::kSingle;

  // Shows the form modally over the main form; returns when it is closed or the application
  // terminates, at once when it has already been asked to terminate. Without an application it
  // does nothing.
  void ShowModal();
  bool InModal() const { return in_modal_; }
  // Closes the form: ends a modal loop; on the main form, asks the application to terminate
  // (the window stays until the loop ends); any other form is hidden.
  void Close();
  // The user's close request (close box, Alt+F4, the window menu, the taskbar entry): Close(),
  // unless the form takes no input.
  void UserClose();
  // Native window handle on Windows, 0 headless.
  uintptr_t Handle() const;

  // Backend bookkeeping.
  void set_in_modal(bool v) { in_modal_ = v; }
  bool close_requested() const { return close_requested_; }
  void set_close_requested(bool v) { close_requested_ = v; }

 private:
  bool in_modal_ = false;
  bool close_requested_ = false;
};

enum class MessageIcon { kError, kInformation };

// What a platform gives the form layer. src/vcl/win32 is the real one, headless.h the test one.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Initialize() = 0;  // COM for this thread, single-threaded apartment
  virtual void SetTitle(const std::string& title) = 0;
  // Creates the windows of `form` (once), shows it, runs the loop until terminated.
  virtual void Run(Form& main) = 0;
  // Handles every pending message, then returns.
  virtual void ProcessMessages() = 0;
  // Runs a modal loop for `form` until form.close_requested() (or the app terminates).
  virtual void ShowModal(Form& form) = 0;
  virtual void Hide(Form& form) = 0;
  virtual void MessageBox(Form* owner, const std::string& text, const std::string& caption,
                          MessageIcon icon) = 0;
  // The shell's folder picker (rooted at the desktop, file-system folders only) with `title`
  // above its tree; nullopt when the user cancels.
  virtual std::optional<std::string> BrowseForFolder(Form* owner, const std::string& title) = 0;
  virtual uintptr_t Handle(const Form& form) = 0;
};

class Application {
 public:
  // The one application object; `backend` outlives it. Throws cw::ProgramError if one exists.
  explicit Application(Backend& backend);
  ~Application();

  void Initialize();
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  // Registers `form` (the first one becomes the main form) and runs `on_create` through the
  // error report, as form creation handlers run.
  void CreateForm(Form& form, const std::function<void()>& on_create = {});
  Form* MainForm() const { return main_; }
  const std::vector<Form*>& Forms() const { return forms_; }  // in creation order
  void Forget(Form& form);  // a form being destroyed leaves the list

  // Shows the main form and handles messages until a termination request; returns at once,
  // showing nothing, when termination was requested before (or there is no main form).
  void Run();
  void ProcessMessages();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // Runs `f`; an exception that leaves it becomes the standard error report (a non-standard one
  // reads "Unknown error"). Nothing escapes.
  void Dispatch(const std::function<void()>& f);
  // The standard error report: an error box titled with the application title.
  void ShowException(const std::exception& e);
  void MessageBox(const std::string& text, const std::string& caption, MessageIcon icon);

  Backend& backend() { return backend_; }

 private:
  Backend& backend_;
  std::string title_;
  Form* main_ = nullptr;
  std::vector<Form*> forms_;
  bool terminated_ = false;
};

// The application object that controls dispatch through; null before one exists.
Application* App();

}  // namespace vcl
