// The exchange service over the program's open nets. The busy guard is held only while a
// request or an execute runs; the data-link flag, once a net topic has connected, lets
// belief updating ask the links on every topic naming the updated net for their values.
// Topics and items from peers are data: at most 255 bytes of valid UTF-8, and they reach
// messages only as arguments.
#include "Win_Face/FC_Misc/DdeServer.h"

#include "Basic/Error.h"
#include "Basic/Memory.h"
#include "Basic/Product.h"
#include "Basic/SpecialVals.h"
#include "Basic/Strings.h"
#include "Bn/inference/Compile.h"
#include "Bn/inference/Propagate.h"
#include "NetModel/BeliefFlags.h"
#include "NetModel/Holds.h"
#include "NetModel/Net.h"
#include "NetModel/Node.h"
#include "NetModel/NodeQueries.h"
#include "NetModel/StateValues.h"
#include "Face/ApiWords.h"
#include "Face/CallReports.h"
#include "Face/DdeAdvise.h"
#include "Face/Display.h"
#include "Face/Messages.h"
#include "Bn/env/ApiFrame.h"
#include "Win_Face/FC_Misc/ApiTextCommand.h"
#include "Win_Face/FC_Misc/FCMiscReports.h"
#include "Win_Face/FC_Misc/OpenNets.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>

using platform::Answer;
using platform::AnswerKind;
using platform::Transaction;
using platform::TransactionKind;

namespace {

const char* const API_TOPIC = "API_Text";
constexpr int32_t API_WORDS = 1; // a call text is a call of the programming interface
constexpr size_t MAX_PEER_TEXT = 255;

struct ServerState {
    bool running = false;
    bool busy = false;
    bool keptbusy = false;  // a test keeps the server busy
    bool datalinks = false;
    std::map<platform::ConversationId, std::string> nettopics;
};
ServerState server;

// The text cut to 255 bytes on a character boundary; none when it is not UTF-8.
std::optional<std::string> peertext(const std::string& text) {
    size_t i = 0, kept = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        i += length;
        if (i <= MAX_PEER_TEXT) kept = i;
    }
    return text.substr(0, kept);
}

