// The Layout command in the program on the Qt backend: it runs until the user stops it with
// Ctrl and a mouse button, the Messages window showing the hint meanwhile, and the nodes
// take their places from the search as far as it went.
#include "Basic/Memory.h"
#include "Bn/edit/NodeGroupOps.h"
#include "NetModel/Net.h"
#include "ViewModel/ViewDisplay.h"
#include "ViewModel/ViewRecords.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Platform/qt/QtSurface.h"
#include "Win_Face/FaceWindows.h"
#include "Win_Face/TextEditors.h"
#include "support/ProgramRun.h"
#include "support/qt/BoxAnswers.h"
#include "support/qt/MousePlayer.h"
#include "support/qt/ProgramSteps.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QWidget* canvasOf(vnet* view) {
    platform::qt::Surface* surface = view && view->Window ? platform::qt::surfaceOf(view->Window->hwnd) : nullptr;
    return surface ? surface->widget() : nullptr;
}

// The view of the one net window open.
vnet* theNetWindow() {
    for (platform::WindowId hwnd : platform::allWindows()) {
        window_fc* win = FaceWindowLinked_fc(hwnd);
        auto* doc = win ? static_cast<vnet*>(win->owner) : nullptr;
        if (doc && doc->type == VNET_TYPE) return doc;
    }
    return nullptr;
}

std::string messagesText() {
    texteditor_fc* messages = EditorOfWindow_fc(MessagesWindow__fc);
    if (!messages) return {};
    char* text = GetEditorText_fc(messages, false);
    std::string copy = text ? text : "";
    freemem_ut(text);
    return copy;
}

void runAndStopLayout() {
    NewNetWindow();
    vnet* view = theNetWindow();
    ASSERT_NE(view, nullptr);
    std::vector<vnode*> nodes;
    for (int i = 0; i < 8; ++i) {
        nodes.push_back(PlaceNode(view, ("N" + std::to_string(i)).c_str(), 60 + 90 * (i % 4), 60 + 70 * (i / 4)));
        if (i > 0) AddParent_bn(nodes.back()->RealNode(), nodes[static_cast<size_t>(i - 1)]->RealNode());
    }
    Settle();
    QWidget* canvas = canvasOf(view);
    ASSERT_NE(canvas, nullptr);

    // Once the search runs (the fresh-start question answered and its hint in the Messages
    // window), the user holds Ctrl and presses the mouse on the net; the hint is in sight at
    // that moment. The button comes up once the program asks whether to halt, so the press
    // is seen held however slowly the search polls.
    bool searching = false, pressed = false, hintShown = false;
    BoxAnswers boxes;
    boxes.answer("re-arrange", "Yes");
    boxes.answer("Halt", "Yes");
    boxes.shown = [&](const std::string& text) {
        if (text.find("start fresh") != std::string::npos) searching = true;
        if (text.find("Halt current operation?") != std::string::npos) PostCtrlRelease(canvas, {200, 100});
    };
    QTimer hint;
    QObject::connect(&hint, &QTimer::timeout, [&] {
        if (!searching || pressed || QApplication::activeModalWidget() ||
            messagesText().find("Press <ctrl> + mouse button to see results so far.") == std::string::npos)
            return;
        pressed = true;
        hintShown = platform::isWindow(MessagesWindow__fc) &&
                    platform::showStateOf(MessagesWindow__fc) != platform::ShowState::Hidden &&
                    platform::showStateOf(MessagesWindow__fc) != platform::ShowState::Minimised;
        PostCtrlPress(canvas, {200, 100});
    });
    hint.start(20);
    boxes.start();
    RelayoutCommand_vn(view);
    Settle();

    // The questions came in their order, and the command came back once halted.
    ASSERT_EQ(boxes.seen.size(), 3u);
    EXPECT_NE(boxes.seen[0].find("re-arrange"), std::string::npos);
    EXPECT_NE(boxes.seen[1].find("start fresh"), std::string::npos);
    EXPECT_NE(boxes.seen[2].find("Halt current operation?"), std::string::npos);
    EXPECT_TRUE(hintShown);
    // The places of the search so far: no two nodes share one.
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j)
            EXPECT_FALSE(nodes[i]->center.x == nodes[j]->center.x && nodes[i]->center.y == nodes[j]->center.y);
    view->rlnet->savedstamp = view->rlnet->curstamp;
    view->savedstamp = view->curstamp;
}

TEST(LayoutGuiTest, LayoutRunsUntilCtrlAndAMouseButtonStopIt) { EXPECT_EQ(RunTarvekWith(runAndStopLayout), 0); }

} // namespace
