// The program's command numbers, one name for each: what the menus, accelerators and toolbar
// send, and what the runner, the frame, the documents and the menu states dispatch on. Also
// the kinds of window whose menu bar the frame shows.
#pragma once

#include <cstdint>

// Each row: the name, the number, where the command comes from, and its group. `Menus` when
// the menus, accelerator tables (resources/menus.txt) or the toolbar send it, `Code` when
// only the program's own code sends it or dispatches it by number; a test holds the rows to
// the resources both ways. The group is what the dispatchers and menu states act on for a
// family of commands (every report runs through the report runner, every display form is a
// radio item of the Style menu ...), so a command joins a family here, never by its number
// lying in a range; `None` for a command dispatched on its own.
#define TARVEK_COMMANDS(X)                              \
    X(None, 0, Code, None)                              \
    /* ---- File ---- */                                \
    X(NewNetwork, 201, Menus, File)                     \
    X(NewTextEdit, 206, Menus, File)                    \
    X(Open, 210, Menus, File)                           \
    X(OpenAsText, 220, Menus, File)                     \
    X(Close, 230, Menus, File)                          \
    X(Save, 240, Menus, File)                           \
    X(SaveAs, 250, Menus, File)                         \
    X(GetCase, 270, Menus, File)                        \
    X(GetNextCase, 271, Menus, File)                    \
    X(SaveCase, 272, Menus, File)                       \
    X(SaveCaseAs, 274, Menus, File)                     \
    X(PrinterSetup, 280, Menus, File)                   \
    X(Print, 285, Menus, File)                          \
    X(LogMessages, 287, Menus, File)                    \
    X(Preferences, 290, Code, File)                     \
    X(Exit, 295, Menus, File)                           \
    /* ---- Edit and Search ---- */                     \
    X(Undo, 300, Menus, None)                           \
    X(Redo, 302, Menus, None)                           \
    X(Cut, 310, Menus, None)                            \
    X(Copy, 320, Menus, None)                           \
    X(Paste, 330, Menus, None)                          \
    X(Delete, 340, Menus, None)                         \
    X(Duplicate, 350, Code, None)                       \
    X(GoBack, 360, Menus, None)                         \
    X(GoToLine, 365, Menus, None)                       \
    X(Find, 380, Menus, None)                           \
    X(FindNext, 382, Menus, None)                       \
    X(FindAll, 384, Menus, None)                        \
    X(Replace, 386, Menus, None)                        \
    /* ---- Select Nodes and Select Links ---- */       \
    X(SelectMarkovBoundary, 1030, Code, SelectCriterion)\
    X(SelectMConnected, 1032, Code, SelectCriterion)    \
    X(SelectDownstream, 1034, Code, SelectCriterion)    \
    X(SelectLonelyLinks, 1036, Code, SelectCriterion)   \
    X(SelectUtilityNodes, 1051, Code, None)             \
    X(SelectDecisionNodes, 1052, Code, None)            \
    X(SelectQueryNodes, 1054, Code, None)               \
    X(SelectBarrenNodes, 1058, Code, None)              \
    X(SelectWeakLinks, 1152, Code, None)                \
    X(SelectAll, 1200, Menus, None)                     \
    X(InvertSelection, 1205, Menus, None)               \
    X(SelectInGroup, 1208, Menus, None)                 \
    X(SelectListedInClipboard, 1210, Menus, None)       \
    X(SelectMatching, 1215, Menus, None)                \
    X(SelectIncompleteCpts, 1218, Menus, SelectCriterion)\
    X(SelectWithEquations, 1220, Menus, SelectCriterion)\
    X(SelectWithFindings, 1225, Menus, SelectCriterion) \
    X(SelectLikelihoodFindings, 1227, Menus, SelectCriterion)\
    X(SelectEffectedBy, 1230, Menus, SelectCriterion)   \
    X(SelectParents, 1235, Menus, SelectCriterion)      \
    X(SelectAncestors, 1237, Menus, SelectCriterion)    \
    X(SelectChildren, 1240, Menus, SelectCriterion)     \
    X(SelectDescendents, 1242, Menus, SelectCriterion)  \
    X(AddToSelection, 1245, Code, None)                 \
    X(OnlySearchSelected, 1247, Code, None)             \
    X(SelectAllLinks, 1250, Menus, SelectCriterion)     \
    X(SelectDisconnectedLinks, 1255, Menus, SelectCriterion)\
    X(SelectIneffectualLinks, 1260, Menus, SelectCriterion)\
    X(SelectEnteringLinks, 1265, Menus, SelectCriterion)\
    X(SelectExitingLinks, 1267, Menus, SelectCriterion) \
    X(SelectInterconnectingLinks, 1270, Menus, SelectCriterion)\
    X(SelectCycleContaining, 1272, Menus, SelectCriterion)\
    X(SelectActivePaths, 1275, Code, SelectCriterion)   \
    X(OnlySearchClipboardLinks, 1285, Code, None)       \
    /* ---- Layout ---- */                              \
    X(AutoGrid, 400, Menus, None)                       \
    X(SnapToGrid, 402, Menus, None)                     \
    X(GridSpacing, 404, Menus, None)                    \
    X(Arrange, 410, Code, None)                         \
    X(AlignRow, 420, Menus, None)                       \
    X(AlignColumn, 422, Menus, None)                    \
    X(AlignByCenters, 424, Menus, AlignSetting)         \
    X(AlignByLeftTopEdges, 425, Menus, AlignSetting)    \
    X(AlignByRightBottomEdges, 426, Menus, AlignSetting)\
    X(SpaceHorizontally, 430, Menus, None)              \
    X(SpaceVertically, 432, Menus, None)                \
    X(SpaceByGaps, 434, Menus, SpaceSetting)            \
    X(SpaceByCenters, 435, Menus, SpaceSetting)         \
    X(SpaceByLeftTopEdges, 436, Menus, SpaceSetting)    \
    X(SpaceUsingGrid, 437, Menus, SpaceSetting)         \
    X(SpreadOutCompact, 440, Menus, None)               \
    X(Layout, 450, Menus, None)                         \
    X(DrawingSize, 460, Menus, None)                    \
    X(ShowPageBreaks, 465, Menus, None)                 \
    /* ---- Modify ---- */                              \
    X(StopAdding, 1300, Menus, None)                    \
    X(AddNatureNode, 1310, Menus, NodeTool)             \
    X(AddDecisionNode, 1320, Menus, NodeTool)           \
    X(AddUtilityNode, 1330, Menus, NodeTool)            \
    X(AddConstantNode, 1340, Menus, NodeTool)           \
    X(AddLink, 1420, Menus, None)                       \
    X(DisconnectLinks, 1430, Menus, None)               \
    X(ReverseLinks, 1450, Menus, None)                  \
    X(DelayLinks, 1460, Menus, None)                    \
    X(AddDescription, 1470, Code, None)                 \
    X(GetInfo, 1480, Code, None)                        \
    X(AddToGroup, 1500, Menus, None)                    \
    X(RemoveFromGroup, 1510, Menus, None)               \
    X(AbsorbNodes, 1600, Menus, None)                   \
    /* ---- Relation ---- */                            \
    X(RemoveRelation, 3100, Menus, TableCommand)        \
    X(ViewEditRelation, 3110, Menus, TableCommand)      \
    X(EquationToTable, 3120, Menus, TableCommand)       \
    X(DecomposeEquations, 3122, Menus, TableCommand)    \
    X(Fade, 3125, Menus, TableCommand)                  \
    X(Soften, 3130, Menus, TableCommand)                \
    X(Harden, 3135, Menus, TableCommand)                \
    X(UniformProbabilities, 3140, Menus, TableCommand)  \
    X(Randomize, 3150, Menus, TableCommand)             \
    X(MakeImpossible, 3160, Code, TableCommand)         \
    X(FillInMissing, 3200, Menus, TableCommand)         \
    X(Normalize, 3210, Menus, TableCommand)             \
    X(CheckProbabilities, 3220, Menus, TableCommand)    \
    X(CheckImpossibleConditions, 3230, Code, None)      \
    X(IncorporateCase, 3300, Menus, None)               \
    X(IncorporateCaseFile, 3310, Menus, None)           \
    X(GraphRelation, 3400, Code, None)                  \
    /* ---- Network ---- */                             \
    X(AutomaticUpdating, 600, Menus, None)              \
    X(Update, 610, Menus, None)                         \
    X(MostProbableExpl, 615, Menus, None)               \
    X(RemoveFindings, 620, Menus, None)                 \
    X(AddCaseFileNodes, 630, Menus, None)               \
    X(AddNoForgetLinks, 640, Menus, None)               \
    X(Compile, 650, Menus, None)                        \
    X(CompileOptimized, 652, Menus, None)               \
    X(OptimizeDecisions, 655, Menus, None)              \
    X(ExpandTime, 660, Menus, None)                     \
    X(TestUsingCases, 662, Menus, None)                 \
    X(ProcessCases, 664, Menus, None)                   \
    X(SensitivityToFindings, 666, Menus, None)          \
    X(SimulateCases, 668, Menus, None)                  \
    X(Simulate, 670, Code, None)                        \
    X(DecomposeRelation, 680, Code, None)               \
    X(DeleteBarrenNodes, 685, Code, None)               \
    X(RandomizeNet, 1101, Code, None)                   \
    X(AddRandomFindings, 1105, Code, None)              \
    /* ---- Report ---- */                              \
    X(ReportNetwork, 2100, Menus, Report)               \
    X(ReportEquations, 2110, Menus, Report)             \
    X(ReportRelationCpt, 2120, Menus, Report)           \
    X(ReportGroups, 2124, Menus, Report)                \
    X(ReportFindings, 2130, Menus, Report)              \
    X(ReportBeliefs, 2140, Menus, Report)               \
    X(CopyBeliefLinks, 2150, Menus, Report)             \
    X(ListOfSelected, 2160, Menus, Report)              \
    X(ReportEliminationOrder, 2170, Menus, Report)      \
    X(ReportJunctionTree, 2180, Menus, Report)          \
    X(ReportToMessages, 2200, Menus, ReportOption)      \
    X(ReportToClipboard, 2210, Menus, ReportOption)     \
    X(ReportToFile, 2220, Menus, ReportOption)          \
    X(ReportIncludesNames, 2230, Menus, ReportOption)   \
    X(ReportHorizontalFormat, 2240, Menus, ReportOption)\
    X(ReportTabSeparators, 2250, Menus, ReportOption)   \
    X(ReportAppendsToFile, 2260, Menus, ReportOption)   \
    /* ---- Style ---- */                               \
    X(Font, 50, Menus, Font)                            \
    X(LinkFont, 52, Menus, Font)                        \
    X(FontSize, 54, Code, Font)                         \
    X(ChooseFontSize, 743, Code, None)                  \
    X(HideLinks, 800, Menus, None)                      \
    X(RegularDag, 805, Menus, GraphKind)                \
    X(MarkovNet, 810, Menus, GraphKind)                 \
    X(Triangulated, 815, Menus, GraphKind)              \
    X(DisplayDefault, 830, Menus, DisplayForm)          \
    X(DisplayLabeledBox, 835, Menus, DisplayForm)       \
    X(DisplayHidden, 840, Menus, DisplayForm)           \
    X(DisplayCircle, 845, Menus, DisplayForm)           \
    X(DisplayBeliefBars, 850, Menus, DisplayForm)       \
    X(DisplayBeliefLineGraph, 852, Menus, DisplayForm)  \
    X(DisplayBeliefMeter, 855, Menus, DisplayForm)      \
    X(OnlyMostProbable, 862, Menus, DisplayForm)        \
    X(LabelName, 865, Menus, NodeLabel)                 \
    X(LabelTitle, 870, Menus, NodeLabel)                \
    X(LabelNameTitle, 875, Menus, NodeLabel)            \
    X(LabelTitleName, 880, Menus, NodeLabel)            \
    X(ShowLinkStrengths, 1140, Code, None)              \
    /* ---- Window ---- */                              \
    X(CloseAll, 900, Menus, None)                       \
    X(Tile, 910, Menus, None)                           \
    X(Cascade, 912, Menus, None)                        \
    X(ArrangeIcons, 914, Menus, None)                   \
    X(Messages, 930, Menus, None)                       \
    X(DescriptionOfNet, 932, Menus, None)               \
    X(NodePalette, 934, Menus, None)                    \
    X(CustomizeToolbar, 940, Menus, None)               \
    X(ZoomOut, 950, Menus, None)                        \
    X(ZoomIn, 952, Menus, None)                         \
    X(ZoomNormal, 954, Menus, None)                     \
    X(ZoomToFit, 956, Menus, None)                      \
    X(ZoomTo, 960, Menus, None)                         \
    X(ZoomBack, 962, Menus, None)                       \
    /* ---- Help ---- */                                \
    X(About, 1000, Menus, None)                         \
    X(Website, 1010, Menus, None)                       \
    X(FtpSite, 1015, Menus, None)                       \
    X(HelpContents, 1020, Menus, None)                  \
    X(ContextHelp, 1022, Menus, None)                   \
    X(WhatsThisHelp, 1025, Menus, None)                 \
    /* ---- Text editor ---- */                         \
    X(TabifySelection, 1800, Menus, None)               \
    /* ---- Tests the program does not provide ---- */  \
    X(Test1, 1901, Code, Test)                          \
    X(Test2, 1902, Code, Test)                          \
    X(Test3, 1903, Code, Test)                          \
    X(Test4, 1904, Code, Test)

