// What the dialog items draw: buttons and their tracking, popups with their box, label and
// arrow, and the scrolling of a drawn area the grid uses. Everything goes into the dialog's
// context, chosen first since any other operation may have changed the current one.
#include "Basic/Error.h"
#include "Basic/Types.h"
#include "Face/Colors.h"
#include "Face/Fonts.h"
#include "Face/TextMeasure.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/DialogItems.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/Popups.h"
#include "Platform/Region.h"
#include "Platform/Window.h"
#include "Win_Face/DeviceFonts.h"
#include "Win_Face/Primitives.h"
#include "Win_Face/RepaintMarks.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace platform;

namespace {

// Draws buttons and popups, follows a pressed button and scrolls a drawn area together with the
// child windows over it. Drawing an item first makes its dialog the draw window, then paints
// through the shared current context, putting a changed font back afterwards. PopupLayout__fc does
// the arithmetic for DrawPopup_fc and paints nothing itself. ScrollDrawRect_fc differs from the
// item calls: it works on whatever draw window is current, so its caller must have chosen one.
// Rectangles hold their left and top edges but not their right and bottom ones.
bool inside(const rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Drops the last character, whole.
void dropLast(std::string& text) {
    if (text.empty()) return;
    // Steps back over UTF-8 continuation bytes to the lead byte, so a three-byte character goes in
    // one call and no broken piece is left to measure or draw.
    size_t n = text.size() - 1;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xc0) == 0x80) --n;
    text.resize(n);
}

} // namespace

popuplayout_fc PopupLayout__fc(const popup_fc* pu) {
    // DrawPopupBox_fc draws two nested lines on each side. The inside starts 2 past left and top;
    // right and bottom need only 1, since those edges lie outside a rectangle.
    popuplayout_fc out{{pu->box.left + 2, pu->box.top + 2, pu->box.right - 1, pu->box.bottom - 1}, {}, false, 0, 6};
    out.baseline = FontSize_fc(PopupFont__fc) > 11 ? 7 : 6;
    // 22 is the 6 in front of the text plus 16 for the arrow's end. In an inside 100 wide the room
    // is 78: text runs from 6 to at most 84 and the arrow starts at 85.
    int32_t room = out.inner.right - out.inner.left - 22;
    std::string text = pu->shown ? pu->shown : "";
    bool fits = TextWidthIn_fc(text.c_str(), PopupFont__fc) <= room;
    if (!fits) {
        // The width of the "_" that marks a shortened text is taken off first, so that the cut
        // text and its mark fit together. The loop stops at two bytes, hence the second test of
        // fits.
        room -= TextWidthIn_fc("_", PopupFont__fc);
        while (TextWidthIn_fc(text.c_str(), PopupFont__fc) > room && text.size() > 2) dropLast(text);
        fits = TextWidthIn_fc(text.c_str(), PopupFont__fc) <= room;
        text += "_";
    }
    out.drawtext = room > 30 && fits;
    if (out.drawtext) out.text = text;
    // Without text the arrow moves to about the middle of the box.
    out.arrowx = out.drawtext ? out.inner.right - 15 : (out.inner.left + out.inner.right) / 2 - 5;
    return out;
}

