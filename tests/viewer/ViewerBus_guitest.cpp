// The viewer driving the built Tarvek on a private session bus: this program runs itself
// again through with-bus.sh, where the child runs the viewer as main does (from a fresh
// working folder, starting the given Tarvek) and works on asia.dne, or runs it beside a
// Tarvek the person runs; then the real K_ROD runs with KROD_SHOT under a virtual X server
// of 1024 x 768 on a bus of its own, and its picture shows the viewer, not the Tarvek it
// started.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <optional>

#include <sys/types.h>

#include "Platform/Platform.h"
#include "Platform/Shell.h"
#include "Platform/automation/Dispatch.h"
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusExchange.h"
#include "Platform/qt/QtBackend.h"
#include "QtViewerFixture.h"
#include "Win_Face/COMFace/ComIds.h"
#include "support/InnerShotRun.h"
#include "viewer/ApplicationOnBus.h"
#include "viewer/model/DSeparation.h"

namespace {

QProcess* RunWithBus(const QStringList& command, const QProcessEnvironment& env) {
    auto* process = new QProcess;
    process->setProcessEnvironment(env);
    process->start(WITH_BUS, command);
    return process;
}

// Runs the child cases `filter` picks on a bus of their own; true when they ended well.
void RunChild(const QString& filter, QTemporaryDir& dir, const QProcessEnvironment& base) {
    QProcessEnvironment env = base;
    env.insert("KROD_BUS_REPORT", dir.filePath("report.txt"));
    std::unique_ptr<QProcess> child(
        RunWithBus({QCoreApplication::applicationFilePath(), "--gtest_filter=" + filter}, env));
    ASSERT_TRUE(child->waitForFinished(240000)) << "the child did not end";
    ASSERT_EQ(child->exitCode(), 0) << child->readAllStandardOutput().toStdString()
                                    << child->readAllStandardError().toStdString();
    QFile report(dir.filePath("report.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << child->readAllStandardOutput().toStdString();
    ASSERT_EQ(report.readAll().toStdString(), "ok");
}

// An Application object of the Tarvek that owns `service`, made by this client.
class ApplicationAt {
  public:
    explicit ApplicationAt(const std::string& service) {
        EXPECT_FALSE(platform::failed(platform::createRemoteAt(service, comids_fc::CLSID_Application,
                                                               comids_fc::IID_IApplication, made_)))
            << "no Application at " << service;
    }
    // Whether its frame shows; none when the call failed (the program has gone).
    std::optional<bool> visible() { return get("Visible"); }
    void quit() {
        platform::Value ignored;
        if (auto* remote = dynamic_cast<platform::RemoteObject*>(made_.get()))
            remote->invoke("Quit", platform::Method, {}, ignored);
    }

  private:
    std::optional<bool> get(const char* property) {
        auto* remote = dynamic_cast<platform::RemoteObject*>(made_.get());
        platform::Value value;
        if (!remote || platform::failed(remote->invoke(property, platform::Get, {}, value))) return std::nullopt;
        return value.isTrue();
    }
    platform::ObjectRef made_;
};

// Tarvek as the person starts it, with its frame on the screen and the common bus name; at
// the end it is quit (killed, should it not go), so that no case leaves it running.
class PersonsTarvek {
  public:
    PersonsTarvek() : pid_(platform::startProgram(TARVEK_PROGRAM, {})) {
        if (pid_ && platform::waitForBusName(comids_fc::BUS_NAME, 60000))
            application.emplace(comids_fc::BUS_NAME);
    }
    ~PersonsTarvek() {
        if (application) application->quit();
        if (pid_ && !platform::waitForBusName(comids_fc::BUS_NAME, 60000, true)) ::kill(static_cast<pid_t>(*pid_), SIGKILL);
    }
    bool started() const { return application.has_value(); }
    std::optional<ApplicationAt> application;

  private:
    std::optional<int64_t> pid_;
};

void ReportOk(const char* path) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("ok"); // reached only when every step before held
}

TEST(ViewerBusGuiTest, TheViewerStartsDrivesAndEndsTarvek) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    ASSERT_NO_FATAL_FAILURE(RunChild("ViewerBusChild.RunsTheViewerAgainstTheBuiltTarvek", dir, env));

    // The real program under both: it exits 0, leaves its picture and no Tarvek.
    if (std::string(KROD_XVFB_RUN).empty()) GTEST_SKIP() << "xvfb-run is not installed";
    QString shot = dir.filePath("krod.png");
    env.insert("KROD_SHOT", shot);
    QDir(dir.path()).mkdir("work");
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.filePath("work"));
    // After K_ROD, no name of Tarvek's may keep an owner: its own Tarvek has quit (99 when it
    // never does). Both programs are on the X server (the bus script makes Qt offscreen).
    const char* script =
        "QT_QPA_PLATFORM=xcb \"$0\"; s=$?; for i in $(seq 60); do "
        "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
        "org.freedesktop.DBus.ListNames | grep -q 'org.tarvek.Tarvek' || exit $s; "
        "sleep 1; done; exit 99";
    program.start(WITH_BUS, {KROD_XVFB_RUN, "-a", "-n", FirstFreeDisplayToTry(), "-s", "-screen 0 1024x768x24", "sh",
                             "-c", script, KROD_PROGRAM});
    ASSERT_TRUE(program.waitForFinished(180000)) << "K_ROD did not end";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The picture is the viewer filling the screen: below its toolbar the empty workspace,
    // with no window of the Tarvek it started and hid (on a bare X server nothing would
    // iconify a minimised one).
    QImage picture(shot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(1024, 768));
    QSet<QRgb> workspace;
    for (int y = 150; y < picture.height() - 20; y += 5)
        for (int x = 0; x < picture.width() - 20; x += 5)
            workspace.insert(picture.pixel(x, y));
    EXPECT_LE(workspace.size(), 2) << "another window covers the viewer's workspace";
    picture.save(QString(KROD_SHOTS_KEPT) + "/K_ROD-started.png");
}

