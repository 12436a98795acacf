// Belief updating tells the exchange service's data links that a net's beliefs changed.
// The service registers how when it starts; with none registered the call does nothing.
#pragma once

struct bnet;

using DdeAdviser_fc = void (*)(const bnet* net);
void SetDdeAdviser_fc(DdeAdviser_fc adviser);
// Every data link on a topic that names the net is asked for its value again.
void PostDdeAdvise_fc(const bnet* net);
