// Writing a net as a text net file: options adjusted to the net's size, the header, the
// `bnet` block with the net's fields, views, user fields, definition nodes, placeholders
// and nodes (each with its visual nodes), and the elimination order last. A field is
// written only when the reader could not otherwise know it; the net itself is only read
// (its CPTs are brought current), but for a view's answer to whether it is written.

#include "Bn/io/NetWrite.h"

#include <cstdio>

#include "Basic/EnvironRecord.h"
#include "Basic/Error.h"
#include "Basic/File.h"
#include "Basic/OutChan.h"
#include "Bn/io/NetFileReports.h"
#include "Bn/io/NetRead.h"
#include "Bn/io/ReportedPaths.h"
#include "NetModel/Net.h"
#include "NetModel/NetStats.h"
#include "NetModel/Node.h"
#include "NetModel/ViewServices.h"
#include "Face/FileHeader.h"

namespace {

constexpr int32_t MANY_NODES = 500;
constexpr int32_t MANY_TABLE_ENTRIES = 130000;

// Which node fields a block of one kind may write.
struct writemasks {
    bool param[NUM_NODE_WRITERS_bn];
    bool node[NUM_NODE_WRITERS_bn];
};

void adjustoptions(const bnet* net, PrintOptionsRec_bn& options) {
    if (net->nodes.count > MANY_NODES) options.whenchanged = false;
    double natureentries = 0;
    double decisionconds = 0;
    if (TotalTableSize_bn(net->nodes, &natureentries, &decisionconds) > MANY_TABLE_ENTRIES) {
        options.comments = false;
        options.compact = true;
    }
}

writemasks makemasks(const PrintOptionsRec_bn& options) {
    writemasks masks{};
    for (int f = 0; f < NUM_NODE_WRITERS_bn; ++f) {
        masks.param[f] = StubFieldFlags_bn[f] == FIELD_PRESENT_bn;
        masks.node[f] = true;
    }
    masks.param[NAME_FIELD] = false;
    masks.node[NAME_FIELD] = false;
    masks.node[USERDATA_FIELD] = NodeUserDataWriter_bn != NoUserData_bn;
    if (!options.definitions && !options.whenchanged) masks.node[WHENCHANGED_FIELD] = false;
    return masks;
}

void writestatement(const char* name, const std::string& indent, NetWriteState_bn& state) {
    outprintf_sy("%s%s = ", indent.c_str(), name);
    state.indent = indent + '\t';
    indent_sy = state.indent.c_str();
}

// ---- The net's fields ----

// An empty name reads back as no name: there is nothing to write for it.
bool emptyname(const char* name) { return name && !*name; }

bool netfielddiffers(const bnet* net, int field) {
    if (field == NET_AUTHOR_FIELD && emptyname(net->author)) return false;
    if (field == NET_WHOCHANGED_FIELD && emptyname(net->whochanged)) return false;
    if (!EmptyNet_bn || !equalbnet[field]) return true;
    return !equalbnet[field](net, EmptyNet_bn);
}

void writenetfield(const bnet* net, int field, const std::string& indent, NetWriteState_bn& state) {
    writestatement(NetFieldNames_bn[field], indent, state);
    NetFieldWriters_bn[field](net, state);
    outstr_sy(";\n");
}

void writenetfields(const bnet* net, const std::string& indent, NetWriteState_bn& state) {
    static const int fields[] = {NET_NUMDIMENSIONS_FIELD, NET_AUTOUPDATE_FIELD, NET_USERDATA_FIELD,
                                 NET_TITLE_FIELD,         NET_COMMENT_FIELD,    NET_AUTHOR_FIELD,
                                 NET_WHOCHANGED_FIELD,    NET_WHENCHANGED_FIELD, NET_LOCKED_FIELD};
    for (int field : fields) {
        if (field == NET_USERDATA_FIELD && NetUserDataWriter_bn == NoUserData_bn) continue;
        if (field != NET_AUTOUPDATE_FIELD && !netfielddiffers(net, field)) continue;
        writenetfield(net, field, indent, state);
    }
}

// ---- Node blocks ----

// Fields the node's own state makes pointless or impossible to write.
bool fieldapplies(const bnode* node, int field) {
    const Variable& var = node->var;
    switch (field) {
    case MEASURE_FIELD: return !(var.IsContinuous() && var.measure == ORDINAL);
    case NUMSTATES_FIELD: return !var.states && !var.statetitles && !var.HasLevels();
    case PROBS_FIELD: return !node->rel.functable;
    case DELAYS_FIELD: return node->delayeqns != nullptr;
    case PERSIST_FIELD: return node->persisteqns != nullptr;
    case AUTHOR_FIELD: return !emptyname(node->author);
    case WHOCHANGED_FIELD: return !emptyname(node->whochanged);
    case BELIEF_FIELD: {
        const bnet* net = node->innet;
        if (!node->belief || !net || net->mpemode || var.numstates <= 0) return false;
        return node->kind == DECISION_NODE ? net->compileflag : node->beliefvalid;
    }
    default: return true;
    }
}

// The first node of the inheritance list that states the field, or NULL.
const bnode* inheritedfrom(const bnode* node, int field) {
    for (int32_t i = 0; i < node->definenodes.count; ++i) {
        const bnode* def = node->definenodes[i];
        const int32_t* status = NodeFieldStatus_bn(def);
        if (status && status[field] >= FIELD_READ) return def;
    }
    return nullptr;
}

// The relation kind the reader gives a node without a `chance` statement: a function table
// makes it deterministic, anything else leaves it to be settled from the tables.
int32_t impliedchance(const bnode* node) {
    return node->rel.functable || node->rel.realfunctable ? DETERMIN : UNKNOWN_CHANCE;
}

bool nodefieldneeded(const bnode* node, int field, const PrintOptionsRec_bn& options) {
    if (options.inheritance) {
        if (const bnode* def = inheritedfrom(node, field))
            return !equalbnode[field] || !equalbnode[field](node, def);
    }
    if (NodeFieldRequired_bn(field, node)) return true;
    // Written when it differs from what reading the node's tables implies, so that a net
    // read back has the kind it was written with.
    if (field == CHANCE_FIELD) return node->rel.chance != impliedchance(node);
    if (!EmptyNode_bn || !equalbnode[field]) return true;
    return !equalbnode[field](node, EmptyNode_bn);
}

void writenodeheader(const bnode* node, const char* word, const std::string& indent,
                     const PrintOptionsRec_bn& options) {
    outprintf_sy("%s%s %s", indent.c_str(), word, node->var.name ? node->var.name : "");
    if (options.inheritance && node->definenodes.count > 0) {
        outstr_sy(" (");
        for (int32_t i = 0; i < node->definenodes.count; ++i)
            outprintf_sy("%s%s", i ? ", " : "", node->definenodes[i]->var.name);
        outstr_sy(")");
    }
    outstr_sy(" {\n");
}

void writenodeblock(bnode* node, const char* word, const bool* mask, const std::string& indent,
                    NetWriteState_bn& state) {
    if (!node->rel.probscurrent && node->rel.probs.IsAllocated()) node->rel.MakeProbsCurrent();
    writenodeheader(node, word, indent, state.options);
    const std::string fieldindent = indent + '\t';
    const int32_t* status = NodeFieldStatus_bn(node);
    for (int field = 0; field < NUM_NODE_WRITERS_bn; ++field) {
        if (!mask[field]) continue;
        if (status && status[field] < FIELD_READ) continue;
        if (!fieldapplies(node, field)) continue;
        if (!nodefieldneeded(node, field, state.options)) continue;
        writestatement(NodeFieldNames_bn[field], fieldindent, state);
        NodeFieldWriters_bn[field](node, state);
        outstr_sy(";\n");
    }
    WriteUserFields_bn(node->fields, static_cast<int32_t>(fieldindent.size()), state.options.linewidth);
    const viewservices_bn& views = ViewServices_bn();
    for (int32_t i = 0; i < views.NumVNodes_vn(node); ++i)
        views.WriteVisualNodeBlock_bn(views.NthVNode_vn(node, i), fieldindent.c_str());
    outprintf_sy("%s};\n", (state.options.indentclose ? fieldindent : indent).c_str());
}

// ---- The net block ----

void writenetblock(bnet* net, NetWriteState_bn& state) {
    const std::string indent;  // the net block starts at the left margin
    const std::string inner = state.options.indentnet ? std::string(1, '\t') : std::string();
    outprintf_sy("%sbnet %s {\n", indent.c_str(), net->name ? net->name : "");
    writenetfields(net, inner, state);
    ViewServices_bn().WriteNetVisuals_bn(net, inner.c_str());
    WriteUserFields_bn(net->fields, static_cast<int32_t>(inner.size()), state.options.linewidth);
    const writemasks masks = makemasks(state.options);
    if (state.options.inheritance || state.options.definitions) {
        for (int32_t i = 0; i < net->definenodes.count; ++i) {
            bnode* def = net->definenodes[i];
            if (ASSERT_GIVES_UP_SY(def->isdef)) return;
            outstr_sy("\n");
            writenodeblock(def, "define node", masks.node, inner, state);
        }
    }
    for (int32_t i = 0; i < net->stubs.count; ++i) {
        bnode* stub = net->stubs[i];
        if (ASSERT_GIVES_UP_SY(!stub->isdef)) return;
        outstr_sy("\n");
        writenodeblock(stub, "param", masks.param, inner, state);
    }
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        bnode* node = net->nodes[i];
        if (ASSERT_GIVES_UP_SY(!node->isdef)) return;
        outstr_sy("\n");
        writenodeblock(node, "node", masks.node, inner, state);
    }
    if (net->elimorder.count >= 0 && netfielddiffers(net, NET_ELIMORDER_FIELD)) {
        outstr_sy("\n");
        writenetfield(net, NET_ELIMORDER_FIELD, inner, state);
    }
    outprintf_sy("%s};\n", indent.c_str());
}

