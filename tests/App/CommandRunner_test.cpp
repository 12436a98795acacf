// The command runner, the application dispatch with fake documents of each kind, the
// menu-state query, and opening documents by kind.
#include "App/CommandRunner.h"

#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Basic/Types.h"
#include "Face/CommandLevel.h"
#include "Face/MessageLog.h"
#include "Face/Messages.h"
#include "ViewModel/ViewModel.h"
#include "Platform/headless/Headless.h"
#include "App/Documents.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"
#include "Win_Face/FaceWindows.h"
#include "support/ScopedPlatform.h"
#include "support/StartedEnvFixture.h"
#include "support/TempDir.h"

#include <new>
#include <stdexcept>

namespace {

// Stands in for the real document kinds. The dispatch knows it only through a void pointer and
// picks the handlers by its type, so type has to stay the first member.
struct FakeDocument {
    explicit FakeDocument(uint16_t t) : type(t) {}
    uint16_t type;
    int32_t answer = 0; // what its event handler answers
    std::vector<int32_t> seen;
    // The default of -1 matches none of the commands asked about, so a fake enables nothing until
    // a test sets this.
    int32_t enables = -1; // a command its status handler enables
};

// The test's own commands, run by the fake documents.
enum : int32_t { BEEP4 = 5004, BEEP3 = 5003, THROWS = 5100, NESTS = 5101, NO_MEMORY = 5102, STD_ERROR = 5103 };

int32_t runFake(void* document, event_fc* ev) {
    auto* doc = static_cast<FakeDocument*>(document);
    // Recorded before the switch, so that events whose handling throws are counted too.
    doc->seen.push_back(ev->kind);
    switch (ev->kind) {
    case BEEP4:
    case BEEP3:
        // The kind carries the number of messages: 5004 gives four and 5003 gives three.
        for (int i = 0; i < ev->kind - 5000; ++i) notewarning_sy(-2001, "level-2 message %d", i);
        return 0;
    // There is no break because throwrept_sy does not come back. If it did, control would run on
    // into NESTS and dispatch THROWS again without end.
    case THROWS: throwrept_sy(makeerror_sy(-2002, "%s", "deep failure"));
    case NESTS: {
        event_fc inner;
        ClearEvent_fc(&inner);
        inner.kind = THROWS;
        EXPECT_EQ(DoUserCommand_fc(&inner), 0);
        // The inner command has thrown and been ended, yet the level must be back to the outer
        // command's 1, not to 0.
        EXPECT_EQ(UserCommandLevel_pz, 1);
        // A value unlike the 0 of an ended command, so the test can tell that the outer one
        // finished normally.
        return 42; // the outer command goes on to its end
    }
    case NO_MEMORY: throw std::bad_alloc();
    case STD_ERROR: throw std::runtime_error("library failure");
    default: return doc->answer;
    }
}

void statusFake(void* document, int32_t command, int32_t* enabled, int32_t*, const char**, char*) {
    // Writes only on a match; otherwise the value already set by the caller stands, as the row for
    // 300 with a document in MenuStates shows.
    if (static_cast<FakeDocument*>(document)->enables == command) *enabled = 1;
}

class CommandRunnerTest : public StartedEnvFixture {
  protected:
    void SetUp() override {
        RegisterViewModel_vn(); // as the program does, before the environment starts
        StartedEnvFixture::SetUp();
        ResetFaceState_fc();
        // All four kinds get the same handlers, the console too, so that an event wrongly sent to
        // a text document would be seen there.
        for (uint16_t type : {VNET_TYPE, BNDDIALOG_TYPE, PROBEDIT_TYPE, CONSOLE_TYPE})
            SetDocumentHandlers_fc(type, {runFake, statusFake});
        CurrentDocument_fc = nullptr;
        ShowMessages(true);
    }
    void TearDown() override {
        // The tests point this at a FakeDocument on their own stack, which is gone by now, so it
        // is cleared before any of the cleanup below can follow it. The rest undoes SetUp in
        // reverse, with the view model unregistered last.
        CurrentDocument_fc = nullptr;
        ClearDocumentHandlers_fc();
        FreeProgramNets_fc();
        ProgramFolder_fc.clear();
        StartedEnvFixture::TearDown();
        UnregisterViewModel_vn();
    }
    // Sends one event through the runner as a user command. With no window given, the event goes
    // to the current document.
    int32_t run(int32_t kind, window_fc* window = nullptr) {
        event_fc ev;
        ClearEvent_fc(&ev);
        ev.kind = kind;
        ev.window = window;
        return DoUserCommand_fc(&ev);
    }
    std::string nets(const char* name) { return std::string(TARVEK_NETS_DIR) + "/" + name; }
    int32_t open(const std::string& path, int32_t mode) {
        filespec* fs = newfilespec_ut(newstr_ut(path.c_str()), env);
        int32_t result = OpenDocumentFile_fc(fs, mode);
        freefilespec_ut(fs);
        return result;
    }