namespace cmd {

enum : int32_t {
#define TARVEK_COMMAND_NUMBER(name, number, from, group) name = number,
    TARVEK_COMMANDS(TARVEK_COMMAND_NUMBER)
#undef TARVEK_COMMAND_NUMBER
};

// Where a command comes from (the third column of the rows).
enum class From { Menus, Code };

// The families of commands (the fourth column).
enum class Group {
    None,
    File,            // the File menu's: they leave a net window's selection marks alone
    Font,            // a font's choice: likewise
    SelectCriterion, // a selection made by a criterion (SelectByCriteria_vn)
    AlignSetting,    // how Align lines the nodes up: radio items
    SpaceSetting,    // how Space spaces them: radio items
    NodeTool,        // a tool that adds a node of a kind
    TableCommand,    // a command of the Relation menu that the table editor runs on its table
    Report,          // a report of the Report menu (the view model's report runner)
    ReportOption,    // where a report goes and how it is laid out: check items
    GraphKind,       // which graph a view draws
    DisplayForm,     // how a view draws its nodes: radio items
    NodeLabel,       // what labels the nodes: radio items
    Test,            // the tests the program does not provide
};

struct Entry {
    int32_t number;
    const char* name;
    From from;
    Group group;
};

// Every row, in the list's order, for the test that holds them to the resources.
inline constexpr Entry All[] = {
#define TARVEK_COMMAND_ENTRY(name, number, from, group) {number, #name, From::from, Group::group},
    TARVEK_COMMANDS(TARVEK_COMMAND_ENTRY)
#undef TARVEK_COMMAND_ENTRY
};

// The row of a number, or none for a number that is no command.
constexpr const Entry* EntryOf(int32_t number) {
    for (const Entry& e : All)
        if (e.number == number) return &e;
    return nullptr;
}

// The group of a command; None for a number that is no command.
constexpr Group GroupOf(int32_t number) {
    const Entry* e = EntryOf(number);
    return e ? e->group : Group::None;
}

constexpr bool InGroup(int32_t number, Group group) { return group != Group::None && GroupOf(number) == group; }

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
