// The viewer on a virtual X server of 1024 x 768: this program runs itself again under
// xvfb-run, where the child drives the viewer (alarm.dne, Essential on two chosen nodes;
// the explanation's frame dropped across the scroll bars; then a second net and the
// windows tiled) and writes screenshots with the areas to look at; the parent checks that
// each picture fills the screen, its toolbar band coloured, its canvas drawn, its
// explanation red and blue, and no explanation over a scroll bar.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>

#include <cstdlib>

#include "QtViewerFixture.h"
#include "support/InnerShotRun.h"
#include "support/qt/ScreenWaits.h"
#include "viewer/model/DSeparation.h"

namespace {

namespace qa = platform::forms::qtaccess;

int ColoursIn(const QImage& image, QRect area) {
    QSet<QRgb> colours;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

bool HasPixel(const QImage& image, QRect area, bool (*like)(QColor)) {
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (like(QColor(image.pixel(x, y)))) return true;
    return false;
}

QRect Rect(const QString& text) {
    QStringList n = text.split(QChar(' '));
    return n.size() == 4 ? QRect(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt()) : QRect();
}

TEST(ViewerScreensGuiTest, TheViewerIsOnTheScreenWithItsResults) {
    if (std::string(KROD_XVFB_RUN).empty()) GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KROD_SCREENS_DIR", dir.path());
    env.insert("QT_QPA_PLATFORM", "xcb");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(KROD_XVFB_RUN, {"-a", "-n", FirstFreeDisplayToTry(), "-s", "-screen 0 1024x768x24",
                                QCoreApplication::applicationFilePath(),
                                "--gtest_filter=ViewerScreensChild.*"});
    ASSERT_TRUE(child.waitForFinished(240000)) << "the child did not end";
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
    for (const char* name : {"essential", "tiled"}) {
        QImage image(dir.filePath(QString(name) + ".png"));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.width(), 1024) << name << ": the viewer does not fill the screen or runs past it";
        EXPECT_EQ(image.height(), 768) << name;
        QFile areas(dir.filePath(QString(name) + ".txt"));
        ASSERT_TRUE(areas.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(areas.readAll()).split(QChar('\n'));
        ASSERT_GE(lines.size(), 3);
        EXPECT_GE(ColoursIn(image, Rect(lines[0])), 4) << name << ": the toolbar band";
        EXPECT_GE(ColoursIn(image, Rect(lines[1])), 3) << name << ": the canvas is one flat colour";
        QRect explanation = Rect(lines[2]);
        EXPECT_TRUE(HasPixel(image, explanation, [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }))
            << name << ": no red in the explanation";
        EXPECT_TRUE(HasPixel(image, explanation, [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }))
            << name << ": no blue in the explanation";
        image.save(QString(KROD_SHOTS_KEPT) + "/K_ROD-" + name + ".png");
    }
    // The scroll bars show whole: no text of the explanation dropped across them.
    QImage clipped(dir.filePath("clipped.png"));
    ASSERT_FALSE(clipped.isNull());
    QFile bars(dir.filePath("clipped-bars.txt"));
    ASSERT_TRUE(bars.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(bars.readAll()).split(QChar('\n'), Qt::SkipEmptyParts))
        EXPECT_FALSE(HasPixel(clipped, Rect(line), [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }) ||
                     HasPixel(clipped, Rect(line), [](QColor c) { return c.blue() > 180 && c.red() < 90 && c.green() < 90; }))
            << "explanation text over a scroll bar at " << line.toStdString();
    clipped.save(QString(KROD_SHOTS_KEPT) + "/K_ROD-clipped.png");
}

class ViewerScreensChild : public QtViewerTest {
  protected:
    // The area of a widget in the grabbed frame, as "x y w h".
    QString AreaOf(QWidget* widget) {
        QMainWindow* window = qa::mainWindow(*kit);
        QPoint offset = window->geometry().topLeft() - window->frameGeometry().topLeft();
        QPoint at = widget->mapTo(window, QPoint(0, 0)) + offset;
        return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
    }
    QString AreaOf(frmDisplayNet& w, const pf::Control& c) {
        QWidget* canvas = qa::canvasOf(*kit, w);
        QMainWindow* window = qa::mainWindow(*kit);
        QPoint offset = window->geometry().topLeft() - window->frameGeometry().topLeft();
        QRect r = qa::rectOf(c).intersected(canvas->rect());
        QPoint at = canvas->mapTo(window, r.topLeft()) + offset;
        return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(r.width()).arg(r.height());
    }
    // The viewer on the screen and the toolkit idle, its last paint flushed.
    void Settle() {
        EXPECT_TRUE(QtWaitUntilExposed(qa::mainWindow(*kit))) << "the viewer is not on the screen";
        QtSettle();
    }
    void Shoot(const QString& dir, const char* name, frmDisplayNet& w) {
        Settle();
        ASSERT_TRUE(kit->grabMainWindow((dir + "/" + name + ".png").toStdString()));
        QFile areas(dir + "/" + name + ".txt");
        ASSERT_TRUE(areas.open(QIODevice::WriteOnly));
        QTextStream out(&areas);
        out << AreaOf(qa::mainWindow(*kit)->findChild<QToolBar*>()) << "\n"
            << AreaOf(w, w.Picture1) << "\n"
            << AreaOf(qa::widgetOf(*kit, w.rtbDSeparation)) << "\n";
    }
};

TEST_F(ViewerScreensChild, DrivesTheViewerAndShootsIt) {
    const char* dir = std::getenv("KROD_SCREENS_DIR");
    if (!dir) GTEST_SKIP() << "run by ViewerScreensGuiTest under a virtual X server";
    frmDisplayNet& w = openFile(TARVEK_NETS_DIR "/alarm.dne");
    ASSERT_GT(w.window.NumOfNodes, 30);
    // The first pair, in node order, whose smallest separating set is not empty.
    int X = 0, Y = 0;
    for (int i = 1; i <= w.window.NumOfNodes && !X; ++i)
        for (int j = i + 1; j <= w.window.NumOfNodes && !X; ++j) {
            NodeSet S;
            if (MinimalSeparatingSet(w.nodes(), i, j, S) && S.Count >= 2) X = i, Y = j;
        }
    ASSERT_NE(X, 0);
    press("SelectNodes");
    w.click(w.imgNode(X));
    w.click(w.imgNode(Y));
    press("MinD-Sep");
    ASSERT_FALSE(w.explanation().Text().empty());
    // On a 1024 x 768 screen the result frames are whole in the view, clear of the bars.
    QRect view = qa::rectOf(w.Picture1).adjusted(0, 0, -qa::rectOf(w.VScroll1).width(), -qa::rectOf(w.HScroll1).height());
    for (const pf::Control* frame : {&w.fraMinSets, &w.fraRtb})
        EXPECT_TRUE(view.contains(qa::rectOf(*frame))) << frame->name() << " is not whole in the view";
    Shoot(dir, "essential", w);

    // The explanation's frame dropped across the viewport's bottom right corner: its text
    // box is cut where the viewport ends and where the scroll bars cover the canvas.
    QWidget* canvas = qa::canvasOf(*kit, w);
    QWidget* text = qa::widgetOf(*kit, w.rtbDSeparation);
    ASSERT_TRUE(w.HScroll1.Visible && w.VScroll1.Visible);
    w.fraRtb.Left = w.Picture1.Width - 60 * 15;
    w.fraRtb.Top = w.Picture1.Height - 50 * 15;
    kit->refresh();
    Settle();
    ASSERT_TRUE(text->isVisible());
    QRegion shown = text->mask().translated(text->mapTo(canvas, QPoint(0, 0)));
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(QRegion(qa::rectOf(w.Picture1)).contains(shown.boundingRect()));
    for (const pf::Control* bar : {&w.HScroll1, &w.VScroll1})
        EXPECT_FALSE(shown.intersects(qa::rectOf(*bar))) << "the text box covers " << bar->name();
    Shoot(dir, "clipped", w);
    QFile bars(QString(dir) + "/clipped-bars.txt");
    ASSERT_TRUE(bars.open(QIODevice::WriteOnly));
    QTextStream out(&bars);
    for (const pf::Control* bar : {&w.HScroll1, &w.VScroll1})
        out << AreaOf(w, *bar) << "\n";
    bars.close();

    frmDisplayNet& second = openFile(TARVEK_NETS_DIR "/asia.dne");
    press("SelectNodes");
    second.click(second.imgNode(1));
    second.click(second.imgNode(8));
    press("MaxD-Sep");
    main->clickMenu("mnuTileHorizontal");
    kit->refresh();
    Shoot(dir, "tiled", second);
}

} // namespace
