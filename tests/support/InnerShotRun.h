// Screenshot tests on a virtual X server: the program (or this same test program, running
// only its inner test) shows its windows and writes the screenshot to the file named by an
// environment variable.
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// Where xvfb-run's search for a free display starts: virtual servers started at once would
// each take the first free one and clash, so each test process starts at a number of its own.
inline QString FirstFreeDisplayToTry() { return QString::number(100 + QCoreApplication::applicationPid() % 800); }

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
    // A group of its own, so that a run that never ends is ended whole: xvfb-run, its server
    // and the program, none left behind to hold a display and the machine's time.
    run.setChildProcessModifier([] { ::setpgid(0, 0); });
    run.start(xvfb, QStringList{"-a", "-n", FirstFreeDisplayToTry(), "-s", "-screen 0 1280x1024x24", program} +
                        arguments);
    // A loaded machine may take minutes for a long run.
    if (!run.waitForFinished(600000)) {
        if (run.processId() > 0) ::kill(-static_cast<pid_t>(run.processId()), SIGKILL);
        run.waitForFinished(30000);
        ADD_FAILURE() << "the program did not quit\n" << run.readAllStandardOutput().toStdString()
                      << run.readAllStandardError().toStdString();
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
