// The command-name table and the tooltip texts of commands. The table is filled once at
// environment start, in ascending order of number, and looked up by binary search.

#include "Face/CommandNames.h"

#include <cctype>
#include <cstdio>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Face/CommandNumbers.h"

namespace {

// Gives a command number its readable name and its tooltip text. InitCommandNames_fc copies the
// constant rows into the table CommandNames_fc through AddCommandName_fc, and has to run before
// names are looked up. CommandName_fc then finds a number by binary search, which works only while
// the table stays in ascending order. CommandTipText_fc prefers a special tip text, falls back on
// the command's name, and copies the result into the caller's buffer, where it may be capitalised.
// A number without a row is answered with its digits after a '#'.
struct CommandRow {
    // The key of a row. It must ascend from row to row in COMMAND_ROWS, whose order is carried
    // over to the searched table, but may come in any order in TIP_TEXTS, which is scanned from
    // the top.
    int32_t number;
    // A string literal in both tables, so the pointer stays valid for the whole run and can be
    // stored and returned without a copy. Its characters must not be written to.
    const char* name;
};

// Every row, in ascending order of number. Commands are named from the list of command
// numbers; the face's event kinds and the undo codes are named in the layers above this one, so
// their rows keep their numbers. Go To Line (365) has no row and answers "#365", as any number
// without one does.
const CommandRow COMMAND_ROWS[] = {
    {-3, "non-existant command"},
    {-2, "not implemented"},
    {-1, "OS command"},
    {cmd::None, "no command"},
    {9, "initialize window"},
    {10, "update window"},
    {11, "activate window"},
    {12, "de-activate window"},
    {13, "resize window"},
    {15, "close window"},
    {17, "resume"},
    {18, "abort"},
    {30, "move to beginning"},
    {31, "move to end"},
    {32, "move up 1 page"},
    {33, "move down 1 page"},
    {34, "move left 1 page"},
    {35, "move right 1 page"},
    {36, "move up 1 line"},
    {37, "move down 1 line"},
    {38, "move left 1 line"},
    {39, "move right 1 line"},
    {40, "scroll horizontal"},
    {41, "scroll vertical"},
    {48, "pause"},
    {cmd::Font, "set font"},
    {cmd::LinkFont, "set link font"},
    {cmd::FontSize, "set font size"},
    {60, "give focus"},
    {100, "mouse button pressed"},
    {102, "mouse button released"},
    {115, "mouse movement paused"},
    {130, "key pressed"},
    {140, "key repeat pressed"},
    {150, "key released"},
    {160, "disk operation"},
    {170, "tool button pressed"},
    {180, "tool button released"},
    {cmd::NewNetwork, "new belief network"},
    {cmd::NewTextEdit, "new text document"},
    {cmd::Open, "open"},
    {cmd::OpenAsText, "open as text"},
    {cmd::Close, "close"},
    {cmd::Save, "save"},
    {cmd::SaveAs, "save as"},
    {cmd::GetCase, "get case"},
    {cmd::GetNextCase, "get next case"},
    {cmd::SaveCase, "save case"},
    {cmd::SaveCaseAs, "save case as"},
    {cmd::PrinterSetup, "printer setup"},
    {cmd::Print, "print"},
    {cmd::LogMessages, "log Messages window to a file"},
    {cmd::Preferences, "change preferences"},
    {cmd::Exit, "quit"},
    {cmd::Undo, "undo"},
    {cmd::Redo, "redo"},
    {cmd::Cut, "cut"},
    {cmd::Copy, "copy"},
    {cmd::Paste, "paste"},
    {cmd::Delete, "delete"},
    {cmd::Duplicate, "duplicate"},
    {cmd::GoBack, "go back"},
    {cmd::Find, "find"},
    {cmd::FindNext, "find next"},
    {cmd::FindAll, "find all"},
    {cmd::Replace, "replace"},
    {cmd::AutoGrid, "autogrid"},
    {cmd::SnapToGrid, "snap to grid"},
    {cmd::GridSpacing, "grid spacing"},
    {cmd::Arrange, "arrange"},
    {cmd::AlignRow, "align row"},
    {cmd::AlignColumn, "align column"},
    {cmd::AlignByCenters, "align by centers"},
    {cmd::AlignByLeftTopEdges, "align by left/top edge"},
    {cmd::AlignByRightBottomEdges, "align by right/bottom edge"},
    {cmd::SpaceHorizontally, "equispace horizontally"},
    {cmd::SpaceVertically, "equispace vertically"},
    {cmd::SpaceByGaps, "equispace by gaps"},
    {cmd::SpaceByCenters, "equispace by centers"},
    {cmd::SpaceByLeftTopEdges, "equispace by left edge"},
    {cmd::SpaceUsingGrid, "equispace using grid"},
    {cmd::SpreadOutCompact, "spread out or compact nodes"},
    {cmd::Layout, "auto-arrange node positions"},
    {cmd::DrawingSize, "drawing size"},
    {cmd::ShowPageBreaks, "show page breaks"},
    {cmd::AutomaticUpdating, "automatic updating"},
    {cmd::Update, "update beliefs"},
    {cmd::MostProbableExpl, "most probable explanation"},
    {cmd::RemoveFindings, "remove findings"},
    {cmd::AddCaseFileNodes, "add nodes from case file"},
    {cmd::AddNoForgetLinks, "add no-forgetting links"},
    {cmd::Compile, "compile network"},
    {cmd::CompileOptimized, "compile network optimally"},
    {cmd::OptimizeDecisions, "optimize decisions"},
    {cmd::ExpandTime, "expand delay network"},
    {cmd::TestUsingCases, "test net with cases"},
    {cmd::ProcessCases, "process cases"},
    {cmd::SensitivityToFindings, "show sensitivity"},
    {cmd::SimulateCases, "make cases"},
    {cmd::Simulate, "simulate"},
    {cmd::DecomposeRelation, "decompose relation"},
    {cmd::DeleteBarrenNodes, "delete barren nodes"},
    {cmd::ChooseFontSize, "choose font size"},
    {cmd::HideLinks, "hide links"},
    {cmd::RegularDag, "display normal dag"},
    {cmd::MarkovNet, "display as markov net"},
    {cmd::Triangulated, "display triangulated"},
    {cmd::DisplayDefault, "default display"},
    {cmd::DisplayLabeledBox, "display as labeled box"},
    {cmd::DisplayHidden, "hide nodes"},
    {cmd::DisplayCircle, "display as circles"},
    {cmd::DisplayBeliefBars, "display as belief bars"},
    {cmd::DisplayBeliefLineGraph, "display belief line graphs"},
    {cmd::DisplayBeliefMeter, "display as belief meters"},
    {860, "display as icon"},
    {cmd::OnlyMostProbable, "max number states to display"},
    {cmd::LabelName, "display name"},
    {cmd::LabelTitle, "display title"},
    {cmd::LabelNameTitle, "display name:title"},
    {cmd::LabelTitleName, "display title (name)"},
    {cmd::CloseAll, "close all windows"},
    {cmd::Tile, "tile windows"},
    {cmd::Cascade, "cascade windows"},
    {cmd::ArrangeIcons, "arrange window icons"},
    {cmd::Messages, "show Tarvek messages"},
    {cmd::DescriptionOfNet, "show description window"},
    {cmd::NodePalette, "show node palette window"},
    {cmd::CustomizeToolbar, "customize toolbar"},
    {cmd::ZoomOut, "zoom out"},
    {cmd::ZoomIn, "zoom in"},
    {cmd::ZoomNormal, "zoom to normal"},
    {cmd::ZoomToFit, "zoom to fit"},
    {cmd::ZoomTo, "zoom to"},
    {cmd::ZoomBack, "zoom back to last"},
    {cmd::About, "about Tarvek"},
    {cmd::Website, "browse Pelzan website"},
    {cmd::FtpSite, "visit ftp site of Pelzan"},
    {cmd::HelpContents, "help"},
    {cmd::ContextHelp, "context sensitive help"},
    {cmd::WhatsThisHelp, "whats this help"},
    {cmd::SelectMarkovBoundary, "select markov boundary"},
    {cmd::SelectMConnected, "select m-connected nodes"},
    {cmd::SelectDownstream, "select downstream nodes"},
    {cmd::SelectLonelyLinks, "select lonely links"},
    {cmd::SelectUtilityNodes, "select utility nodes"},
    {cmd::SelectDecisionNodes, "select decision nodes"},
    {cmd::SelectQueryNodes, "select query nodes"},
    {cmd::SelectBarrenNodes, "select barren nodes"},
    {cmd::RandomizeNet, "randomize net"},
    {cmd::AddRandomFindings, "add random findings"},
    {cmd::ShowLinkStrengths, "show link strengths"},
    {cmd::SelectWeakLinks, "select weak links"},
    {cmd::SelectAll, "select all"},
    {cmd::InvertSelection, "invert selection"},
    {cmd::SelectInGroup, "select nodes in group"},
    {cmd::SelectListedInClipboard, "select nodes listed in clipbrd"},
    {cmd::SelectMatching, "select nodes matching string"},
    {cmd::SelectIncompleteCpts, "select nodes incomplete CPTs"},
    {cmd::SelectWithEquations, "select nodes with equations"},
    {cmd::SelectWithFindings, "select nodes with findings"},
    {cmd::SelectLikelihoodFindings, "select likelihood findings"},
    {cmd::SelectEffectedBy, "select nodes dependent on"},
    {cmd::SelectParents, "select parent nodes"},
    {cmd::SelectAncestors, "select ancestor nodes"},
    {cmd::SelectChildren, "select child nodes"},
    {cmd::SelectDescendents, "select descendent nodes"},
    {cmd::AddToSelection, "add to existing selection"},
    {cmd::OnlySearchSelected, "only search selected nodes"},
    {cmd::SelectAllLinks, "select all links"},
    {cmd::SelectDisconnectedLinks, "select disconnected links"},
    {cmd::SelectIneffectualLinks, "select ineffectual links"},
    {cmd::SelectEnteringLinks, "select links entering"},
    {cmd::SelectExitingLinks, "select links exiting"},
    {cmd::SelectInterconnectingLinks, "select links interconnecting"},
    {cmd::SelectCycleContaining, "select cycle with sel link"},
    {cmd::SelectActivePaths, "select active paths"},
    {cmd::OnlySearchClipboardLinks, "only search links in clipboard"},
    {cmd::StopAdding, "stop adding"},
    {cmd::AddNatureNode, "add nature node"},
    {cmd::AddDecisionNode, "add decision node"},
    {cmd::AddUtilityNode, "add utility node"},
    {cmd::AddConstantNode, "add constant node"},
    {cmd::AddLink, "add link"},
    {cmd::DisconnectLinks, "disconnect link(s)"},
    {cmd::ReverseLinks, "reverse link(s)"},
    {1455, "reverse link"},
    {cmd::DelayLinks, "make link delayed"},
    {cmd::AddDescription, "add description"},
    {cmd::GetInfo, "get info"},
    {cmd::AddToGroup, "add selected nodes to group"},
    {cmd::RemoveFromGroup, "remove selected from group"},
    {cmd::AbsorbNodes, "absorb node(s)"},
    {1610, "absorb node"},
    {1620, "optimize decision"},
    {cmd::TabifySelection, "tabify text"},
    {cmd::Test1, "test 1"},
    {cmd::Test2, "test 2"},
    {cmd::Test3, "test 3"},
    {cmd::Test4, "test 4"},
    {cmd::ReportNetwork, "report on network"},
    {cmd::ReportEquations, "report on node equations"},
    {cmd::ReportRelationCpt, "report on relation"},
    {cmd::ReportGroups, "report on groups"},
    {cmd::ReportFindings, "report on findings"},
    {cmd::ReportBeliefs, "report on beliefs"},
    {cmd::CopyBeliefLinks, "copy belief links"},
    {cmd::ListOfSelected, "list selected objects"},
    {cmd::ReportEliminationOrder, "report on elimination order"},
    {cmd::ReportJunctionTree, "report on junction tree"},
    {cmd::ReportToMessages, "report to Message window"},
    {cmd::ReportToClipboard, "report to Clipboard"},
    {cmd::ReportToFile, "report to file"},
    {cmd::ReportIncludesNames, "report includes names"},
    {cmd::ReportHorizontalFormat, "report horizontal format"},
    {cmd::ReportTabSeparators, "report uses tabs"},
    {cmd::ReportAppendsToFile, "report appends to file"},
    {cmd::RemoveRelation, "remove relation"},
    {cmd::ViewEditRelation, "change relation"},
    {cmd::EquationToTable, "equation to table"},
    {cmd::DecomposeEquations, "decompose equation"},
    {cmd::Fade, "fade probabilities"},
    {cmd::Soften, "soften probabilities"},
    {cmd::Harden, "harden probabilities"},
    {cmd::UniformProbabilities, "make uniform"},
    {3142, "make uniform"},
    {cmd::Randomize, "randomize relation"},
    {cmd::MakeImpossible, "fill with impossible"},
    {cmd::FillInMissing, "fill missing probabilities"},
    {cmd::Normalize, "normalize probabilities"},
    {cmd::CheckProbabilities, "check probabilities"},
    {cmd::CheckImpossibleConditions, "check impossible conditions"},
    {cmd::IncorporateCase, "incorporate case"},
    {cmd::IncorporateCaseFile, "incorporate cases"},
    {cmd::GraphRelation, "graph relation"},
    {4050, "change shape"},
    {4100, "change node name"},
    {4105, "change node kind"},
    {4108, "change node discrete"},
    {4110, "change node measure"},
    {4111, "change node chance"},
    {4112, "change node num states"},
    {4115, "split state"},
    {4120, "merge states"},
    {4125, "change state names"},
    {4127, "change state name"},
    {4130, "change state titles"},
    {4132, "change state title"},
    {4135, "change level"},
    {4140, "change levels"},
    {4145, "change units"},
    {4150, "change link name"},
    {4155, "change link names"},
    {4160, "change findings cost"},
    {4210, "change a CPT probability"},
    {4212, "change an experience"},
    {4214, "change a func table entry"},
    {4216, "change a real table entry"},
    {4217, "adjust a CPT probability"},
    {4220, "change CPT probabilities"},
    {4221, "change CPT probabilities"},
    {4222, "revise CPT probabilities"},
    {4223, "revise CPT probabilities"},
    {4230, "change node experience"},
    {4232, "change node function table"},
    {4235, "change node real table"},
    {4240, "change equation"},
    {4250, "change node delay"},
    {4260, "change node delays"},
    {4300, "change node title"},
    {4310, "change node description"},
    {4320, "change node author"},
    {4350, "change node locked"},
    {4360, "change node user field data"},
    {4361, "change node user field data"},
    {4365, "change node user pointer"},
    {4410, "change node finding"},
    {4415, "change node value"},
    {4417, "change node likelihood"},
    {4430, "change node equation"},
    {4440, "change node visuals"},
    {4450, "change node definers"},
    {4700, "change net name"},
    {4710, "change net auto-update"},
    {4715, "change net MPE"},
    {4720, "change net elim order"},
    {4730, "change net num dimns"},
    {4800, "change net title"},
    {4810, "change net description"},
    {4820, "change net author"},
    {4850, "change net locked"},
    {4860, "change net user field data"},
    {4865, "change net user field"},
    {5000, "add node(s)"},
    {5010, "remove node(s)"},
    {5020, "remove node(s)"},
    {5300, "change node state(s)"},
    {5310, "split state"},
    {5320, "merge states"},
    {5600, "change link(s)"},
    {5610, "link groups"},
    {5620, "unlink groups"},
    {5630, "remove link(s)"},
    {5640, "remove duplicate parents"},
    {5700, "switch parent(s)"},
    {5710, "disconnect link(s)"},
    {5720, "disconnect node(s)"},
    {5730, "switch case"},
    {6000, "move node(s)"},
    {6010, "reshape link"},
    {8000, "remove null links"},
};

// Commands whose tooltip says more than their name.
const CommandRow TIP_TEXTS[] = {
    {cmd::NewNetwork, "new network"},
    {cmd::GetCase, "get case from file"},
    {cmd::SaveCase, "save case (findings)"},
    {cmd::Delete, "delete selection"},
    {cmd::RemoveFindings, "remove case (findings)"},
    {cmd::HelpContents, "help topics"},
    {cmd::StopAdding, "select"},
    {cmd::AddNatureNode, "add nature node (double-click for multiple)"},
    {cmd::ViewEditRelation, "view / edit relation"},
    {cmd::IncorporateCase, "relation learns from case"},
};

// Chooses the text of a tooltip before any capitals are put in. The result points to one of three
// places: a row of TIP_TEXTS, a name in the command table, or `buf` when the number has neither.
// The caller must therefore use the returned pointer rather than look in `buf`, must not write
// through it, and must keep `buf` alive while it reads the text.
const char* tiptext(int32_t number, char* buf) {
    // A special text wins over the command's name: cmd::Delete gives "delete selection" here,
    // while CommandName_fc gives "delete". The scan goes through the rows one by one and stops at
    // the first match, so a new row may be put anywhere, but a second row for the same number
    // would not be reached.
    for (const CommandRow& row : TIP_TEXTS)
        if (row.number == number) return row.name;
    // Most commands have no special text and show their ordinary name, such as "undo" for
    // cmd::Undo. `buf` is handed on because a number that is missing from the command table as
    // well needs room for its "#" form.
    return CommandName_fc(number, buf);
}

// The cast matters here and in the other character tests: where char is signed, a byte above 127
// is negative, and passing that to the <cctype> functions is undefined.
bool isblank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isletter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Raises the first letter of every word; punctuation opening a word is passed over.
void capitalisewords(char* text) {
    // True while the first letter or digit of a word is still awaited. It starts out true because
    // the text may begin with a word without a blank before it.
    bool wordstart = true;
    // Works in place and changes no lengths, so the text needs no extra room, but it must be
    // writable: a table's string literal may not be passed in. An empty text is left as it is.
    for (char* p = text; *p; ++p) {
        // Only white space begins a new word. A hyphen or colon inside one does not, so
        // "double-click" becomes "Double-click" and "name:title" becomes "Name:title".
        if (isblank(*p)) {
            wordstart = true;
        } else if (wordstart && isletter(*p)) {
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            // The word has had its capital, so its remaining letters keep their case: "select
            // incomplete CPTs" becomes "Select Incomplete CPTs".
            wordstart = false;
        } else if (wordstart && std::isalnum(static_cast<unsigned char>(*p))) {
            // Letters were taken by the branch above, so this one is reached by a digit, which
            // uses up the word's start without a change: a word "3rd" would stay "3rd".
            // Punctuation matches no branch and leaves wordstart true, which is how "save case
            // (findings)" becomes "Save Case (Findings)".
            wordstart = false;
        }
    }
}
}  // namespace

