// Pictures in a slot table with generations: each keeps its display list, its frame in
// device pixels of the recording device and that device's resolution.
#include "Platform/Picture.h"

#include "Platform/Platform.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// A record serves two phases. From beginPicture to endPicture it only ties a recording context to
// a slot; endPicture then moves the operations in, settles the frame and hands out the id.
// Playback and export read the stored operations and, when they scale, send each through mapOp
// from the picture's frame to the target rectangle.
struct PictureRec {
    uint32_t generation = 0;
    bool alive = false;
    ContextId recording;                // while it records
    std::optional<Rect> asked; // the frame asked for
    std::vector<DrawOp> ops;
    Rect frame;
    int32_t dpi = 72;
};

std::vector<PictureRec> pictures(1);

PictureRec* rec(PictureId id) {
    if (id.slot == 0 || id.slot >= pictures.size()) return nullptr;
    PictureRec& p = pictures[id.slot];
    return p.alive && p.generation == id.generation ? &p : nullptr;
}

// The device pixels an operation touches, roughly: enough to frame a picture.
Rect reachOf(const DrawOp& op) {
    // A point counts as one pixel, since a rectangle with equal edges would cover nothing.
    Rect r = op.region.bounds().united(op.box);
    for (const Point& p : op.points) r = r.united(Rect{p.x, p.y, p.x + 1, p.y + 1});
    if (op.kind == DrawKind::Text && !op.points.empty()) {
        // Font height may be negative, so its size is taken. Each byte is counted as one em wide:
        // three letters at (10, 50) with height 12 reach from (10, 38) to (46, 54), a quarter em
        // below the base point included.
        int32_t em = std::abs(op.font.height);
        Point at = op.points[0];
        r = r.united(Rect{at.x, at.y - em, at.x + em * static_cast<int32_t>(op.text.size()), at.y + em / 4 + 1});
    }
    return r;
}

// (v - a0) * (b1 - b0) / (a1 - a0) + b0, rounded, in 64 bits.
int32_t scaleCoordinate(int32_t v, int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    // A source span of zero has no scale, so every value lands on b0. Otherwise halves round away
    // from b0: 5 from 0-10 onto 0-3 gives (15 + 5) / 10 = 2, and -5 gives -2, so both sides round
    // alike.
    int64_t span = int64_t(a1) - a0;
    if (span == 0) return b0;
    int64_t n = (int64_t(v) - a0) * (int64_t(b1) - b0);
    int64_t q = (std::llabs(n) + std::llabs(span) / 2) / std::llabs(span);
    return static_cast<int32_t>(b0 + ((n < 0) != (span < 0) ? -q : q));
}

// Lengths keep the sign of v and ignore those of a and b, so a mirrored target does not turn a
// width negative: 10 from 100 to -50 gives 5. With a zero source the length stays as it is.
int32_t scaleLength(int32_t v, int32_t a, int32_t b) {
    if (a == 0) return v;
    int64_t q = (std::llabs(int64_t(v) * b) + std::llabs(a) / 2) / std::llabs(a);
    return static_cast<int32_t>(v < 0 ? -q : q);
}

} // namespace

DrawOp mapOp(const DrawOp& op, Rect from, Rect to) {
    DrawOp out = op;
    auto x = [&](int32_t v) { return scaleCoordinate(v, from.left, from.right, to.left, to.right); };
    auto y = [&](int32_t v) { return scaleCoordinate(v, from.top, from.bottom, to.top, to.bottom); };
    for (Point& p : out.points) {
        if (op.kind == DrawKind::Scroll) continue; // a distance, not a point
        p = {x(p.x), y(p.y)};
    }
    out.box = {x(op.box.left), y(op.box.top), x(op.box.right), y(op.box.bottom)};
    out.corner = {scaleLength(op.corner.width, from.width(), to.width()),
                  scaleLength(op.corner.height, from.height(), to.height())};
    // A drawn pen never thins out to 0, while a width of 0 is passed on unchanged.
    if (op.pen.width > 0) out.pen.width = std::max(1, scaleLength(op.pen.width, from.width(), to.width()));
    if (op.font.height != 0) {
        int32_t h = scaleLength(op.font.height, from.height(), to.height());
        // The sign of the height is kept even when scaling rounds it to 0; -1 or 1 is the smallest
        // result.
        out.font.height = h == 0 ? (op.font.height < 0 ? -1 : 1) : h;
    }
    Region region;
    // The region is rebuilt one rectangle at a time. Edges are mapped rather than sizes, so
    // rectangles that touched still share an edge after rounding.
    for (const Rect& r : op.region.rects()) region = region.united(Region::rect({x(r.left), y(r.top), x(r.right), y(r.bottom)}));
    out.region = region;
    out.clip.reset();
    return out;
}