// Holds the busy guard for one call and gives back what it found.
class BusyGuard {
  public:
    BusyGuard() : was_(server.busy) { server.busy = true; }
    ~BusyGuard() { server.busy = was_; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

  private:
    bool was_;
};

bool busy() { return server.busy || server.keptbusy; }

// The first error of a call as the peer reads it: its number and its text, with the
// programming interface's words.
std::string failuretext(const rept* error) {
    std::string text = error->text ? ExpandApiMarkers_fc(error->text, API_WORDS) : severitynames_sy[ERROR_SEV];
    return "error " + std::to_string(error->number) + ": " + text;
}

// Runs a call under the guard, with reports of its own; a thrown report has been made
// already, anything else becomes -5580. Gives the call's first error as the peer reads it,
// or none. A call whose answer carries its error (a call text's) keeps none of its errors;
// a data link's answer has no room for one, so its errors stay for the main loop, as its
// warnings do.
template <typename Call> std::optional<std::string> guarded(bool answered, Call&& call) {
    BusyGuard guard;
    NobodyToAsk_fc nobody; // no call waits on a user who may not be there
    BoxlessReports_fc boxless; // nor a report box: every other peer would wait behind it
    CallReports_fc reports;
    try {
        call();
    } catch (rept*) {
    } catch (...) {
        ReportUncaughtException_pz();
    }
    const rept* error = reports.FirstError();
    if (error && answered) return failuretext(error);
    reports.PassOn(answered ? ERROR_SEV : INTERNAL_ERROR_SEV + 1);
    return std::nullopt;
}

// Only an existing regular file named as a net file may be opened for a peer.
bool isnetfile(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    size_t length = std::strlen(path);
    auto endswith = [&](const char* ext) {
        size_t n = std::strlen(ext);
        return length > n && strncmpi_ut(path + length - n, ext, n) == 0;
    };
    return endswith(".dne") || endswith(".dnet");
}

char* newtext(const char* text) { return newstr_ut(text); }

char* valuetext(const bnode* node, bool belief, intstate state) {
    bool available = node->kind == DECISION_NODE ? IsNetCompiled_bn(node) : node->beliefvalid;
    const float* values = belief ? node->belief : node->exputils;
    if (!available || !values || values[state] == UNDEF_FLT) return newtext(" ");
    char* text = static_cast<char*>(newmem_ut(40));
    std::snprintf(text, 40, "%.5g", static_cast<double>(values[state]));
    return text;
}

void advisenet(const bnet* net) {
    if (!server.running || !server.datalinks) return;
    std::map<std::string, bool> asked;
    for (const auto& [id, topic] : server.nettopics) {
        if (asked.count(topic)) continue;
        asked[topic] = true;
        if (FindNetByName_fc(topic.c_str(), topic.c_str(), false) == net) platform::adviseChanged(topic);
    }
}

Answer connect(const Transaction& t) {
    if (t.service != PRODUCT_NAME_pz) return {};
    if (t.topic == API_TOPIC) {
        ConsolePrintf_fc("Making DDE connection to %s API.\n", PRODUCT_NAME_pz);
        return {AnswerKind::Accept, {}};
    }
    std::optional<std::string> topic = peertext(t.topic);
    if (!topic) return {};
    ConsolePrintf_fc("Making DDE connection for topic '%s'.\n", topic->c_str());
    int32_t connected = -1;
    guarded(false, [&] { connected = DdeConnectNet_fc(topic->c_str()); });
    if (connected != 0) return {};
    server.datalinks = true;
    server.nettopics[t.conversation] = *topic;
    return {AnswerKind::Accept, {}};
}

// The value of a net topic's item, or none.
std::optional<std::string> netdata(const Transaction& t) {
    std::optional<std::string> topic = peertext(t.topic), item = peertext(t.item);
    if (!topic || !item) return std::nullopt;
    char* text = DdeNetData_fc(topic->c_str(), item->c_str());
    if (!text) return std::nullopt;
    std::string value = text;
    freemem_ut(text);
    return value;
}

Answer startlink(const Transaction& t) {
    std::optional<std::string> value;
    guarded(false, [&] { value = netdata(t); });
    if (!value) return {};
    ConsolePrintf_fc("Making data link for item '%s', topic '%s'.\n", peertext(t.item)->c_str(),
                     peertext(t.topic)->c_str());
    return {AnswerKind::Accept, {}};
}

// A call text that raised an error is not processed, and says why; a net topic's item
// without a value has no data.
Answer request(const Transaction& t) {
    if (busy()) return {AnswerKind::Hold, {}};
    std::optional<std::string> value;
    std::optional<std::string> failure = guarded(t.topic == API_TOPIC, [&] {
        if (t.topic != API_TOPIC) return void(value = netdata(t));
        std::optional<std::string> call = peertext(t.item);
        char* answer = call ? RunApiTextCommand_fc(call->c_str()) : nullptr;
        value = answer ? answer : "";
        freemem_ut(answer);
    });
    if (failure) return {AnswerKind::NotDone, *failure};
    if (!value) return {};
    return {AnswerKind::Data, *value};
}

Answer execute(const Transaction& t) {
    if (t.topic != API_TOPIC) return {AnswerKind::NotDone, {}};
    if (busy()) return {AnswerKind::Hold, {}};
    std::optional<std::string> failure = guarded(true, [&] { freemem_ut(RunApiTextCommand_fc(t.data.c_str())); });
    if (failure) return {AnswerKind::NotDone, *failure};
    return {AnswerKind::Done, {}};
}

} // namespace

void StartDdeServer_fc() {
    if (server.running) return;
    if (!platform::startExchangeServer(&DdeServerCallback_fc) || !platform::offerService(PRODUCT_NAME_pz)) {
        platform::stopExchangeServer();
        CurrentDisplay_fc().MessageBox(0, 3, 3,
                                       "Could not initialize DDE, so will not be able\nto communicate with other applications.",
                                       PRODUCT_NAME_pz, false);
        return;
    }
    server.running = true;
    SetDdeAdviser_fc(&advisenet);
}

