// Nets read from text for the node drawers' tests, with the view the file read gives them
// (belief bars or label boxes by the text's own visual block, Geneva 10 by default), and
// their visual nodes looked up by name.
#pragma once

#include <string>

#include "Bn/io/NetFiles.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"
#include "ViewModel/VNUtils.h"
#include "ViewFixture.h"
#include "support/TempDir.h"

class DrawerNetFixture : public ViewFixture {
  protected:
    // The net of the text's node blocks, read as a program window would read it.
    vnet* ReadNodes(const std::string& nodes, const char* name = "drawers") {
        const std::string path = dir_.file(std::string(name) + ".dne");
        WriteWholeFile(path, "// ~->[DNET-1]->~\n\nbnet " + std::string(name) + " {\nautoupdate = TRUE;\n" + nodes + "};\n");
        bnet* net = ReadNetFileAt_bn(path.c_str(), READ_FOR_WINDOWS);
        EXPECT_NE(net, nullptr);
        if (!net) return nullptr;
        nets_.push_back(net);
        return net->visnet->items[0];
    }
    static vnode* VNode(vnet* view, const char* name) {
        bnode* node = FindNodeNamed_bn(name, view->rlnet);
        EXPECT_NE(node, nullptr) << name;
        return node ? VNodeInView_vn(node, view) : nullptr;
    }
    // The view shows every node in the form, sizes renewed.
    static void ShowAs(vnet* view, int32_t form) {
        view->SetDefDispForm(form);
        view->NoteChangeAll(true, 0, 0);
    }

    TempDir dir_;
};
