// The findings of a net's nodes read out by value (state, value and a copy of the
// likelihood), so that an operation that changes findings for a while can be shown to put
// each back as it was. A likelihood that allows one state only is read as that state, the
// form the entries give it.
#pragma once

#include <algorithm>
#include <vector>

#include "Basic/Memory.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"

struct FindingCopy {
    intstate state;
    double value;
    std::vector<float> likelihood;  // empty for none
    bool operator==(const FindingCopy&) const = default;
};

inline std::vector<FindingCopy> FindingsOf(const bnet* net) {
    std::vector<FindingCopy> copies;
    for (int32_t i = 0; i < net->nodes.count; ++i) {
        const bnode* node = net->nodes.items[i];
        const float* l = node->finding.likelihood;
        const bool real = l && static_cast<const void*>(l) != NADDR && static_cast<const void*>(l) != UNDEF_PTR;
        FindingCopy copy{node->finding.state, node->finding.value,
                         real ? std::vector<float>(l, l + node->var.numstates) : std::vector<float>{}};
        if (std::count_if(copy.likelihood.begin(), copy.likelihood.end(), [](float x) { return x != 0; }) == 1) {
            copy.state = static_cast<intstate>(std::find_if(copy.likelihood.begin(), copy.likelihood.end(),
                                                            [](float x) { return x != 0; }) -
                                               copy.likelihood.begin());
            copy.likelihood.clear();
        }
        copies.push_back(copy);
    }
    return copies;
}
