// Keeps the findings of a net's nodes for a scope: they are captured in a setting over the
// net's node list when the scope opens and entered again (ordinary undoable entries) when
// it closes, on every exit, a thrown report included. The net's node list must not change
// within the scope.
#pragma once

#include "Bn/evidence/Case.h"

struct bnet;

class KeptFindings_bn {
  public:
    explicit KeptFindings_bn(bnet* net);
    ~KeptFindings_bn();
    KeptFindings_bn(const KeptFindings_bn&) = delete;
    KeptFindings_bn& operator=(const KeptFindings_bn&) = delete;

    // The finding the node held when the scope opened; NULL for a node not in the net.
    const Value* KeptFindingOf(const bnode* node) const;

  private:
    Case captured_;
};