// One table for the whole program. Its two arrays run in step: the name in a slot belongs to the
// number in the same slot, and only the slots below count are in use. Code that changes it must
// keep the numbers ascending, or CommandName_fc can miss rows that are there.
CommandNames_t CommandNames_fc;

// Brings the table to its starting contents. Rows go in exactly as COMMAND_ROWS lists them, with
// no sorting on the way, so the order written there is the order that the search relies on.
void InitCommandNames_fc() {
    // Starting again from slot 0 lets a repeated call refill the table instead of appending every
    // row a second time. Pairs that were added after an earlier call are dropped by it.
    CommandNames_fc.count = 0;
    for (const CommandRow& row : COMMAND_ROWS) AddCommandName_fc(row.number, row.name);
}

// Appends one pair at the end of the table. The number must be greater than the last one stored,
// since nothing here sorts or compares: once the starting rows are in, that means above 8000. The
// pointer is stored rather than the characters, so `name` has to stay valid and unchanged for as
// long as the table is used; a string literal does.
void AddCommandName_fc(int32_t number, const char* name) {
    // A full table refuses the pair whatever the answer: the arrays have no more room.
    if (CommandNames_fc.count >= MAX_COMMAND_NAMES_fc) {
        ASSERT_FAILED_SY("CommandNames_fc.count < MAX_COMMAND_NAMES_fc");
        // The pair is left out and the rows already stored stay usable. Its number is then
        // answered like any other without a row, in the "#" form.
        return;
    }
    CommandNames_fc.numbers[CommandNames_fc.count] = number;
    CommandNames_fc.names[CommandNames_fc.count] = name;
    // Raised after both halves of the pair are written, so that the new slot comes into the
    // searched range complete.
    ++CommandNames_fc.count;
}

