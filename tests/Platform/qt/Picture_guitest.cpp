// Pictures with the Qt backend offscreen: a picture exports as SVG and PNG, and on the
// clipboard it is offered as both.
#include "Platform/Clipboard.h"
#include "Platform/Picture.h"
#include "Platform/Platform.h"
#include "Platform/qt/QtBackend.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

using namespace platform;

namespace {

class QtPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "tarvek-test";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
        ContextId recording = beginPicture(ContextId{}, Rect{0, 0, 120, 80});
        BrushId black = makeBrush({0, 0, 0});
        use(recording, black);
        rectangle(recording, {10, 10, 60, 40});
        picture = endPicture(recording);
        // Released only after endPicture, since the brush stays selected while the recording is
        // open.
        release(black);
    }
    void TearDown() override { stopPlatform(); }
    PictureId picture;
};

TEST_F(QtPictureTest, APictureExportsAsSvgAndPng) {
    std::string svg = pictureSvg(picture);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // At the screen's own resolution one unit of the frame is one pixel, so the recorded
    // coordinates can be used to look up pixels in the image.
    std::string png = picturePng(picture, screen().dpi);
    QImage image;
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG"));
    EXPECT_EQ(image.size(), QSize(120, 80)) << "the frame at the screen's own resolution";
    EXPECT_EQ(image.pixelColor(30, 20), QColor(Qt::black));
    // This point lies in the frame but outside the rectangle, which ends at (60, 40). Ground that
    // nothing was drawn on must come out opaque white, since a transparent pixel would not compare
    // equal.
    EXPECT_EQ(image.pixelColor(100, 70), QColor(Qt::white));
}

TEST_F(QtPictureTest, OnTheClipboardItIsSvgAndAnImage) {
    ASSERT_EQ(clipboard::putPicture(picture), ClipStatus::Ok);
    // The clipboard keeps ownership of the data, so it is only looked at here and not deleted.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat("image/svg+xml"));
    EXPECT_TRUE(data->hasImage());
}

} // namespace