void StopDdeServer_fc() {
    if (!server.running) return;
    SetDdeAdviser_fc(nullptr);
    platform::stopExchangeServer();
    server = ServerState{};
}

bool DdeServerRunning_fc() { return server.running; }

Answer DdeServerCallback_fc(const Transaction& t) {
    switch (t.kind) {
    case TransactionKind::Connect: return connect(t);
    case TransactionKind::AdviseStart: return startlink(t);
    case TransactionKind::Request:
    case TransactionKind::AdviseRequest: return request(t);
    case TransactionKind::Execute: return execute(t);
    case TransactionKind::Disconnect:
    case TransactionKind::PeerGone:
        if (t.kind == TransactionKind::Disconnect) ConsolePrintf_fc("Closing DDE connection to %s API.\n", PRODUCT_NAME_pz);
        server.nettopics.erase(t.conversation);
        return {};
    default: return {}; // Confirmed leaves the busy guard alone: it belongs to a running call
    }
}

int32_t DdeConnectNet_fc(const char* topic) {
    bnet* net = FindNetByName_fc(topic, topic, true);
    if (!net && isnetfile(topic)) net = ReadOpenNet_fc(topic, true);
    if (!net) {
        showerror_sy(ERROR_SY(fcmiscreport::LinkNetNotFound), topic);
        return -1;
    }
    // Connecting compiles the net and updates its beliefs: a held net is not touched.
    if (RefuseChangingHeldNet_bn(net)) return -1;
    CompileNetAndUpdate_bn(net);
    UpdateBeliefs_bn(net, true, false, true);
    return 0;
}

char* DdeNetData_fc(const char* topic, const char* item) {
    bnet* net = FindNetByName_fc(topic, topic, true);
    if (!net) {
        noteerror_sy(ERROR_SY(fcmiscreport::LinkNetNotOpen), topic);
        return nullptr;
    }
    std::string text = std::string(item).substr(0, MAX_PEER_TEXT);
    size_t open = text.find('(');
    if (open == std::string::npos) return nullptr;
    std::string request = text.substr(0, open);
    bool belief = request == "BEL";
    if (!belief && request != "UTIL") {
        noteerror_sy(ERROR_SY(fcmiscreport::UnknownRequest), request.c_str(), topic);
        return nullptr;
    }
    size_t comma = text.find(',', open + 1);
    if (comma == std::string::npos) {
        noteerror_sy(ERROR_SY(fcmiscreport::RequestWithoutTwoArguments), request.c_str(),
                     text.c_str() + open + 1, topic);
        return nullptr;
    }
    std::string nodename = text.substr(open + 1, comma - open - 1);
    bnode* node = FindNodeNamed_bn(nodename.c_str(), net);
    if (!node || node->IsStub() || node->innet != net) {
        noteerror_sy(ERROR_SY(fcmiscreport::NoNodeForRequest), nodename.c_str(), topic);
        return nullptr;
    }
    if (belief && node->kind == DECISION_NODE) {
        noteerror_sy(ERROR_SY(fcmiscreport::DecisionNodeRequest), request.c_str(),
                     nodename.c_str());
        return nullptr;
    }
    if (!belief && node->kind == NATURE_NODE) {
        noteerror_sy(ERROR_SY(fcmiscreport::NatureNodeRequest), request.c_str(), nodename.c_str());
        return nullptr;
    }
    size_t close = text.find(')', comma + 1);
    if (close == std::string::npos) {
        noteerror_sy(ERROR_SY(fcmiscreport::RequestMissingParen), request.c_str(),
                     text.c_str() + comma + 1, topic);
        return nullptr;
    }
    std::string statetext = text.substr(comma + 1, close - comma - 1);
    intstate state = StateOfName_bn(statetext.c_str(), node);
    if (state < 0 || state >= node->var.numstates) {
        noteerror_sy(ERROR_SY(fcmiscreport::NoStateForRequest), statetext.c_str(), nodename.c_str(),
                     topic);
        return nullptr;
    }
    return valuetext(node, belief, state);
}

bool DdeServerBusy_fc() { return busy(); }

void KeepDdeServerBusy_fc(bool keep) {
    server.keptbusy = keep;
    if (!busy()) platform::retryHeldTransactions();
}
