// The modal asks on the Qt backend (offscreen), each answered by a timer while our modal
// loop pumps: a file dialog gives its path, a message box its button, a template dialog
// the text typed into its edit.
#include "Platform/CommonDialogs.h"
#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/qt/QtBackend.h"
#include "Win_Face/Help.h"
#include "Win_Face/ProgramResources.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {

class DialogGuiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static char name[] = "Tarvek";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        startPlatform(makeQtBackend(argc, argv), argc, argv);
        ASSERT_TRUE(UseProgramResources_fc());
    }
    void TearDown() override { stopPlatform(); }
    // Runs `answer` on the modal widget once it shows.
    template <class W>
    static void whenShown(std::function<void(W*)> answer) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                answer(w);
            }
        });
        poll->start(20);
    }
};

TEST_F(DialogGuiTest, AFileDialogAnsweredInsideOurLoopGivesItsPath) {
    QTemporaryDir folder;
    std::string dir = folder.path().toStdString(), path = dir + "/asia.dne";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog* d) {
        filters = d->nameFilters();
        d->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(d)->accept();
    });
    FileAsk ask;
    ask.folder = dir;
    ask.filters = {{"Belief Net Files    (.dne)", {"*.dne", "*.dnet"}}, {"All Files    ", {"*.*"}}};
    FileAnswer answer = askOpenFile(ask);
    EXPECT_TRUE(answer.chosen);
    EXPECT_EQ(answer.path, path);
    // Qt reads the patterns from the last parenthesised group (and folds the blanks).
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters[0].startsWith("Belief Net Files")) << filters[0].toStdString();
    EXPECT_TRUE(filters[0].endsWith("(.dne) (*.dne *.dnet)")) << filters[0].toStdString();
    EXPECT_TRUE(filters[1].endsWith("(*.*)")) << filters[1].toStdString();
}

TEST_F(DialogGuiTest, AMessageBoxGivesTheButtonPressed) {
    whenShown<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_EQ(messageBox({"Halt current operation?", "Tarvek", BoxIcon::Question, BoxButtons::YesNo, 1, {}, false}),
              BoxAnswer::No);
}

bool okayProc(WindowId dialog, Message& msg) {
    if (msg.kind != Msg::Command) return false;
    closeModal(dialog, msg.as<CommandP>().id);
    return true;
}

TEST_F(DialogGuiTest, ATemplateDialogGivesTheTypedTextAndTheClickedButton) {
    std::string typed;
    whenShown<QDialog>([](QDialog* d) {
        d->findChild<QLineEdit*>()->setText("typed here");
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Okay") b->click();
    });
    struct Seen {
        std::string text;
    };
    static Seen seen;
    auto proc = [](WindowId dialog, Message& msg) {
        if (msg.kind == Msg::Command) seen.text = itemText(dialog, 510);
        return okayProc(dialog, msg);
    };
    EXPECT_EQ(runDialog(159, {}, proc, nullptr), 520);
    EXPECT_EQ(seen.text, "typed here");
}

// A text the procedure puts in the edit as the dialog starts (a prompt's present value) is
// what the field shows, and what Okay gives back untouched.
TEST_F(DialogGuiTest, ATemplateDialogShowsTheTextItsProcedureGaveAtItsStart) {
    std::string shown;
    whenShown<QDialog>([&shown](QDialog* d) {
        shown = d->findChild<QLineEdit*>()->text().toStdString();
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Okay") b->click();
    });
    static std::string answered;
    auto proc = [](WindowId dialog, Message& msg) {
        if (msg.kind == Msg::DialogInit) {
            setItemText(dialog, 510, "6");
            return true;
        }
        if (msg.kind == Msg::Command) answered = itemText(dialog, 510);
        return okayProc(dialog, msg);
    };
    EXPECT_EQ(runDialog(159, {}, proc, nullptr), 520);
    EXPECT_EQ(shown, "6");
    EXPECT_EQ(answered, "6");
}

// An answered dialog is freed once the pump is back at the top: the pump runs no Qt event
// loop, so a deletion left to Qt would never be carried out, and every dialog shown stayed.
TEST_F(DialogGuiTest, AnAnsweredDialogIsFreed) {
    QPointer<QDialog> shown;
    whenShown<QDialog>([&shown](QDialog* d) {
        shown = d;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Okay") b->click();
    });
    EXPECT_EQ(runDialog(159, {}, okayProc, nullptr), 520);
    ASSERT_FALSE(shown.isNull()) << "the dialog was gone before it was answered";
    waitForInput(0);
    EXPECT_TRUE(shown.isNull()) << "the answered dialog is still in memory";
}

// The about box and a warning box as a person sees them, kept beside the test as PNG files.
TEST_F(DialogGuiTest, TheAboutBoxAndAMessageBoxAreDrawn) {
    const std::string kept = TARVEK_SHOT_KEPT;
    QSize aboutSize;
    whenShown<QDialog>([&](QDialog* d) {
        QCoreApplication::processEvents();
        QPixmap shot = d->grab();
        aboutSize = shot.size();
        shot.save(QString::fromStdString(kept.substr(0, kept.size() - 4) + "-about.png"));
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Okay") b->click();
    });
    AboutBox_fc();
    EXPECT_GT(aboutSize.width(), 200);
    EXPECT_GT(aboutSize.height(), 150);
    whenShown<QMessageBox>([&](QMessageBox* box) {
        QCoreApplication::processEvents();
        box->grab().save(QString::fromStdString(kept.substr(0, kept.size() - 4) + "-box.png"));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(messageBox({"don't know how to read a file of that type (Text)", "Tarvek error #2150", BoxIcon::Error,
                          BoxButtons::OkCancel, 0, {}, false}),
              BoxAnswer::Ok);
}

} // namespace
