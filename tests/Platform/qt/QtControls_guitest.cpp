// Controls on the Qt backend (offscreen): a multi-line edit holds the model's text with its
// own line ends, what the user types comes back with CR LF and the bytes around it untouched,
// typing past the limit is undone, the control's font reaches the widget, scrolling to the
// caret shows it, a change anywhere leaves the widget as the whole text would; a dialog's
// disabled close box is gone from its title bar and does nothing.
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Draw.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"
#include "Win_Face/ProgramResources.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace platform;

namespace {

std::vector<int32_t> notices;

intptr_t hostProc(WindowId, Message& m) {
    if (m.kind == Msg::Command && m.as<CommandP>().control) notices.push_back(m.as<CommandP>().notice);
    return 0;
}

// Delivers what is posted, after Qt has done what it deferred.
void drain() {
    QApplication::processEvents();
    Message m;
    while (peekQueue(m, {}, Msg::Created, Msg::Call, true)) {
        addCharMessages(m);
        deliver(m);
    }
}

class QtControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "Tarvek";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
        registerWindowClass({"Host", hostProc, false, 0});
        frame = createWindow({WindowKind::TopLevel, "Host", "frame", {}, 0, {}, 0});
        WindowId client = createMdiClient(frame, {}, 10000, 3244);
        host = createWindow({WindowKind::MdiChild, "Host", "doc", client, 1, {}, 0}, Placement{Rect{0, 0, 400, 300}});
        showWindow(frame, ShowState::Normal);
        showWindow(host, ShowState::Normal);
        edit = createControl(EDIT_CLASS, host, 1, {0, 0, 300, 200},
                             style::Border | style::MultiLine | style::AutoScrollH | style::AutoScrollV);
        QApplication::processEvents();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* p = qobject_cast<QPlainTextEdit*>(w)) widget = p;
        notices.clear();
    }
    void TearDown() override {
        stopPlatform();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Types as the user does: at the widget's own cursor.
    void type(int at, const QString& text) {
        QTextCursor c = widget->textCursor();
        c.setPosition(at);
        widget->setTextCursor(c);
        widget->textCursor().insertText(text);
        drain();
    }
    WindowId frame, host, edit;
    QPlainTextEdit* widget = nullptr;
};

TEST_F(QtControlsTest, TheUsersTypingComesBackWithCrLfAndTheBytesAroundItUntouched) {
    ASSERT_NE(widget, nullptr) << "a multi-line edit is a plain text widget";
    setControlText(edit, "a\r\nb\nc\rd\xc3\xa9"); // three kinds of line end, a two-byte letter
    EXPECT_EQ(widget->blockCount(), 4) << "each line end one break";
    EXPECT_EQ(widget->document()->lastBlock().text(), QString::fromUtf8("d\xc3\xa9"));
    edit::select(edit, 3, 4);
    EXPECT_EQ(widget->textCursor().selectedText(), "b") << "byte positions become the widget's";
    drain();
    notices.clear();

    type(widget->document()->characterCount() - 1, "X\nY");
    EXPECT_EQ(controlText(edit), "a\r\nb\nc\rd\xc3\xa9X\r\nY") << "typed breaks are CR LF; the others stay";
    EXPECT_EQ(edit::selection(edit).start, int32_t(controlText(edit).size())) << "the caret after the typing";
    EXPECT_EQ(notices, std::vector<int32_t>{notice::EditChanged});

    type(1, QString::fromUtf8("\xe2\x82\xac")); // a three-byte letter in the middle
    EXPECT_EQ(controlText(edit), "a\xe2\x82\xac\r\nb\nc\rd\xc3\xa9X\r\nY");
    EXPECT_EQ(edit::selection(edit).end, 4);

    edit::select(edit, 0, -1);
    edit::replaceSelection(edit, "one\r\ntwo", true); // the program's change reaches the widget
    EXPECT_EQ(widget->toPlainText(), "one\ntwo");
}

TEST_F(QtControlsTest, KeysPassThroughTheControlsProcedureToTheWidget) {
    setControlText(edit, "ab");
    edit::select(edit, 2, 2);
    setFocus(edit);
    drain();
    auto press = [&](Qt::Key key, const QString& text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(widget, &up);
        drain();
    };
    press(Qt::Key_C, "c");
    press(Qt::Key_Return, "\r");
    press(Qt::Key_D, "d");
    press(Qt::Key_Left, "");
    press(Qt::Key_Backspace, "");
    EXPECT_EQ(controlText(edit), "abcd") << "the line end typed, then taken back whole";
    EXPECT_EQ(edit::selection(edit).start, 3);
}

TEST_F(QtControlsTest, TypingPastTheLimitIsUndoneWithTheFullNotice) {
    setControlText(edit, "abc");
    edit::setLimit(edit, 4);
    drain();
    notices.clear();
    type(3, "de");
    EXPECT_EQ(controlText(edit), "abc");
    EXPECT_EQ(widget->toPlainText(), "abc") << "the widget goes back to the model";
    EXPECT_EQ(notices, std::vector<int32_t>{notice::EditFull});
    type(3, "d");
    EXPECT_EQ(controlText(edit), "abcd") << "up to the limit is taken";
}

TEST_F(QtControlsTest, TheControlsFontReachesTheWidget) {
    FontId font = makeFont({"Courier New", -15, 700, true, false});
    setFont(edit, font);
    release(font);
    EXPECT_EQ(widget->font().pixelSize(), 15);
    EXPECT_TRUE(widget->font().bold());
    EXPECT_TRUE(widget->font().italic());
    EXPECT_EQ(widget->font().family(), "Courier New");
}