// Finds the name of a command, and has an answer for any number. The result is either the table's
// own string or `buf`, so callers must read the returned pointer, since `buf` is left untouched
// when a name is found. `buf` needs at least COMMAND_NAME_BUF_LEN_fc bytes, even if the number is
// expected to have a row.
const char* CommandName_fc(int32_t number, char* buf) {
    // Only the first count slots are given to the search, because those after them hold no rows.
    int32_t index = bsearchint_ut(number, CommandNames_fc.numbers, CommandNames_fc.count);
    // The index alone is not taken as a hit: it must not be negative, and its slot must hold the
    // very number asked for. The sign is tested first, so that a negative index never reaches the
    // array.
    if (index >= 0 && CommandNames_fc.numbers[index] == number) return CommandNames_fc.names[index];
    // Number 365, which has no row, gives "#365", and a negative one keeps its sign, as in "#-7".
    // The longest possible result, "#-2147483648", takes 12 characters and a NUL; snprintf would
    // cut the text rather than write past the given length.
    std::snprintf(buf, COMMAND_NAME_BUF_LEN_fc, "#%d", number);
    return buf;
}

// Writes a command's tooltip into the caller's buffer and returns that same buffer. Unlike the
// result of CommandName_fc, the text is the caller's own copy and may be changed freely. `buf`
// must have room for COMMAND_NAME_BUF_LEN_fc bytes, the size assumed by the copy.
char* CommandTipText_fc(int32_t number, char* buf, bool capitalise) {
    // Room for the "#" form, kept apart from `buf` so that the copy below never has the same
    // memory as its source and its destination.
    char scratch[COMMAND_NAME_BUF_LEN_fc];
    // The copy has to come before the capitals: tiptext may return a string literal from one of
    // the tables, which cannot be written to and is shared by all later lookups.
    strcpyend_ut(buf, COMMAND_NAME_BUF_LEN_fc, tiptext(number, scratch));
    // With the flag set, cmd::GetCase gives "Get Case From File"; without it the text stays "get
    // case from file". A "#" form comes out the same either way, having no letters.
    if (capitalise) capitalisewords(buf);
    return buf;
}
