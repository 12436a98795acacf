// The person at the program and a bus client at once: the program on the Qt backend serves a
// private session bus (run through tests/support/with-bus.sh), a client in a process of its
// own (tests/App/person_client.py) calls it while a question, a menu, a dialog or an
// editor waits on the person, and then the person answers. Nothing a modal is about may be
// freed under it, a refused call says why, a modeless window follows or refuses the client's
// change, and a quit asked meanwhile ends the program once the person has answered.

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Net_Edit/NetWindow.h"
#include "Net_Edit/NodeDialog.h"
#include "Net_Edit/ProbEditWindow.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/ProbEditTable.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewDialogs.h"
#include "ViewModel/ViewDisplay.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Draw.h"
#include "Platform/Window.h"
#include "Platform/automation/LocalServer.h"
#include "Platform/bus/Bus.h"
#include "Platform/bus/BusExchange.h"
#include "Platform/exchange/Exchange.h"
#include "Platform/qt/QtSurface.h"
#include "App/FrameProc.h"
#include "Face/CommandNumbers.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/Graphics.h"
#include "Win_Face/TextEditors.h"
#include "NetModel/NodeGroups.h"
#include "support/NetText.h"
#include "support/ProgramRun.h"
#include "support/qt/MousePlayer.h"
#include "support/qt/ProgramSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int32_t BELIEF_BARS = 850, LABEL_BOXES = 835;

// The program as main runs it, serving the bus and the exchange; `act` runs once it has
// started, and then the program closes as by its close box, with nothing asked, unless
// `act` ended it itself.
int RunTarvekServing(std::function<void()> act, bool thenClose = true) {
    platform::useServerTransport(platform::makeBusTransport());
    platform::useExchangeTransport(platform::makeBusExchangeTransport());
    const int code = thenClose ? RunTarvekWith(std::move(act)) : RunTarvekStartingWith(std::move(act));
    platform::useExchangeTransport(nullptr);
    platform::useServerTransport(nullptr);
    return code;
}

// The client process. A request is written at once; its answer ("ok ..." or "error ...") is
// read once it has come, which takes the program's queue running meanwhile, in whatever
// loop runs it.
class Client {
  public:
    Client() {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(SYSTEM_PYTHON3, {TEST_SOURCE_FOLDER "/person_client.py"});
        EXPECT_TRUE(process_.waitForStarted()) << "the client did not start";
    }
    // The client ends once its requests end; it makes no call then, so waiting for it
    // needs no loop of the program.
    ~Client() {
        process_.closeWriteChannel();
        EXPECT_TRUE(process_.waitForFinished(60000)) << "the client did not end";
    }
    void send(const std::string& request) { process_.write((request + "\n").c_str()); }
    std::optional<std::string> answer() {
        if (!process_.canReadLine()) return std::nullopt;
        return process_.readLine().trimmed().toStdString();
    }
    // A request answered while the main loop runs.
    std::string ask(const std::string& request) {
        send(request);
        std::optional<std::string> got;
        EXPECT_TRUE(SettleUntil([&] { return bool(got = answer()); })) << "no answer to " << request;
        return got.value_or("");
    }

  private:
    QProcess process_;
};

// The modal widget that waits on the person now: a box or dialog, else an open menu.
QWidget* waitingModal() {
    if (QWidget* menu = QApplication::activePopupWidget()) return menu;
    return QApplication::activeModalWidget();
}

// What the client does while one modal waits, and how the person answers it; the answers
// the client got are kept in order. It all runs from a timer of the modal's own loop.
struct WhileWaiting {
    std::string shows;                     // a text the modal shows, or "" for an open menu
    std::vector<std::string> requests;     // the client's, one after the other
    std::function<void(QWidget*)> answer;  // the person's
    // The person answers once it holds (the modal shows what the client's calls changed).
    std::function<bool(QWidget*)> ready = [](QWidget*) { return true; };
};

std::string textOf(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) return box->text().toStdString();
    std::string all = modal->windowTitle().toStdString() + "\n";
    for (QObject* child : modal->findChildren<QObject*>())
        if (QVariant text = child->property("text"); text.isValid()) all += text.toString().toStdString() + "\n";
    return all;
}

class Modals {
  public:
    Modals(Client& client, std::vector<WhileWaiting> steps) : client_(client), steps_(std::move(steps)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { step(); });
        poll_.start(20);
    }
    bool done() const { return next_ == steps_.size(); }
    std::vector<std::string> answers;

  private:
    void step() {
        if (done()) return;
        QWidget* modal = waitingModal();
        const WhileWaiting& now = steps_[next_];
        // A prompt's dialog may ask again with a new text: it is answered once per text.
        if (!modal || !modal->isVisible() || modal->property("answered").toString().toStdString() == textOf(modal))
            return;
        const bool menu = qobject_cast<QMenu*>(modal) != nullptr;
        if (now.shows.empty() ? !menu : textOf(modal).find(now.shows) == std::string::npos) return;
        if (waiting_) {
            std::optional<std::string> got = client_.answer();
            if (!got) return;
            answers.push_back(*got);
            waiting_ = false;
        }
        if (sent_ < now.requests.size()) {
            client_.send(now.requests[sent_++]);
            waiting_ = true;
            return;
        }
        if (!now.ready(modal) && !readyGivenUp()) return;
        sent_ = 0;
        readySince_ = -1;
        ++next_;
        shoot();
        modal->setProperty("answered", QString::fromStdString(textOf(modal)));
        now.answer(modal);
    }

    // Run on a virtual X server with TARVEK_SHOTS naming a folder, the screen as the person
    // sees it before answering, one picture per modal.
    static void shoot() {
        static int count = 0;
        const char* folder = std::getenv("TARVEK_SHOTS");
        if (!folder || !QGuiApplication::primaryScreen()) return;
        const QString file = QString("%1/modal-%2.png").arg(folder).arg(++count);
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
    }

    // A modal that never shows what the client changed is answered all the same, within a
    // generous limit of the program's clock, so that the case fails instead of hanging.
    bool readyGivenUp() {
        const int64_t now = platform::tickCount();
        if (readySince_ < 0) readySince_ = now;
        if (now - readySince_ < 60000) return false;
        ADD_FAILURE() << "the modal never showed what the client's calls changed";
        return true;
    }

    Client& client_;
    std::vector<WhileWaiting> steps_;
    int64_t readySince_ = -1;
    size_t next_ = 0, sent_ = 0;
    bool waiting_ = false;
    QTimer poll_;
};

std::function<void(QWidget*)> clicking(const char* label) {
    return [label](QWidget* modal) {
        for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
            if (b->text().remove('&') == label) return b->click();
        ADD_FAILURE() << "no button " << label << " in " << textOf(modal);
    };
}

std::function<void(QWidget*)> picking(const char* entry) {
    return [entry](QWidget* modal) {
        auto* menu = static_cast<QMenu*>(modal);
        for (QAction* a : menu->actions())
            if (a->text().remove('&') == entry) {
                a->trigger();
                return (void)menu->close();
            }
        ADD_FAILURE() << "no menu entry " << entry;
        menu->close();
    };
}

bnet* netNamed(const char* name) {
    for (bnet* net : NetsOfWindows_vn())
        if (net->name && std::strcmp(net->name, name) == 0) return net;
    return nullptr;
}

vnet* viewOf(const char* name) {
    bnet* net = netNamed(name);
    return net && net->visnet && net->visnet->count > 0 ? net->visnet->items[0] : nullptr;
}

std::string messagesText() {
    flushmessages_sy(env_sy);
    texteditor_fc* messages = EditorOfWindow_fc(MessagesWindow__fc);
    char* text = messages ? GetEditorText_fc(messages, false) : nullptr;
    std::string all = text ? text : "";
    freemem_ut(text);
    return all;
}

bool starts(const std::string& text, const char* with) { return text.rfind(with, 0) == 0; }

