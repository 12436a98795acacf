// The view's reports. The nodes of a report are the selected ones, or all of the net's
// when none is selected; every list and buffer made here is freed on every way out.

#include "ViewModel/ViewReports.h"

#include <string>

#include "Basic/CharBuf.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/Memory.h"
#include "Basic/Strings.h"
#include "Bn/inference/Clique.h"
#include "Bn/inference/JuncTree.h"
#include "Bn/io/NetReports.h"
#include "Bn/io/ReportChannel.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "Face/CommandNumbers.h"
#include "Face/FileQuestions.h"
#include "ViewModel/VNBNFace.h"
#include "ViewModel/ViewModelReports.h"
#include "ViewModel/ViewRecords.h"

namespace {

// Runs the report commands on a view and the net behind it. ReportCommand_vn finds the command's
// row in REPORTS, checks for a net and a destination, and calls the row's function, which collects
// nodes, has a Bn routine or ListOfSelectedText_vn build the text, and prints it through a
// ReportChannel. Layout and destinations come from the shared ReportSettings_bn, read here through
// options(). ReportOptionCommand_vn and ChooseReportFile_vn change those same settings, so a
// change affects the next report.
const ReportSettingsRec_bn& options() { return ReportSettings_bn; }

// The real nodes of the selection (or all of the net's), freed with the scope.
struct reportnodes {
    bndlist list;
    explicit reportnodes(const vnet* view) { SelectedOrAllNodes_vn(view, &list); }
    ~reportnodes() { list.freearray(); }
    // Copying is barred because two copies would hold the same array and both free it.
    reportnodes(const reportnodes&) = delete;
    reportnodes& operator=(const reportnodes&) = delete;
};

// Takes over a text block and frees it with freemem_ut at scope end. It holds blocks made here
// with trynewmem_ut as well as texts returned by the Bn routines.
struct ownedtext {
    char* text;
    explicit ownedtext(char* t) : text(t) {}
    ~ownedtext() { freemem_ut(text); }
    ownedtext(const ownedtext&) = delete;
    ownedtext& operator=(const ownedtext&) = delete;
};

// With a null `whenempty`, an empty buffer is printed as an empty text; otherwise the substitute
// message is printed in its place.
void printbuffer(ReportChannel& channel, CharBuf& buffer, const char* whenempty) {
    channel.Print(buffer.empty() && whenempty ? whenempty : buffer.c_str());
}

// A single decision or utility node switches the test to the junction tree's step, and
// `beliefvalid` is then not looked at. Without one, a non-negative `beliefvalid` settles it (1 is
// current, 0 is not), and a negative value means asking AreNetBeliefsValid_bn.
bool beliefscurrent(bnet* net) {
    bool decisions = false;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const int32_t kind = net->nodes.items[i]->kind;
        decisions |= kind == DECISION_NODE || kind == UTILITY_NODE;
    }
    if (decisions) return net->JuncStep >= 5;
    if (net->beliefvalid >= 0) return net->beliefvalid == 1;
    return AreNetBeliefsValid_bn(net);
}

// The beliefs text measured, then written into a buffer of that size plus one.
void printbeliefs(ReportChannel& channel, const vnet* view, const bndlist& nodes, bool links,
                  const ReportDef& nomemory) {
    const ReportSettingsRec_bn& o = options();
    // The measuring call must get the same nodes and options as the writing call below, or the
    // size would not fit the text.
    const int64_t needed = ReportBeliefs_bn(nullptr, 0, nodes, o.labels, o.transposed, links, o.tabs, view);
    // A negative length is raised to 0 before the cast, since it would otherwise become a huge
    // unsigned size. A length of 120 gives 121 bytes, and 0 or -1 gives 1, room for the
    // terminator.
    const size_t size = static_cast<size_t>(needed > 0 ? needed : 0) + 1;
    ownedtext buffer(static_cast<char*>(trynewmem_ut(size)));
    if (!buffer.text) {
        nomemory_sy(nomemory.num, static_cast<double>(size), "%s", nomemory.text);
        return;
    }
    // Leaves a valid empty text to print should the writer put nothing in the buffer.
    buffer.text[0] = '\0';
    ReportBeliefs_bn(buffer.text, size, nodes, o.labels, o.transposed, links, o.tabs, view);
    channel.Print(buffer.text);
}

void reportbeliefs(vnet* view, bnet* net) {
    // Tested before the channel and node list are made, so a refused report ends with just the
    // error.
    if (!beliefscurrent(net)) {
        noteerror_sy(ERROR_SY(viewmodelreport::BeliefReportNotUpdated), net->name ? net->name : "");
        return;
    }
    ReportChannel channel;
    reportnodes nodes(view);
    printbeliefs(channel, view, nodes.list, false, viewmodelreport::BeliefReportMemory);
}

void copybelieflinks(vnet* view) {
    // Uses a clipboard-only channel whatever destinations are set, which is why this command's row
    // asks for none.
    ReportChannel channel = ReportChannel::InitClipboardOnly();
    reportnodes nodes(view);
    printbeliefs(channel, view, nodes.list, true, viewmodelreport::BeliefLinksMemory);
}

