// The visual-block writer: the walks over the keywords of views and visual nodes with one
// writer per keyword, link sub-blocks whose header is written only when a statement is
// due, and the printer setting. Statements stand one tab deeper than their block's header,
// and so does the block's closing "};".

#include "ViewModel/VisualWrite.h"
#include "ViewModel/ViewScreen.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "Basic/Error.h"
#include "Basic/NumText.h"
#include "Basic/Numbers.h"
#include "Basic/OutChan.h"
#include "Bn/io/VisualFieldNames.h"
#include "NetModel/Net.h"
#include "Face/Fonts.h"
#include "ViewModel/VNUtils.h"
#include "ViewModel/ViewModelReports.h"

// Turns the visual records of a net into text on the output channel. InitVisualPrintModule_vn has
// to run first: it fills two tables that give the slots their writers, and the block functions
// call through them unchecked. A block function prints its header, walks the slots in rising
// order, asks netslotdue or nodeslotdue whether a statement is wanted, prints the keyword filed
// under the slot and lets the slot's writer add the value. Slot numbers therefore tie together the
// keyword names, the due tests and the writer tables. WriteNetVisuals_bn settles the filehasvis of
// a view, which WriteVisualNodeBlock_bn goes by afterwards.
const char* const DispFormNames_bn[NUM_NODEDISPS_vn] = {
    "DEFAULT", "ABSENT", "POINT", "SHAPE", "LABEL", "LABELBOX", "ICON", "BELIEFBARS", "BELIEFLINE", "BELIEFMETER",
};
const char* const NodeLabelingNames_bn[NUM_NODE_LABELINGS_vn] = {"NAME", "TITLE", "NAMETITLE", "TITLENAME"};
const char* const LinkJoinNames_bn[NUM_LINK_JOINS_vn] = {"NONE", "BALL", "MERGE"};

// Both tables hold null pointers until InitVisualPrintModule_vn copies the writers in; a block
// written earlier would call through null.
VNetFieldWriter_bn VNetFieldWriters_bn[NUM_VNET_FILE_FIELDS];
VNodeFieldWriter_bn VNodeFieldWriters_bn[NUM_VNODE_FILE_FIELDS];

