// The client side of a link environment: one conversation a process with the running
// application's topic "API_Text", through the registered transport; the call texts and the
// readers of their answers. Every client message is an error shown at display level 3.

#include "Face/Remote.h"
#include "Face/RemoteTransport.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Basic/Error.h"
#include "Basic/OutChan.h"
#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Face/FaceReports.h"

namespace {
const int32_t NO_REPLY_STATE = -3;
// Calls may run long (a compile): a request waits up to an hour.
const int64_t REQUEST_TIMEOUT_MS = 3600000;
// A call text holds fewer characters than this.
const size_t MAX_CALL_TEXT = 256;

struct ClientState {
    RemoteTransport_fc transport;
    bool connected = false;
};
ClientState client;

bool hastransport() { return client.transport.connect && client.transport.request; }

const char* reasonof(RemoteError_fc error) {
    switch (error) {
    case RemoteError_fc::Busy: return "It was busy";
    case RemoteError_fc::Timeout: return "Waiting too long for a response";
    case RemoteError_fc::NotProcessed: return "The transaction was not processed";
    case RemoteError_fc::Reentrancy: return "Reentrancy problem";
    default: return "An error occured";
    }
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

// The numbers of a beliefs reply, stored while there is room; -1 when something is not a
// number or out of the float range.
int32_t readbeliefs(const char* reply, float* beliefs, int32_t room) {
    const char* pos = reply;
    for (int32_t i = 0;; ++i) {
        while (*pos && isbeliefseparator(*pos)) ++pos;
        if (!*pos) return i;
        char* end = nullptr;
        double value = strtodbl_ut(pos, &end, 10);
        if (end == pos || value > FLT_MAX || value < -FLT_MAX) return -1;
        if (i < room) beliefs[i] = static_cast<float>(value);
        pos = end;
    }
}
}  // namespace

// ---- Connection

void SetRemoteTransport_fc(const RemoteTransport_fc& transport) {
    client.transport = transport;
    client.connected = false;
}

int32_t ConnectRemoteAppl_fc() {
    if (client.connected) return 0;
    if (hastransport() && client.transport.connect(PRODUCT_NAME_pz, "API_Text")) {
        client.connected = true;
        return 0;
    }
    showerror_sy(ERROR_SY(facereport::CantConnect), PRODUCT_NAME_pz);
    return -1;
}

void DisconnectRemoteAppl_fc() {
    if (!client.connected) return;
    client.connected = false;
    if (client.transport.disconnect) client.transport.disconnect();
}

void DdeClientCallback_fc(RemoteEvent_fc) {
    if (!client.connected) return;
    client.connected = false;
    showerror_sy(ERROR_SY(facereport::PeerEndedCommunications), PRODUCT_NAME_pz);
}

// ---- Requests

namespace {
// Sends the call and waits for its answer: true when the call went out (its answer may be
// empty), false after the report of why not.
bool sendcall(const char* text, std::string* answer) {
    if (!text) return false;
    if (std::strlen(text) >= MAX_CALL_TEXT) {
        showerror_sy(ERROR_SY(facereport::CommandTooComplex),
                     PRODUCT_NAME_pz, text);
        return false;
    }
    if (!hastransport()) {
        showerror_sy(ERROR_SY(facereport::CantConnect), PRODUCT_NAME_pz);
        return false;
    }
    if (!client.connected) {
        showerror_sy(ERROR_SY(facereport::NotConnected),
                     PRODUCT_NAME_pz);
        return false;
    }
    RemoteError_fc error = RemoteError_fc::None;
    if (client.transport.request(text, REQUEST_TIMEOUT_MS, answer, &error)) return true;
    if (error == RemoteError_fc::None) error = RemoteError_fc::NotProcessed;
    showerror_sy(ERROR_SY(facereport::CommunicationFailed), PRODUCT_NAME_pz, reasonof(error),
                 static_cast<int>(error));
    return false;
}
}  // namespace

char* RequestRemoteAppl_fc(const char* text) {
    std::string answer;
    if (!sendcall(text, &answer) || answer.empty()) return nullptr;
    return newstr_ut(answer.c_str());
}

bool SendRemoteCommand_fc(const char* text) {
    std::string answer;
    return sendcall(text, &answer);
}

int32_t RemoteIntRequest_fc(const char* text) {
    std::string answer;
    if (!sendcall(text, &answer)) return NO_REPLY_STATE;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(answer.c_str(), &end, 10);
    if (end == answer.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return NO_REPLY_STATE;
    return static_cast<int32_t>(value);
}

double RemoteRealRequest_fc(const char* text) {
    std::string answer;
    if (!sendcall(text, &answer)) return UNDEF_DBL;
    char* end = nullptr;
    double value = strtodbl_ut(answer.c_str(), &end, 10);
    return end == answer.c_str() ? UNDEF_DBL : value;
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
    return readbeliefs(reply, beliefs, numstates) == numstates;
}

int32_t CountRemoteBeliefs_fc(const char* reply) { return reply ? readbeliefs(reply, nullptr, 0) : -1; }
