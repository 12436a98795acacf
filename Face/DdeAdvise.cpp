// The registration between belief updating and the exchange service.
#include "Face/DdeAdvise.h"

namespace {
DdeAdviser_fc adviser = nullptr;
}

void SetDdeAdviser_fc(DdeAdviser_fc given) { adviser = given; }

void PostDdeAdvise_fc(const bnet* net) {
    if (adviser && net) adviser(net);
}
