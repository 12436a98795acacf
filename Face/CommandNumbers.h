// The program's command numbers, one name for each: what the menus, accelerators and toolbar
// send, and what the runner, the frame, the documents and the menu states dispatch on. Also
// the kinds of window whose menu bar the frame shows.
#pragma once

#include <cstdint>

// Each row: the name, the number, and where the command comes from: `Menus` when the menus,
// accelerator tables (resources/menus.txt) or the toolbar send it, `Code` when only the
// program's own code sends it or dispatches it by number. A test holds the rows to the
// resources both ways.
#define TARVEK_COMMANDS(X)                      \
    X(None, 0, Code)                            \
    /* ---- File ---- */                        \
    X(NewNetwork, 201, Menus)                   \
    X(NewTextEdit, 206, Menus)                  \
    X(Open, 210, Menus)                         \
    X(OpenAsText, 220, Menus)                   \
    X(Close, 230, Menus)                        \
    X(Save, 240, Menus)                         \
    X(SaveAs, 250, Menus)                       \
    X(GetCase, 270, Menus)                      \
    X(GetNextCase, 271, Menus)                  \
    X(SaveCase, 272, Menus)                     \
    X(SaveCaseAs, 274, Menus)                   \
    X(PrinterSetup, 280, Menus)                 \
    X(Print, 285, Menus)                        \
    X(LogMessages, 287, Menus)                  \
    X(Preferences, 290, Code)                   \
    X(Exit, 295, Menus)                         \
    /* ---- Edit and Search ---- */             \
    X(Undo, 300, Menus)                         \
    X(Redo, 302, Menus)                         \
    X(Cut, 310, Menus)                          \
    X(Copy, 320, Menus)                         \
    X(Paste, 330, Menus)                        \
    X(Delete, 340, Menus)                       \
    X(Duplicate, 350, Code)                     \
    X(GoBack, 360, Menus)                       \
    X(GoToLine, 365, Menus)                     \
    X(Find, 380, Menus)                         \
    X(FindNext, 382, Menus)                     \
    X(FindAll, 384, Menus)                      \
    X(Replace, 386, Menus)                      \
    /* ---- Select Nodes and Select Links ---- */ \
    X(SelectMarkovBoundary, 1030, Code)         \
    X(SelectMConnected, 1032, Code)             \
    X(SelectDownstream, 1034, Code)             \
    X(SelectLonelyLinks, 1036, Code)            \
    X(SelectUtilityNodes, 1051, Code)           \
    X(SelectDecisionNodes, 1052, Code)          \
    X(SelectQueryNodes, 1054, Code)             \
    X(SelectBarrenNodes, 1058, Code)            \
    X(SelectWeakLinks, 1152, Code)              \
    X(SelectAll, 1200, Menus)                   \
    X(InvertSelection, 1205, Menus)             \
    X(SelectInGroup, 1208, Menus)               \
    X(SelectListedInClipboard, 1210, Menus)     \
    X(SelectMatching, 1215, Menus)              \
    X(SelectIncompleteCpts, 1218, Menus)        \
    X(SelectWithEquations, 1220, Menus)         \
    X(SelectWithFindings, 1225, Menus)          \
    X(SelectLikelihoodFindings, 1227, Menus)    \
    X(SelectEffectedBy, 1230, Menus)            \
    X(SelectParents, 1235, Menus)               \
    X(SelectAncestors, 1237, Menus)             \
    X(SelectChildren, 1240, Menus)              \
    X(SelectDescendents, 1242, Menus)           \
    X(AddToSelection, 1245, Code)               \
    X(OnlySearchSelected, 1247, Code)           \
    X(SelectAllLinks, 1250, Menus)              \
    X(SelectDisconnectedLinks, 1255, Menus)     \
    X(SelectIneffectualLinks, 1260, Menus)      \
    X(SelectEnteringLinks, 1265, Menus)         \
    X(SelectExitingLinks, 1267, Menus)          \
    X(SelectInterconnectingLinks, 1270, Menus)  \
    X(SelectCycleContaining, 1272, Menus)       \
    X(SelectActivePaths, 1275, Code)            \
    X(OnlySearchClipboardLinks, 1285, Code)     \
    /* ---- Layout ---- */                      \
    X(AutoGrid, 400, Menus)                     \
    X(SnapToGrid, 402, Menus)                   \
    X(GridSpacing, 404, Menus)                  \
    X(Arrange, 410, Code)                       \
    X(AlignRow, 420, Menus)                     \
    X(AlignColumn, 422, Menus)                  \
    X(AlignByCenters, 424, Menus)               \
    X(AlignByLeftTopEdges, 425, Menus)          \
    X(AlignByRightBottomEdges, 426, Menus)      \
    X(SpaceHorizontally, 430, Menus)            \
    X(SpaceVertically, 432, Menus)              \
    X(SpaceByGaps, 434, Menus)                  \
    X(SpaceByCenters, 435, Menus)               \
    X(SpaceByLeftTopEdges, 436, Menus)          \
    X(SpaceUsingGrid, 437, Menus)               \
    X(SpreadOutCompact, 440, Menus)             \
    X(Layout, 450, Menus)                       \
    X(DrawingSize, 460, Menus)                  \
    X(ShowPageBreaks, 465, Menus)               \
    /* ---- Modify ---- */                      \
    X(StopAdding, 1300, Menus)                  \
    X(AddNatureNode, 1310, Menus)               \
    X(AddDecisionNode, 1320, Menus)             \
    X(AddUtilityNode, 1330, Menus)              \
    X(AddConstantNode, 1340, Menus)             \
    X(AddLink, 1420, Menus)                     \
    X(DisconnectLinks, 1430, Menus)             \
    X(ReverseLinks, 1450, Menus)                \
    X(DelayLinks, 1460, Menus)                  \
    X(AddDescription, 1470, Code)               \
    X(GetInfo, 1480, Code)                      \
    X(AddToGroup, 1500, Menus)                  \
    X(RemoveFromGroup, 1510, Menus)             \
    X(AbsorbNodes, 1600, Menus)                 \
    /* ---- Relation ---- */                    \
    X(RemoveRelation, 3100, Menus)              \
    X(ViewEditRelation, 3110, Menus)            \
    X(EquationToTable, 3120, Menus)             \
    X(DecomposeEquations, 3122, Menus)          \
    X(Fade, 3125, Menus)                        \
    X(Soften, 3130, Menus)                      \
    X(Harden, 3135, Menus)                      \
    X(UniformProbabilities, 3140, Menus)        \
    X(Randomize, 3150, Menus)                   \
    X(MakeImpossible, 3160, Code)               \
    X(FillInMissing, 3200, Menus)               \
    X(Normalize, 3210, Menus)                   \
    X(CheckProbabilities, 3220, Menus)          \
    X(CheckImpossibleConditions, 3230, Code)    \
    X(IncorporateCase, 3300, Menus)             \
    X(IncorporateCaseFile, 3310, Menus)         \
    X(GraphRelation, 3400, Code)                \
    /* ---- Network ---- */                     \
    X(AutomaticUpdating, 600, Menus)            \
    X(Update, 610, Menus)                       \
    X(MostProbableExpl, 615, Menus)             \
    X(RemoveFindings, 620, Menus)               \
    X(AddCaseFileNodes, 630, Menus)             \
    X(AddNoForgetLinks, 640, Menus)             \
    X(Compile, 650, Menus)                      \
    X(CompileOptimized, 652, Menus)             \
    X(OptimizeDecisions, 655, Menus)            \
    X(ExpandTime, 660, Menus)                   \
    X(TestUsingCases, 662, Menus)               \
    X(ProcessCases, 664, Menus)                 \
    X(SensitivityToFindings, 666, Menus)        \
    X(SimulateCases, 668, Menus)                \
    X(Simulate, 670, Code)                      \
    X(DecomposeRelation, 680, Code)             \
    X(DeleteBarrenNodes, 685, Code)             \
    X(RandomizeNet, 1101, Code)                 \
    X(AddRandomFindings, 1105, Code)            \
    /* ---- Report ---- */                      \
    X(ReportNetwork, 2100, Menus)               \
    X(ReportEquations, 2110, Menus)             \
    X(ReportRelationCpt, 2120, Menus)           \
    X(ReportGroups, 2124, Menus)                \
    X(ReportFindings, 2130, Menus)              \
    X(ReportBeliefs, 2140, Menus)               \
    X(CopyBeliefLinks, 2150, Menus)             \
    X(ListOfSelected, 2160, Menus)              \
    X(ReportEliminationOrder, 2170, Menus)      \
    X(ReportJunctionTree, 2180, Menus)          \
    X(ReportToMessages, 2200, Menus)            \
    X(ReportToClipboard, 2210, Menus)           \
    X(ReportToFile, 2220, Menus)                \
    X(ReportIncludesNames, 2230, Menus)         \
    X(ReportHorizontalFormat, 2240, Menus)      \
    X(ReportTabSeparators, 2250, Menus)         \
    X(ReportAppendsToFile, 2260, Menus)         \
    /* ---- Style ---- */                       \
    X(Font, 50, Menus)                          \
    X(LinkFont, 52, Menus)                      \
    X(FontSize, 54, Code)                       \
    X(ChooseFontSize, 743, Code)                \
    X(HideLinks, 800, Menus)                    \
    X(RegularDag, 805, Menus)                   \
    X(MarkovNet, 810, Menus)                    \
    X(Triangulated, 815, Menus)                 \
    X(DisplayDefault, 830, Menus)               \
    X(DisplayLabeledBox, 835, Menus)            \
    X(DisplayHidden, 840, Menus)                \
    X(DisplayCircle, 845, Menus)                \
    X(DisplayBeliefBars, 850, Menus)            \
    X(DisplayBeliefLineGraph, 852, Menus)       \
    X(DisplayBeliefMeter, 855, Menus)           \
    X(OnlyMostProbable, 862, Menus)             \
    X(LabelName, 865, Menus)                    \
    X(LabelTitle, 870, Menus)                   \
    X(LabelNameTitle, 875, Menus)               \
    X(LabelTitleName, 880, Menus)               \
    X(ShowLinkStrengths, 1140, Code)            \
    /* ---- Window ---- */                      \
    X(CloseAll, 900, Menus)                     \
    X(Tile, 910, Menus)                         \
    X(Cascade, 912, Menus)                      \
    X(ArrangeIcons, 914, Menus)                 \
    X(Messages, 930, Menus)                     \
    X(DescriptionOfNet, 932, Menus)             \
    X(NodePalette, 934, Menus)                  \
    X(CustomizeToolbar, 940, Menus)             \
    X(ZoomOut, 950, Menus)                      \
    X(ZoomIn, 952, Menus)                       \
    X(ZoomNormal, 954, Menus)                   \
    X(ZoomToFit, 956, Menus)                    \
    X(ZoomTo, 960, Menus)                       \
    X(ZoomBack, 962, Menus)                     \
    /* ---- Help ---- */                        \
    X(About, 1000, Menus)                       \
    X(Website, 1010, Menus)                     \
    X(FtpSite, 1015, Menus)                     \
    X(HelpContents, 1020, Menus)                \
    X(ContextHelp, 1022, Menus)                 \
    X(WhatsThisHelp, 1025, Menus)               \
    /* ---- Text editor ---- */                 \
    X(TabifySelection, 1800, Menus)             \
    /* ---- Tests the program does not provide ---- */ \
    X(Test1, 1901, Code)                        \
    X(Test2, 1902, Code)                        \
    X(Test3, 1903, Code)                        \
    X(Test4, 1904, Code)