namespace {

// Quoted strings are continued within this width.
constexpr int QUOTED_WIDTH = 100;
constexpr int REAL_DIGITS = 9;

const char* boolword(bool value) { return boolwords_sy[value ? 1 : 0]; }

const char* tableword(const char* const* names, int32_t count, int32_t value) {
    return value >= 0 && value < count ? names[value] : "??";
}

void statement(const char* indent, const char* keyword) { outprintf_sy("%s%s = ", indent, keyword); }

// A double holds any int32 exactly, so "%.0f" prints the whole number with no decimals or
// exponent.
void writeint(int32_t value) { outprintf_sy("%.0f", static_cast<double>(value)); }
void writepair(coord value) { outprintf_sy("(%d, %d)", static_cast<int>(value.x), static_cast<int>(value.y)); }

void writerect(const rect& value) {
    outprintf_sy("(%d, %d, %d, %d)", static_cast<int>(value.left), static_cast<int>(value.top),
                 static_cast<int>(value.right), static_cast<int>(value.bottom));
}

void writereal(double value) { outstr_sy(realtostr_sy(value, REAL_DIGITS)); }

// ---- Writers of the view's keywords ----

void unwritablenet(const vnet*, const char*) {
    // Reached when netslotdue calls a slot due that has no writer (0 to 2 and 13 to 22). The table
    // points here rather than holding null, so such a mismatch is reported instead of crashing.
    internalerror_sy(INTERNAL_SY(viewmodelreport::ViewFieldUnwritable));
}
void unwritablenode(const vnode*, const char*) {
    internalerror_sy(INTERNAL_SY(viewmodelreport::VNodeFieldUnwritable));
}

// Slot 3 is due only with a dispname set, so no null reaches the printing. The font writers below
// rely on netslotdue in the same way.
void writedispname(const vnet* view, const char*) { printquoted_sy(view->dispname, QUOTED_WIDTH); }
void writedispform(const vnet* view, const char*) {
    outstr_sy(tableword(DispFormNames_bn, NUM_NODEDISPS_vn, view->dispform));
}
void writedefdispform(const vnet* view, const char*) {
    outstr_sy(tableword(DispFormNames_bn, NUM_NODEDISPS_vn, view->defdispform));
}
void writenodelabeling(const vnet* view, const char*) {
    outstr_sy(tableword(NodeLabelingNames_bn, NUM_NODE_LABELINGS_vn, view->nodelabeling));
}
void writemaxentries(const vnet* view, const char*) { writeint(view->NodeMaxNumEntries); }
void writenodefont(const vnet* view, const char*) { WriteFontSpec_fc(view->nodefont); }
void writelinkfont(const vnet* view, const char*) { WriteFontSpec_fc(view->linkfont); }
void writehidelinks(const vnet* view, const char*) { outstr_sy(boolword(view->hidelinks)); }
void writelinkjoin(const vnet* view, const char*) {
    outstr_sy(tableword(LinkJoinNames_bn, NUM_LINK_JOINS_vn, view->linkjoin));
}
void writeshowstrength(const vnet* view, const char*) { writeint(view->showstrength); }
void writewindowposn(const vnet* view, const char*) { writerect(view->windowposn); }
void writescrollposn(const vnet* view, const char*) { writepair(view->scrollposn); }
void writecommentshowing(const vnet* view, const char*) { outstr_sy(boolword(view->CommentShowing)); }
void writecommentposn(const vnet* view, const char*) { writerect(view->CommentWindowPosn); }
void writeresolution(const vnet* view, const char*) { writereal(view->resolution); }

void writemagnification(const vnet* view, const char*) {
    const double m = view->magnification;
    // Infinity is spelled out because "%g" would print it as "inf". Finite values get six
    // significant digits: 1.25 stays 1.25, and 0.33333333 becomes 0.333333.
    if (std::isinf(m))
        outstr_sy(m > 0 ? "INFINITY" : "-INFINITY");
    else
        outprintf_sy("%g", m);
}

void writedrawingbounds(const vnet* view, const char*) {
    // Just the right and bottom edges go to the file; the left and top of the bounds are dropped.
    writepair(coord{view->drawingbnds.right, view->drawingbnds.bottom});
}
void writeshowpagebreaks(const vnet* view, const char*) { outstr_sy(boolword(view->showpagebreaks)); }
void writeusegrid(const vnet* view, const char*) { outstr_sy(boolword(view->usegrid)); }

// Put together by hand because writepair prints whole numbers, while both spacings are reals.
void writegridspace(const vnet* view, const char*) {
    outstr_sy("(");
    writereal(view->gridspace[0]);
    outstr_sy(", ");
    writereal(view->gridspace[1]);
    outstr_sy(")");
}

// Whether the view's statement of the slot is due: what the reader starts from is left out.
bool netslotdue(const vnet* view, int32_t slot) {
    // The case numbers are positions in VNetFieldNames_bn and in the table of
    // InitVisualPrintModule_vn. Moving or adding a slot means changing all three together, or a
    // value is written under another keyword.
    switch (slot) {
        case 3: return view->dispname != nullptr;
        case 4: return view->dispform != DEFAULT_NODEDISP;
        // Against the form a read view starts with (LABELBOX): a view whose nodes take
        // DEFAULT wrote nothing and read back with boxes.
        case 5: return view->defdispform != (FileTemplateView_vn ? FileTemplateView_vn->defdispform : LABELBOX_NODEDISP);
        // Slots 6 and 7 are written whatever they hold, as are 27 and 29 to 32 further down.
        case 6:
        case 7: return true;
        case 8: return view->nodefont != nullptr;
        case 9: return view->linkfont != nullptr;
        case 10: return view->hidelinks;
        case 11: return view->linkjoin != NONE_LINKJOIN;
        case 12: return view->showstrength != 0;
        // A left edge of -1 stands for no remembered frame; the comment window's frame in slot 26
        // follows the same rule.
        case 23: return view->windowposn.left != -1;
        // One coordinate off zero is enough: (0, 40) is written in full, (0, 0) is left out.
        case 24: return view->scrollposn.x != 0 || view->scrollposn.y != 0;
        case 25: return view->CommentShowing;
        case 26: return view->CommentWindowPosn.left != -1;
        case 27: return true;
        case 28: return view->magnification != 1.0;
        case 29:
        case 30:
        case 31:
        case 32: return true;
        default: return false;  // never written: the net, colours, flags and parts
    }
}

// ---- Writers of the visual node's keywords ----

void writecenter(const vnode* vnd, const char*) { writepair(vnd->center); }
void writesize(const vnode* vnd, const char*) { writepair(vnd->size); }
void writenodedispform(const vnode* vnd, const char*) {
    outstr_sy(tableword(DispFormNames_bn, NUM_NODEDISPS_vn, vnd->dispform));
}
void writenodefontvalue(const vnode* vnd, const char*) { WriteFontSpec_fc(vnd->font); }
void writenodemaxentries(const vnode* vnd, const char*) { writeint(vnd->MaxNumEntries); }
void writehidden(const vnode* vnd, const char*) { outstr_sy(boolword(vnd->hidden)); }
void writeheight(const vnode* vnd, const char*) { writeint(vnd->height); }

bool nodeslotdue(const vnode* vnd, int32_t slot) {
    // Answers for the node what netslotdue answers for the view. Slots 2, 8 and 9 give false,
    // matching the entries of the node table that hold unwritablenode.
    switch (slot) {
        case 0: return true;
        case 1: return vnd->sizegiven;
        case 3: return vnd->dispform != DEFAULT_NODEDISP;
        case 4: return vnd->font != nullptr;
        // -1 means the node sets no number of its own. A 0 is a real setting and is written.
        case 5: return vnd->MaxNumEntries != -1;
        case 6: return vnd->hidden;
        case 7: return true;
        default: return false;
    }
}

// Writes the link sub-block's header the first time a statement is due.
class linkblock {
  public:
    // Construction prints nothing, so a link with no statement due leaves no empty sub-block in
    // the file.
    linkblock(int32_t parent, const char* indent) : parent_(parent), indent_(indent) {}
    // Prints the closing at the end of the owner's scope, on whatever path it is left, but only if
    // Statement opened the block. The last statement must have its ";" before then.
    ~linkblock() {
        if (open_) outprintf_sy("%s};\n", inner_.c_str());
    }
    // A copy of an open block would print the closing a second time, so copying is ruled out.
    linkblock(const linkblock&) = delete;
    linkblock& operator=(const linkblock&) = delete;

