// The program on a virtual X server: started on a net with TARVEK_SHOT it writes a
// screenshot of its frame, quits with 0, and names the net in its Messages text.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Judges a screenshot by counting distinct pixel values, since an area nothing was drawn in has
// one colour and text on a background has several. A child process gets its settings through the
// environment, and its output and image are read only after it has ended.
int coloursIn(const QImage& image, QRect area) {
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

TEST(ScreenshotGuiTest, TheFrameWithItsMenuBarIsOnScreen) {
    const char* xvfb = std::getenv("TARVEK_XVFB_RUN");
    if (!xvfb) GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString shot = dir.filePath("frame.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVEK_SHOT", shot);
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Keeps the user's own settings under the XDG config folder from shaping the frame, and the
    // run from changing them.
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess program;
    program.setProcessEnvironment(env);
    // With -a xvfb-run picks a free display number, so runs side by side do not collide.
    program.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", TARVEK_PROGRAM, TARVEK_NETS_DIR "/asia.dne"});
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program did not quit";
    QString out = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains("Net 'asia' read from")) << out.toStdString();

    QImage image(shot);
    ASSERT_FALSE(image.isNull()) << "no screenshot written";
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 480);
    EXPECT_GE(coloursIn(image, QRect(0, 0, image.width(), 18)), 3) << "the menu bar's texts";
    // The height loses the 40 rows skipped at the top, so a 480-high image is scanned over rows 40
    // to 479 and never past its end.
    QRect client(0, 40, image.width(), image.height() - 40);
    EXPECT_GE(coloursIn(image, client), 2) << "the client area is one flat colour";
    image.save(QString(TARVEK_SHOT_KEPT));
}

} // namespace