// Restores the output channel and the continuation indent however writing ends.
struct channelscope {
    outchanrec_sy* previous = outchan_sy;
    const char* previousindent = indent_sy;
    ~channelscope() {
        outchan_sy = previous;
        indent_sy = previousindent;
    }
};

}  // namespace

UserDataWriter_bn NetUserDataWriter_bn = NoUserData_bn;
UserDataWriter_bn NodeUserDataWriter_bn = NoUserData_bn;

rept* NoUserData_bn(void*, outchanrec_sy*, void*) { return nullptr; }

bool NodeFieldRequired_bn(int field, const bnode* node) {
    switch (field) {
    case NAME_FIELD:
    case DISCRETE_FIELD: return true;
    case KIND_FIELD:
    case PARENTS_FIELD: return !node->IsStub();
    case NUMSTATES_FIELD: return node->var.discrete == DISCRETE;
    default: return false;
    }
}

rept* WriteNetText_bn(bnet* net, filespec* file) {
    // The tables are filled at start; a writer used before that fills them itself.
    if (!NodeFieldWriters_bn[KIND_FIELD]) InstallNetFieldWriters_bn();
    NetWriteState_bn state;
    state.net = net;
    state.options = PrintOptions_bn;
    adjustoptions(net, state.options);
    const char* path = file->name ? file->name : "";
    channelscope scope;
    const bool reused = file->filenum >= 0;
    outchanrec_sy* chan = reused ? reopenoutchan_sy(file->filenum, path) : openoutchan_sy(TO_FILE, path);
    if (!chan) return lasterror_sy(env_sy);
    if (ASSERT_GIVES_UP_SY(outchan_sy->destkind == TO_FILE)) {
        closeoutchan_sy(&chan);
        return intfailure_sy;
    }
    outprintf_sy("// ~->[DNET-%d]->~\n\n", static_cast<int>(state.options.version));
    WriteFileHeaderComment_fc(env_sy, chan);
    writenetblock(net, state);
    bool failed = std::ferror(chan->file) != 0 || std::fflush(chan->file) != 0;
    if (closeoutchan_sy(&chan) != 0) failed = true;
    if (failed) return showerror_sy(ERROR_SY(netfilereport::DiskWriteError), ReportedPath_bn(path).c_str());
    return nullptr;
}