namespace cmd {

enum : int32_t {
#define TARVEK_COMMAND_NUMBER(name, number, from) name = number,
    TARVEK_COMMANDS(TARVEK_COMMAND_NUMBER)
#undef TARVEK_COMMAND_NUMBER
};

// Where a command comes from (the third column of the rows).
enum class From { Menus, Code };

struct Entry {
    int32_t number;
    const char* name;
    From from;
};

// Every row, in the list's order, for the test that holds them to the resources.
inline constexpr Entry All[] = {
#define TARVEK_COMMAND_ENTRY(name, number, from) {number, #name, From::from},
    TARVEK_COMMANDS(TARVEK_COMMAND_ENTRY)
#undef TARVEK_COMMAND_ENTRY
};

} // namespace cmd

// The menu bars by the kind of window that is active (SetMenuBar_fc). Each row: the kind's
// name, its number and the bar it shows, whose menu and accelerator table the resources
// name "<bar>MENU" and "<bar>ACCL". The program shows NoDocument when no document is active,
// TextEditor for a text editor or the Messages window and NetWindow for a net window or a
// table editor; the other kinds are accepted and show their row's bar.
#define TARVEK_MENU_BARS(X)                 \
    X(NoDocument, 100, Init)                \
    X(TextEditorBar200, 200, TextEditor)    \
    X(TextEditor, 300, TextEditor)          \
    X(InitBar400, 400, Init)                \
    X(NetWindow, 500, BNet)                 \
    X(InitBar600, 600, Init)                \
    X(InitBar700, 700, Init)

namespace menubar {

enum : int32_t {
#define TARVEK_MENU_BAR_KIND(name, kind, bar) name = kind,
    TARVEK_MENU_BARS(TARVEK_MENU_BAR_KIND)
#undef TARVEK_MENU_BAR_KIND
};

// The bars the resources hold.
enum class Bar { Init, TextEditor, BNet };

struct Entry {
    int32_t kind;
    const char* name;
    Bar bar;
    const char* resource; // "Init": the menu "InitMENU" and the accelerator table "InitACCL"
};

inline constexpr Entry All[] = {
#define TARVEK_MENU_BAR_ENTRY(name, kind, bar) {kind, #name, Bar::bar, #bar},
    TARVEK_MENU_BARS(TARVEK_MENU_BAR_ENTRY)
#undef TARVEK_MENU_BAR_ENTRY
};

// The row of a kind, or none for a kind the list does not hold.
constexpr const Entry* EntryOf(int32_t kind) {
    for (const Entry& e : All)
        if (e.kind == kind) return &e;
    return nullptr;
}

} // namespace menubar
