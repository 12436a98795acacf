// The viewer's forms: a retained model of forms, their controls, control arrays, the MDI
// main form with its menus and toolbar, and the toolkit that shows them (message boxes, the
// open dialog, text widths, printing). Positions and sizes are twips (15 a pixel); a
// control's position is in its container's client area, a line's ends in its container's.
// Event handlers are plain functions run when the toolkit or a test raises the event. A
// misuse of a control array raises a RunTimeError, which the caller's handler traps, as a
// forms run time does; nothing else here throws.
#pragma once

#include "Platform/forms/RichText.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::forms {

inline constexpr float kTwipsPerPixel = 15;
// A form's frame as the model counts it: the border on each side and the caption bar.
inline constexpr float kFormBorder = 60;
inline constexpr float kFormCaption = 345;

class RunTimeError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

enum class Kind : uint8_t { PictureBox, Label, Image, Line, ListBox, ComboBox, Frame, ScrollBar, CommandButton, RichTextBox };

struct Font {
    std::string name = "MS Sans Serif";
    float size = 8.25f; // points
    bool bold = false;
};

class Form;
class MdiForm;
class Control;

using ControlEvent = std::function<void(Control&)>;
// The target, the dragged control, and the drop point in the target's client twips.
using DropEvent = std::function<void(Control& target, Control& source, float x, float y)>;

class Control;
// Frames, picture boxes, buttons and lists; images, labels and lines are drawn beneath them.
bool isWindowed(const Control& c);

class Control {
  public:
    Control(Form& form, Kind kind, std::string name, Control* container, int index = -1);

    Form& form() const { return *form_; }
    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int index() const { return index_; } // -1 when not in a control array
    Control* container() const { return container_; }

    float Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
    ColorValue BackColor = rgb(255, 255, 255);
    ColorValue ForeColor = 0;
    Font font;
    std::string Tag;
    int BorderStyle = 0; // 0 none, 1 single
    int DragMode = 0;    // 1: a press drags the control and no click arrives

    // Labels, frames and buttons. With AutoSize a new caption refits the size to its text.
    const std::string& Caption() const { return caption_; }
    void setCaption(const std::string& caption);
    int Alignment = 0; // 0 left, 2 centred
    bool AutoSize = false;
    bool Transparent = false;
    int Style = 0; // command buttons: 1 graphical (its back colour shows)

    // Images: the picture's name among the program's own pictures, stretched to the size.
    std::string Picture;
    bool Stretch = false;

    // Lines, drawn by their container.
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    ColorValue BorderColor = 0;
    int BorderWidth = 1;

    // List and combo boxes. A sorted box inserts in order, ignoring ASCII case.
    bool Sorted = false;
    void AddItem(const std::string& item);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const;
    int ListIndex = -1;
    std::string Text; // a combo box's text
    // The user picks item `index`: ListIndex and Text follow, then Click.
    void choose(int index);

    // Scroll bars. Setting Value clamps it to Min .. Max; Change follows when it moved.
    bool Horizontal = true;
    int Min = 0, Max = 32767;
    int Value() const { return value_; }
    void setValue(int value);
    void setMax(int max);
    int SmallChange = 1, LargeChange = 1;

    // Rich text boxes.
    RichText rich;

    // Picture boxes and frames: the client area.
    float ScaleWidth() const;
    float ScaleHeight() const;

    // Brings the control in front of its siblings of its own layer: images, labels and lines
    // always lie beneath the frames, picture boxes, buttons and lists of the same container.
    void ZOrder();
    unsigned zorder() const { return zorder_; }
    bool contains(float x, float y) const { return x >= Left && y >= Top && x < Left + Width && y < Top + Height; }
    // Visible, and so is every container up to the form.
    bool shown() const;

    ControlEvent onClick;
    ControlEvent onChange;
    DropEvent onDragDrop;

  private:
    friend class ControlArray;
    Form* form_;
    Kind kind_;
    std::string name_;
    Control* container_;
    int index_;
    std::string caption_;
    std::vector<std::string> items_;
    int value_ = 0;
    unsigned zorder_ = 0;
};

// Member 0 is the hidden template; members loaded later start as copies of its properties
// and handlers, hidden, in front of their siblings.
class ControlArray {
  public:
    ControlArray(Form& form, Kind kind, const std::string& name, Control* container);
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    Control& operator()(int index) const; // a member not loaded raises a RunTimeError
    bool isLoaded(int index) const { return members_.count(index) != 0; }
    Control& load(int index);             // an index already loaded raises a RunTimeError
    void unload(int index);               // member 0 cannot be unloaded
    int UBound() const { return members_.rbegin()->first; }
    const std::string& name() const { return name_; }

  private:
    Form& form_;
    std::string name_;
    std::map<int, std::unique_ptr<Control>> members_;
};

class Form {
  public:
    explicit Form(std::string caption = "");
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::string Caption;
    float Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;
    ColorValue BackColor = rgb(255, 255, 255);
    ColorValue ForeColor = 0;
    int WindowState = 0; // 0 normal, 1 minimised, 2 maximised
    bool AutoRedraw = false;

    float ScaleWidth() const;
    float ScaleHeight() const;

    Control& add(Kind kind, const std::string& name, Control* container = nullptr);
    ControlArray& addArray(Kind kind, const std::string& name, Control* container = nullptr);
    // Every control and loaded member, in the order made.
    const std::vector<Control*>& controls() const { return controls_; }
    unsigned nextZ() { return ++zCounter_; }

    std::function<void()> onLoad, onUnload, onResize, onActivate, onDeactivate;