void reportjunctiontree(bnet* net) {
    if (net->JuncStep <= 0) {
        noteerror_sy(ERROR_SY(viewmodelreport::JunctionTreeNotCompiled),
                     net->name ? net->name : "");
        return;
    }
    ReportChannel channel;
    // The call without a buffer gives the length; the terminator is added at the allocation.
    const size_t size = ReportJunctionTree_bn(NetCliques_bn(net), nullptr);
    ownedtext buffer(static_cast<char*>(trynewmem_ut(size + 1)));
    if (!buffer.text) {
        NOMEMORY_SY(viewmodelreport::CliqueReportMemory, static_cast<double>(size + 1));
        return;
    }
    buffer.text[0] = '\0';
    ReportJunctionTree_bn(NetCliques_bn(net), buffer.text);
    channel.Print(buffer.text);
}

void reporttables(const vnet* view) {
    ReportChannel channel;
    // The number of blank-line breaks is held to 0..80 before the cast: -3 gives none, 200 gives
    // 80.
    const std::string spacing(static_cast<size_t>(std::max(0, std::min(options().spacing, 80))), '\n');
    bndlist selected;
    // Takes the selection itself, without the fallback to all nodes that reportnodes has.
    RealNodesOfVNodes_vn(&view->selectnodes, &selected);
    for (int32_t i = 0; i < selected.count; ++i) {
        ownedtext text(NodeTableText_bn(selected.items[i], options().labels, options().tabs));
        channel.Print(text.text);
        channel.Print(spacing.c_str());
    }
    selected.freearray();
}

void reportequations(const vnet* view) {
    ReportChannel channel;
    reportnodes nodes(view);
    CharBuf text;
    // The last flag is true when nodes are selected, the opposite sense of the one reportfindings
    // passes.
    ReportEquations_bn(&text, nodes.list, options().transposed, !view->selectnodes.empty());
    printbuffer(channel, text, "No nodes have equations.\n");
}

void reportgroups(const bnet* net) {
    ReportChannel channel;
    CharBuf text;
    ReportGroups_bn(net, &text, options().transposed, options().tabs ? "\t" : ", ");
    // Kept in a named string because printbuffer receives only a pointer into it.
    const std::string none = std::string("Net '") + (net->name ? net->name : "") + "' has no groups defined.\n";
    printbuffer(channel, text, none.c_str());
}

void reportfindings(const vnet* view) {
    ReportChannel channel;
    reportnodes nodes(view);
    CharBuf text;
    ReportFindings_bn(&text, nodes.list, options().labels, options().transposed, view->selectnodes.empty(),
                      options().tabs, view);
    printbuffer(channel, text, nullptr);
}

void reportelimorder(const vnet* view, const bnet* net) {
    ReportChannel channel;
    CharBuf text;
    ReportElimOrder_bn(&text, net, options().transposed, options().tabs, view);
    printbuffer(channel, text, nullptr);
}

void reportstats(bnet* net) {
    ReportChannel channel;
    ownedtext text(ReportNetStats_bn(net));
    channel.Print(text.text);
}

void reportselected(const vnet* view) {
    ReportChannel channel;
    CharBuf text;
    ListOfSelectedText_vn(view, options().transposed, options().tabs, &text);
    printbuffer(channel, text, nullptr);
}

// Gives an empty text for a missing or unnamed node, so callers can append or format the result
// without a test.
const char* nameof(const bnode* node) { return node && node->var.name ? node->var.name : ""; }

// The report runner's rows: every command of the report group has one (a test walks the
// group), so a report added to the command table and not here fails that test rather than
// doing nothing from its menu.
struct reportrow {
    int32_t command;
    bool needsdestination; // ends at once when no destination is chosen
    void (*run)(vnet* view, bnet* net);
};

const reportrow REPORTS[] = {
    {cmd::ReportNetwork, true, [](vnet*, bnet* net) { reportstats(net); }},
    {cmd::ReportEquations, true, [](vnet* view, bnet*) { reportequations(view); }},
    {cmd::ReportRelationCpt, true, [](vnet* view, bnet*) { reporttables(view); }},
    {cmd::ReportGroups, true, [](vnet*, bnet* net) { reportgroups(net); }},
    {cmd::ReportFindings, true, [](vnet* view, bnet*) { reportfindings(view); }},
    {cmd::ReportBeliefs, true, [](vnet* view, bnet* net) { reportbeliefs(view, net); }},
    {cmd::CopyBeliefLinks, false, [](vnet* view, bnet*) { copybelieflinks(view); }},
    {cmd::ListOfSelected, true, [](vnet* view, bnet*) { reportselected(view); }},
    {cmd::ReportEliminationOrder, true, [](vnet* view, bnet* net) { reportelimorder(view, net); }},
    {cmd::ReportJunctionTree, true, [](vnet*, bnet* net) { reportjunctiontree(net); }},
};

// Gives the first row with this number, or null; the pointer refers to the static table and stays
// valid.
const reportrow* reportrowof(int32_t command) {
    for (const reportrow& row : REPORTS)
        if (row.command == command) return &row;
    return nullptr;
}

}  // namespace

