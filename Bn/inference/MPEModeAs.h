// Holds a net's most-probable-explanation mode at one value for a scope, through the
// mode's own (undoable) edit, and puts the mode it found back on every exit, a thrown report
// included. A net with decision nodes refuses the mode (-3051): the guard then holds nothing.
#pragma once

#include "Bn/edit/NetEdits.h"
#include "NetModel/Net.h"

class MPEModeAs_bn {
  public:
    MPEModeAs_bn(bnet* net, bool mode) : net_(net), saved_(net->mpemode) {
        if (saved_ != mode) ChangeNetMPEMode_bn(net, mode);
    }
    ~MPEModeAs_bn() {
        if (net_->mpemode == saved_) return;
        try {
            ChangeNetMPEMode_bn(net_, saved_);
        } catch (...) {
            // The mode is back; only the update that follows the change failed.
        }
    }
    MPEModeAs_bn(const MPEModeAs_bn&) = delete;
    MPEModeAs_bn& operator=(const MPEModeAs_bn&) = delete;

  private:
    bnet* net_;
    bool saved_;
};
