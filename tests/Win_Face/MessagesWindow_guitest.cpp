// The Messages window of the running program on the Qt backend (offscreen), fed by text calls
// as the exchange hands them over: the lines of many quick calls, made with no turn of the
// event loop between them, are all in its widget, whole and in order, when the loop next
// runs, with the newest line in view; a frame kept off the screen shows them when it is back.
#include "Face/Messages.h"
#include "Platform/Controls.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtControls.h"
#include "Win_Face/EditorText.h"
#include "Win_Face/FC_Misc/DdeServer.h"
#include "Win_Face/TextEditors.h"

#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "support/ProgramRun.h"

#include <string>

using namespace platform;

namespace {

WindowId messagesControl() {
    texteditor_fc* m = EditorOfWindow_fc(MessagesWindow__fc);
    auto* c = m ? dynamic_cast<ControlText_fc*>(m->control.get()) : nullptr;
    return c ? c->control() : WindowId{};
}

QPlainTextEdit* messagesWidget() {
    WindowId control = messagesControl();
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && control && qtcontrols::controlOf(p) == control) return p;
    return nullptr;
}

// A request on the topic "API_Text", as the exchange hands it over; its answer.
std::string textCall(const std::string& text) {
    Transaction t;
    t.kind = TransactionKind::Request;
    t.topic = "API_Text";
    t.item = text;
    t.peer = "test";
    return DdeServerCallback_fc(t).data;
}

std::string numbered(int n) {
    return "GetNodeFinding_bn (NodeNamed_bn (\"smoking\", NetNamed_bn (\"asia\"))); /* call " + std::to_string(n) + " */";
}

// The model's text as the widget gives it back: each line end one line feed.
QString asShown(const std::string& bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i] == '\r' ? '\n' : bytes[i];
    }
    return QString::fromStdString(text);
}

// The numbers of the calls whose two lines the widget shows whole, in the order shown, each
// echo followed by its answer; a line out of place ends the list with -1.
std::vector<int> callsShown(QPlainTextEdit* widget, const std::string& answer) {
    QStringList lines = widget->toPlainText().split('\n');
    std::vector<int> calls;
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line may be the rest of a cut one
        const std::string line = lines[i].toStdString();
        if (line.rfind("API Mesg:  ", 0) != 0) continue;
        size_t at = line.find("/* call ");
        bool answered = i + 1 < lines.size() && lines[i + 1].toStdString() == "Returned:  " + answer;
        if (at == std::string::npos || line != "API Mesg:  " + numbered(std::stoi(line.substr(at + 8))) || !answered) {
            calls.push_back(-1);
            break;
        }
        calls.push_back(std::stoi(line.substr(at + 8)));
        ++i;
    }
    return calls;
}

// The widget holds the model's text, and the calls from `first` on to `last` in order.
void expectCallsShown(QPlainTextEdit* widget, const std::string& answer, int first, int last) {
    EXPECT_EQ(widget->toPlainText(), asShown(controlText(messagesControl())));
    std::vector<int> calls = callsShown(widget, answer);
    ASSERT_FALSE(calls.empty());
    EXPECT_LE(calls.front(), first) << "older lines are dropped from the top";
    EXPECT_EQ(calls.back(), last);
    for (size_t i = 1; i < calls.size(); ++i) ASSERT_EQ(calls[i], calls[i - 1] + 1) << "calls out of order or lost";
    EXPECT_TRUE(widget->viewport()->rect().contains(widget->cursorRect().center())) << "the newest line in view";
}

void run() {
    QPlainTextEdit* widget = messagesWidget();
    auto* frame = qobject_cast<QMainWindow*>(widget ? widget->window() : nullptr);
    if (!widget || !frame) return ADD_FAILURE() << "no Messages window";
    textCall("ReadNet_bn (NewStream_ns (\"" + std::string(TARVEK_NETS_DIR) + "/asia.dne\", env), true);");
    QApplication::processEvents();
    const std::string answer = textCall(numbered(0));
    ASSERT_FALSE(answer.empty()) << "asia is open and smoking answers";

    // Quick calls: the loop does not run between them. Each prints two lines, and together
    // they pass the window's limit many times over; a progress line is overwritten in place.
    const int quick = 400;
    for (int n = 1; n < quick; ++n) textCall(numbered(n));
    for (int step = 1; step <= 3; ++step) ConsolePrintf_fc("working %d\r", step);
    ConsolePrintf_fc("done\n");
    QApplication::processEvents();
    expectCallsShown(widget, answer, 300, quick - 1);
    EXPECT_TRUE(widget->toPlainText().endsWith("\ndone\n")) << "the progress line overwritten";
    EXPECT_FALSE(widget->toPlainText().contains("working"));

    // A frame off the screen (as for a client) shows what came meanwhile when it is back.
    showWindow(hwndFrame__fc, ShowState::Hidden);
    QApplication::processEvents();
    ASSERT_FALSE(widget->isVisible());
    for (int n = quick; n < 2 * quick; ++n) textCall(numbered(n));
    showWindow(hwndFrame__fc, ShowState::Normal);
    QApplication::processEvents();
    expectCallsShown(widget, answer, quick + 300, 2 * quick - 1);
}

TEST(MessagesWindowGuiTest, TheLinesOfManyQuickTextCallsShowWholeAndInOrder) {
    QuitUnlessDoneWithin giveUp(60000);
    EXPECT_EQ(RunTarvekStartingWith([] {
        run();
        if (QPlainTextEdit* widget = messagesWidget()) widget->window()->close();
    }), 0);
}

} // namespace