bool ReportHasDestination_vn() {
    return options().tomessages || options().toclipboard || !options().reportfile.empty();
}

bool ReportRunnerHas_vn(int32_t command) { return reportrowof(command) != nullptr; }

// The result tells whether the command belongs here, not whether anything was printed: a missing
// view, net or destination still gives true. False means the command is outside the report group
// or has no row.
bool ReportCommand_vn(vnet* view, int32_t command) {
    if (!cmd::InGroup(command, cmd::Group::Report)) return false;
    const reportrow* row = reportrowof(command);
    if (!row) return false;
    bnet* net = view ? view->GetRealNet() : nullptr;
    if (!net) return true;
    if (row->needsdestination && !ReportHasDestination_vn()) return true;
    row->run(view, net);
    return true;
}

// Selected links take precedence: if there are some, selected nodes are not listed. Links keep
// their selection order, while nodes are sorted by name.
void ListOfSelectedText_vn(const vnet* view, bool horizontal, bool tabs, CharBuf* out) {
    const bool links = !view->selectlinks.empty();
    // Vertical lists ignore `tabs`. In horizontal ones without tabs, links are split by a comma
    // because their entries contain spaces themselves.
    const char* separator = !horizontal ? "\n" : tabs ? "\t" : links ? ", " : " ";
    if (links) {
        const bnode* previouschild = nullptr;
        for (int32_t i = 0; i < view->selectlinks.count; ++i) {
            const vlinkref& ref = view->selectlinks.items[i];
            const bnode* child = ref.vnd->RealNode();
            // An index beyond the child's parents gives null, handled below like a stub parent:
            // the child's name with the link's name in brackets.
            const bnode* parent = ref.parent < child->preds.count ? child->preds.items[ref.parent] : nullptr;
            if (!parent || parent->IsStub()) {
                if (i > 0) out->append(separator);
                out->appendf("%s (%s)", nameof(child), ref.vnd->LinkName(ref.parent) ? ref.vnd->LinkName(ref.parent) : "");
            } else {
                // Horizontally, a link starting at the previous link's child continues the chain.
                // A to B then B to C gives "A -> B -> C", while A to B then A to C repeats the
                // parent: "A -> B, A -> C". Vertically each such link gets its own line.
                if (!horizontal || i == 0 || parent != previouschild) {
                    if (i > 0) out->append(separator);
                    out->append(nameof(parent));
                }
                out->appendf(" -> %s", nameof(child));
            }
            previouschild = child;
        }
        out->append("\n");
        return;
    }
    bndlist nodes;
    RealNodesOfVNodes_vn(&view->selectnodes, &nodes);
    SortNodesByName_bn(&nodes);
    for (int32_t i = 0; i < nodes.count; ++i) {
        if (i > 0) out->append(separator);
        out->append(nameof(nodes.items[i]));
    }
    nodes.freearray();
}

// Returns true when the command is one of the report options. A new option needs a case here and
// in ReportOptionChecked_vn, which supplies its checked state.
bool ReportOptionCommand_vn(environ_pz* env, int32_t command) {
    ReportSettingsRec_bn& o = ReportSettings_bn;
    switch (command) {
        case cmd::ReportToMessages: o.tomessages = !o.tomessages; return true;
        case cmd::ReportToClipboard: o.toclipboard = !o.toclipboard; return true;
        case cmd::ReportToFile: ChooseReportFile_vn(env); return true;
        case cmd::ReportIncludesNames: o.labels = !o.labels; return true;
        case cmd::ReportHorizontalFormat: o.transposed = !o.transposed; return true;
        case cmd::ReportTabSeparators: o.tabs = !o.tabs; return true;
        case cmd::ReportAppendsToFile: o.appendfile = !o.appendfile; return true;
        default: return false;
    }
}

bool ReportOptionChecked_vn(int32_t command) {
    const ReportSettingsRec_bn& o = options();
    switch (command) {
        case cmd::ReportToMessages: return o.tomessages;
        case cmd::ReportToClipboard: return o.toclipboard;
        // Has no flag of its own: it counts as checked while a file name is stored.
        case cmd::ReportToFile: return !o.reportfile.empty();
        case cmd::ReportIncludesNames: return o.labels;
        case cmd::ReportHorizontalFormat: return o.transposed;
        case cmd::ReportTabSeparators: return o.tabs;
        case cmd::ReportAppendsToFile: return o.appendfile;
        default: return false;
    }
}

void ChooseReportFile_vn(environ_pz* env) {
    ReportSettingsRec_bn& o = ReportSettings_bn;
    // No report file yet: an empty spec, which starts in the folder chosen last.
    filespec* fs = newfilespec_ut(o.reportfile.empty() ? nullptr : newstr_ut(o.reportfile.c_str()), env);
    fs = AskSaveFile_fc(fs, "TEXTATXTALLL", ".txt", ".*", !o.appendfile, nullptr);
    // The name is taken before the spec holding it is freed. A null or nameless answer clears the
    // stored file, so the file stops being a destination.
    o.reportfile = fs && fs->name ? fs->name : "";
    freefilespec_ut(fs);
}
