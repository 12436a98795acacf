// The viewer on the Qt forms for gui tests: the real toolkit and pictures, a recording
// stand-in for the application, a fresh working folder made current, and an answerer that
// takes every modal dialog as it comes (file dialogs from a queue of paths, boxes with OK,
// their texts recorded).
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "Platform/forms/qt/QtFormsAccess.h"
#include "support/qt/FileDialogAnswers.h"
#include "ViewerFixture.h"
#include "viewer/Pictures.h"

// Answers modal dialogs from a 20 ms timer, because the call that opens one does not return to the
// test until the dialog closes. The fixture owns such an answerer, builds the toolkit and then the
// main form on it, and loads the form before the test body runs. Its helpers queue a path first
// and click the menu after, so the timer finds the path waiting when the file dialog appears.
class DialogAnswerer {
  public:
    DialogAnswerer() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { answer(); });
        timer_.start();
    }
    std::deque<std::string> paths;
    std::vector<std::string> boxTexts;

  private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // With no path queued the file dialog is cancelled, so an unexpected one cannot hang
            // the test.
            if (paths.empty()) return dialog->reject();
            const QString path = QString::fromStdString(paths.front());
            paths.pop_front();
            chooseFile(dialog, path);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxTexts.push_back(box->text().toStdString());
            box->accept();
        }
    }
    QTimer timer_;
};

class QtViewerTest : public ::testing::Test {
  protected:
    QtViewerTest() : before(std::filesystem::current_path()) {
        std::filesystem::current_path(work.path());
        // QApplication keeps referring to argc and argv, so they are static and outlive the
        // constructor.
        static int argc = 1;
        static char name[] = "K_ROD";
        static char* argv[] = {name, nullptr};
        kit = platform::forms::QtToolkit::make(argc, argv);
        kit->addPictures(ViewerPictures());
        kit->setPdfFolder(work.path());
        main = std::make_unique<mdiMain>(link, "/opt/viewer/Tarvek", services);
        kit->show(*main);
        main->onLoad();
    }
    ~QtViewerTest() override {
        // The form goes before the toolkit that shows it, and the old folder is current again
        // before the member `work` is destroyed.
        main.reset();
        kit.reset();
        std::filesystem::current_path(before);
    }
    frmDisplayNet& openFile(const std::string& path) {
        answerer.paths.push_back(path);
        main->clickMenu("mnuOpen");
        kit->refresh();
        QApplication::processEvents();
        EXPECT_NE(main->activeNet(), nullptr);
        return *main->activeNet();
    }
    frmDisplayNet& openNet(const std::vector<NodeSpec>& nodes, const std::string& name = "net.dne") {
        WriteWholeFile(work.file(name), NetFileText(nodes));
        return openFile(work.file(name));
    }
    void press(const std::string& key) {
        platform::forms::qtaccess::toolButton(*kit, main->toolbar.byKey(key)->Index)->click();
        QApplication::processEvents();
    }

    // `link` and `services` stand before `main`, which is built with them and is destroyed first.
    std::filesystem::path before;
    TempDir work;
    DialogAnswerer answerer;
    RecordingLink link;
    FormsViewerServices services;
    std::unique_ptr<platform::forms::QtToolkit> kit;
    std::unique_ptr<mdiMain> main;
};