int viewerArgc = 1;
char viewerName[] = "K_ROD";
char* viewerArgv[] = {viewerName, nullptr};

class ViewerBusChild : public ::testing::Test {
  protected:
    ViewerBusChild() : before(std::filesystem::current_path()) { std::filesystem::current_path(work.path()); }
    ~ViewerBusChild() override { std::filesystem::current_path(before); }
    // Run by ViewerBusGuiTest: the file to report to, with the platform and the bus client
    // started as the viewer's main starts them. Else null.
    static const char* startedAsTheViewer() {
        const char* reportPath = std::getenv("KROD_BUS_REPORT");
        if (!reportPath) return nullptr;
        platform::startPlatform(platform::makeQtBackend(viewerArgc, viewerArgv), viewerArgc, viewerArgv);
        EXPECT_TRUE(platform::startBusClient(viewerArgc, viewerArgv));
        return reportPath;
    }
    std::filesystem::path before;
    TempDir work;
};

// The viewer as its main runs it, loaded: it has started its Tarvek, or says why not.
struct LoadedViewer {
    LoadedViewer() : kit(withPictures()), main(application, TARVEK_PROGRAM, services) {
        kit->show(main);
        main.onLoad();
    }
    static std::unique_ptr<platform::forms::QtToolkit> withPictures() {
        auto made = platform::forms::QtToolkit::make(viewerArgc, viewerArgv);
        made->addPictures(ViewerPictures());
        return made;
    }
    std::string why() const { return answerer.boxTexts.empty() ? "" : answerer.boxTexts[0]; }

    std::unique_ptr<platform::forms::QtToolkit> kit;
    DialogAnswerer answerer;
    ApplicationOnBus application;
    FormsViewerServices services;
    mdiMain main;
};