    const char* Statement(const char* keyword) {
        if (!open_) {
            // Links are numbered from 0 in memory and from 1 in the file: parent 0 is written as
            // "link 1 {".
            outprintf_sy("%slink %d {\n", indent_.c_str(), static_cast<int>(parent_ + 1));
            inner_ = indent_ + '\t';
            open_ = true;
        }
        // Prints the keyword and " = " alone; the caller adds the value and the ending ";".
        statement(inner_.c_str(), keyword);
        return inner_.c_str();
    }

  private:
    int32_t parent_;
    std::string indent_;
    std::string inner_;
    bool open_ = false;
};

}  // namespace

void WriteNetVisuals_bn(bnet* net, const char* indent) {
    if (!net || !net->visnet) return;
    for (int32_t i = 0; i < net->visnet->count; ++i) {
        vnet* view = net->visnet->items[i];
        // With filehasvis off and the question declined, the view is skipped this once; at the
        // next save, with no new refusal, this line turns filehasvis on and the view is written. A
        // view that already has it on is written whatever visdeclined holds.
        if (!view->filehasvis && !view->visdeclined) view->filehasvis = true;
        view->visdeclined = false;  // asked again at the next save
        // The test comes after visdeclined is cleared, so a skipped view loses its refusal too.
        if (!view->filehasvis) continue;
        outstr_sy("\n");
        WriteVisualNetBlock_bn(view, indent);
    }
}

void WriteVisualNetBlock_bn(vnet* view, const char* indent) {
    // Has to come before the walk, because the due tests and writers read the frame, scroll
    // position and magnification from the view's own fields.
    TheViewScreen_vn().KeepWindowState(view);  // the open window's frame, scroll and zoom
    // Without a window or description editor the remembered frames stand as they were read.
    outprintf_sy("%s%s %s {\n", indent, "visual", view->name ? view->name : "");
    const std::string inner = std::string(indent) + '\t';
    // Slot 0 has no statement, so the walk starts at 1. Rising slot order is also the order of the
    // statements in the file.
    for (int32_t slot = 1; slot < NUM_VNET_FILE_FIELDS; ++slot) {
        if (!netslotdue(view, slot)) continue;
        statement(inner.c_str(), VNetFieldNames_bn[slot]);
        VNetFieldWriters_bn[slot](view, inner.c_str());
        outstr_sy(";\n");
    }
    // Written for every block that gets this far, even when the view has no setting of its own: a
    // null pointer is passed on and replaced there by the defaults.
    WritePrinterSetting_bn(view->printersetting, inner.c_str());
    outprintf_sy("%s};\n", inner.c_str());
}

void WritePrinterSetting_bn(const PrinterSetting* setting, const char* indent) {
    const PrinterSetting defaults;
    // The local defaults last until the function returns, which is as long as the pointer is used.
    if (!setting) setting = &defaults;
    const std::string inner = std::string(indent) + '\t';
    outprintf_sy("%sPrinterSetting A {\n", indent);
    outprintf_sy("%smargins = (%d, %d, %d, %d);\n", inner.c_str(), static_cast<int>(setting->leftmargin),
                 static_cast<int>(setting->topmargin), static_cast<int>(setting->rightmargin),
                 static_cast<int>(setting->bottommargin));
    outprintf_sy("%slandscape = %s;\n", inner.c_str(), setting->landscape ? "TRUE" : "FALSE");
    outprintf_sy("%smagnify = %g;\n", inner.c_str(), setting->magnify);
    outprintf_sy("%s};\n", inner.c_str());
}

