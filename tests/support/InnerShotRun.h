// Screenshot tests in two runs: the outer test starts this same test program again on a
// virtual X server, running only its inner test, which shows the windows and writes the
// screenshot to the file named by an environment variable.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the inner test `filter` under `xvfb` with `shotvariable` naming the screenshot file
// in `dir`, and gives the image it wrote (null, with a failure added, when it did not).
inline QImage RunInnerShot(const char* xvfb, const char* filter, const char* shotvariable,
                           const QTemporaryDir& dir) {
    const QString shot = dir.filePath("shot.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(shotvariable, shot);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess program;
    program.setProcessEnvironment(env);
    const QString self = QFileInfo("/proc/self/exe").symLinkTarget();
    program.start(xvfb, {"-a", "-s", "-screen 0 1280x1024x24", self, QString("--gtest_filter=") + filter});
    if (!program.waitForFinished(120000)) {
        ADD_FAILURE() << "the program did not quit";
        return QImage();
    }
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardOutput().toStdString()
                                     << program.readAllStandardError().toStdString();
    QImage image(shot);
    if (image.isNull()) ADD_FAILURE() << "no screenshot written";
    return image;
}
