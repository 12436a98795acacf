// The command-name table and the tooltip texts of commands. The table is filled once at
// environment start, in ascending order of number, and looked up by binary search.

#include "Face/CommandNames.h"

#include <cctype>
#include <cstdio>

#include "Basic/ArrayNum.h"
#include "Basic/Error.h"
#include "Basic/Strings.h"

namespace {

struct CommandRow {
    int32_t number;
    const char* name;
};

// Every row, in ascending order of number.
const CommandRow COMMAND_ROWS[] = {
    {-3, "non-existant command"},
    {-2, "not implemented"},
    {-1, "OS command"},
    {0, "no command"},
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
    {50, "set font"},
    {52, "set link font"},
    {54, "set font size"},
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
    {201, "new belief network"},
    {206, "new text document"},
    {210, "open"},
    {220, "open as text"},
    {230, "close"},
    {240, "save"},
    {250, "save as"},
    {270, "get case"},
    {271, "get next case"},
    {272, "save case"},
    {274, "save case as"},
    {280, "printer setup"},
    {285, "print"},
    {287, "log Messages window to a file"},
    {290, "change preferences"},
    {295, "quit"},
    {300, "undo"},
    {302, "redo"},
    {310, "cut"},
    {320, "copy"},
    {330, "paste"},
    {340, "delete"},
    {350, "duplicate"},
    {360, "go back"},
    {380, "find"},
    {382, "find next"},
    {384, "find all"},
    {386, "replace"},
    {400, "autogrid"},
    {402, "snap to grid"},
    {404, "grid spacing"},
    {410, "arrange"},
    {420, "align row"},
    {422, "align column"},
    {424, "align by centers"},
    {425, "align by left/top edge"},
    {426, "align by right/bottom edge"},
    {430, "equispace horizontally"},
    {432, "equispace vertically"},
    {434, "equispace by gaps"},
    {435, "equispace by centers"},
    {436, "equispace by left edge"},
    {437, "equispace using grid"},
    {440, "spread out or compact nodes"},
    {450, "auto-arrange node positions"},
    {460, "drawing size"},
    {465, "show page breaks"},
    {600, "automatic updating"},
    {610, "update beliefs"},
    {615, "most probable explanation"},
    {620, "remove findings"},
    {630, "add nodes from case file"},
    {640, "add no-forgetting links"},
    {650, "compile network"},
    {652, "compile network optimally"},
    {655, "optimize decisions"},
    {660, "expand delay network"},
    {662, "test net with cases"},
    {664, "process cases"},
    {666, "show sensitivity"},
    {668, "make cases"},
    {670, "simulate"},
    {680, "decompose relation"},
    {685, "delete barren nodes"},
    {743, "choose font size"},
    {800, "hide links"},
    {805, "display normal dag"},
    {810, "display as markov net"},
    {815, "display triangulated"},
    {830, "default display"},
    {835, "display as labeled box"},
    {840, "hide nodes"},
    {845, "display as circles"},
    {850, "display as belief bars"},
    {852, "display belief line graphs"},
    {855, "display as belief meters"},
    {860, "display as icon"},
    {862, "max number states to display"},
    {865, "display name"},
    {870, "display title"},
    {875, "display name:title"},
    {880, "display title (name)"},
    {900, "close all windows"},
    {910, "tile windows"},
    {912, "cascade windows"},
    {914, "arrange window icons"},
    {930, "show Tarvek messages"},
    {932, "show description window"},
    {934, "show node palette window"},
    {940, "customize toolbar"},
    {950, "zoom out"},
    {952, "zoom in"},
    {954, "zoom to normal"},
    {956, "zoom to fit"},
    {960, "zoom to"},
    {962, "zoom back to last"},
    {1000, "about Tarvek"},
    {1010, "browse Pelzan website"},
    {1015, "visit ftp site of Pelzan"},
    {1020, "help"},
    {1022, "context sensitive help"},
    {1025, "whats this help"},
    {1030, "select markov boundary"},
    {1032, "select m-connected nodes"},
    {1034, "select downstream nodes"},
    {1036, "select lonely links"},
    {1051, "select utility nodes"},
    {1052, "select decision nodes"},
    {1054, "select query nodes"},
    {1058, "select barren nodes"},
    {1101, "randomize net"},
    {1105, "add random findings"},
    {1140, "show link strengths"},
    {1152, "select weak links"},
    {1200, "select all"},
    {1205, "invert selection"},
    {1208, "select nodes in group"},
    {1210, "select nodes listed in clipbrd"},
    {1215, "select nodes matching string"},
    {1218, "select nodes incomplete CPTs"},
    {1220, "select nodes with equations"},
    {1225, "select nodes with findings"},
    {1227, "select likelihood findings"},
    {1230, "select nodes dependent on"},
    {1235, "select parent nodes"},
    {1237, "select ancestor nodes"},
    {1240, "select child nodes"},
    {1242, "select descendent nodes"},
    {1245, "add to existing selection"},
    {1247, "only search selected nodes"},
    {1250, "select all links"},
    {1255, "select disconnected links"},
    {1260, "select ineffectual links"},
    {1265, "select links entering"},
    {1267, "select links exiting"},
    {1270, "select links interconnecting"},
    {1272, "select cycle with sel link"},
    {1275, "select active paths"},
    {1285, "only search links in clipboard"},
    {1300, "stop adding"},
    {1310, "add nature node"},
    {1320, "add decision node"},
    {1330, "add utility node"},
    {1340, "add constant node"},
    {1420, "add link"},
    {1430, "disconnect link(s)"},
    {1450, "reverse link(s)"},
    {1455, "reverse link"},
    {1460, "make link delayed"},
    {1470, "add description"},
    {1480, "get info"},
    {1500, "add selected nodes to group"},
    {1510, "remove selected from group"},
    {1600, "absorb node(s)"},
    {1610, "absorb node"},
    {1620, "optimize decision"},
    {1800, "tabify text"},
    {1901, "test 1"},
    {1902, "test 2"},
    {1903, "test 3"},
    {1904, "test 4"},
    {2100, "report on network"},
    {2110, "report on node equations"},
    {2120, "report on relation"},
    {2124, "report on groups"},
    {2130, "report on findings"},
    {2140, "report on beliefs"},
    {2150, "copy belief links"},
    {2160, "list selected objects"},
    {2170, "report on elimination order"},
    {2180, "report on junction tree"},
    {2200, "report to Message window"},
    {2210, "report to Clipboard"},
    {2220, "report to file"},
    {2230, "report includes names"},
    {2240, "report horizontal format"},
    {2250, "report uses tabs"},
    {2260, "report appends to file"},
    {3100, "remove relation"},
    {3110, "change relation"},
    {3120, "equation to table"},
    {3122, "decompose equation"},
    {3125, "fade probabilities"},
    {3130, "soften probabilities"},
    {3135, "harden probabilities"},
    {3140, "make uniform"},
    {3142, "make uniform"},
    {3150, "randomize relation"},
    {3160, "fill with impossible"},
    {3200, "fill missing probabilities"},
    {3210, "normalize probabilities"},
    {3220, "check probabilities"},
    {3230, "check impossible conditions"},
    {3300, "incorporate case"},
    {3310, "incorporate cases"},
    {3400, "graph relation"},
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
    {201, "new network"},
    {270, "get case from file"},
    {272, "save case (findings)"},
    {340, "delete selection"},
    {620, "remove case (findings)"},
    {1020, "help topics"},
    {1300, "select"},
    {1310, "add nature node (double-click for multiple)"},
    {3110, "view / edit relation"},
    {3300, "relation learns from case"},
};

const char* tiptext(int32_t number, char* buf) {
    for (const CommandRow& row : TIP_TEXTS)
        if (row.number == number) return row.name;
    return CommandName_fc(number, buf);
}

bool isblank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool isletter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// Raises the first letter of every word; punctuation opening a word is passed over.
void capitalisewords(char* text) {
    bool wordstart = true;
    for (char* p = text; *p; ++p) {
        if (isblank(*p)) {
            wordstart = true;
        } else if (wordstart && isletter(*p)) {
            *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            wordstart = false;
        } else if (wordstart && std::isalnum(static_cast<unsigned char>(*p))) {
            wordstart = false;
        }
    }
}
}  // namespace

