// The net-file classes on the desktop, asked of the desktop's own tool: after the program's
// -RegServer a net file is of the program's type and the program opens it by default; after
// -UnregServer neither holds. Everything lives in a private set of XDG folders.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

class DesktopClassesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) GTEST_SKIP() << "xdg-mime is not installed";
        ASSERT_TRUE(home.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_DIRS", "/usr/share");
        // The desktop's generic rules, whatever desktop the test runs under.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            env.remove(name);
    }
    // The program's or a tool's output, trimmed; "<failed>" when it did not run to a 0 exit.
    std::string Run(const QString& program, const QStringList& args) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, args);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return "<failed>";
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString();
    }
    std::string TypeOf(const char* name) {
        const QString file = home.filePath(name);
        QFile net(file);
        EXPECT_TRUE(net.open(QIODevice::WriteOnly));
        net.write("// ~->[DNET-1]->~\nbnet Empty {};\n");
        net.close();
        return Run("xdg-mime", {"query", "filetype", file});
    }
    std::string DefaultFor(const char* type) { return Run("xdg-mime", {"query", "default", type}); }

    QTemporaryDir home;
    QProcessEnvironment env;
};

TEST_F(DesktopClassesTest, RegServerMakesTheProgramOpenNetFilesAndUnregServerTakesThatAway) {
    EXPECT_EQ(DefaultFor("application/x-tarvek-dne"), "");

    ASSERT_NE(Run(TARVEK_PROGRAM, {"-RegServer"}), "<failed>");
    EXPECT_EQ(TypeOf("net.dne"), "application/x-tarvek-dne");
    EXPECT_EQ(TypeOf("net.dnet"), "application/x-tarvek-dnet");
    EXPECT_EQ(DefaultFor("application/x-tarvek-dne"), "Tarvek.desktop");
    EXPECT_EQ(DefaultFor("application/x-tarvek-dnet"), "Tarvek.desktop");

    ASSERT_NE(Run(TARVEK_PROGRAM, {"-UnregServer"}), "<failed>");
    EXPECT_EQ(DefaultFor("application/x-tarvek-dne"), "");
    EXPECT_NE(TypeOf("net.dne"), "application/x-tarvek-dne");
}

} // namespace
