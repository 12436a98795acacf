// The node dialog on the Qt backend (offscreen), in the program run in this process: asia's
// node with two parents and an equation opened from its visual node, its window grabbed and
// kept beside the test program as a PNG, with the texts, popups and buttons painted where
// the template puts them; Enter in the name field applies and closes.
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/Display.h"
#include "Net_Edit/NodeDialog.h"
#include "Net_Edit/NodeDialogs.h"
#include "ViewModel/NodeDialogEdits.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewDialogs.h"
#include "ViewModel/ViewModel.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Controls.h"
#include "Platform/Dialog.h"
#include "Platform/Platform.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtBackend.h"
#include "Bn/env/Environ.h"
#include "App/AppMain.h"
#include "App/Documents.h"
#include "Win_Face/DialogControls.h"
#include "Win_Face/Dialogs.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/WinDisplay.h"
#include "support/qt/PumpRounds.h"
#include "support/ProgramRun.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

namespace {



QDialog* shownDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// Pixels unlike the dialog's background inside the item's frame.
int inkIn(const QImage& image, WindowId dialog, int32_t item) {
    const Rect f = frameOf(platform::item(dialog, item));
    const QRgb background = image.pixel(1, 1);
    int count = 0;
    for (int y = std::max(0, f.top); y < std::min(image.height(), f.bottom); ++y)
        for (int x = std::max(0, f.left); x < std::min(image.width(), f.right); ++x)
            if (image.pixel(x, y) != background) ++count;
    return count;
}

TEST(NodeDialogGuiTest, TheDialogOfANodeWithStatesAndAnEquation) {
    int code = RunTarvekWith([] {
        bnet* net = ReadNetWithWindows_fc(TARVEK_NETS_DIR "/asia.dne");
        ASSERT_NE(net, nullptr);
        vnet* view = net->visnet->items[0];
        bnode* node = FindNodeNamed_bn("tuberculos_or_cancer", net);
        OpenNodeDialogFor_vn(VNodeInView_vn(node, view));
        auto* dlg = static_cast<bnddialog*>(FindViewDialog_vn(view, node, BNDDIALOG_TYPE));
        ASSERT_NE(dlg, nullptr);
        const WindowId hwnd = static_cast<dialog_fc*>(dlg->dialog)->hwnd;
        for (int i = 0; i < 20 && ActiveDialog_fc != dlg->dialog; ++i) PumpRounds();
        ASSERT_EQ(ActiveDialog_fc, dlg->dialog);
        // An equation typed into the long field, completed to the NoisyMax template.
        ChooseDialogField_vn(dlg, EQUATION_FIELD_vn);
        ShowNodeDialogField_vn(dlg);
        setControlText(platform::item(hwnd, FIELD_ITEM_vn), "P (tuberculos_or_cancer | tuberculosis, lung_cancer) = NoisyMax");
        PumpRounds();
        EXPECT_GT(controlText(platform::item(hwnd, FIELD_ITEM_vn)).size(), 70u) << "the template";
        QDialog* shown = shownDialog();
        ASSERT_NE(shown, nullptr);
        const QImage picture = shown->grab().toImage();
        picture.save(QString(TARVEK_SHOT_KEPT));
        EXPECT_GE(picture.width(), 400);
        EXPECT_GE(picture.height(), 280);
        for (int32_t item : {NAME_ITEM_vn, KIND_POPUP_vn, DISCRETE_POPUP_vn, STATE_NAME_ITEM_vn, STATE_POPUP_vn,
                             FIELD_POPUP_vn, FIELD_ITEM_vn, OK_ITEM_vn, TABLE_ITEM_vn})
            EXPECT_GT(inkIn(picture, hwnd, item), 20) << item;

        // The equation is thrown away (Load); then Enter in the name field is OK: the name is
        // applied and the dialog closes.
        clickItem(hwnd, LOAD_ITEM_vn);
        PumpRounds();
        SetOSItemCaret_fc(NAME_ITEM_vn, 0, static_cast<dialog_fc*>(dlg->dialog));
        PumpRounds();
        setControlText(platform::item(hwnd, NAME_ITEM_vn), "either");
        PumpRounds();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier), up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(focused, &down);
        QApplication::sendEvent(focused, &up);
        PumpRounds();
        EXPECT_EQ(view->numdialogs, 0);
        EXPECT_STREQ(node->var.name, "either");
        FreeProgramNets_fc();  // changed, and not to be saved
    });
    EXPECT_EQ(code, 0);
}

}  // namespace