bool TrackButton_fc(dialogitem_fc* item) {
    if (!item) return false;
    SetDrawWindow_fc(item->owner);
    const rect& r = item->activerect;
    InvertButton__fc(&r);
    // Mirrors what the screen shows. Inverting twice restores the picture, so one call at each
    // crossing of the edge is enough.
    bool inverted = true;
    Point p;
    while (MouseButtonDown_fc()) {
        GetMousePoint_fc(&p, item->owner);
        if (inside(r, p) != inverted) {
            SetDrawWindow_fc(item->owner);
            InvertButton__fc(&r);
            inverted = !inverted;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the button is polled, nothing delivered
    }
    // The place after the release decides the answer. This also fills p when the button was
    // already up before the loop began.
    GetMousePoint_fc(&p, item->owner);
    if (inverted) {
        SetDrawWindow_fc(item->owner);
        InvertButton__fc(&r);
    }
    return inside(r, p);
}

namespace {

void drawText(const char* text, int32_t x, int32_t baseline, font* fo) {
    font* old = SetFont_fc(fo);
    MoveTo_fc(x, baseline);
    DrawChars_fc(text, static_cast<int32_t>(std::strlen(text)));
    SetFont_fc(old);
}

// The children of the window whose frames meet the device rectangle move with its contents.
void moveChildren(WindowId window, const Rect& device, int32_t dx, int32_t dy) {
    for (WindowId child : allWindows()) {
        // The list is not limited to this window's children, so the parent is compared; only
        // direct children move.
        if (parentOf(child) != window || !frameOf(child).intersects(device)) continue;
        placeWindow(child, frameOf(child).moved(dx, dy));
    }
}

} // namespace

void InvertButton__fc(const rect* r) { InvertRoundRect_fc(r, 12, 12, nullptr); }

void DrawButton_fc(dialogitem_fc* item) {
    if (!item || item->itemtype != BUTTON_DIALOG_ITEM || !item->object) return;
    SetDrawWindow_fc(item->owner);
    const auto* b = static_cast<const button_fc*>(item->object);
    const rect& r = item->activerect;
    font* old = SetFont_fc(ButtonFont__fc);
    // The width depends on the selected font, so the button font is set just for measuring. With
    // left 10, right 90 and width 40 the title starts at 30 and ends at 70.
    int32_t width = TextWidth_fc(b->title.c_str());
    SetFont_fc(old);
    drawText(b->title.c_str(), (r.left + r.right - width) / 2, r.bottom - 6, ButtonFont__fc);
    FrameRoundRect_fc(&r, 10, 10, BlackColor_fc);
    FrameRoundRect_fc(&item->drawnrect, 16, 16, BlackColor_fc);
}

void DrawPopupBox_fc(const rect* box) {
    int32_t l = box->left, t = box->top, r = box->right, b = box->bottom;
    // Each LineTo goes on from the end of the line before, so the order of these calls matters.
    // The outer ring comes first, then the one a pixel inside; both are lighter at top and left.
    DrawColorLine_fc(r, t, l, t, HighlightColor__fc);
    DrawColorLineTo_fc(l, b, HighlightColor__fc);
    DrawColorLineTo_fc(r, b, ShadowColor__fc);
    DrawColorLineTo_fc(r, t - 1, ShadowColor__fc);
    DrawColorLine_fc(r - 1, t + 1, l + 1, t + 1, PaleGrayColor_fc);
    DrawColorLineTo_fc(l + 1, b - 1, PaleGrayColor_fc);
    DrawColorLineTo_fc(r - 1, b - 1, GrayColor_fc);
    DrawColorLineTo_fc(r - 1, t, GrayColor_fc);
}

void InvertPopupLabel__fc(const rect* area) { InvertRectArea_fc(area); }

void DrawPopup_fc(dialogitem_fc* item) {
    if (!item) return;
    dialog_fc* dlog = item->owner;
    ASSERT_OR_RETURN_SY(dlog, );
    ASSERT_OR_RETURN_SY(TYPEOF(dlog) == DIALOG_TYPE, );
    if (item->itemtype != POPUP_DIALOG_ITEM) return;
    auto* pu = static_cast<popup_fc*>(item->object);
    if (!pu || !pu->visible || pu->choices.empty()) return;
    popuplayout_fc layout = PopupLayout__fc(pu);
    SetDrawWindow_fc(dlog);
    if (pu->haslabel) drawText(pu->label.c_str(), pu->labelrect.left, pu->labelrect.bottom - layout.baseline, LabelFont__fc);
    DrawPopupBox_fc(&pu->box);
    // Clears the old choice before the new text is drawn over the same place.
    PaintRect_fc(&layout.inner, FaceColor__fc);
    if (layout.drawtext)
        drawText(layout.text.c_str(), layout.inner.left + 6, layout.inner.bottom - layout.baseline, PopupFont__fc);
    if (ggrcon) DrawBitmap_fc(ggrcon->hdc, PopupArrow__fc, layout.arrowx, (layout.inner.top + layout.inner.bottom) / 2 - 2);
}

void ScrollDrawRect_fc(const rect* r, int32_t dx, int32_t dy, bool erase) {
    window_fc* win = DrawWindow__fc;
    if (!r || !win || !ggrcon) return;
    // A step this long is not scrolled: the area is painted over and, with erase, marked so that a
    // repaint fills it.
    if (std::abs(dx) > MAX_SCROLL_STEP_fc || std::abs(dy) > MAX_SCROLL_STEP_fc) {
        PaintRect_fc(r, EraseColor_fc);
        if (erase) InvalWindowRect_fc(r, win);
        return;
    }
    ContextId dc = ggrcon->hdc;
    Rect logical{r->left, r->top, r->right, r->bottom};
    Region uncovered;
    scrollArea(dc, logical, dx, dy, &uncovered);
    // The controls move by the same step as the pixels, or they would stay behind the contents
    // they belong to.
    if (win->hwnd) moveChildren(win->hwnd, deviceRect(dc, logical), dx, dy);
    if (!erase || uncovered.empty()) return;
    fill(dc, uncovered, Color{255, 255, 255});
    // One rectangle around everything uncovered is marked. Scrolling a 100 by 100 area by (10, 10)
    // uncovers two strips along its edges, whose bounds are the whole area.
    if (win->hwnd) markForRepaint(win->hwnd, uncovered.bounds());
}