CommandNames_t CommandNames_fc;

void InitCommandNames_fc() {
    CommandNames_fc.count = 0;
    for (const CommandRow& row : COMMAND_ROWS) AddCommandName_fc(row.number, row.name);
}

void AddCommandName_fc(int32_t number, const char* name) {
    // A full table refuses the pair whatever the answer: the arrays have no more room.
    if (CommandNames_fc.count >= MAX_COMMAND_NAMES_fc) {
        ASSERT_FAILED_SY("CommandNames_fc.count < MAX_COMMAND_NAMES_fc");
        return;
    }
    CommandNames_fc.numbers[CommandNames_fc.count] = number;
    CommandNames_fc.names[CommandNames_fc.count] = name;
    ++CommandNames_fc.count;
}

const char* CommandName_fc(int32_t number, char* buf) {
    int32_t index = bsearchint_ut(number, CommandNames_fc.numbers, CommandNames_fc.count);
    if (index >= 0 && CommandNames_fc.numbers[index] == number) return CommandNames_fc.names[index];
    std::snprintf(buf, COMMAND_NAME_BUF_LEN_fc, "#%d", number);
    return buf;
}

char* CommandTipText_fc(int32_t number, char* buf, bool capitalise) {
    char scratch[COMMAND_NAME_BUF_LEN_fc];
    strcpyend_ut(buf, COMMAND_NAME_BUF_LEN_fc, tiptext(number, scratch));
    if (capitalise) capitalisewords(buf);
    return buf;
}
