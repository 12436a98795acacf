// Screenshot tests on a virtual X server: the program (or this same test program, running
// only its inner test) shows its windows and writes the screenshot to the file named by an
// environment variable.
#pragma once

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs `program` with `arguments` under `xvfb` with `shotvariable` naming the screenshot
// file in `dir`, and gives the image it wrote (null, with a failure added, when it did not).
inline QImage ShotOfRunOnScreen(const char* xvfb, const QString& program, const QStringList& arguments,
                                const char* shotvariable, const QTemporaryDir& dir) {
    const QString shot = dir.filePath("shot.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(shotvariable, shot);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(xvfb, QStringList{"-a", "-s", "-screen 0 1280x1024x24", program} + arguments);
    if (!run.waitForFinished(120000)) {
        ADD_FAILURE() << "the program did not quit";
        return QImage();
    }
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString() << run.readAllStandardError().toStdString();
    QImage image(shot);
    if (image.isNull()) ADD_FAILURE() << "no screenshot written";
    return image;
}

// Runs the inner test `filter` of this test program on the virtual screen.
inline QImage RunInnerShot(const char* xvfb, const char* filter, const char* shotvariable,
                           const QTemporaryDir& dir) {
    return ShotOfRunOnScreen(xvfb, QFileInfo("/proc/self/exe").symLinkTarget(),
                             {QString("--gtest_filter=") + filter}, shotvariable, dir);
}