TEST_F(QtControlsTest, ScrollingToTheCaretShowsTheNewestLineFromItsStart) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " " + std::string(300, 'w') + "\r\n";
    setControlText(edit, text);
    edit::setMargins(edit, 6, 6); // as the text editors have them
    edit::select(edit, int32_t(text.size()) - 2, int32_t(text.size()) - 2); // the end of the last long line
    edit::scrollToCaret(edit);
    QApplication::processEvents();
    EXPECT_TRUE(widget->viewport()->rect().contains(widget->cursorRect().center())) << "the caret in view";
    EXPECT_GT(widget->verticalScrollBar()->value(), 0) << "down to the end";
    EXPECT_GT(widget->horizontalScrollBar()->value(), 0) << "along to the caret";
    edit::select(edit, -1, -1); // the start of the empty line after it
    edit::scrollToCaret(edit);
    QApplication::processEvents();
    EXPECT_EQ(widget->horizontalScrollBar()->value(), 0) << "back to the left edge";
    EXPECT_TRUE(widget->viewport()->rect().contains(widget->cursorRect().center()));
    edit::select(edit, 0, 0);
    edit::scrollToCaret(edit);
    QApplication::processEvents();
    EXPECT_EQ(widget->verticalScrollBar()->value(), 0);
}

// Each change of the model reaches the widget as the part that differs; the widget must then
// hold what it holds when given the whole text at once, line ends and characters split
// anywhere, and the user's typing must land on the right bytes. A widget not shown takes the
// changes up when it is shown.
TEST_F(QtControlsTest, ChangesAnywhereInTheTextLeaveTheWidgetAsTheWholeTextWould) {
    WindowId whole = createControl(EDIT_CLASS, host, 2, {0, 200, 300, 100},
                                   style::Border | style::MultiLine | style::AutoScrollH | style::AutoScrollV);
    QApplication::processEvents();
    QPlainTextEdit* wholeWidget = nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* p = qobject_cast<QPlainTextEdit*>(w); p && p != widget) wholeWidget = p;
    ASSERT_NE(wholeWidget, nullptr);
    auto asWhole = [&](const std::string& text) {
        setControlText(whole, "");
        setControlText(whole, text);
        return wholeWidget->document()->toRawText().toStdString();
    };
    // Letters, line ends of every kind, characters of two, three and four bytes (the last two
    // units in the widget), and bytes that do not decode.
    const char* pieces[] = {"a", "b ", "\r", "\n", "\r\n", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e",
                            "\xc3", "\xa9", "\xe2\x82", "\x82\xac"};
    std::mt19937 random(73);
    auto below = [&](size_t n) { return n ? size_t(random() % n) : 0; };
    std::string model;
    for (int step = 0; step < 400; ++step) {
        if (step == 300) showWindow(host, ShowState::Hidden);
        std::string add;
        for (size_t n = below(5); n > 0; --n) add += pieces[below(std::size(pieces))];
        size_t at = below(model.size() + 1), cut = std::min(below(6), model.size() - at);
        if (step % 50 == 49) at = 0, cut = model.size() / 2; // a large block from the top
        edit::select(edit, int32_t(at), int32_t(at + cut));
        edit::replaceSelection(edit, add, false);
        model.replace(at, cut, add);
        ASSERT_EQ(controlText(edit), model);
        if (step >= 300) continue;
        ASSERT_EQ(widget->document()->toRawText().toStdString(), asWhole(model)) << "step " << step;
    }
    showWindow(host, ShowState::Normal);
    QApplication::processEvents();
    EXPECT_EQ(widget->document()->toRawText().toStdString(), asWhole(model)) << "taken up when shown";
    // Typed at the start of each line, the letter goes after that line's end in the bytes.
    for (int line : {1, widget->blockCount() / 2, widget->blockCount() - 1}) {
        size_t at = 0;
        for (int ends = 0; ends < line; ++ends) {
            at = model.find_first_of("\r\n", at);
            at += model.compare(at, 2, "\r\n") == 0 ? 2 : 1;
        }
        type(widget->document()->findBlockByNumber(line).position(), "Z");
        model.insert(at, "Z");
        EXPECT_EQ(controlText(edit), model) << "typed on line " << line;
    }
}

std::vector<int32_t> commands;

bool cancelRecorder(WindowId, Message& m) {
    if (m.kind == Msg::Command) commands.push_back(m.as<CommandP>().id);
    return m.kind == Msg::Command;
}

TEST_F(QtControlsTest, ADisabledCloseBoxLeavesTheTitleBarAndDoesNothing) {
    ASSERT_TRUE(UseProgramResources_fc());
    WindowId dialog = openDialog(200, {}, cancelRecorder, nullptr);
    ASSERT_TRUE(dialog);
    showWindow(dialog, ShowState::Normal);
    QDialog* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) shown = d;
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    enableCloseBox(dialog, false);
    EXPECT_FALSE(shown->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(shown->isVisible()) << "shown again after its flags changed";
    commands.clear();
    shown->close(); // what a window manager's close would do
    drain();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(isWindow(dialog));
    enableCloseBox(dialog, true);
    EXPECT_TRUE(shown->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    shown->close();
    drain();
    EXPECT_EQ(commands, std::vector<int32_t>{2}) << "an enabled close box is Cancel";
    destroyWindow(dialog);
}

} // namespace
