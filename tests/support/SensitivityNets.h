// A small net for the sensitivity tests, read from its text: Q (levels 0 and 10) the parent
// of F; G apart from Q but a co-parent with it of H; a constant K; U, a discretised child of
// F whose two ends are infinite. The net is freed with the holder unless freed before.
#pragma once

#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Bn/io/NetRead.h"
#include "NetModel/Net.h"
#include "NetModel/NodeQueries.h"

inline constexpr const char* SENSITIVITY_NET_TEXT = R"(// ~->[DNET-1]->~

bnet Hand {
autoupdate = TRUE;
node Q {kind = NATURE; discrete = TRUE; states = (low, high); levels = (0, 10); parents = (); probs = (0.3, 0.7);};
node F {kind = NATURE; discrete = TRUE; states = (no, yes); parents = (Q); probs = ((0.9, 0.1), (0.2, 0.8));};
node G {kind = NATURE; discrete = TRUE; states = (g0, g1); parents = (); probs = (0.4, 0.6);};
node H {kind = NATURE; discrete = TRUE; states = (h0, h1); parents = (Q, G);
        probs = (((0.1, 0.9), (0.7, 0.3)), ((0.5, 0.5), (0.8, 0.2)));};
node K {kind = CONSTANT; discrete = TRUE; states = (k0, k1); parents = ();};
node U {kind = NATURE; discrete = FALSE; states = (s0, s1, s2); levels = (-INFINITY, 1, 3, INFINITY);
        parents = (F); probs = ((0.2, 0.5, 0.3), (0.6, 0.3, 0.1));};
};
)";

class SensitivityNet {
  public:
    SensitivityNet() {
        inchanrec_sy* chan = openinchan_sy(SENSITIVITY_NET_TEXT, nullptr, FROM_STRING);
        net = ReadNetText_bn(chan, nullptr);
        closeinchan_sy(&chan);
    }
    ~SensitivityNet() { Free(); }
    SensitivityNet(const SensitivityNet&) = delete;
    SensitivityNet& operator=(const SensitivityNet&) = delete;

    bnode* operator[](const char* name) const { return FindNodeNamed_bn(name, net); }
    void Free() {
        if (!net) return;
        FreeBNet_bn(net);
        freemem_ut(net);
        net = nullptr;
    }

    bnet* net = nullptr;
};
