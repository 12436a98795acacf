// Remote calls without a transport: there is never a conversation, so sends report that
// nothing could be sent and getters give their no-reply answers. The command texts and the
// reply readers are whole, for the transport to use; the markers expand to plain words.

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
const size_t MAX_MARKER_WORD = 30;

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

// Plain words of the markers; a word missing here is written as itself.
struct PlainWord {
    const char* marker;
    const char* word;
};
const PlainWord PLAIN_WORDS[] = {
    {"probtype", "probability"},
    {"detvtype", "value"},
    {"utiltype", "utility"},
    {"intstate", "state"},
    {"leveltype", "level"},
    {"bool", "boolean"},
    {"enviro", "internal environment"},
    {"rept", "error report"},
    {"filespec", "file"},
    {"bnet", "net"},
    {"bnode", "node"},
    {"bndlist", "nodes"},
    {"icase", "condition"},
    {"nettest", "net tester"},
    {"sensv", "sensitivity"},
    {"ENerrcond", "condition resulting in an error"},
    {"ENerrdanger", "severity of an error"},
    {"ENcheckAPI", "degree of checking Tarvek API calls"},
    {"ENnodekind", "kind of node"},
    {"undef_state_int", "\"undefined state\" ID"},
    {"every_state_int", "\"every state\" ID"},
    {"imposs_cond_int", "\"impossible condition\" ID"},
    {"nature_node_int", "nature node ID"},
    {"constant_node_int", "constant node ID"},
    {"decision_node_int", "decision node ID"},
    {"utility_node_int", "utility node ID"},
    {"disconnected_node_int", "disconnected node ID"},
    {"net", "net"},
    {"node", "node"},
    {"nature_node", "nature node"},
    {"constant_node", "constant node"},
    {"decision_node", "decision node"},
    {"utility_node", "utility node"},
    {"undef_state_indicator", "\"undefined state\" indicator"},
    {"every_state_indicator", "\"every state\" indicator"},
    {"imposs_cond_indicator", "\"impossible condition\" indicator"},
};

const char* plainword(const char* marker) {
    for (const PlainWord& pair : PLAIN_WORDS)
        if (std::strcmp(pair.marker, marker) == 0) return pair.word;
    return marker;
}

bool iswordchar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Appends text to dest at *len, cut to fit; dest stays NUL-terminated.
void append(char* dest, size_t size, size_t* len, const char* text) {
    while (*text && *len + 1 < size) dest[(*len)++] = *text++;
    dest[*len] = '\0';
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

void ExpandApiMarkers_fc(char* dest, size_t size, const char* text, int32_t) {
    if (!dest || size == 0) return;
    size_t len = 0;
    dest[0] = '\0';
    if (!text) return;
    const char* pos = text;
    while (*pos && len + 1 < size) {
        if (pos[0] != '>' || pos[1] != '-') {
            dest[len++] = *pos++;
            continue;
        }
        pos += 2;
        while (*pos && !iswordchar(*pos)) ++pos;
        char word[MAX_MARKER_WORD + 1];
        size_t wordlen = 0;
        for (; iswordchar(*pos); ++pos)
            if (wordlen < MAX_MARKER_WORD) word[wordlen++] = *pos;
        word[wordlen] = '\0';
        append(dest, size, &len, plainword(word));
        if (*pos == '-') ++pos;
    }
    dest[len] = '\0';
}
