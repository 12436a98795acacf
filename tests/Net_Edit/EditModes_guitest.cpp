// Each tool mode's cursor on a net window on the Qt backend: the canvas shows the cursor
// made from the mode's picture under resources/icons with the hot spot the resource list
// gives it, the I-beam for the text tool, and the plain arrow once the mode ends.
#include "Net_Edit/EditModes.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtSurface.h"
#include "App/CommandRunner.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceWindows.h"
#include "support/ProgramRun.h"
#include "support/qt/ProgramSteps.h"
#include "support/qt/MousePlayer.h"

#include <QCursor>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using namespace platform;

namespace {

QString sourceDir() {
    const char* dir = std::getenv("TARVEK_SOURCE_DIR");
    return dir ? QString::fromLocal8Bit(dir) : QString();
}

// The hot spots of the cursor resources, read from the resource list itself.
std::map<int, QPoint> cursorHotSpots() {
    std::map<int, QPoint> spots;
    QFile list(sourceDir() + "/resources/menus.txt");
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return spots;
    const QRegularExpression line(R"(^cursor\s+(\d+)\s+"[^"]+"\s+(\d+)\s+(\d+)\s*$)");
    while (!list.atEnd()) {
        const QRegularExpressionMatch m = line.match(QString::fromUtf8(list.readLine()).trimmed());
        if (m.hasMatch()) spots[m.captured(1).toInt()] = QPoint(m.captured(2).toInt(), m.captured(3).toInt());
    }
    return spots;
}

QImage argb(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

void eachModeShowsItsCursor() {
    vnet* view = NewNetWindow();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->Window, nullptr);
    QWidget* canvas = qt::surfaceOf(view->Window->hwnd)->widget();
    ASSERT_NE(canvas, nullptr);
    // The mouse over the window, as when the user picks a tool and comes back to the net.
    PostMouse(canvas, QEvent::MouseMove, coord{50, 50}, false);
    Settle();
    const std::map<int, QPoint> spots = cursorHotSpots();
    ASSERT_EQ(spots.size(), 12u) << "the twelve tool cursors of the resource list";

    struct Case {
        int mode;
        bool repeat;
        int cursor;  // the resource; 0 the I-beam
    };
    const Case cases[] = {
        {1, false, 20}, {1, true, 21}, {2, false, 18}, {2, true, 19}, {3, false, 22}, {3, true, 23},
        {4, false, 20}, {4, true, 21}, {5, false, 24}, {6, false, 13}, {7, false, 30}, {8, false, 28},
        {9, false, 32}, {10, false, 0}, {11, true, 27},
    };
    for (const Case& k : cases) {
        SetEditMode_vn(view, k.mode, k.repeat, 0);
        Settle();
        const QCursor shown = canvas->cursor();
        const std::string what = "mode " + std::to_string(k.mode) + (k.repeat ? " repeating" : "");
        if (k.cursor == 0) {
            EXPECT_EQ(shown.shape(), Qt::IBeamCursor) << what;
            continue;
        }
        ASSERT_EQ(shown.shape(), Qt::BitmapCursor) << what;
        const QString file = sourceDir() + QString("/resources/icons/cursor%1.png").arg(k.cursor);
        const QImage picture(file);
        ASSERT_FALSE(picture.isNull()) << file.toStdString();
        EXPECT_EQ(argb(shown.pixmap().toImage()), argb(picture)) << what << ": the picture of cursor " << k.cursor;
        EXPECT_EQ(shown.hotSpot(), spots.at(k.cursor)) << what;
    }
    SetEditMode_vn(view, 0, false, 0);
    Settle();
    EXPECT_EQ(canvas->cursor().shape(), Qt::ArrowCursor) << "the tool ended";
}

TEST(EditModesGuiTest, EachToolModeShowsItsOwnCursor) { EXPECT_EQ(RunTarvekWith(eachModeShowsItsCursor), 0); }

}  // namespace