TEST_F(ViewerBusChild, RunsTheViewerAgainstTheBuiltTarvek) {
    const char* reportPath = startedAsTheViewer();
    if (!reportPath) GTEST_SKIP() << "run by ViewerBusGuiTest on a private bus";
    ASSERT_FALSE(platform::busNameHasOwner(comids_fc::BUS_NAME));
    {
        LoadedViewer viewer;
        auto& [kit, answerer, application, services, main] = viewer;
        ASSERT_TRUE(main.applicationStarted) << viewer.why();
        EXPECT_TRUE(platform::busNameHasOwner(application.busName())) << "Tarvek does not own the viewer's name";
        EXPECT_FALSE(platform::busNameHasOwner(comids_fc::BUS_NAME)) << "the viewer's Tarvek took the common name";
        EXPECT_FALSE(platform::busNameHasOwner(std::string(platform::EXCHANGE_BUS_PREFIX) + "Tarvek"))
            << "the viewer's Tarvek offers the exchange service to other programs";
        {
            // A second look at the application: it is hidden.
            ApplicationAt own(application.busName());
            EXPECT_EQ(own.visible(), false);
        }

        answerer.paths.push_back(TARVEK_NETS_DIR "/asia.dne");
        main.clickMenu("mnuOpen");
        kit->refresh();
        frmDisplayNet* w = main.activeNet();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->window.NumOfNodes, 8);
        int X = 0, Y = 0;
        for (int i = 1; i <= 8 && !X; ++i)
            for (int j = i + 1; j <= 8 && !X; ++j) {
                NodeSet S;
                if (MinimalSeparatingSet(w->nodes(), i, j, S) && S.Count > 0) X = i, Y = j;
            }
        ASSERT_NE(X, 0);
        main.toolbar.click(main.toolbar.byKey("SelectNodes")->Index);
        w->click(w->imgNode(Y));
        w->click(w->imgNode(X));
        main.toolbar.click(main.toolbar.byKey("MinD-Sep")->Index);
        const std::string& text = w->explanation().Text();
        EXPECT_EQ(text.rfind("IF the value of: <", 0), 0u) << text;
        EXPECT_NE(text.find("knowing the value of <" + w->nodes()[X].Label + "> WILL NOT CHANGE the belief about the value of <" +
                            w->nodes()[Y].Label + "> and vice versa."),
                  std::string::npos)
            << text;
        EXPECT_GT(w->lstMinSets.ListCount(), 0);
        EXPECT_TRUE(w->fraMinSets.Visible);

        main.nmuExit_Click();
        EXPECT_TRUE(main.ended);
        EXPECT_TRUE(platform::waitForBusName(application.busName(), 60000, true)) << "Tarvek did not quit";
    }
    platform::stopPlatform();
    ReportOk(reportPath);
}

TEST(ViewerBusGuiTest, TheViewerLeavesTheTarvekThePersonRunsAsItWas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_NO_FATAL_FAILURE(
        RunChild("ViewerBusChild.LeavesTheTarvekThePersonRunsAsItWas", dir, QProcessEnvironment::systemEnvironment()));
}

// The person works in Tarvek when the viewer starts: the viewer starts a Tarvek of its own
// and hides and quits only that one; the person's stays on the screen and runs on.
TEST_F(ViewerBusChild, LeavesTheTarvekThePersonRunsAsItWas) {
    const char* reportPath = startedAsTheViewer();
    if (!reportPath) GTEST_SKIP() << "run by ViewerBusGuiTest on a private bus";
    {
        PersonsTarvek person;
        ASSERT_TRUE(person.started());
        ASSERT_EQ(person.application->visible(), true);
        LoadedViewer viewer;
        ApplicationOnBus& application = viewer.application;
        ASSERT_TRUE(viewer.main.applicationStarted) << viewer.why();
        EXPECT_TRUE(platform::busNameHasOwner(application.busName())) << "the viewer has no Tarvek of its own";
        EXPECT_EQ(ApplicationAt(application.busName()).visible(), false) << "the viewer's own Tarvek shows";
        EXPECT_EQ(person.application->visible(), true) << "the viewer hid the person's Tarvek";
        viewer.main.nmuExit_Click();
        EXPECT_TRUE(platform::waitForBusName(application.busName(), 60000, true)) << "the viewer's Tarvek runs on";
        EXPECT_EQ(person.application->visible(), true) << "the person's Tarvek went";
    }
    platform::stopPlatform();
    ReportOk(reportPath);
}

} // namespace
