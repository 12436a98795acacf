// Keeps a net's automatic belief updating off for a scope, so that an operation changing
// many findings updates at most once, at its end; the saved setting comes back on every
// exit, a thrown report included.
#pragma once

#include "NetModel/Net.h"

class AutoUpdateOff_bn {
  public:
    explicit AutoUpdateOff_bn(bnet* net) : net_(net), saved_(net->autoupdate) {
        net->autoupdate = false;
    }
    ~AutoUpdateOff_bn() { net_->autoupdate = saved_; }
    AutoUpdateOff_bn(const AutoUpdateOff_bn&) = delete;
    AutoUpdateOff_bn& operator=(const AutoUpdateOff_bn&) = delete;

  private:
    bnet* net_;
    bool saved_;
};
