// Remote calls without a transport: there is never a conversation, so sends report that
// nothing could be sent and getters give their no-reply answers. The command texts and the
// reply readers are whole, for the transport to use.

#include "Face/Remote.h"

#include <cctype>
#include <cfloat>
#include <cstring>

#include "Basic/Error.h"
#include "Basic/OutChan.h"
#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"

namespace {
const int32_t NO_REPLY_STATE = -3;

// Nothing sent: the caller fails after this report.
bool notsent() {
    showerror_sy(-2343, "could not connect with %s Application", PRODUCT_NAME_pz);
    return false;
}

// Writes one call text into the caller's buffer through a string channel, so the names go
// through the quoted-string writer.
class CallText {
  public:
    CallText(char* buffer, size_t size) : saved_(outchan_sy) {
        channel_ = buffer && size > 0 ? openoutchan_sy(TO_STRING, buffer, size) : nullptr;
    }
    ~CallText() { Close(); }
    bool Open() const { return channel_ != nullptr; }
    void Text(const char* text) { outstr_sy(text); }
    void Quoted(const char* name) { printquoted_sy(name, 0); }
    // True when the whole text fitted.
    bool Close() {
        if (!channel_) return false;
        bool lost = channel_->textlost;
        closeoutchan_sy(&channel_);
        outchan_sy = saved_;
        return !lost;
    }

  private:
    outchanrec_sy* saved_;
    outchanrec_sy* channel_ = nullptr;
};

char* finish(CallText& call, char* buffer, const char* moreargs) {
    if (moreargs) call.Text(moreargs);
    call.Text(");");
    return call.Close() ? buffer : nullptr;
}

bool isbeliefseparator(char c) { return c == ',' || std::isspace(static_cast<unsigned char>(c)); }
}  // namespace

// ---- Connection

int32_t ConnectRemoteAppl_fc() {
    showerror_sy(-2343, "could not connect with %s Application", PRODUCT_NAME_pz);
    return -1;
}

void DisconnectRemoteAppl_fc() {}

// ---- Sends and getters

bool RemoteEnterFinding_fc(const bnode*, int32_t) { return notsent(); }
bool RemoteRetractNodeFindings_fc(const bnode*) { return notsent(); }
bool RemoteRetractAllFindings_fc(const bnet*) { return notsent(); }
bool RemoteSetNetAutoUpdate_fc(const bnet*, int32_t) { return notsent(); }
bool RemoteFreeNet_fc(const bnet*) { return notsent(); }

int32_t RemoteGetNodeFinding_fc(const bnode*) {
    notsent();
    return NO_REPLY_STATE;
}

double RemoteGetNodeValue_fc(const bnode*) {
    notsent();
    return UNDEF_DBL;
}

const float* RemoteGetNodeBeliefs_fc(const bnode*) {
    notsent();
    return nullptr;
}

// ---- Call texts and replies

char* RemoteNodeCall_fc(char* buffer, size_t size, const char* function, const char* nodename,
                        const char* netname, const char* moreargs) {
    CallText call(buffer, size);
    if (!call.Open()) return nullptr;
    call.Text(function);
    call.Text(" (NodeNamed_bn (");
    call.Quoted(nodename);
    call.Text(", NetNamed_bn (");
    call.Quoted(netname);
    call.Text("))");
    return finish(call, buffer, moreargs);
}

char* RemoteNetCall_fc(char* buffer, size_t size, const char* function, const char* netname,
                       const char* moreargs) {
    CallText call(buffer, size);
    if (!call.Open()) return nullptr;
    call.Text(function);
    call.Text(" (NetNamed_bn (");
    call.Quoted(netname);
    call.Text(")");
    return finish(call, buffer, moreargs);
}

bool ReadRemoteBeliefs_fc(const char* reply, float* beliefs, int32_t numstates) {
    if (!reply || !beliefs || numstates < 0) return false;
    const char* pos = reply;
    for (int32_t i = 0;; ++i) {
        while (*pos && isbeliefseparator(*pos)) ++pos;
        if (!*pos) return i == numstates;
        if (i == numstates) return false;
        char* end = nullptr;
        double value = strtodbl_ut(pos, &end, 10);
        if (end == pos || value > FLT_MAX || value < -FLT_MAX) return false;
        beliefs[i] = static_cast<float>(value);
        pos = end;
    }
}
