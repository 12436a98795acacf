/*
 * Checks the form controls' behaviour without a display, by calling the actions a user would cause
 * and recording the events that follow. Clicks, drops, scroll moves and form switches are driven
 * through methods of the form, the control or the main window, and handlers append to local lists
 * whose order and content are then compared. Dialogs and text widths come from a headless toolkit
 * with queued answers. Most handlers capture locals of their test by reference, so they are valid
 * just within it.
 */
#include <gtest/gtest.h>

#include "Platform/forms/Forms.h"
#include "Platform/forms/headless/HeadlessForms.h"

using namespace platform::forms;

namespace {

TEST(ControlArrayTest, MembersAreHiddenCopiesOfTheTemplateUntilUnloaded) {
    Form form;
    Control& canvas = form.add(Kind::PictureBox, "canvas");
    ControlArray& labels = form.addArray(Kind::Label, "lbl", &canvas);
    Control& first = labels(0);
    first.Width = 735;
    first.font.bold = true;
    first.setCaption("Label1");
    std::vector<int> clicked;
    // Set on element 0 before the load, so the copy takes the handler along. It receives the
    // control that was clicked, which is why one handler can report index 3.
    first.onClick = [&](Control& c) { clicked.push_back(c.index()); };

    Control& third = labels.load(3);
    EXPECT_EQ(third.index(), 3);
    EXPECT_FALSE(third.Visible);
    EXPECT_EQ(third.Width, 735);
    EXPECT_TRUE(third.font.bold);
    EXPECT_EQ(third.Caption(), "Label1");
    EXPECT_EQ(third.container(), &canvas);
    EXPECT_GT(third.zorder(), first.zorder());
    // UBound is the highest loaded index, not a count: elements 1 and 2 do not exist, and
    // labels(2) below throws.
    EXPECT_EQ(labels.UBound(), 3);
    third.Visible = true;
    form.click(third);
    EXPECT_EQ(clicked, std::vector<int>{3});

    // Three misuses raise a run-time error: loading an index twice, reading one that was not
    // loaded, and unloading element 0, the one the others are copied from.
    EXPECT_THROW(labels.load(3), RunTimeError);
    EXPECT_THROW(labels(2), RunTimeError);
    EXPECT_THROW(labels.unload(0), RunTimeError);
    size_t before = form.controls().size();
    labels.unload(3);
    EXPECT_EQ(form.controls().size(), before - 1);
    EXPECT_FALSE(labels.isLoaded(3));
    EXPECT_EQ(labels.UBound(), 0);
}

// A canvas holding a node picture, its label and a frame; drops land on whatever lies under
// the point, the dragged control aside.
struct DragFixture {
    DragFixture() {
        canvas.Width = canvas.Height = 10000;
        place(image, 1000, 1000, 735, 735);
        place(label, 1367, 1000, 600, 300);
        place(frame, 5000, 5000, 2000, 1000);
        place(other, 3000, 3000, 735, 735);
        for (Control* c : {&canvas, &image, &label, &frame, &other}) {
            // The canvas keeps mode 0 and the rest get 1, the mode in which a press starts a drag.
            // The drop handler is the same for all five, so a wrong target would be logged too.
            c->DragMode = c == &canvas ? 0 : 1;
            c->onDragDrop = [this](Control& target, Control& source, float x, float y) {
                drops.push_back({target.name(), source.name(), x, y});
            };
        }
    }
    void place(Control& c, float left, float top, float width, float height) {
        c.Left = left;
        c.Top = top;
        c.Width = width;
        c.Height = height;
    }
    struct Drop {
        std::string target, source;
        float x, y;
        // Compares the floats exactly, which works because the positions used here are small whole
        // numbers.
        bool operator==(const Drop&) const = default;
    };
    // Has to stand before the references below, since their initialisers call form.add() in the
    // order of declaration.
    Form form;
    Control& canvas = form.add(Kind::PictureBox, "canvas");
    Control& image = form.add(Kind::Image, "image", &canvas);
    Control& label = form.add(Kind::Label, "label", &canvas);
    Control& frame = form.add(Kind::Frame, "frame", &canvas);
    Control& other = form.add(Kind::Image, "other", &canvas);
    std::vector<Drop> drops;
};

TEST(AutomaticDragTest, TheControlUnderTheDropPointTakesTheDrop) {
    struct Case {
        const char* source;
        float x, y;
        DragFixture::Drop expected;
    };
    // The drop point is given in canvas coordinates, but the handler gets it relative to the
    // target: 3100,3200 over "other" at 3000,3000 arrives as 100,200, and 1500,1100 over the label
    // at 1367,1000 as 133,100. The last row hits the image's corner exactly, so the left and top
    // edges count as inside.
    const Case cases[] = {
        {"image", 8000, 200, {"canvas", "image", 8000, 200}},  // open canvas
        {"image", 1100, 1100, {"canvas", "image", 1100, 1100}}, // over itself: the canvas
        {"image", 3100, 3200, {"other", "image", 100, 200}},    // another node picture
        {"image", 1500, 1100, {"label", "image", 133, 100}},    // its own label
        {"label", 5100, 5050, {"frame", "label", 100, 50}},     // a frame
        {"frame", 1000, 1000, {"image", "frame", 0, 0}},        // a frame onto a node
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps earlier drops out of the count.
        DragFixture f;
        Control* dragged = nullptr;
        for (Control* k : f.form.controls())
            if (k->name() == c.source) dragged = k;
        f.form.dragDrop(*dragged, f.canvas, c.x, c.y);
        ASSERT_EQ(f.drops.size(), 1u) << c.source << " at " << c.x << "," << c.y;
        EXPECT_EQ(f.drops[0], c.expected) << c.source << " at " << c.x << "," << c.y;
    }
}

TEST(AutomaticDragTest, HiddenControlsTakeNoDropAndDraggingControlsNoClick) {
    DragFixture f;
    f.other.Visible = false;
    f.form.dragDrop(f.image, f.canvas, 3100, 3100);
    ASSERT_EQ(f.drops.size(), 1u);
    EXPECT_EQ(f.drops[0].target, "canvas");

    int clicks = 0;
    f.image.onClick = [&](Control&) { ++clicks; };
    // This click falls while the image still has DragMode 1 and raises nothing; the one after the
    // switch to 0 is the single click counted.
    f.form.click(f.image);
    f.image.DragMode = 0;
    f.form.click(f.image);
    EXPECT_EQ(clicks, 1);
}

TEST(ToolbarTest, GroupButtonsStayPressedAndSpacesTakeNoClicks) {
    Toolbar bar;
    // Buttons are numbered from 1. A group button stays at 1 when pressed again yet raises its
    // event each time, a check button flips between 1 and 0, and the placeholder is silent.
    bar.add("Query", "NodesX", "tip", ButtonStyle::ButtonGroup);
    bar.add("", "", "", ButtonStyle::Placeholder);
    bar.add("Toggle", "T", "", ButtonStyle::Check);
    std::vector<std::string> keys;
    bar.onButtonClick = [&](ToolButton& b) { keys.push_back(b.Key + "=" + std::to_string(b.Value)); };
    bar.click(1);
    bar.click(1);
    bar.click(2);
    bar.click(3);
    bar.click(3);
    EXPECT_EQ(keys, (std::vector<std::string>{"NodesX=1", "NodesX=1", "T=1", "T=0"}));
    EXPECT_EQ(bar.byKey("NodesX")->Index, 1);
    // The placeholder's own key is empty, and still an empty key finds no button.
    EXPECT_EQ(bar.byKey(""), nullptr);
    EXPECT_THROW(bar.Buttons(4), RunTimeError);
}

TEST(ListControlsTest, SortedComboInsertsInOrderAndChoosingRaisesClick) {
    Form form;
    Control& combo = form.add(Kind::ComboBox, "combo");
    combo.Sorted = true;
    for (const char* item : {"beta", "Alpha", "gamma", "alpha"})
        combo.AddItem(item);
    std::vector<std::string> items;
    for (int i = 0; i < combo.ListCount(); ++i)
        items.push_back(combo.List(i));
    // Sorting ignores case, and an equal item goes behind the one already there: "alpha" was added
    // last and lands after "Alpha".
    EXPECT_EQ(items, (std::vector<std::string>{"Alpha", "alpha", "beta", "gamma"}));
    std::string chosen;
    // The handler reads Text, so choose() must have stored the new text before it raises the
    // click.
    combo.onClick = [&](Control& c) { chosen = c.Text; };
    combo.choose(2);
    EXPECT_EQ(chosen, "beta");
    combo.Clear();
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(combo.Text, "");
}

TEST(ScrollBarTest, ValueClampsAndChangeFollowsOnlyAMove) {
    Form form;
    Control& bar = form.add(Kind::ScrollBar, "bar");
    bar.Max = 1000;
    std::vector<int> changes;
    bar.onChange = [&](Control& c) { changes.push_back(c.Value()); };
    // Trace: 500 is a move, the second 500 is none, 5000 stops at 1000, lowering Max to 200 pulls
    // the value down and reports it, and -3 stops at 0. Seen from the handler, setMax can
    // therefore raise a change as well.
    bar.setValue(500);
    bar.setValue(500);
    bar.setValue(5000);
    bar.setMax(200);
    bar.setValue(-3);
    EXPECT_EQ(changes, (std::vector<int>{500, 1000, 200, 0}));
}

TEST(MdiFormTest, ShowingAChildLoadsItBeforeTheActiveOneIsDeactivated) {
    MdiForm main;
    Form a, b;
    std::vector<std::string> events;
    auto record = [&](Form& f, const std::string& name) {
        // `name` is captured by value because it ends with the call to record(), while the
        // handlers run later.
        f.onLoad = [&events, name] { events.push_back(name + " Load"); };
        f.onActivate = [&events, name] { events.push_back(name + " Activate"); };
        f.onDeactivate = [&events, name] { events.push_back(name + " Deactivate"); };
        f.onUnload = [&events, name] { events.push_back(name + " Unload"); };
    };
    record(a, "a");
    record(b, "b");
    main.showChild(a);
    main.showChild(b);
    // Going back to a loaded child raises no second Load.
    main.activate(a);
    // Unloading the active child raises its Unload without a Deactivate, and then the remaining
    // child becomes active.
    main.unloadChild(a);
    EXPECT_EQ(events, (std::vector<std::string>{"a Load", "a Activate", "b Load", "a Deactivate", "b Activate",
                                                "b Deactivate", "a Activate", "a Unload", "b Activate"}));
    EXPECT_EQ(main.activeForm(), &b);

    Form refused;
    // A form may turn itself down during Load. It must then neither join the children nor take the
    // activation from b.
    refused.onLoad = [&] { refused.markUnloaded(); };
    main.showChild(refused);
    EXPECT_EQ(main.children().size(), 1u);
    EXPECT_EQ(main.activeForm(), &b);
}

TEST(MdiFormTest, MenuClicksReachEnabledItemsAtAnyDepth) {
    MdiForm main;
    int opened = 0;
    // "mnuGone" differs from "mnuOpen" in its second flag, which disables it. Both handlers raise
    // the same counter, so a result of 1 rules out a click on the disabled item.
    main.menus.push_back({"mnuFile", "&File", false, true, false, nullptr,
                          {{"mnuOpen", "Open", false, true, false, [&] { ++opened; }, {}},
                           {"mnuGone", "Gone", false, false, false, [&] { ++opened; }, {}}}});
    main.clickMenu("mnuOpen");
    main.clickMenu("mnuGone");
    main.clickMenu("nothing");
    EXPECT_EQ(opened, 1);
}

TEST(ToolkitTest, BoxesAndTheOpenDialogFollowTheScript) {
    // No later call is handed `kit`, so its construction alone makes msgBox, showOpen and
    // textWidth use it; it has to live as long as they are called.
    HeadlessToolkit kit;
    kit.boxAnswers.push_back(BoxAnswer::Cancel);
    EXPECT_EQ(msgBox("first", BoxButtons::OkCancel, BoxIcon::Exclamation, "T"), BoxAnswer::Cancel);
    // With the queued answers used up, a box returns Ok, whereas the open dialog further down
    // returns nullopt as if nothing had been chosen.
    EXPECT_EQ(msgBox("second"), BoxAnswer::Ok);
    EXPECT_EQ(kit.texts(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(kit.boxes[0].title, "T");
    kit.openAnswers.push_back("/tmp/x.dne");
    EXPECT_EQ(showOpen({"", "/tmp", ""}), "/tmp/x.dne");
    EXPECT_EQ(showOpen({"", "/tmp", ""}), std::nullopt);
    Font label{"MS Sans Serif", 9.75f, true};
    EXPECT_EQ(textWidth(label, "abc"), 3 * 6 * 15);
    // Width goes by characters and not by bytes: the two UTF-8 bytes here form one character and
    // measure 90, like a single letter.
    EXPECT_EQ(textWidth(label, "\xC3\xA9"), 6 * 15);

    Form form;
    Control& autoLabel = form.add(Kind::Label, "l");
    autoLabel.font = label;
    autoLabel.AutoSize = true;
    autoLabel.setCaption("abcd");
    // Comparing two widths cancels whatever fixed margin the label adds, leaving four more
    // characters at 90 each, 360.
    float four = autoLabel.Width;
    autoLabel.setCaption("abcdefgh");
    EXPECT_EQ(autoLabel.Width - four, 4 * 6 * 15);
}

} // namespace
