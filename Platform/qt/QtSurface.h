// Drawing surfaces of the Qt backend: an RGB32 image per drawing window (its widget only
// copies it to the screen) and per bitmap, each with one cached painter that is ended before
// the image is resized, scrolled, copied from or shown. Images hold whole device pixels at
// an integer pixel ratio. Qt-only; the core never sees this header.
#pragma once

#include "Platform/Draw.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <memory>

namespace platform::qt {

class Surface {
  public:
    // `widget` shows the image (none for a bitmap); its pixel ratio is rounded to an integer.
    explicit Surface(QWidget* widget, QSize size = QSize(1, 1));
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface();
    // The image, with no painter active on it.
    QImage& image();
    QPainter& painter();
    void endPainting();
    // Grows the image (never shrinks it) to hold width by height logical pixels, white.
    void cover(int width, int height);
    // Whether the image holds width by height logical pixels.
    bool covers(int width, int height) const;
    // The widget shows this logical rectangle again (everything when null).
    void changed(const QRect& area = QRect());
    int ratio() const { return ratio_; }
    QWidget* widget() const { return widget_; }

  private:
    QWidget* widget_;
    int ratio_;
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

// The surface a window draws into; registered by the widget that shows it.
void registerSurface(WindowId window, Surface* surface);
void unregisterSurface(WindowId window);
Surface* surfaceOf(WindowId window);

// The Qt side of Draw.h.
void drawOp(const DrawOp& op);
// Paints an operation with any painter (a printer's, a picture export's): raster ops draw
// as Copy there, and scrolling means nothing.
void paintOp(QPainter& painter, const DrawOp& op);
TextMetrics fontMetrics(const FontSpec& font, int32_t em);
int32_t textWidth(const FontSpec& font, int32_t em, std::string_view text);
void bitmapReleased(BitmapId bitmap);
// Forgets every bitmap's pixels (the backend's end).
void releaseBitmaps();
// Forgets the fonts kept for drawing and measuring (the backend's end).
void releaseFonts();
// Fonts the program names are drawn with the Liberation fonts.
void useFontSubstitutions();

} // namespace platform::qt
