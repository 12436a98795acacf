// The program's open nets for the exchange tests: nets read from text or from the shared
// files, listed in the order they were opened, registered as the open nets and freed after.
#pragma once

#include "Basic/Error.h"
#include "Basic/Strings.h"
#include "Win_Face/FC_Misc/OpenNets.h"
#include "support/ApiFixture.h"
#include "support/SharedNetTwins.h"
#include "support/TempDir.h"

#include <fstream>
#include <string>
#include <vector>

class OpenNetsFixture : public ApiFixture {
  protected:
    void SetUp() override {
        ApiFixture::SetUp();
        current = this;
        SetOpenNetServices_fc({&listed, &readfile, &closenet});
    }
    void TearDown() override {
        SetOpenNetServices_fc({});
        for (bnet* net : nets) FreeTestNet(net);
        nets.clear();
        current = nullptr;
        ApiFixture::TearDown();
    }

    // Opens a net from its text, kept in a file of the given name.
    bnet* OpenText(const std::string& text, const std::string& filename = "net.dne") {
        std::string path = dir.file(filename);
        std::ofstream(path) << text;
        return Open(path);
    }
    bnet* Open(const std::string& path) { return readfile(path.c_str(), true); }
    bnode* NodeOf(bnet* net, const char* name) { return FindNodeNamed_bn(name, net); }

    std::vector<bnet*> nets;
    std::vector<std::string> reads; // every path the program was asked to read
    TempDir dir;

  private:
    static const std::vector<bnet*>& listed() { return current->nets; }
    static bnet* readfile(const char* path, bool) {
        current->reads.push_back(path);
        bnet* net = ReadTextNet(path);
        if (!net) return nullptr;
        if (!net->filename) net->filename = newstr_ut(path);
        current->nets.push_back(net);
        return net;
    }
    static void closenet(bnet* net) {
        std::erase(current->nets, net);
        FreeTestNet(net);
    }
    static inline OpenNetsFixture* current = nullptr;
};

// A net "N" of a nature node A (beliefs one quarter and three quarters) and a continuous
// node V that is a function of A (3 or 5).
inline const char* SMALL_NET_TEXT = R"(// ~->[DNET-1]->~
bnet N {
autoupdate = TRUE;
node A {kind = NATURE; discrete = TRUE; states = (a0, a1); parents = (); probs = (0.25, 0.75);};
node V {kind = CONSTANT; discrete = FALSE; parents = (A); functable = (3, 5);};
};
)";
