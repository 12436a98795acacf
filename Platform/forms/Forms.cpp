// The forms model: controls are owned by their form (or their array), every live control is
// listed once in its form, and a control unloaded from an array leaves that list at once.
#include "Platform/forms/Forms.h"

#include <algorithm>
#include <cmath>

namespace platform::forms {

namespace {

// Folds A to Z only; other bytes compare by unsigned value, so non-ASCII text sorts after ASCII.
// "abc" comes before "ABD" because c is less than d, and "ab" before "ABC" because it is shorter.
int CompareNoCase(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "é" is C3 A9, two bytes, and
// counts as 1.
int Characters(const std::string& text) {
    int count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// No screen: boxes answer OK, the open dialog cancels, the metric is the headless one.
class NoDisplay : public Toolkit {
  public:
    BoxAnswer msgBox(const std::string&, BoxButtons, BoxIcon, const std::string&) override { return BoxAnswer::Ok; }
    std::optional<std::string> showOpen(const OpenRequest&) override { return std::nullopt; }
    float textWidth(const Font& font, const std::string& text) override { return headlessTextWidth(font, text); }
    float screenWidth() override { return 1280 * kTwipsPerPixel; }
    float screenHeight() override { return 1024 * kTwipsPerPixel; }
    bool printForm(Form&, const std::string&) override { return false; }
};

NoDisplay noDisplay;
// Not owned: whoever installs a toolkit keeps it alive until another, or null, replaces it. Null
// means `noDisplay`.
Toolkit* current = nullptr;

} // namespace

float headlessTextWidth(const Font& font, const std::string& text) {
    int em = static_cast<int>(std::lround(font.size));
    // `3 * em / 5` is integer division, giving whole pixels per character. At size 8 it is 24 / 5
    // = 4, so "Hello" is 5 × 4 = 20 pixels, then converted to twips.
    return static_cast<float>(Characters(text) * (3 * em / 5)) * kTwipsPerPixel;
}

// ---- Controls

Control::Control(Form& form, Kind kind, std::string name, Control* container, int index)
    : form_(&form), kind_(kind), name_(std::move(name)), container_(container), index_(index) {
    // Each new control takes the next number and so starts in front of those made before it.
    zorder_ = form.nextZ();
    if (kind == Kind::Line) BorderWidth = 1;
}

void Control::setCaption(const std::string& caption) {
    caption_ = caption;
    if (!AutoSize) return;
    // One pixel a side for the border, if there is one, and two more in any case. The height
    // depends on the font alone: size 8 gives 8 × 20 × 1.2 = 192 before the border.
    Width = textWidth(font, caption_) + (BorderStyle ? 2 * kTwipsPerPixel : 0) + 2 * kTwipsPerPixel;
    Height = std::round(font.size * 20 * 1.2f) + (BorderStyle ? 2 * kTwipsPerPixel : 0);
}

void Control::AddItem(const std::string& item) {
    auto at = items_.end();
    // Finds the first item greater than the new one, so an item equal but for case goes after
    // those already there. This relies on the list being in order already.
    if (Sorted)
        at = std::find_if(items_.begin(), items_.end(), [&](const std::string& x) { return CompareNoCase(item, x) < 0; });
    items_.insert(at, item);
}

void Control::Clear() {
    items_.clear();
    ListIndex = -1;
    if (kind_ == Kind::ComboBox) Text.clear();
}

// An index out of range, -1 included, gives a static empty string, so the returned reference is
// valid in that case too.
const std::string& Control::List(int index) const {
    static const std::string none;
    return index >= 0 && index < ListCount() ? items_[index] : none;
}

// An index out of range is ignored. The handler runs after the index and text are set, and also
// when the same item is chosen again.
void Control::choose(int index) {
    if (index < 0 || index >= ListCount()) return;
    ListIndex = index;
    Text = items_[index];
    if (onClick) onClick(*this);
}

void Control::setValue(int value) {
    // Min may be greater than Max, and `std::clamp` is undefined for reversed bounds, so they are
    // ordered first. With Min 10 and Max 0, a value of 15 becomes 10.
    value = std::clamp(value, std::min(Min, Max), std::max(Min, Max));
    // Compared after clamping, so pushing past an end that is already reached raises no change. It
    // also stops a handler that sets the same value again from recursing.
    if (value == value_) return;
    value_ = value;
    if (onChange) onChange(*this);
}

void Control::setMax(int max) {
    Max = max;
    // Brings the value back into range: lowering Max from 100 to 50 with the value at 80 and Min
    // at 0 makes it 50 and raises `onChange`.
    setValue(value_);
}

float Control::ScaleWidth() const { return std::max(0.0f, Width - (BorderStyle ? 2 * kTwipsPerPixel : 0)); }
float Control::ScaleHeight() const { return std::max(0.0f, Height - (BorderStyle ? 2 * kTwipsPerPixel : 0)); }

void Control::ZOrder() { zorder_ = form_->nextZ(); }

// Visible only if each container up the chain is visible as well.
bool Control::shown() const {
    for (const Control* c = this; c; c = c->container_)
        if (!c->Visible) return false;
    return true;
}

// ---- Control arrays

ControlArray::ControlArray(Form& form, Kind kind, const std::string& name, Control* container)
    : form_(form), name_(name) {
    // Element 0 is the template that `load` copies. The array owns it, while the form's list gets
    // a plain pointer.
    auto first = std::make_unique<Control>(form, kind, name, container, 0);
    first->Visible = false;
    form.controls_.push_back(first.get());
    members_[0] = std::move(first);
}

Control& ControlArray::operator()(int index) const {
    auto it = members_.find(index);
    if (it == members_.end())
        throw RunTimeError("Control array element '" + std::to_string(index) + "' doesn't exist");
    return *it->second;
}

Control& ControlArray::load(int index) {
    if (index < 0) throw RunTimeError("Invalid procedure call or argument");
    if (isLoaded(index)) throw RunTimeError("Object already loaded");
    // Element 0 is present for the array's whole life: the constructor adds it and `unload`
    // refuses index 0.
    const Control& first = *members_.at(0);
    // Copies the template as it stands now, then replaces its index, hides it and brings it to the
    // front. The form's list must be given the new pointer here, because copying does not go
    // through `Form::add`.
    auto member = std::make_unique<Control>(first);
    member->index_ = index;
    member->Visible = false;
    member->ZOrder();
    Control& made = *member;
    form_.controls_.push_back(member.get());
    members_[index] = std::move(member);
    return made;
}

void ControlArray::unload(int index) {
    if (index == 0) throw RunTimeError("Can't unload controls created at design time");
    auto it = members_.find(index);
    if (it == members_.end())
        throw RunTimeError("Control array element '" + std::to_string(index) + "' doesn't exist");
    // Must come before the erase, which destroys the control; the form's list would otherwise keep
    // a dangling pointer.
    form_.forget(it->second.get());
    members_.erase(it);
}

// ---- Forms

Form::Form(std::string caption) : Caption(std::move(caption)) {}
Form::~Form() = default;

float Form::ScaleWidth() const { return std::max(0.0f, Width - 2 * kFormBorder); }
float Form::ScaleHeight() const { return std::max(0.0f, Height - kFormCaption - kFormBorder); }

// The control is held by pointer, so the returned reference stays valid as more controls are
// added.
Control& Form::add(Kind kind, const std::string& name, Control* container) {
    owned_.push_back(std::make_unique<Control>(*this, kind, name, container));
    controls_.push_back(owned_.back().get());
    return *owned_.back();
}

ControlArray& Form::addArray(Kind kind, const std::string& name, Control* container) {
    arrays_.push_back(std::make_unique<ControlArray>(*this, kind, name, container));
    return *arrays_.back();
}

// Takes the control off the list without destroying it; that is left to its owner.
void Form::forget(const Control* control) { std::erase(controls_, control); }

void Form::resize(float width, float height) {
    Width = width;
    Height = height;
    if (onResize) onResize();
}

void Form::click(Control& control) {
    // A control with DragMode 1 gets no clicks from here, nor does one hidden by itself or by a
    // container.
    if (control.DragMode == 1 || !control.shown() || !control.onClick) return;
    control.onClick(control);
}

// Lines, images and labels have no window of their own and count as lying beneath their windowed
// siblings.
bool isWindowed(const Control& c) { return c.kind() != Kind::Line && c.kind() != Kind::Image && c.kind() != Kind::Label; }

Control* Form::controlAt(const Control& container, float x, float y, const Control* skip) const {
    Control* best = nullptr;
    // Z-order decides only between two controls of the same sort. A combo box with z-order 2 is
    // above a label with z-order 9.
    auto above = [](const Control& a, const Control& b) {
        return isWindowed(a) != isWindowed(b) ? isWindowed(a) : a.zorder() > b.zorder();
    };
    for (Control* c : controls_) {
        // Looks at direct children of the container only, in its coordinates. `skip` leaves out
        // the control being dragged, which would otherwise be found under the pointer itself.
        if (c == skip || c->container() != &container || c->kind() == Kind::Line || !c->Visible) continue;
        if (c->contains(x, y) && (!best || above(*c, *best))) best = c;
    }
    return best;
}

void Form::dragDrop(Control& source, Control& over, float x, float y) {
    Control* target = controlAt(over, x, y, &source);
    // A child under the pointer takes the drop even if it has no handler, and the container is
    // then not told. The point is made relative to the child: x 500 over a child with Left 120
    // arrives as 380.
    if (target) {
        if (target->onDragDrop) target->onDragDrop(*target, source, x - target->Left, y - target->Top);
        return;
    }
    if (over.onDragDrop) over.onDragDrop(over, source, x, y);
}

bool Form::printForm(const std::string& documentName) { return toolkit().printForm(*this, documentName); }

// ---- Toolbar

ToolButton& Toolbar::add(const std::string& caption, const std::string& key, const std::string& tip, ButtonStyle style) {
    ToolButton button;
    // Indexes are 1-based and set before the button is added, so the first gets 1, as `Buttons`
    // expects.
    button.Index = count() + 1;
    button.Caption = caption;
    button.Key = key;
    button.ToolTipText = tip;
    button.Style = style;
    buttons_.push_back(button);
    return buttons_.back();
}

ToolButton& Toolbar::Buttons(int index) {
    if (index < 1 || index > count()) throw RunTimeError("Index out of bounds");
    return buttons_[index - 1];
}

ToolButton* Toolbar::byKey(const std::string& key) {
    for (ToolButton& b : buttons_)
        if (!key.empty() && b.Key == key) return &b;
    return nullptr;
}

void Toolbar::click(int index) {
    ToolButton& button = Buttons(index);
    // The value changes before the handler runs, so the handler sees the new state. Separators and
    // placeholders return without calling it.
    switch (button.Style) {
    case ButtonStyle::Separator:
    case ButtonStyle::Placeholder: return;
    case ButtonStyle::ButtonGroup: button.Value = 1; break;
    case ButtonStyle::Check: button.Value = button.Value ? 0 : 1; break;
    case ButtonStyle::Default: break;
    }
    if (onButtonClick) onButtonClick(button);
}

// ---- The MDI form

namespace {
// Searches depth first, an item before its submenu, so the first match in menu order wins. The
// pointer refers into the menu vectors and lasts until they are changed.
MenuItem* FindItem(std::vector<MenuItem>& items, const std::string& name) {
    for (MenuItem& item : items) {
        if (item.name == name) return &item;
        if (MenuItem* found = FindItem(item.items, name)) return found;
    }
    return nullptr;
}
} // namespace

MenuItem* MdiForm::menuItem(const std::string& name) { return FindItem(menus, name); }

void MdiForm::clickMenu(const std::string& name) {
    MenuItem* item = menuItem(name);
    if (item && item->enabled && item->onClick) item->onClick();
}

void MdiForm::showChild(Form& child) {
    if (child.onLoad) child.onLoad();
    // `onLoad` may unload the form; it must then not be listed or activated. Otherwise the
    // handlers run in the order load, resize, activate.
    if (child.unloaded()) return;
    children_.push_back(&child);
    if (child.onResize) child.onResize();
    activate(child);
}

// The old form is told while it is still active, and the new one after it has become so.
// Activating the active form again raises nothing.
void MdiForm::activate(Form& child) {
    if (active_ == &child) return;
    if (active_ && active_->onDeactivate) active_->onDeactivate();
    active_ = &child;
    if (child.onActivate) child.onActivate();
}

void MdiForm::unloadChild(Form& child) {
    if (child.unloaded()) return;
    // Runs before the form is marked and unlisted, so the handler still finds it among the
    // children.
    if (child.onUnload) child.onUnload();
    child.markUnloaded();
    std::erase(children_, &child);
    if (active_ != &child) return;
    // Cleared before the next form is activated, so the unloaded one gets no `onDeactivate`. The
    // last child left in the list takes over: with A, B and C, unloading an active C activates B.
    active_ = nullptr;
    if (!children_.empty()) activate(*children_.back());
}

void MdiForm::arrange(int style) {
    int n = static_cast<int>(children_.size());
    // The toolkit is asked first, and the arithmetic below applies only when it declines. Style 3
    // moves nothing here.
    if (toolkit().arrange(*this, style) || n == 0 || style == 3) return;
    float w = clientWidth(), h = clientHeight();
    for (int i = 0; i < n; ++i) {
        Form& c = *children_[i];
        c.WindowState = 0;
        // Style 0 cascades, each form one caption height further right and down. Style 1 stacks
        // them at full width: height 9000 with three forms gives tops 0, 3000 and 6000. Any other
        // style sets them side by side.
        if (style == 0) {
            c.Left = c.Top = static_cast<float>(i) * kFormCaption;
            c.Width = w * 0.75f;
            c.Height = h * 0.75f;
        } else if (style == 1) {
            c.Left = 0;
            c.Top = h * static_cast<float>(i) / static_cast<float>(n);
            c.Width = w;
            c.Height = h / static_cast<float>(n);
        } else {
            c.Left = w * static_cast<float>(i) / static_cast<float>(n);
            c.Top = 0;
            c.Width = w / static_cast<float>(n);
            c.Height = h;
        }
        if (c.onResize) c.onResize();
    }
}

// ---- The toolkit

void useToolkit(Toolkit* toolkit) { current = toolkit; }
Toolkit& toolkit() { return current ? *current : noDisplay; }

BoxAnswer msgBox(const std::string& text, BoxButtons buttons, BoxIcon icon, const std::string& title) {
    return toolkit().msgBox(text, buttons, icon, title);
}
std::optional<std::string> showOpen(const OpenRequest& request) { return toolkit().showOpen(request); }
float textWidth(const Font& font, const std::string& text) { return toolkit().textWidth(font, text); }
float screenWidth() { return toolkit().screenWidth(); }
float screenHeight() { return toolkit().screenHeight(); }

} // namespace platform::forms