void WriteVisualNodeBlock_bn(const vnode* vnd, const char* indent) {
    // A node without a view, or whose view keeps no visuals in the file, gets no block, so no node
    // block names a view whose own block was left out.
    if (!vnd || !vnd->net || !vnd->net->filehasvis) return;
    outprintf_sy("%s%s %s {\n", indent, "visual", vnd->net->name ? vnd->net->name : "");
    const std::string inner = std::string(indent) + '\t';
    // The walk stops after slot 7, the height, since the slots behind it have no writer.
    for (int32_t slot = 0; slot < 8; ++slot) {
        if (slot == 2 || !nodeslotdue(vnd, slot)) continue;
        statement(inner.c_str(), VNodeFieldNames_bn[slot]);
        VNodeFieldWriters_bn[slot](vnd, inner.c_str());
        outstr_sy(";\n");
    }
    // The node may have fewer link records than parents, or more. The smaller count bounds the
    // loop: 3 parents with 2 records visit links 0 and 1.
    const int32_t parents = std::min(vnd->NumPreds(), vnd->numlinks);
    for (int32_t i = 0; i < parents; ++i)
        if (vnd->Link(i)) WriteVisualLinkBlock_bn(vnd, i, inner.c_str());
    outprintf_sy("%s};\n", inner.c_str());
}

void WriteVisualLinkBlock_bn(const vnode* vnd, int32_t parent, const char* indent) {
    const vnlink* link = vnd->Link(parent);
    if (!link) return;
    linkblock block(parent, indent);
    // A label box is written only for a link that also has a name.
    if (link->labelposn && vnd->LinkName(parent)) {
        block.Statement(VLinkFieldNames_bn[1]);
        writerect(link->labelposn->box);
        outstr_sy(";\n");
    }
    if (link->shareseg != 0) {
        block.Statement(VLinkFieldNames_bn[3]);
        outprintf_sy("%d;\n", static_cast<int>(link->shareseg));
    }
    // A width of 1 is what a missing statement stands for, as a shareseg of 0 is above.
    if (link->linewidth != 1) {
        block.Statement(VLinkFieldNames_bn[2]);
        outprintf_sy("%d;\n", static_cast<int>(link->linewidth));
    }
    if (!vnd->LinkIsPlain(parent)) {
        block.Statement(VLinkFieldNames_bn[0]);
        outstr_sy("(");
        // A path of n segments has n + 1 points, hence "<=": 2 segments write path[0], path[1] and
        // path[2]. The path must hold that many.
        for (int32_t j = 0; j <= link->numsegs; ++j) {
            if (j) outstr_sy(", ");
            writepair(link->path[j]);
        }
        outstr_sy(");\n");
    }
}

void InitVisualPrintModule_vn() {
    // The place in the list is the slot number, so an entry put in the middle shifts all the
    // writers behind it. The unwritablenet entries keep the places of slots without a statement.
    static const VNetFieldWriter_bn net[NUM_VNET_FILE_FIELDS] = {
        unwritablenet,       unwritablenet,      unwritablenet,      writedispname,      writedispform,
        writedefdispform,    writenodelabeling,  writemaxentries,    writenodefont,      writelinkfont,
        writehidelinks,      writelinkjoin,      writeshowstrength,  unwritablenet,      unwritablenet,
        unwritablenet,       unwritablenet,      unwritablenet,      unwritablenet,      unwritablenet,
        unwritablenet,       unwritablenet,      unwritablenet,      writewindowposn,    writescrollposn,
        writecommentshowing, writecommentposn,   writeresolution,    writemagnification, writedrawingbounds,
        writeshowpagebreaks, writeusegrid,       writegridspace,
    };
    static const VNodeFieldWriter_bn node[NUM_VNODE_FILE_FIELDS] = {
        writecenter, writesize, unwritablenode, writenodedispform, writenodefontvalue,
        writenodemaxentries, writehidden, writeheight, unwritablenode, unwritablenode,
    };
    // Copies into the shared tables; a second call just writes the same pointers again.
    std::copy(std::begin(net), std::end(net), VNetFieldWriters_bn);
    std::copy(std::begin(node), std::end(node), VNodeFieldWriters_bn);
}