ContextId beginPicture(ContextId reference, std::optional<Rect> frame) {
    DeviceInfo device = deviceInfo(reference);
    // Without a reference context the resolution comes from the screen metrics.
    if (!reference) device.dpiX = device.dpiY = screen().dpi;
    ContextId recording = makeRecordingContext(device);
    uint32_t i = 1;
    while (i < pictures.size() && pictures[i].alive) ++i;
    if (i == pictures.size()) pictures.emplace_back();
    PictureRec& p = pictures[i];
    // Read before the record is wiped, so that the reused slot gets a new generation and old ids
    // stay stale.
    uint32_t generation = p.generation + 1;
    p = PictureRec{};
    p.generation = generation;
    p.alive = true;
    p.recording = recording;
    p.asked = frame;
    p.dpi = device.dpiX;
    return recording;
}

PictureId endPicture(ContextId recording) {
    for (uint32_t i = 1; i < pictures.size(); ++i) {
        PictureRec& p = pictures[i];
        // Finished pictures hold an empty recording id; without the last test an empty argument
        // would match one of them.
        if (!p.alive || p.recording != recording || !recording) continue;
        // The operations must be taken out before the context that holds them is deleted.
        p.ops = takeRecording(recording);
        deleteContext(recording);
        p.recording = ContextId{};
        if (p.asked) {
            p.frame = *p.asked;
        } else {
            for (const DrawOp& op : p.ops) p.frame = p.frame.united(reachOf(op));
        }
        return {i, p.generation};
    }
    return {};
}

bool isPicture(PictureId picture) { return rec(picture) != nullptr; }

void deletePicture(PictureId picture) {
    PictureRec* p = rec(picture);
    if (!p) return;
    if (p->recording) deleteContext(p->recording);
    p->ops.clear();
    p->alive = false;
}

// The reference points into the table or to a shared empty list. It is good until the picture is
// deleted or beginPicture grows the table.
const std::vector<DrawOp>& pictureOps(PictureId picture) {
    static const std::vector<DrawOp> none;
    PictureRec* p = rec(picture);
    return p ? p->ops : none;
}

Rect pictureFrame(PictureId picture) {
    PictureRec* p = rec(picture);
    return p ? p->frame : Rect{};
}

void playPicture(ContextId target, PictureId picture, Rect logical) {
    PictureRec* p = rec(picture);
    // An empty frame gives no scale to play with, so nothing is drawn.
    if (!p || p->frame.empty()) return;
    // Both corners go through the target's mapping and are not sorted afterwards, so a mapping
    // that runs upwards mirrors the picture.
    Point a = toDevice(target, {logical.left, logical.top}), b = toDevice(target, {logical.right, logical.bottom});
    Rect to{a.x, a.y, b.x, b.y};
    // A copy: playing into a recording context may add to the table.
    std::vector<DrawOp> ops = p->ops;
    Rect from = p->frame;
    for (const DrawOp& op : ops) drawDeviceOp(target, mapOp(op, from, to));
}

void playPictureInPlace(ContextId target, PictureId picture) {
    PictureRec* p = rec(picture);
    if (!p) return;
    // A copy: playing into a recording context may add to the table.
    std::vector<DrawOp> ops = p->ops;
    // Unlike playPicture this skips mapOp, so points, pen widths and clips arrive just as
    // recorded, and an empty frame does not stop it.
    for (DrawOp& op : ops) drawDeviceOp(target, std::move(op));
}

std::string pictureSvg(PictureId picture) {
    PictureRec* p = rec(picture);
    if (!p || !platformStarted()) return {};
    return backend().exportPicture(p->ops, p->frame, p->dpi, true);
}

std::string picturePng(PictureId picture, int32_t dpi) {
    PictureRec* p = rec(picture);
    if (!p || !platformStarted() || dpi <= 0) return {};
    // The frame is moved to the origin and scaled by the ratio of resolutions: 144 pixels recorded
    // at 72 dpi become 600 at 300 dpi.
    Rect to{0, 0, scaleLength(p->frame.width(), p->dpi, dpi), scaleLength(p->frame.height(), p->dpi, dpi)};
    std::vector<DrawOp> ops;
    for (const DrawOp& op : p->ops) ops.push_back(mapOp(op, p->frame, to));
    return backend().exportPicture(ops, to, dpi, false);
}

void resetPictures() {
    for (PictureRec& p : pictures) p.ops.clear();
    pictures.assign(1, PictureRec{});
}

} // namespace platform