    ScopedPlatform platform;
};

TEST_F(CommandRunnerTest, TheWarningSoundsOnceMoreAtTheEndAfterMoreThanThree) {
    ShowMessages(false);
    FakeDocument net{VNET_TYPE};
    CurrentDocument_fc = &net;
    for (auto [kind, beeps] : {std::pair{BEEP4, 4}, std::pair{BEEP3, 3}}) {
        // The beeps are counted per command, so the first run's four must not add to the second
        // run's three.
        display.Reset();
        EXPECT_EQ(run(kind), 0);
        EXPECT_EQ(display.CountOf(DisplayKind_fc::WarningBeep), beeps) << kind;
    }
}

TEST_F(CommandRunnerTest, WhateverACommandThrowsEndsOnlyThatCommand) {
    FakeDocument net{VNET_TYPE};
    CurrentDocument_fc = &net;
    EXPECT_EQ(run(NESTS), 42);
    // Both events reached the same fake, the inner one after the outer, so the 42 above was
    // returned after the nested throw and not instead of it.
    EXPECT_EQ(net.seen, (std::vector<int32_t>{NESTS, THROWS}));
    EXPECT_EQ(run(NO_MEMORY), 0);
    EXPECT_NE(display.messages.find("2573"), std::string::npos) << display.messages;
    ExpectInternalErrors(1);
    EXPECT_EQ(run(STD_ERROR), 0);
    EXPECT_NE(display.messages.find("library failure"), std::string::npos);
    // However each command ended, by return or by exception, the level has been counted back down
    // to 0.
    EXPECT_EQ(UserCommandLevel_pz, 0);
}

TEST_F(CommandRunnerTest, ANullEventLeavesTheLevelAndTheCountAlone) {
    // An arbitrary non-zero count, so that a reset to 0 by the null event would show.
    MessageBeepCount_fc = 7;
    EXPECT_EQ(run(NULL_EVENT_fc), 0);
    EXPECT_EQ(MessageBeepCount_fc, 7);
    EXPECT_EQ(UserCommandLevel_pz, 0);
    EXPECT_EQ(run(160), 0); // a command does reset it
    EXPECT_EQ(MessageBeepCount_fc, 0);
}

TEST_F(CommandRunnerTest, EventsReachTheDocumentOfTheirWindow) {
    FakeDocument net{VNET_TYPE}, nodedialog{BNDDIALOG_TYPE}, table{PROBEDIT_TYPE}, text{CONSOLE_TYPE};
    window_fc netwindow, tablewindow, textwindow, dialog;
    netwindow.type = tablewindow.type = textwindow.type = WINDOW_TYPE;
    netwindow.owner = &net;
    tablewindow.owner = &table;
    textwindow.owner = &text;
    dialog.type = DIALOG_TYPE;
    // A dialog's owner is a window and not a document, so finding its document takes two steps:
    // dialog to netwindow, then netwindow to net.
    dialog.owner = &netwindow;
    // The current document differs from every window's own, so an event that ignored its window
    // would land here and fail the row.
    CurrentDocument_fc = &nodedialog;
    struct Row {
        const char* name;
        window_fc* window;
        FakeDocument* reached; // NULL: none
        int32_t result;
    };
    // A result of 1 means that nobody handled the event. The text editor row also shows that a
    // window whose document is not asked does not fall back to the current document.
    const Row rows[] = {
        {"net window", &netwindow, &net, 0},
        {"a dialog goes to its window's document", &dialog, &net, 0},
        {"table editor", &tablewindow, &table, 0},
        {"no window: the current document", nullptr, &nodedialog, 0},
        {"a text editor is not asked here", &textwindow, nullptr, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (FakeDocument* d : {&net, &nodedialog, &table, &text}) d->seen.clear();
        EXPECT_EQ(run(620, row.window), row.result);
        // All four fakes are checked, so a second delivery fails the row just as a missing one
        // does.
        for (FakeDocument* d : {&net, &nodedialog, &table, &text})
            EXPECT_EQ(d->seen.size(), d == row.reached ? 1u : 0u);
    }
    EXPECT_EQ(DocumentOfWindow_fc(&dialog), &net);
    // A document passed in place of a window is returned as it is.
    EXPECT_EQ(DocumentOfWindow_fc(&net), &net);
    CurrentDocument_fc = nullptr;
    EXPECT_EQ(run(620), 1); // no document at all
}

TEST_F(CommandRunnerTest, GlobalCommandsAndTheContextHelpFallback) {
    FakeDocument net{VNET_TYPE};
    CurrentDocument_fc = &net;
    EXPECT_EQ(run(290), 0);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    // The abort state is global and stays set after the command, so it is cleared by hand before
    // the next ones run.
    abortstate_ut = 0;
    EXPECT_EQ(run(1020), 0);
    net.answer = 1; // the document does not handle context help: the contents open
    EXPECT_EQ(run(1022), 0);
    net.answer = 0; // it does: nothing more opens
    EXPECT_EQ(run(1022), 0);
    // One address from 1020 and one from the 1022 that the document declined; the 1022 it handled
    // adds none.
    EXPECT_EQ(platform::headless::inspect::openedAddresses().size(), 2u);
    EXPECT_TRUE(net.seen == (std::vector<int32_t>{1022, 1022})) << "global commands never reach documents";
    EXPECT_EQ(run(1010), 0);
    EXPECT_EQ(platform::headless::inspect::openedAddresses().back().find("https://"), 0u);
    // Compared as a difference, so that the check holds whatever nets are already open.
    size_t nets = ProgramNets_fc().size();
    EXPECT_EQ(run(201), 0);
    EXPECT_EQ(ProgramNets_fc().size(), nets + 1);
    ASSERT_NE(CurrentDocument_fc, nullptr); // the new net's view
    EXPECT_EQ(TypeOfObject_fc(CurrentDocument_fc), VNET_TYPE);
}

TEST_F(CommandRunnerTest, MenuStates) {
    FakeDocument net{VNET_TYPE};
    net.enables = 620;
    struct Row {
        int32_t command;
        void* document;
        int32_t enabled, checked;
    };
    // Both values start at -1, so -1 in a row means that the query left that value untouched,
    // while 0 and 1 were really written. Command 620 shows the document's part: 0 with none, 1
    // with a net that enables it.
    const Row rows[] = {
        {201, nullptr, -1, -1}, {1022, nullptr, -1, -1}, {300, nullptr, 0, -1}, {1901, nullptr, 1, -1},
        {1904, nullptr, 1, -1}, {620, nullptr, 0, -1},   {620, &net, 1, -1},    {300, &net, 0, -1},
    };
    for (const Row& row : rows) {
        CurrentDocument_fc = row.document;
        int32_t enabled = -1, checked = -1;
        const char* text = nullptr;
        char buffer[100];
        CommandStatus_fc(row.command, &enabled, &checked, &text, buffer);
        EXPECT_EQ(enabled, row.enabled) << row.command;
        EXPECT_EQ(checked, row.checked) << row.command;
    }
    for (bool on : {false, true}) {
        MessageLogOn_fc = on;
        int32_t enabled = -1, checked = -1;
        // Null is passed for the text and its buffer here, so the query must cope without them
        // when only the check mark is wanted.
        CommandStatus_fc(287, &enabled, &checked, nullptr, nullptr);
        EXPECT_EQ(checked, on ? 1 : 0);
        EXPECT_EQ(enabled, -1);
    }
    MessageLogOn_fc = false;
}

TEST_F(CommandRunnerTest, ACancelledOpenSetsTheAbortState) {
    // The null answer plays the user cancelling the file dialog; the path scripted further down
    // plays a choice.
    display.ScriptTexts({nullptr});
    run(210);
    EXPECT_EQ(abortstate_ut, USER_ABORT);
    ASSERT_EQ(display.files.size(), 1u);
    EXPECT_EQ(display.files[0].title, "Document to Open");
    abortstate_ut = 0;
    display.ScriptTexts({nets("asia.dne").c_str()});
    run(210);
    // Exactly one net: the cancelled open added none and the second added its own.
    EXPECT_EQ(ProgramNets_fc().size(), 1u);
}

} // namespace
