// The Qt side of drawing: each DrawOp painted onto its window's or bitmap's image without
// antialiasing, raster ops through Qt's raster composition modes, clipping through a QRegion
// of the core's bands, so that inverted regions are exactly the core's pixels.
#include "Platform/qt/QtSurface.h"
#include "Platform/qt/VectorState.h"

#include "Platform/Platform.h"
#include "Platform/Resources.h"

#include <QFont>
#include <QFontMetrics>
#include <QPolygon>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>

namespace platform::qt {

// The widget is null for a bitmap's surface, whose ratio is then 1. The ratio is a whole number:
// 1.5 rounds to 2. The image holds size times ratio device pixels, while drawing uses logical
// coordinates, so a 100 by 50 widget at ratio 2 has 200 by 100 pixels.
Surface::Surface(QWidget* widget, QSize size)
    : widget_(widget), ratio_(widget ? std::max(1, qRound(widget->devicePixelRatioF())) : 1) {
    image_ = QImage(size * ratio_, QImage::Format_RGB32);
    image_.setDevicePixelRatio(ratio_);
    image_.fill(Qt::white);
}

// The painter has to end before the image it paints on goes away.
Surface::~Surface() { endPainting(); }

// Ends the kept painter first, so that the pixels can be read or another painter opened on them. A
// reference taken from `painter()` earlier is dangling after this call.
QImage& Surface::image() {
    endPainting();
    return image_;
}

// One painter is kept open across operations, so clip and composition mode carry over until
// `drawOp` resets them or `endPainting` drops the painter.
QPainter& Surface::painter() {
    if (!painter_) painter_ = std::make_unique<QPainter>(&image_);
    return *painter_;
}

void Surface::endPainting() {
    if (painter_) painter_->end();
    painter_.reset();
}

bool Surface::covers(int width, int height) const {
    const QSize logical = image_.size() / ratio_;
    return width <= logical.width() && height <= logical.height();
}

// Grows, never shrinks, each side on its own: 300 by 200 asked to cover 400 by 100 becomes 400 by
// 200. The new part is white. The open painter is ended, so fetch it again afterwards.
void Surface::cover(int width, int height) {
    if (covers(width, height)) return;
    const QSize logical = image_.size() / ratio_;
    endPainting();
    QImage grown(QSize(std::max(width, logical.width()), std::max(height, logical.height())) * ratio_,
                 QImage::Format_RGB32);
    grown.setDevicePixelRatio(ratio_);
    grown.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, before the image is handed
    // over.
    QPainter(&grown).drawImage(0, 0, image_);
    image_ = grown;
}

void Surface::changed(const QRect& area) {
    if (!widget_) return;
    // A null area means the whole widget. `update` only schedules a repaint, so many operations
    // can share one.
    area.isNull() ? widget_->update() : widget_->update(area);
}

namespace {

// Keyed by slot, with the full id beside the pointer, so that an old id whose slot has been reused
// is not taken for the new window. The surfaces are not owned here.
std::map<uint32_t, std::pair<WindowId, Surface*>> surfaces;

struct BitmapSurface {
    BitmapId id;
    std::unique_ptr<Surface> surface;
};
std::map<uint32_t, BitmapSurface> bitmapSurfaces;

// Makes the surface on first use and keeps it until the bitmap is released. Null for a bitmap
// without a positive size. The image stays white when there is no resource or its PNG fails to
// load.
Surface* bitmapSurface(BitmapId id) {
    auto it = bitmapSurfaces.find(id.slot);
    if (it != bitmapSurfaces.end() && it->second.id == id) return it->second.surface.get();
    Size size = bitmapSize(id);
    if (size.width <= 0 || size.height <= 0) return nullptr;
    auto surface = std::make_unique<Surface>(nullptr, QSize(size.width, size.height));
    if (const ImageSpec* spec = currentResources().bitmap(bitmapResource(id))) {
        QImage loaded;
        if (loaded.loadFromData(reinterpret_cast<const uchar*>(spec->png.data()), int(spec->png.size()), "PNG")) {
            QPainter p(&surface->image());
            p.drawImage(0, 0, loaded.convertToFormat(QImage::Format_RGB32));
        }
    }
    Surface* out = surface.get();
    // A surface left in this slot under another id is destroyed here.
    bitmapSurfaces[id.slot] = {id, std::move(surface)};
    return out;
}

// The window wins if both are set; null when neither is, or when the window has no registered
// surface.
Surface* targetOf(WindowId window, BitmapId bitmap) {
    return window ? surfaceOf(window) : bitmap ? bitmapSurface(bitmap) : nullptr;
}

QColor qColor(Color c) { return QColor(c.red, c.green, c.blue); }
QRect qRect(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

QPainter::CompositionMode modeOf(RasterOp op) {
    switch (op) {
    case RasterOp::Or: return QPainter::RasterOp_SourceOrDestination;
    // This mode inverts the destination and ignores the source colour.
    case RasterOp::Invert: return QPainter::RasterOp_NotDestination;
    case RasterOp::Xor: return QPainter::RasterOp_SourceXorDestination;
    case RasterOp::Copy: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

QPen qPen(const PenSpec& spec) {
    if (spec.style == PenStyle::Null) return QPen(Qt::NoPen);
    QPen pen(qColor(spec.color));
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale.
    pen.setWidth(spec.width <= 1 ? 0 : spec.width);
    pen.setCapStyle(spec.cap == PenCap::Flat ? Qt::FlatCap : spec.cap == PenCap::Square ? Qt::SquareCap : Qt::RoundCap);
    pen.setJoinStyle(spec.join == PenJoin::Miter   ? Qt::MiterJoin
                     : spec.join == PenJoin::Bevel ? Qt::BevelJoin
                                                   : Qt::RoundJoin);
    if (spec.style == PenStyle::Dotted) pen.setDashPattern({1, 1});
    return pen;
}

QFont makeQFont(const FontSpec& spec, int32_t em) {
    QFont font(QString::fromStdString(spec.family));
    // Qt refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, em));
    font.setWeight(spec.weight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A font as Qt draws and measures it, made once for each description and size: making a
// QFont from a family name and its metrics takes longer than measuring a short text.
struct KeptFont {
    QFont font;
    QFontMetrics metrics;
    TextMetrics measures;
};

using FontKey = std::tuple<std::string, int32_t, int32_t, bool, bool>;
std::map<FontKey, KeptFont> keptFonts;

// The reference stays valid while other fonts are added, since map entries do not move, and ends
// with `releaseFonts`.
const KeptFont& keptFont(const FontSpec& spec, int32_t em) {
    std::map<FontKey, KeptFont>& kept = keptFonts;
    // The key has to hold every field `makeQFont` reads; one left out would make different fonts
    // share an entry.
    const FontKey key{spec.family, em, spec.weight, spec.italic, spec.underline};
    auto it = kept.find(key);
    if (it == kept.end()) {
        QFont font = makeQFont(spec, em);
        QFontMetrics m(font);
        TextMetrics measures{m.ascent(), m.descent(), std::max(0, m.leading()), m.averageCharWidth(), m.maxWidth()};
        it = kept.emplace(key, KeptFont{font, m, measures}).first;
    }
    return it->second;
}

QRegion qRegion(const Region& region) {
    QRegion out;
    for (const Rect& r : region.rects()) out += qRect(r);
    return out;
}

// The box a shape's outline is drawn on: one pixel pens on the box's last row and column,
// wider ones centred inside it.
QRectF outlineBox(const DrawOp& op) {
    const Rect& b = op.box;
    // Qt draws a thin outline one pixel past the width it is given, so a box 10 wide is passed as
    // 9 and marks columns 0 and 9.
    if (op.pen.style == PenStyle::Null || op.pen.width <= 1) return QRectF(b.left, b.top, b.width() - 1, b.height() - 1);
    double w = op.pen.width;
    // A pen 4 wide on a box 20 wide gives an outline from 2 to 18, whose stroke fills 0 to 20.
    return QRectF(b.left + w / 2, b.top + w / 2, b.width() - w, b.height() - w);
}

// Qt angles in sixteenths of a degree, counter-clockwise with y upwards, of a radial point.
int angleOf(const Rect& box, Point p) {
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    // The y difference is negated because y grows downwards here. In a box from 0 to 100, the
    // point (50, 0) is straight up: 90 degrees, or 1440.
    return int(std::lround(std::atan2(-(p.y - cy), p.x - cx) * 180 / std::numbers::pi * 16));
}

// The counter-clockwise sweep, above 0 and at most a full turn. From 1440 to 0 is -1440, which
// becomes 4320 (270 degrees); equal ends give the whole circle, 5760.
int spanOf(int from, int to) {
    int span = (to - from) % (360 * 16);
    return span <= 0 ? span + 360 * 16 : span;
}

QPolygon qPolygon(const std::vector<Point>& points) {
    QPolygon out;
    for (const Point& p : points) out << QPoint(p.x, p.y);
    return out;
}

// Copies without scaling in logical units: `points[0]` is the source's top left corner and the box
// is the destination.
void copyBits(QPainter& p, Surface* target, const DrawOp& op) {
    Surface* source = targetOf(op.sourceWindow, op.sourceBitmap);
    if (!source || op.points.empty()) return;
    QRect from(op.points[0].x, op.points[0].y, op.box.width(), op.box.height());
    // Copying within one surface goes through a separate image, so overlapping areas do not
    // disturb each other. `image()` destroys the painter behind `p`, so a new one is fetched and
    // `p` must not be used again.
    if (source == target) {
        QImage part = target->image().copy(QRect(from.topLeft() * target->ratio(), from.size() * target->ratio()));
        part.setDevicePixelRatio(target->ratio());
        target->painter().drawImage(qRect(op.box), part);
        return;
    }
    // Qt takes the source rectangle in the image's device pixels: at ratio 2, (10, 5) sized 20 by
    // 20 becomes (20, 10) sized 40 by 40.
    QRect device(from.topLeft() * source->ratio(), from.size() * source->ratio());
    p.drawImage(qRect(op.box), source->image(), device);
}

// Moves the box's content by the offset in `points[0]`, clipped to the box. With a box 50 high and
// an offset of -10, rows 10 to 49 land on 0 to 39, and rows 40 to 49 keep their old pixels.
void scroll(Surface& target, const DrawOp& op) {
    QRect box = qRect(op.box);
    int r = target.ratio();
    QImage part = target.image().copy(QRect(box.topLeft() * r, box.size() * r));
    part.setDevicePixelRatio(r);
    QPainter& p = target.painter();
    p.setClipRect(box);
    p.drawImage(box.topLeft() + QPoint(op.points[0].x, op.points[0].y), part);
}

// The right and bottom end of what the operation touches.
QPoint reach(const DrawOp& op) {
    Rect r = op.region.bounds().united(op.box);
    QPoint far(r.right, r.bottom);
    // The points of a CopyBits are positions in the source, so they say nothing about the target's
    // size.
    if (op.kind != DrawKind::CopyBits)
        for (const Point& p : op.points) far = QPoint(std::max(far.x(), p.x + 1), std::max(far.y(), p.y + 1));
    return far;
}

void paint(QPainter& p, Surface* target, const DrawOp& op) {
    p.setCompositionMode(modeOf(op.op));
    QPen pen = qPen(op.pen);
    if (op.kind == DrawKind::Line && op.pen.width <= 1) pen.setCapStyle(Qt::FlatCap); // a thin line leaves out its last pixel
    p.setPen(pen);
    p.setBrush(op.brush ? QBrush(qColor(*op.brush)) : QBrush(Qt::NoBrush));
    switch (op.kind) {
    case DrawKind::Line: p.drawLine(op.points[0].x, op.points[0].y, op.points[1].x, op.points[1].y); break;
    case DrawKind::Rectangle:
        // Without a pen the full box is filled; `outlineBox` would leave out its last row and
        // column.
        if (op.pen.style == PenStyle::Null) p.fillRect(qRect(op.box), p.brush());
        else p.drawRect(outlineBox(op));
        break;
    case DrawKind::RoundRect: p.drawRoundedRect(outlineBox(op), op.corner.width / 2.0, op.corner.height / 2.0); break;
    case DrawKind::Ellipse: p.drawEllipse(outlineBox(op)); break;
    case DrawKind::Arc:
    case DrawKind::Pie: {
        int from = angleOf(op.box, op.points[0]), to = angleOf(op.box, op.points[1]);
        if (op.kind == DrawKind::Arc) p.drawArc(outlineBox(op), from, spanOf(from, to));
        else p.drawPie(outlineBox(op), from, spanOf(from, to));
        break;
    }
    case DrawKind::Polygon: p.drawPolygon(qPolygon(op.points), Qt::WindingFill); break;
    case DrawKind::Fill:
    case DrawKind::Invert:
        // Both kinds fill alike; whether pixels are inverted depends on the composition mode
        // chosen from `op.op`.
        for (const Rect& r : op.region.rects()) p.fillRect(qRect(r), qColor(op.color));
        break;
    case DrawKind::Text:
        p.setCompositionMode(QPainter::CompositionMode_SourceOver); // text paints, whatever the raster op
        // The em size is the negated height: -12 gives 12 pixels.
        p.setFont(keptFont(op.font, -op.font.height).font);
        p.setPen(qColor(op.color));
        p.drawText(QPoint(op.points[0].x, op.points[0].y), QString::fromUtf8(op.text.data(), qsizetype(op.text.size())));
        break;
    case DrawKind::CopyBits: copyBits(p, target, op); break;
    case DrawKind::Scroll: break;
    }
}

} // namespace

// The surface is borrowed, so it has to be unregistered before it is destroyed.
void registerSurface(WindowId window, Surface* surface) { surfaces[window.slot] = {window, surface}; }

void unregisterSurface(WindowId window) {
    auto it = surfaces.find(window.slot);
    // A late call for an old window leaves a newer one in the same slot alone.
    if (it != surfaces.end() && it->second.first == window) surfaces.erase(it);
}

Surface* surfaceOf(WindowId window) {
    auto it = surfaces.find(window.slot);
    return it != surfaces.end() && it->second.first == window ? it->second.second : nullptr;
}

// Draws on a painter of the caller's, whose state is restored afterwards. Raster ops are replaced
// by plain copying, and scrolling is skipped because it needs an image to read back.
void paintOp(QPainter& painter, const DrawOp& op) {
    if (op.kind == DrawKind::Scroll) return;
    painter.save();
    if (op.clip) painter.setClipRegion(qRegion(*op.clip));
    DrawOp copy = op;
    copy.op = RasterOp::Copy;
    paint(painter, nullptr, copy);
    painter.restore();
    clearWideVectorState();
}

void drawOp(const DrawOp& op) {
    Surface* target = targetOf(op.window, op.bitmap);
    if (!target) return;
    if (op.kind == DrawKind::Scroll) {
        scroll(*target, op);
    } else {
        // The face may draw before the widget was first laid out: a window's image grows to
        // what is drawn, but never past the screen (a document may reach far beyond it). It
        // grows at once to the screen's size, not op by op: each growth copies the image.
        if (target->widget()) {
            const QPoint far = reach(op);
            // This has to come before `painter()`, as growing ends the open painter. Once the
            // image has the screen's size, `cover` returns at once for anything reaching further.
            if (!target->covers(far.x(), far.y())) target->cover(screen().workArea.right, screen().workArea.bottom);
        }
        QPainter& p = target->painter();
        if (op.clip) p.setClipRegion(qRegion(*op.clip));
        paint(p, target, op);
    }
    // Fetched again because a scroll or a copy within the surface replaces the painter. Without
    // the reset, the next operation lacking a clip would inherit this one's.
    QPainter& p = target->painter();
    p.setClipping(false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    target->changed();
    clearWideVectorState();
}

TextMetrics fontMetrics(const FontSpec& font, int32_t em) { return keptFont(font, em).measures; }

// Uses the same kept font as drawing, so measured and painted text agree.
int32_t textWidth(const FontSpec& font, int32_t em, std::string_view text) {
    if (text.empty()) return 0;
    return keptFont(font, em).metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void bitmapReleased(BitmapId bitmap) {
    auto it = bitmapSurfaces.find(bitmap.slot);
    if (it != bitmapSurfaces.end() && it->second.id == bitmap) bitmapSurfaces.erase(it);
}

void releaseBitmaps() { bitmapSurfaces.clear(); }

void releaseFonts() { keptFonts.clear(); }

// Qt turns to a substitute only when the named family is not installed. Call this before fonts are
// made, since kept ones are already measured.
void useFontSubstitutions() {
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
}

} // namespace platform::qt