const QWidget* frameWidget() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

// A command as the menu sends it to a window, run by the program's own loop as the person's
// pick would be.
void commandTo(platform::WindowId hwnd, int32_t id) {
    platform::postTo(hwnd, platform::Message{{}, platform::Msg::Command,
                                             platform::CommandP{id, 0, {}, platform::Source::Menu}, 0, {}});
}

void command(const vnet* view, int32_t id) { commandTo(view->Window->hwnd, id); }

// A fresh copy of asia in a folder of its own, which a save may write over.
class AsiaCopy {
  public:
    AsiaCopy() {
        std::filesystem::copy_file(TEST_SOURCE_FOLDER "/../fixtures/nets/asia.dne", path());
    }
    std::string path() const { return (std::filesystem::path(folder_.path().toStdString()) / "asia.dne").string(); }
    std::string folder() const { return folder_.path().toStdString(); }

  private:
    QTemporaryDir folder_;
};

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ---- The program, a client and asia

// Each case: the program serving the bus, a client process, and asia read by the client
// from a copy of its own into a window. The person then starts what waits on them, the
// client calls while it waits, and the person answers.
class PersonAndClient : public ::testing::Test {
  protected:
    // Runs `act` in the program with the client and asia's view; the program closes after it
    // unless `thenClose` is false (the case ends the program itself).
    void serve(const std::function<void(Client&, vnet* asia)>& act, bool thenClose = true) {
        QuitUnlessDoneWithin giveUp(240000);
        EXPECT_EQ(RunTarvekServing([&] {
            Client client;
            ASSERT_EQ(client.ask("read\t" + asia.path()), "ok asia");
            Settle();
            vnet* view = viewOf("asia");
            ASSERT_NE(view, nullptr) << "asia has no window";
            act(client, view);
        }, thenClose), 0);
    }

    // The person `opens` what waits; each step's requests run while its modal waits, and the
    // person answers it. The client's answers, in order.
    static std::vector<std::string> whileWaiting(Client& client, std::vector<WhileWaiting> steps,
                                                 const std::function<void()>& opens) {
        Modals modals(client, std::move(steps));
        opens();
        EXPECT_TRUE(SettleUntil([&] { return modals.done() && !QApplication::activePopupWidget(); }))
            << "a modal was not answered";
        if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        return modals.answers;
    }

    AsiaCopy asia;
};

constexpr const char* BUSY = "Tarvek.BNet.1: BNet.Delete: Net 'asia' is in use by a question Tarvek is asking";

// ---- Questions about closing a net

struct CloseCase {
    const char* name;
    bool asksDisplayInformation;  // the save asks a second question
    std::vector<const char*> answers;
    bool saved; // and its window gone
};

class ClosingQuestions : public PersonAndClient, public ::testing::WithParamInterface<CloseCase> {};