    // A new size from the user or the frame; Resize follows.
    void resize(float width, float height);
    // The user clicks a control: Click arrives unless the control drags or is hidden.
    void click(Control& control);
    // The topmost shown control (lines aside) in `container` at its client point, `skip` aside.
    // The controls that lie beneath (images and labels) yield to the others.
    Control* controlAt(const Control& container, float x, float y, const Control* skip = nullptr) const;
    // An automatic drag of `source` released at (x, y) in `over`'s client twips: the control
    // under the point takes the drop, else `over` itself. The source never takes its own drop.
    void dragDrop(Control& source, Control& over, float x, float y);
    // Prints the form's image on one page of the default printer (a PDF when there is none).
    bool printForm(const std::string& documentName);

    bool unloaded() const { return unloaded_; }
    void markUnloaded() { unloaded_ = true; }

  private:
    friend class Control;
    friend class ControlArray;
    void forget(const Control* control);
    std::vector<std::unique_ptr<Control>> owned_;
    std::vector<std::unique_ptr<ControlArray>> arrays_;
    std::vector<Control*> controls_;
    unsigned zCounter_ = 0;
    bool unloaded_ = false;
};

struct MenuItem {
    std::string name;
    std::string caption; // "-" is a separator
    bool checked = false;
    bool enabled = true;
    bool windowList = false; // lists the open child forms
    std::function<void()> onClick;
    std::vector<MenuItem> items;
};

enum class ButtonStyle : uint8_t { Default, Check, ButtonGroup, Separator, Placeholder };

struct ToolButton {
    int Index = 0; // 1-based position
    std::string Caption, Key, ToolTipText;
    ButtonStyle Style = ButtonStyle::Default;
    int Value = 0; // 1 pressed
};

class Toolbar {
  public:
    ToolButton& add(const std::string& caption, const std::string& key, const std::string& tip, ButtonStyle style);
    ToolButton& Buttons(int index);
    ToolButton* byKey(const std::string& key);
    int count() const { return static_cast<int>(buttons_.size()); }
    // The user clicks button `index`: a group button is pressed (and stays pressed when it
    // was), a check button toggles, then ButtonClick; spaces take no clicks.
    void click(int index);
    std::function<void(ToolButton&)> onButtonClick;
    float Height = 600;

  private:
    std::vector<ToolButton> buttons_;
};

class MdiForm : public Form {
  public:
    using Form::Form;
    std::vector<MenuItem> menus;
    Toolbar toolbar;

    // Finds a menu item by name at any depth.
    MenuItem* menuItem(const std::string& name);
    // The user chooses a menu item: its Click, when it is enabled.
    void clickMenu(const std::string& name);

    // Shows a child: its Load (the child may unload itself there), its Resize, then the
    // active child's Deactivate, then the child becomes active and gets Activate.
    void showChild(Form& child);
    void activate(Form& child);
    // Unloads a child: its Unload, then it leaves the list; the last other child becomes
    // active. A child already unloaded is left alone.
    void unloadChild(Form& child);
    Form* activeForm() const { return active_; }
    const std::vector<Form*>& children() const { return children_; }
    // 0 cascade, 1 tile horizontal, 2 tile vertical, 3 arrange icons.
    void arrange(int style);
    // The user closes a child's window; with no handler the child is unloaded.
    std::function<void(Form&)> onCloseChild;
    void closeChild(Form& child) {
        if (onCloseChild)
            onCloseChild(child);
        else
            unloadChild(child);
    }
    // The client area the children live in.
    float clientWidth() const { return ScaleWidth(); }
    float clientHeight() const { return ScaleHeight() - toolbar.Height; }

  private:
    std::vector<Form*> children_;
    Form* active_ = nullptr;
};

// ---- The toolkit that shows the forms

enum class BoxIcon : uint8_t { None, Critical, Question, Exclamation, Information };
enum class BoxButtons : uint8_t { Ok, OkCancel };
enum class BoxAnswer : uint8_t { Ok, Cancel };

struct OpenRequest {
    std::string title;
    std::string initDir;
    std::string filter; // "Label|*.a;*.b|Label|*.c"
};

class Toolkit {
  public:
    virtual ~Toolkit() = default;
    virtual BoxAnswer msgBox(const std::string& text, BoxButtons buttons, BoxIcon icon, const std::string& title) = 0;
    // The chosen file's full path; a cancel is nullopt.
    virtual std::optional<std::string> showOpen(const OpenRequest& request) = 0;
    virtual float textWidth(const Font& font, const std::string& text) = 0;
    virtual float screenWidth() = 0;
    virtual float screenHeight() = 0;
    virtual bool printForm(Form& form, const std::string& documentName) = 0;
    // The model changed: a screen mirror brings its widgets up to date.
    virtual void refresh() {}
    // Arranges the children on the screen; false leaves it to the model's own geometry.
    virtual bool arrange(MdiForm&, int /*style*/) { return false; }
};

// The toolkit every form uses; with none installed, boxes answer OK, the open dialog
// cancels and metrics are the headless ones.
void useToolkit(Toolkit* toolkit);
Toolkit& toolkit();

BoxAnswer msgBox(const std::string& text, BoxButtons buttons = BoxButtons::Ok, BoxIcon icon = BoxIcon::None,
                 const std::string& title = "");
std::optional<std::string> showOpen(const OpenRequest& request);
float textWidth(const Font& font, const std::string& text);
float screenWidth();
float screenHeight();
// The metric with no screen: each character 3/5 of the em, a point a pixel.
float headlessTextWidth(const Font& font, const std::string& text);

} // namespace platform::forms
