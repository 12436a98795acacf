// The three field lists, filled at the environment's start.

#include "Bn/io/VisualFieldNames.h"

#include <algorithm>
#include <iterator>

// Holds the names of the visual fields of nets, nodes and links, each found by its index. The
// entries are null until InitVisualFieldNames_vn() has run, so it must come before any lookup.
const char* VNetFieldNames_bn[44] = {};
const char* VNodeFieldNames_bn[15] = {};
const char* VLinkFieldNames_bn[7] = {};

void InitVisualFieldNames_vn() {
    static const char* const net[] = {
        "name", "realnet", "nodes", "dispname", "dispform", "defdispform", "nodelabeling",
        "NodeMaxNumEntries", "nodefont", "linkfont", "hidelinks", "linkjoin", "showstrength",
        "nodecolors", "nodebordercolor", "linkcolors", "backcolor", "????", "pagebreakcolor", "????",
        "filehasvis", "visatend", "parts", "windowposn", "scrollposn", "CommentShowing",
        "CommentWindowPosn", "resolution", "magnification", "drawingbounds", "showpagebreaks",
        "usegrid", "gridspace", "<dummy>", "window", "pagesize", "dialogs", "selectnodes",
        "selectlinks", "hilited", "editmode", "editrepeat", "newnodemodel", "fields"};
    static const char* const node[] = {"center", "size", "????", "dispform", "font",
                                       "MaxNumEntries", "hidden", "height", "links", "parts",
                                       "<dummy>", "real", "net", "bounds", "fields"};
    static const char* const link[] = {"path", "labelposn", "linewidth", "sharedsegments",
                                       "<dummy>", "bounds", "numsegs"};
    // The table's length comes from its entries, so a name added, removed or merged with its
    // neighbour by a lost comma stops the build.
    static_assert(std::size(net) == std::size(VNetFieldNames_bn));
    static_assert(std::size(node) == std::size(VNodeFieldNames_bn));
    static_assert(std::size(link) == std::size(VLinkFieldNames_bn));
    // Only pointers are copied; the literals last for the whole program, and a second call changes
    // nothing.
    std::copy(std::begin(net), std::end(net), VNetFieldNames_bn);
    std::copy(std::begin(node), std::end(node), VNodeFieldNames_bn);
    std::copy(std::begin(link), std::end(link), VLinkFieldNames_bn);
}