// While each question waits, the client deletes the net: refused, with what holds it; the
// person's answer then ends as it would have, the window gone and the net freed with it.
// The refusal is the call's: the save the person is making does not take it for its own.
TEST_P(ClosingQuestions, ANetDeletedWhileAQuestionWaitsIsRefusedAndTheAnswerStands) {
    const CloseCase& c = GetParam();
    const auto before = std::filesystem::last_write_time(asia.path());
    serve([&](Client& client, vnet* view) {
        ASSERT_TRUE(starts(client.ask("put\tsmoking\ttitle\tSmoker"), "ok"));
        view->filehasvis = !c.asksDisplayInformation;
        std::vector<WhileWaiting> steps;
        const char* shows[] = {"Save changes", "include the display information"};
        for (size_t i = 0; i < c.answers.size(); ++i)
            steps.push_back({shows[i], {"net\tDelete"}, clicking(c.answers[i])});
        for (const std::string& got : whileWaiting(client, steps, [&] { CloseChildProc_fc(view->Window->hwnd); }))
            EXPECT_NE(got.find(BUSY), std::string::npos) << got;
        EXPECT_EQ(netNamed("asia"), nullptr) << "the window stayed";
        EXPECT_TRUE(starts(client.ask("net\tDelete"), "error ")); // the net went with its window
    });
    EXPECT_EQ(std::filesystem::last_write_time(asia.path()) != before, c.saved);
    // The person's change is in the file written (a save replaces the old file only with one
    // that reads back whole).
    if (c.saved) {
        EXPECT_NE(fileText(asia.path()).find("title = \"Smoker\""), std::string::npos);
    }
    for (const auto& entry : std::filesystem::directory_iterator(asia.folder()))
        EXPECT_EQ(entry.path().filename(), "asia.dne") << "left behind: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingQuestions,
                         ::testing::Values(CloseCase{"Discard", false, {"Discard"}, false},
                                           CloseCase{"Save", false, {"Save"}, true},
                                           CloseCase{"SaveAskingForDisplayInformation", true, {"Save", "Yes"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Quit asked while a question waits: no second question on top, and the program ends
// once the person has answered

// Counts every box that shows a text, as it shows, whether or not anybody answers it: a box
// put on top of another and then destroyed with the frame is counted too. A box after the
// first is answered with `extra` (Cancel unless said), so that a case that fails still ends.
class BoxesShown : public QObject {
  public:
    BoxesShown(const char* text, int& count, const char* extra = "Cancel") : text_(text), extra_(extra), count_(count) {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* box = qobject_cast<QDialog*>(object);
        if (event->type() != QEvent::Show || !box || textOf(box).find(text_) == std::string::npos) return false;
        if (++count_ > 1) QTimer::singleShot(0, box, [box, extra = extra_] { clicking(extra)(box); });
        return false;
    }

  private:
    std::string text_;
    const char* extra_;
    int& count_;
};

struct QuitCase {
    const char* name;
    const char* answer;
    bool quits;  // else the program runs on with the net, changed
    bool asksDisplayInformation = false; // the save asks a second question
};

class QuitWhileAsked : public PersonAndClient, public ::testing::WithParamInterface<QuitCase> {};

// The client's Quit comes while the person is asked whether to save the net of a window
// being closed. Only that one question ever shows: Save or Discard close the window and
// then end the program; Cancel keeps the window and its net, and the quit with them.
TEST_P(QuitWhileAsked, QuitDuringTheSaveQuestionEndsTheProgramOnceAnsweredAndNeverAsksTwice) {
    const QuitCase& c = GetParam();
    int saveQuestions = 0;
    serve([&](Client& client, vnet* view) {
        BoxesShown watching("Save changes", saveQuestions);
        ASSERT_TRUE(starts(client.ask("put\tsmoking\ttitle\tSmoker"), "ok"));
        view->filehasvis = !c.asksDisplayInformation;
        std::vector<WhileWaiting> steps{{"Save changes", {"app\tQuit"}, clicking(c.answer)}};
        if (c.asksDisplayInformation) steps.push_back({"include the display information", {}, clicking("Yes")});
        const auto answers = whileWaiting(client, steps, [&] { CloseChildProc_fc(view->Window->hwnd); });
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(starts(answers[0], "ok")) << answers[0];
        if (c.quits) {
            EXPECT_TRUE(SettleUntil([] { return !frameWidget(); })) << "the program runs on";
            return;
        }
        // Whatever the quit left queued has run once the client's next call is answered.
        EXPECT_TRUE(starts(client.ask("get\tVersionString"), "ok"));
        EXPECT_NE(frameWidget(), nullptr) << "the program ended";
        ASSERT_EQ(viewOf("asia"), view) << "the window went";
        EXPECT_TRUE(view->rlnet->IsModified());
    }, !c.quits);
    EXPECT_EQ(saveQuestions, 1) << "the Save question was asked again";
    if (std::string(c.answer) == "Save") {
        EXPECT_NE(fileText(asia.path()).find("title = \"Smoker\""), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuitWhileAsked,
                         ::testing::Values(QuitCase{"Save", "Save", true}, QuitCase{"Discard", "Discard", true},
                                           QuitCase{"Cancel", "Cancel", false},
                                           QuitCase{"SaveAskingForDisplayInformation", "Save", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

using QuitWhileLayoutAsks = PersonAndClient;

// The quit comes at Layout's first question; Layout goes on to its second question and lays
// the net out until the person halts it. The quit waits for the whole command: nothing
// closes the window under the layout, and then the program ends as Exit ends it, asking
// about the moved nodes.
TEST_F(QuitWhileLayoutAsks, QuitDuringLayoutsQuestionsWaitsForTheWholeLayoutAndThenEndsTheProgram) {
    serve([&](Client& client, vnet* view) {
        QWidget* canvas = platform::qt::surfaceOf(view->Window->hwnd)->widget();
        QTimer halt;
        QObject::connect(&halt, &QTimer::timeout, [canvas] {
            PostCtrlPress(canvas, {5, 5});
            PostCtrlRelease(canvas, {5, 5});
        });
        const auto answers = whileWaiting(client,
                                          {{"Continue?", {"app\tQuit"}, clicking("Yes")},
                                           {"start fresh?", {"get\tVersionString"}, [&](QWidget* w) {
                                                clicking("No")(w);
                                                halt.start(200);
                                            }},
                                           {"Halt current operation?", {}, [&](QWidget* w) {
                                                halt.stop();
                                                clicking("Yes")(w);
                                            }},
                                           {"Save changes", {}, clicking("Discard")}},
                                          [&] { command(view, cmd::Layout); });
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_TRUE(starts(answers[0], "ok")) << answers[0];
        EXPECT_TRUE(starts(answers[1], "ok 2.06")) << answers[1]; // the program still serves
        EXPECT_TRUE(SettleUntil([] { return !frameWidget(); })) << "the program runs on";
    }, false);
}

// ---- An error box the person raised: the table editor's refusal of a row

// The node's table editor, opened.
void openTable(bnode* node, ProbEdit*& ed) {
    ASSERT_NE(node, nullptr);
    OpenProbEdit_vn(node);
    Settle();
    ed = static_cast<ProbEdit*>(FindViewDialog_vn(DialogViewOf_vn(node), node, PROBEDIT_TYPE));
    ASSERT_NE(ed, nullptr);
}

// The same, with its first cell edited to 30% and not applied.
void openEditedTable(bnode* node, ProbEdit*& ed) {
    ASSERT_NO_FATAL_FAILURE(openTable(node, ed));
    ASSERT_TRUE(EndCellEdit_vn(ed, 0, 0, "30"));
}

// An edit of tuberculosis's table whose row does not sum to 1, applied: the box that says so
// waits on the person until `answered` runs after it.
std::function<void()> rowSumBox(const std::function<void(ProbEdit*)>& answered) {
    return [answered] {
        bnode* tub = FindNodeNamed_bn("tuberculosis", netNamed("asia"));
        ProbEdit* ed = nullptr;
        ASSERT_NO_FATAL_FAILURE(openEditedTable(tub, ed));
        EXPECT_FALSE(ApplyProbEdit_vn(ed, tub, false));
        answered(ed);
    };
}

constexpr const char* ROW_SUM = "ow sum of probabilities isn't 1 (100%)"; // "Row", as the box shows it

using ErrorBox = PersonAndClient;

// A client unrelated to the box calls: it gets its own answers, none of them the box's
// report, and its Quit comes once the box is answered; the box still shows its report.
TEST_F(ErrorBox, AnUnrelatedClientsCallsAnswerForThemselvesAndItsQuitComesAfterTheBox) {
    serve([&](Client& client, vnet*) {
        ASSERT_EQ(client.ask("new\tother"), "ok other");
        std::string boxText;
        const auto answers = whileWaiting(client, {{ROW_SUM, {"get\tVersionString", "net\tDelete", "app\tQuit"},
                                                    [&](QWidget* w) {
                                                        boxText = textOf(w);
                                                        clicking("OK")(w);
                                                    }}},
                                          rowSumBox([](ProbEdit* ed) { CloseProbEdit_vn(ed, false); }));
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_TRUE(starts(answers[0], "ok 2.06")) << answers[0];
        EXPECT_TRUE(starts(answers[1], "ok")) << answers[1];
        EXPECT_TRUE(starts(answers[2], "ok")) << answers[2];
        EXPECT_NE(boxText.find(ROW_SUM), std::string::npos) << boxText;
        EXPECT_EQ(netNamed("other"), nullptr);
        EXPECT_TRUE(SettleUntil([] { return !frameWidget(); })) << "the program runs on";
    }, false);
}

// A net a client makes gets a window, which queues its first messages; the client deletes
// the net before the person answers the box, and the window's messages find it gone.
TEST_F(ErrorBox, ANetMadeAndDeletedWhileTheBoxWaitsLeavesNothingToReadItsWindow) {
    serve([&](Client& client, vnet* view) {
        const auto answers = whileWaiting(client, {{ROW_SUM, {"new\tmade", "net\tDelete"}, clicking("OK")}},
                                          rowSumBox([](ProbEdit* ed) { CloseProbEdit_vn(ed, false); }));
        Settle();
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0], "ok made");
        EXPECT_TRUE(starts(answers[1], "ok")) << answers[1];
        EXPECT_EQ(netNamed("made"), nullptr);
        EXPECT_EQ(viewOf("asia"), view);
    });
}

// The editor's own refusal of a cell's text waits while a client deletes the editor's net:
// the editor never blocks a client, so the Delete runs and the editor goes with its net;
// nothing reads the freed editor once the box is answered, and the server serves on.
TEST_F(ErrorBox, ANetDeletedWhileItsTableEditorRefusesACellLeavesNothingToReadTheEditor) {
    serve([&](Client& client, vnet*) {
        const auto answers = whileWaiting(client, {{"is not a valid number", {"net\tDelete"}, clicking("OK")}}, [] {
            ProbEdit* ed = nullptr;
            ASSERT_NO_FATAL_FAILURE(openTable(FindNodeNamed_bn("tuberculosis", netNamed("asia")), ed));
            EXPECT_FALSE(EndCellEdit_vn(ed, 0, 0, "abc"));
        });
        Settle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(starts(answers[0], "ok")) << answers[0];
        EXPECT_EQ(netNamed("asia"), nullptr);
        EXPECT_TRUE(starts(client.ask("get\tVersionString"), "ok 2.06"));
    });
}

// ---- Layout's questions

using LayoutQuestions = PersonAndClient;

// The net is held through both questions: a Delete is refused, and so is a node's, so the
// layout goes on with every node it gathered.
TEST_F(LayoutQuestions, ANetDeletedWhileLayoutAsksIsRefusedAndTheLayoutRunsOnWhatIsLeft) {
    serve([&](Client& client, vnet* view) {
        // The layout runs until the person halts it, as with Ctrl and a click.
        QWidget* canvas = platform::qt::surfaceOf(view->Window->hwnd)->widget();
        QTimer halt;
        QObject::connect(&halt, &QTimer::timeout, [canvas] {
            PostCtrlPress(canvas, {5, 5});
            PostCtrlRelease(canvas, {5, 5});
        });
        const auto answers =
            whileWaiting(client,
                         {{"Continue?", {"net\tDelete"}, clicking("Yes")},
                          {"start fresh?", {"net\tDelete", "node\ttuberculosis\tDelete"}, [&](QWidget* w) {
                               clicking("No")(w);
                               halt.start(200);
                           }},
                          {"Halt current operation?", {}, [&](QWidget* w) {
                               halt.stop();
                               clicking("Yes")(w);
                           }}},
                         [&] {
                             RelayoutCommand_vn(view);
                             halt.stop();
                         });
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_NE(answers[0].find(BUSY), std::string::npos) << answers[0];
        EXPECT_NE(answers[1].find(BUSY), std::string::npos) << answers[1];
        EXPECT_NE(answers[2].find("BNode.Delete: Net 'asia' is in use by a question"), std::string::npos) << answers[2];
        EXPECT_EQ(view, viewOf("asia"));
        EXPECT_NE(FindNodeNamed_bn("tuberculosis", netNamed("asia")), nullptr);
        EXPECT_TRUE(starts(client.ask("net\tDelete"), "ok")); // once answered
    });
}

// ---- The finding menu of a node

// A right press on the middle of the node, as the toolkit posts it.
void rightPress(vnet* view, const vnode* vnd) {
    platform::Point p{vnd->center.x, (vnd->bounds.top + vnd->bounds.bottom) / 2};
    if (view->Window && view->Window->grc) p = platform::toDevice(view->Window->grc->hdc, p);
    QWidget* canvas = platform::qt::surfaceOf(view->Window->hwnd)->widget();
    const QPointF local(p.x, p.y);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(canvas, new QMouseEvent(type, local, canvas->mapToGlobal(local), Qt::RightButton,
                                                            type == QEvent::MouseButtonPress ? Qt::RightButton
                                                                                             : Qt::NoButton,
                                                            Qt::NoModifier));
}

class FindingMenu : public PersonAndClient, public ::testing::WithParamInterface<int32_t> {};

// While the menu is open the client can neither delete the node nor free its net, by member
// or by text call, nor enter a finding into it. The person's pick is then entered into the
// live node.
TEST_P(FindingMenu, ANodeOrNetFreedWhileItsMenuIsOpenIsRefusedAndThePickIsEntered) {
    serve([&](Client& client, vnet* view) {
        SetDisplayCommand_vn(view, GetParam());
        Settle();
        bnode* smoking = FindNodeNamed_bn("smoking", view->rlnet);
        ASSERT_NE(smoking, nullptr);
        const WhileWaiting menu{"",
                                {"net\tDelete", "node\tsmoking\tDelete", "node\tsmoking\tEnterFinding\tf2",
                                 "api\tFreeNet_bn (NetNamed_bn (\"asia\"));"},
                                picking("f1")};
        const auto answers = whileWaiting(client, {menu}, [&] { rightPress(view, VNodeInView_vn(smoking, view)); });
        Settle();
        ASSERT_EQ(answers.size(), 4u);
        EXPECT_NE(answers[0].find("Tarvek.BNet.1: BNet.Delete: Net 'asia' is in use by a menu"), std::string::npos)
            << answers[0];
        EXPECT_NE(answers[1].find("Tarvek.BNode.1: BNode.Delete: "), std::string::npos);
        EXPECT_NE(answers[1].find("Net 'asia' is in use by a menu"), std::string::npos) << answers[1];
        EXPECT_NE(answers[2].find("Tarvek.BNode.1: BNode.EnterFinding: Net 'asia' is in use by a menu"),
                  std::string::npos)
            << answers[2];
        // The text call was run, and refused.
        const std::string said = messagesText();
        const size_t called = said.find("FreeNet_bn (NetNamed_bn");
        ASSERT_NE(called, std::string::npos) << said;
        EXPECT_NE(said.find("Net 'asia' is in use by a menu Tarvek is showing", called), std::string::npos) << said;
        ASSERT_EQ(view, viewOf("asia"));
        EXPECT_EQ(FindNodeNamed_bn("smoking", view->rlnet), smoking);
        EXPECT_EQ(smoking->finding.state, 0); // the person's f1
    });
}

INSTANTIATE_TEST_SUITE_P(Forms, FindingMenu, ::testing::Values(LABEL_BOXES, BELIEF_BARS),
                         [](const auto& info) { return info.param == LABEL_BOXES ? "LabelBoxes" : "BeliefBars"; });

// ---- The node dialog and the table editor, which never block a client

using ModelessWindows = PersonAndClient;

// A net deleted under a table editor with an edit not applied: the editor goes, the edit is
// dropped with a line in Messages, and the server serves on.
TEST_F(ModelessWindows, ANetDeletedUnderAnEditedTableEditorClosesItAndTheServerServesOn) {
    serve([&](Client& client, vnet*) {
        bnode* tub = FindNodeNamed_bn("tuberculosis", netNamed("asia"));
        ProbEdit* ed = nullptr;
        ASSERT_NO_FATAL_FAILURE(openEditedTable(tub, ed));
        ASSERT_TRUE(ed->changed);
        EXPECT_TRUE(starts(client.ask("net\tDelete"), "ok"));
        Settle();
        EXPECT_EQ(netNamed("asia"), nullptr);
        EXPECT_NE(messagesText().find(
                      "The changes not applied to the table of node 'tuberculosis' of net 'asia' were dropped"),
                  std::string::npos)
            << messagesText();
        EXPECT_EQ(client.ask("read\t" + asia.path()), "ok asia");
        EXPECT_TRUE(starts(client.ask("node\ttuberculosis\tDelete"), "ok"));
    });
}

// A node a client deletes under its open dialog goes with the dialog, and the client's
// calls on the object it kept say the node is gone rather than that none was passed.
TEST_F(ModelessWindows, ANodeDeletedUnderItsDialogTakesItAndIsSaidToBeGone) {
    serve([&](Client& client, vnet* view) {
        bnode* tub = FindNodeNamed_bn("tuberculosis", netNamed("asia"));
        ASSERT_NE(tub, nullptr);
        ASSERT_NE(OpenNodeDialog_vn(tub), nullptr);
        Settle();
        ASSERT_EQ(client.ask("keep\ttuberculosis"), "ok tuberculosis");
        EXPECT_TRUE(starts(client.ask("node\ttuberculosis\tDelete"), "ok"));
        Settle();
        EXPECT_EQ(FindNodeNamed_bn("tuberculosis", netNamed("asia")), nullptr);
        EXPECT_EQ(view->numdialogs, 0);
        const std::string gone = client.ask("kept\tName");
        EXPECT_NE(gone.find("deleted BNode passed"), std::string::npos) << gone;
        EXPECT_TRUE(starts(client.ask("node\tsmoking\tDelete"), "ok")); // the server serves on
    });
}

// A client renames a node, and changes its states, under its open dialog: the person's
// Apply is refused once, naming what changed, instead of writing the old ones back.
TEST_F(ModelessWindows, AnApplyOverAClientsChangeIsRefusedNamingIt) {
    serve([&](Client& client, vnet*) {
        bnode* smoking = FindNodeNamed_bn("smoking", netNamed("asia"));
        ASSERT_NE(smoking, nullptr);
        bnddialog* dlg = OpenNodeDialog_vn(smoking);
        ASSERT_NE(dlg, nullptr);
        Settle();
        EXPECT_TRUE(starts(client.ask("put\tsmoking\tName\tsmoker"), "ok"));
        EXPECT_TRUE(starts(client.ask("put\tsmoker\tStateNames\tyes,no"), "ok"));
        Settle();
        std::string refusal;
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !refusal.empty()) return;
            refusal = box->text().toStdString();
            if (QPushButton* ok = box->defaultButton()) ok->click();
            else box->close();
        });
        boxes.start(20);
        EXPECT_FALSE(ApplyNodeDialogWindow_vn(dlg));
        EXPECT_NE(refusal.find("was changed (name, states)"), std::string::npos) << refusal;
        EXPECT_STREQ(smoking->var.name, "smoker");
        EXPECT_STREQ(smoking->var.states[0], "yes");
        CloseNodeDialog_vn(dlg, false); // nobody would be asked about its edit on closing
    });
}

// A link edit while the node's dialog is open runs and the dialog follows it by closing;
// with an edit not applied in the dialog or in the table editor, it is refused with a report
// that says why, and the links stay as they were.
TEST_F(ModelessWindows, ALinkEditUnderADialogOrAnEditorRunsOrIsRefusedSayingWhy) {
    serve([&](Client& client, vnet*) {
        bnet* net = netNamed("asia");
        bnode* dysp = FindNodeNamed_bn("dyspnoea", net);
        ASSERT_NE(dysp, nullptr);
        auto refusedWhile = [&](const char* holder) {
            const int32_t parents = dysp->preds.count;
            const std::string added = client.ask("node\tdyspnoea\tAddLink\t@smoking");
            const std::string deleted = client.ask("node\tdyspnoea\tDeleteLink\t0");
            for (const std::string& got : {added, deleted}) {
                EXPECT_NE(got.find(std::string("ode 'dyspnoea' has changes not applied in its ") + holder),
                          std::string::npos)
                    << got;
                EXPECT_EQ(got.find("closing"), std::string::npos) << got; // nothing was closing
            }
            EXPECT_EQ(dysp->preds.count, parents);
        };

        bnddialog* dlg = OpenNodeDialog_vn(dysp);
        ASSERT_NE(dlg, nullptr);
        Settle();
        dlg->items[TITLE_ITEM_vn] = "Short of breath";
        ASSERT_TRUE(StoreNodeDialogItem_vn(dlg, TITLE_ITEM_vn));
        refusedWhile("dialog");
        EXPECT_EQ(FindViewDialog_vn(DialogViewOf_vn(dysp), dysp, BNDDIALOG_TYPE), dlg);
        CloseNodeDialog_vn(dlg, false); // nobody would be asked about its edit on closing

        ASSERT_NE(OpenNodeDialog_vn(dysp), nullptr);
        Settle();
        EXPECT_EQ(client.ask("node\tdyspnoea\tAddLink\t@visit_to_Asia"), "ok 2");
        EXPECT_EQ(FindViewDialog_vn(DialogViewOf_vn(dysp), dysp, BNDDIALOG_TYPE), nullptr);

        ProbEdit* ed = nullptr;
        ASSERT_NO_FATAL_FAILURE(openEditedTable(dysp, ed));
        refusedWhile("table editor");
        CloseProbEdit_vn(ed, false);
    });
}

// ---- What a command of the window shows holds its net until the command returns

constexpr const char* HELD_BY_COMMAND =
    "Tarvek.BNet.1: BNet.Delete: Net 'asia' is in use by a command Tarvek is running";

struct PromptCase {
    const char* name;
    int32_t command;
    const char* shows;
    const char* answer;
};

class PromptsOfACommand : public PersonAndClient, public ::testing::WithParamInterface<PromptCase> {};

// Whatever the command shows, a prompt, a dialog of the toolkit or an error box, the
// client's Delete is refused while it waits; the command then ends on the live window, and
// the net is the client's to delete once it has.
TEST_P(PromptsOfACommand, ANetDeletedWhileACommandAsksIsRefusedAndTheCommandEndsOnItsWindow) {
    const PromptCase& c = GetParam();
    serve([&](Client& client, vnet* view) {
        const auto answers =
            whileWaiting(client, {{c.shows, {"net\tDelete"}, clicking(c.answer)}}, [&] { command(view, c.command); });
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].find(HELD_BY_COMMAND), std::string::npos) << answers[0];
        Settle();
        EXPECT_EQ(viewOf("asia"), view) << "the window went";
        EXPECT_TRUE(starts(client.ask("net\tDelete"), "ok"));
        EXPECT_EQ(netNamed("asia"), nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PromptsOfACommand,
    ::testing::Values(PromptCase{"GridSpacing", cmd::GridSpacing, "Enter horizontal grid spacing", "Cancel"},
                      PromptCase{"Find", cmd::Find, "Search for", "Cancel"},
                      PromptCase{"PrintDialog", cmd::Print, "Print", "Cancel"},
                      PromptCase{"ErrorBox", cmd::Redo, "REDO because net is already up to date", "OK"}),
    [](const auto& info) { return std::string(info.param.name); });

// The print dialog answered Print: the job then pumps the queue as it checks for Cancel.
// The client's Delete, arriving while the job runs, is refused, and the job prints the
// whole net into the file.
using PrintJob = PersonAndClient;

QWidget* printingStatus() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && textOf(w).find("to print spooler.") != std::string::npos) return w;
    return nullptr;
}

TEST_F(PrintJob, ANetDeletedWhileItPrintsIsRefusedAndTheFileIsWhole) {
    const QString pdf = QString::fromStdString(asia.folder() + "/print.pdf");
    serve([&](Client& client, vnet* view) {
        // Once the job shows its status, the Delete is sent and the test waits until the call
        // has reached the program's queue: the job's own check delivers it.
        bool sent = false;
        QTimer during;
        QObject::connect(&during, &QTimer::timeout, [&] {
            if (sent || !printingStatus()) return;
            sent = true;
            client.send("net\tDelete");
            platform::Message call;
            for (int64_t until = platform::tickCount() + 60000;
                 !platform::peekQueue(call, {}, platform::Msg::Call, platform::Msg::Call, false) &&
                 platform::tickCount() < until;)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        });
        during.start(5);
        whileWaiting(client, {{"Print", {}, [&](QWidget* w) {
                                   auto* dialog = static_cast<QPrintDialog*>(w);
                                   dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                                   dialog->printer()->setOutputFileName(pdf);
                                   for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
                                       if (field->text().startsWith('/')) field->setText(pdf);
                                   dialog->accept();
                               }}},
                     [&] { command(view, cmd::Print); });
        std::optional<std::string> got;
        EXPECT_TRUE(SettleUntil([&] { return bool(got = client.answer()); }));
        during.stop();
        ASSERT_TRUE(sent) << "the job showed no status";
        EXPECT_NE(got.value_or("").find(HELD_BY_COMMAND), std::string::npos) << got.value_or("");
        EXPECT_EQ(viewOf("asia"), view);
        EXPECT_GT(QFileInfo(pdf).size(), 0) << "the file is empty";
        EXPECT_EQ(messagesText().find("Printer error"), std::string::npos) << messagesText();
    });
}

// ---- The toolkit's own questions answer every call at once

using ToolkitQuestions = PersonAndClient;

// Save As a file that exists: while the file dialog's own "already exists" question waits,
// the client's calls are answered at once, not held until the person answers: a read, and
// refusals of what would change the net the save is writing.
TEST_F(ToolkitQuestions, CallsDuringTheFileDialogsOverwriteQuestionAreAnsweredAtOnce) {
    const std::string other = asia.folder() + "/other.dne";
    std::filesystem::copy_file(asia.path(), other);
    serve([&](Client& client, vnet* view) {
        const auto answers = whileWaiting(
            client,
            {{"Save", {}, [&](QWidget* w) {
                  auto* dialog = qobject_cast<QFileDialog*>(w);
                  ASSERT_NE(dialog, nullptr) << textOf(w);
                  dialog->selectFile(QString::fromStdString(other));
                  // Asks whether to replace it, in the toolkit's own loop; queued, so that the
                  // question waits in the dialog's loop and not inside this step.
                  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
              }},
             {"already exists", {"put\tsmoking\ttitle\tSmoker", "net\tDelete", "netget\tName"}, [](QWidget* w) {
                  clicking("No")(w);
                  // Back in the file dialog, which the person then cancels.
                  QTimer::singleShot(0, [] {
                      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
                  });
              }}},
            [&] { command(view, cmd::SaveAs); });
        Settle();
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_NE(answers[0].find("Net 'asia' is in use by"), std::string::npos) << answers[0];
        EXPECT_NE(answers[1].find(BUSY), std::string::npos) << answers[1]; // the save's question holds it
        EXPECT_EQ(answers[2], "ok asia");
        const char* title = FindNodeNamed_bn("smoking", view->rlnet)->title;
        EXPECT_TRUE(!title || std::string(title) != "Smoker");
    });
}

// ---- A refused call changes nothing

using Refusals = PersonAndClient;

TEST_F(Refusals, StateNamesOfTheWrongCountLeaveTheStatesAsTheyWere) {
    serve([&](Client& client, vnet* view) {
        bnode* smoking = FindNodeNamed_bn("smoking", view->rlnet);
        ASSERT_NE(smoking, nullptr);
        ASSERT_EQ(smoking->var.numstates, 2);
        const std::string first = smoking->var.states[0], second = smoking->var.states[1];
        for (const char* names : {"only", "x,y,z"}) {
            const std::string got = client.ask(std::string("put\tsmoking\tStateNames\t") + names);
            EXPECT_TRUE(starts(got, "error ")) << names << ": " << got;
            EXPECT_EQ(smoking->var.states[0], first) << names;
            EXPECT_EQ(smoking->var.states[1], second) << names;
        }
    });
}

// Absorbing a list with a node the person's menu holds is refused before any link changes:
// absorbing smoking alone reverses its links to its children before it would delete it.
TEST_F(Refusals, AbsorbingANodeAMenuHoldsChangesNoLink) {
    serve([&](Client& client, vnet* view) {
        bnode* smoking = FindNodeNamed_bn("smoking", view->rlnet);
        ASSERT_NE(smoking, nullptr);
        auto parents = [&] {
            std::vector<std::string> all;
            const bndlist& nodes = view->rlnet->nodes;
            for (int32_t n = 0; n < nodes.count; ++n)
                for (int32_t i = 0; i < nodes[n]->preds.count; ++i)
                    all.push_back(std::string(nodes[n]->var.name) + "<" + nodes[n]->preds[i]->var.name);
            return all;
        };
        const auto before = parents();
        const auto answers = whileWaiting(client, {{"", {"absorb\tsmoking"}, picking("f1")}},
                                          [&] { rightPress(view, VNodeInView_vn(smoking, view)); });
        Settle();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_NE(answers[0].find("is in use by a menu"), std::string::npos) << answers[0];
        EXPECT_EQ(parents(), before);
    });
}

// ---- Exit and a client's Quit ask everything before anything closes

using ExitQuestions = PersonAndClient;

// A client's Quit while the node dialog holds typed text: the person is asked whether to
// apply it, as their own Exit asks, and the program ends only once they have answered.
TEST_F(ExitQuestions, QuitWithAnEditNotAppliedInANodeDialogAsksFirst) {
    serve([&](Client& client, vnet*) {
        bnode* dysp = FindNodeNamed_bn("dyspnoea", netNamed("asia"));
        bnddialog* dlg = OpenNodeDialog_vn(dysp);
        ASSERT_NE(dlg, nullptr);
        Settle();
        dlg->items[TITLE_ITEM_vn] = "Short of breath";
        ASSERT_TRUE(StoreNodeDialogItem_vn(dlg, TITLE_ITEM_vn));
        // The quit's answer is read once the question has been answered: waiting for it here
        // would pump the question's loop from inside this case, which then never answers it.
        whileWaiting(client, {{"Apply changes to node 'dyspnoea'", {}, clicking("Discard")}},
                     [&] { client.send("app\tQuit"); });
        std::optional<std::string> got;
        EXPECT_TRUE(SettleUntil([&] { return bool(got = client.answer()); }));
        EXPECT_TRUE(starts(got.value_or(""), "ok")) << got.value_or("");
        EXPECT_TRUE(SettleUntil([] { return !frameWidget(); })) << "the program runs on";
    }, false);
}

// A client's Delete of a node whose dialog holds typed text says in Messages what it dropped.
TEST_F(ExitQuestions, ANodeDeletedUnderItsEditedDialogSaysWhatWasDropped) {
    serve([&](Client& client, vnet*) {
        bnode* dysp = FindNodeNamed_bn("dyspnoea", netNamed("asia"));
        bnddialog* dlg = OpenNodeDialog_vn(dysp);
        ASSERT_NE(dlg, nullptr);
        Settle();
        dlg->items[TITLE_ITEM_vn] = "Short of breath";
        ASSERT_TRUE(StoreNodeDialogItem_vn(dlg, TITLE_ITEM_vn));
        EXPECT_TRUE(starts(client.ask("node\tdyspnoea\tDelete"), "ok"));
        Settle();
        EXPECT_NE(messagesText().find("The changes not applied in the dialog of node 'dyspnoea' of net 'asia' were dropped"),
                  std::string::npos)
            << messagesText();
    });
}

// File > Exit with two unsaved nets and Cancel at the first question: nothing is closed,
// neither net, nor the Messages window, nor the second question asked.
TEST_F(ExitQuestions, CancelAtTheFirstQuestionOfExitKeepsEveryWindowOpen) {
    serve([&](Client& client, vnet* view) {
        ASSERT_TRUE(starts(client.ask("put\tsmoking\ttitle\tSmoker"), "ok"));
        ASSERT_EQ(client.ask("new\tother"), "ok other");
        Settle();
        vnet* other = viewOf("other");
        ASSERT_NE(other, nullptr);
        ++other->rlnet->curstamp; // unsaved too
        int saveQuestions = 0;
        BoxesShown watching("Save changes", saveQuestions);
        whileWaiting(client, {{"Save changes", {}, clicking("Cancel")}},
                     [&] { platform::postTo(hwndFrame__fc, platform::Message{{}, platform::Msg::Command,
                                                                             platform::CommandP{cmd::Exit, 0, {}, platform::Source::Menu},
                                                                             0, {}}); });
        Settle();
        EXPECT_EQ(saveQuestions, 1) << "the Exit went on after the Cancel";
        EXPECT_EQ(viewOf("asia"), view);
        EXPECT_EQ(viewOf("other"), other);
        EXPECT_TRUE(platform::isWindow(MessagesWindow__fc)) << "the Messages window was closed";
        EXPECT_NE(frameWidget(), nullptr);
    });
}

// ---- A net's object and a net's name

using NetNames = PersonAndClient;

// After its own Delete, a net's object says the net is gone, whichever member is called.
TEST_F(NetNames, ANetsObjectAfterItsDeleteSaysTheNetIsGone) {
    serve([&](Client& client, vnet*) {
        ASSERT_EQ(client.ask("new\tgoing"), "ok going");
        EXPECT_TRUE(starts(client.ask("net\tDelete"), "ok"));
        for (const char* request : {"netget\tName", "net\tCompile", "net\tDelete"}) {
            const std::string got = client.ask(request);
            EXPECT_NE(got.find("amaged or deleted BNet passed"), std::string::npos) << request << ": " << got;
        }
    });
}

// Two open nets named asia, the person's and a client's copy: a text call that frees by
// the name frees neither, and says why.
TEST_F(NetNames, FreeingByANameTwoNetsShareFreesNeither) {
    serve([&](Client& client, vnet* view) {
        ASSERT_EQ(client.ask("read\t" + asia.path()), "ok asia");
        Settle();
        ASSERT_EQ(NetsOfWindows_vn().size(), 2u);
        const std::string said = client.ask("api\tFreeNet_bn (NetNamed_bn (\"asia\"));") + messagesText();
        Settle();
        EXPECT_EQ(NetsOfWindows_vn().size(), 2u) << "a net was freed";
        EXPECT_EQ(viewOf("asia"), view);
        EXPECT_NE(said.find("there is more than 1 net with name 'asia', so none of them was freed"), std::string::npos)
            << said;
    });
}

// ---- A client's call asks the person nothing

using ClientsCallAsksNobody = PersonAndClient;

// The person halts Layout with Ctrl and the button held; while "Halt current operation?"
// waits, a client compiles a net of its own, whose search polls the halt all the while. The
// gesture is the person's: the call asks no second question and is answered at once, and
// the person's answer then halts the layout.
TEST_F(ClientsCallAsksNobody, AClientsCompileUnderThePersonsHaltQuestionAsksNothingAndIsAnsweredAtOnce) {
    int haltQuestions = 0;
    serve([&](Client& client, vnet* view) {
        ASSERT_EQ(client.ask("read\t" TEST_SOURCE_FOLDER "/../fixtures/nets/alarm.dne"), "ok alarm");
        Settle();
        BoxesShown watching("Halt current operation?", haltQuestions, "No");
        QWidget* canvas = platform::qt::surfaceOf(view->Window->hwnd)->widget();
        const auto answers = whileWaiting(client,
                                          {{"Continue?", {}, clicking("Yes")},
                                           {"start fresh?", {}, [&](QWidget* w) {
                                                clicking("No")(w);
                                                PostCtrlPress(canvas, {5, 5});
                                            }},
                                           {"Halt current operation?", {"net\tCompile"}, [&](QWidget* w) {
                                                PostCtrlRelease(canvas, {5, 5});
                                                clicking("Yes")(w);
                                            }}},
                                          [&] { RelayoutCommand_vn(view); });
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(starts(answers[0], "ok")) << answers[0];
        bnet* alarm = netNamed("alarm");
        ASSERT_NE(alarm, nullptr);
        EXPECT_GE(alarm->JuncStep, HAS_JUNC_TREE_JS) << "the client's compile did not run whole";
        EXPECT_EQ(viewOf("asia"), view);
    });
    EXPECT_EQ(haltQuestions, 1) << "the client's call asked the person to halt it";
}

// ---- What a person's command or editor is about is the command's until it ends

constexpr const char* HELD_BY_A_COMMAND = "Net 'asia' is in use by a command Tarvek is running";

// Every answer a refusal that names the command's hold.
void expectAllHeld(const std::vector<std::string>& answers, size_t count, const char* holder = HELD_BY_A_COMMAND) {
    ASSERT_EQ(answers.size(), count);
    for (const std::string& got : answers) EXPECT_NE(got.find(holder), std::string::npos) << got;
}

using CloseAllQuestions = PersonAndClient;

// Window > Close All asks every window its questions before any closes. While asia's save
// question waits, the client's changes to asia (a link, a node's deletion, the net's) are
// refused and change nothing; Cancel then keeps the window open, Discard closes it.
TEST_F(CloseAllQuestions, ChangesWhileCloseAllAsksAreRefusedAndTheAnswerStands) {
    serve([&](Client& client, vnet* view) {
        ASSERT_TRUE(starts(client.ask("put\tsmoking\ttitle\tSmoker"), "ok"));
        const std::vector<std::string> changes = {"node\tlung_cancer\tAddLink\t@visit_to_Asia",
                                                  "node\tsmoking\tDelete", "net\tDelete"};
        const std::string before = NetText(view->rlnet, env_sy);
        const auto closeAll = [] { commandTo(hwndFrame__fc, cmd::CloseAll); };
        const char* heldByTheQuestion = "Net 'asia' is in use by a question Tarvek is asking";
        expectAllHeld(whileWaiting(client, {{"before closing", changes, clicking("Cancel")}}, closeAll), 3,
                      heldByTheQuestion);
        Settle();
        ASSERT_EQ(viewOf("asia"), view) << "Cancel closed the window";
        EXPECT_EQ(NetText(view->rlnet, env_sy), before);
        expectAllHeld(whileWaiting(client, {{"before closing", changes, clicking("Discard")}}, closeAll), 3,
                      heldByTheQuestion);
        Settle();
        EXPECT_EQ(viewOf("asia"), nullptr) << "Discard left the window";
    });
}

// The person types into the field the prompt shows and answers Okay.
std::function<void(QWidget*)> typing(const char* text) {
    return [text](QWidget* modal) {
        for (QLineEdit* field : modal->findChildren<QLineEdit*>()) field->setText(text);
        clicking("Okay")(modal);
    };
}

// The net's description in its editor, opened as Window > Description of Net opens it.
texteditor_fc* openDescription(vnet* view) {
    view->ShowDescription();
    Settle();
    return view->CommentEditor ? EditorOfWindow_fc(view->CommentEditor->hwnd) : nullptr;
}

constexpr const char* UNAPPLIED = "Net 'asia' is in use by a window of Tarvek with changes not applied";

// Text typed into an editor, as the person's keys put it there.
void type(texteditor_fc* editor, const char* text) {
    editor->control->replaceSelection(text, true);
    ASSERT_TRUE(SettleUntil([&] { return EditorModified_fc(editor); }));
}

struct EditorCase {
    const char* name;
    int32_t command;
    const char* shows;
};

class DescriptionEditorCommands : public PersonAndClient, public ::testing::WithParamInterface<EditorCase> {};

// The description editor's own commands hold the net: the client's Delete while the command's
// prompt or dialog waits is refused, and the command ends on the live editor.
TEST_P(DescriptionEditorCommands, ANetDeletedWhileTheDescriptionsCommandAsksIsRefused) {
    const EditorCase& c = GetParam();
    serve([&](Client& client, vnet* view) {
        texteditor_fc* editor = openDescription(view);
        ASSERT_NE(editor, nullptr);
        ASSERT_NO_FATAL_FAILURE(type(editor, "A line of the person's."));
        const platform::WindowId hwnd = editor->window->hwnd;
        const auto answers =
            whileWaiting(client, {{c.shows, {"net\tDelete"}, clicking("Cancel")}}, [&] { commandTo(hwnd, c.command); });
        expectAllHeld(answers, 1);
        Settle();
        EXPECT_EQ(EditorOfWindow_fc(hwnd), editor) << "the editor went";
        // The typed text holds the net still; closed, the description is applied and the net
        // is the client's to delete.
        EXPECT_NE(client.ask("net\tDelete").find(UNAPPLIED), std::string::npos);
        ASSERT_TRUE(CloseEditor_fc(editor));
        EXPECT_TRUE(starts(client.ask("net\tDelete"), "ok"));
        Settle();
        EXPECT_EQ(netNamed("asia"), nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Commands, DescriptionEditorCommands,
                         ::testing::Values(EditorCase{"GoToLine", cmd::GoToLine, "Enter line number"},
                                           EditorCase{"Print", cmd::Print, "Print"}),
                         [](const auto& info) { return std::string(info.param.name); });

using HeldWhileUnapplied = PersonAndClient;

// Text typed in the description and not applied holds the net: the client's put of the
// comment is refused, saying so, and closing the editor applies the person's text; once
// closed, the client's put runs.
TEST_F(HeldWhileUnapplied, ACommentPutWhileTheDescriptionHoldsTypedTextIsRefused) {
    serve([&](Client& client, vnet* view) {
        texteditor_fc* editor = openDescription(view);
        ASSERT_NE(editor, nullptr);
        ASSERT_NO_FATAL_FAILURE(type(editor, "The person's words."));
        const std::string put = client.ask("netput\tComment\tThe client's words");
        EXPECT_NE(put.find(UNAPPLIED), std::string::npos) << put;
        EXPECT_EQ(client.ask("netget\tName"), "ok asia"); // reads are answered
        ASSERT_TRUE(CloseEditor_fc(editor));
        Settle();
        EXPECT_EQ(client.ask("netget\tComment"), "ok The person's words.");
        EXPECT_TRUE(starts(client.ask("netput\tComment\tThe client's words"), "ok"));
        EXPECT_STREQ(view->rlnet->comment, "The client's words");
    });
}

using CommandsThatGatherNodes = PersonAndClient;

constexpr const char* DELETING_SEVEN[] = {"node\tsmoking\tDelete",         "node\ttuberculosis\tDelete",
                                          "node\tlung_cancer\tDelete",     "node\tbronchitis\tDelete",
                                          "node\ttuberculos_or_cancer\tDelete", "node\tpositive_XraY\tDelete",
                                          "node\tdyspnoea\tDelete"};

std::vector<std::string> deletingSeven() { return {std::begin(DELETING_SEVEN), std::end(DELETING_SEVEN)}; }

// Add to Group gathers the selected nodes before it asks whether to make the group: the
// client's deletions while it asks are refused, and the group is made of the live nodes.
TEST_F(CommandsThatGatherNodes, NodesDeletedWhileAddToGroupAsksAreRefused) {
    serve([&](Client& client, vnet* view) {
        view->SelectAll();
        const auto answers = whileWaiting(client,
                                          {{"Enter name of group", {}, typing("mine")},
                                           {"Create new node group", deletingSeven(), clicking("Yes")}},
                                          [&] { command(view, cmd::AddToGroup); });
        expectAllHeld(answers, 7);
        const nodegroup* group = FindGroupNamed_bn(view->rlnet, "mine");
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->members.count, 8);
        EXPECT_EQ(view->rlnet->nodes.count, 8);
    });
}

// Incorporate Case gathers the nodes whose findings it learns from before it asks for the
// degree: deletions while it asks are refused, and the case is learnt into every node.
TEST_F(CommandsThatGatherNodes, NodesDeletedWhileIncorporateCaseAsksAreRefused) {
    serve([&](Client& client, vnet* view) {
        ASSERT_TRUE(starts(client.ask("node\tsmoking\tEnterFinding\tf1"), "ok"));
        const std::string before = NetText(view->rlnet, env_sy);
        view->ClearSelection();
        VNodeInView_vn(FindNodeNamed_bn("smoking", view->rlnet), view)->Select();
        const auto answers = whileWaiting(client,
                                          {{"Enter degree", deletingSeven(), clicking("Okay")},
                                           {"Enter confidence in existing CPT", {}, clicking("Okay")}},
                                          [&] { command(view, cmd::IncorporateCase); });
        expectAllHeld(answers, 7);
        Settle();
        EXPECT_EQ(view->rlnet->nodes.count, 8);
        EXPECT_NE(NetText(view->rlnet, env_sy), before) << "nothing was learnt";
    });
}

using TableEditorBoxes = PersonAndClient;

// The table editor's own command holds the net: while Check's box waits, the client's link
// edits on the editor's node are refused, and the box closes on the editor's live grid.
TEST_F(TableEditorBoxes, LinkEditsWhileTheTableEditorsCheckBoxWaitsAreRefused) {
    serve([&](Client& client, vnet*) {
        bnode* cancer = FindNodeNamed_bn("lung_cancer", netNamed("asia"));
        ProbEdit* ed = nullptr;
        ASSERT_NO_FATAL_FAILURE(openTable(cancer, ed));
        const int32_t parents = cancer->preds.count;
        const auto answers = whileWaiting(
            client,
            {{"All probabilities are present and okay",
              {"node\tlung_cancer\tAddLink\t@visit_to_Asia", "node\tlung_cancer\tDeleteLink\t0"}, clicking("OK")}},
            [&] { commandTo(static_cast<dialog_fc*>(ed->dialog)->hwnd, cmd::CheckProbabilities); });
        expectAllHeld(answers, 2, "Net 'asia' is in use by a question Tarvek is asking"); // the box's, inside the command's
        Settle();
        EXPECT_EQ(cancer->preds.count, parents);
        EXPECT_EQ(FindViewDialog_vn(DialogViewOf_vn(cancer), cancer, PROBEDIT_TYPE), ed);
        CloseProbEdit_vn(ed, false);
    });
}

using LearningHalted = PersonAndClient;

// Incorporate Case File sizes its buffers for the families of the nodes it learns before it
// runs; halted, and while "Halt current operation?" waits, the client's new parents for the
// node are refused, and the learning goes on, once answered No, with the families it sized.
TEST_F(LearningHalted, ParentsAddedWhileLearningAsksToHaltAreRefused) {
    const std::string cases = asia.folder() + "/many.cas";
    {
        std::ofstream out(cases);
        out << "dyspnoea\ttuberculos_or_cancer\tbronchitis\n";
        for (int i = 0; i < 1500000; ++i) out << (i % 3 ? "h1\tc1\tg2\n" : "h2\tc2\tg1\n");
    }
    serve([&](Client& client, vnet* view) {
        bnode* dysp = FindNodeNamed_bn("dyspnoea", view->rlnet);
        ASSERT_NE(dysp, nullptr);
        view->ClearSelection();
        VNodeInView_vn(dysp, view)->Select();
        // The person halts the learning as with Ctrl and a click, until asked.
        QWidget* canvas = platform::qt::surfaceOf(view->Window->hwnd)->widget();
        QTimer halt;
        QObject::connect(&halt, &QTimer::timeout, [canvas] {
            PostCtrlPress(canvas, {5, 5});
            PostCtrlRelease(canvas, {5, 5});
        });
        const auto answers = whileWaiting(
            client,
            {{"Case file to read", {}, [&](QWidget* w) {
                  auto* dialog = qobject_cast<QFileDialog*>(w);
                  ASSERT_NE(dialog, nullptr) << textOf(w);
                  dialog->selectFile(QString::fromStdString(cases));
                  QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
              }},
             {"Enter degree", {}, clicking("Okay")},
             {"Enter confidence in existing CPT", {}, [&](QWidget* w) {
                  typing("10")(w);
                  halt.start(100);
              }},
             {"Halt current operation?",
              {"node\tdyspnoea\tAddLink\t@smoking", "node\tdyspnoea\tAddLink\t@visit_to_Asia"}, [&](QWidget* w) {
                  halt.stop();
                  clicking("No")(w);
              }}},
            [&] { command(view, cmd::IncorporateCaseFile); });
        halt.stop();
        expectAllHeld(answers, 2, "Net 'asia' is in use by");
        Settle();
        EXPECT_EQ(dysp->preds.count, 2);
    });
}

class FadeAndTheClient : public PersonAndClient, public ::testing::WithParamInterface<bool> {};

// The net's text without the time of its last change, which an undone change also sets.
std::string contentsOf(bnet* net) {
    std::string text = NetText(net, env_sy);
    const size_t stamp = text.find("\twhenchanged = ");
    return stamp == std::string::npos ? text : text.erase(stamp, text.find('\n', stamp) + 1 - stamp);
}

// While Fade asks for the experience, the client's deletion and renaming are refused. A
// Cancel then leaves the net as it was; a completed Fade is taken back by one Undo, with
// nothing of the client's in its step.
TEST_P(FadeAndTheClient, ClientChangesWhileFadeAsksAreRefusedAndUndoTakesBackOnlyTheFade) {
    const bool completes = GetParam();
    serve([&](Client& client, vnet* view) {
        bnode* smoking = FindNodeNamed_bn("smoking", view->rlnet);
        ASSERT_NE(smoking, nullptr);
        const std::string before = contentsOf(view->rlnet);
        view->ClearSelection();
        VNodeInView_vn(smoking, view)->Select();
        ASSERT_EQ(client.ask("keep\ttuberculosis"), "ok tuberculosis");
        const std::vector<std::string> changes{"node\ttuberculosis\tDelete", "put\tlung_cancer\tName\tcancer"};
        std::vector<WhileWaiting> steps{{"Enter experience number", changes, completes ? typing("10") : clicking("Cancel")}};
        if (completes) steps.push_back({"Enter degree of fading", changes, typing("0.5")});
        const auto answers = whileWaiting(client, steps, [&] { command(view, cmd::Fade); });
        expectAllHeld(answers, completes ? 4 : 2);
        Settle();
        if (completes) {
            EXPECT_NE(contentsOf(view->rlnet), before) << "the fade changed nothing";
            command(view, cmd::Undo);
            Settle();
        }
        EXPECT_EQ(contentsOf(view->rlnet), before);
        EXPECT_EQ(client.ask("kept\tName"), "ok tuberculosis"); // the client's object agrees
    });
}

INSTANTIATE_TEST_SUITE_P(Answers, FadeAndTheClient, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Completed" : "Cancelled"; });

} // namespace
