// One conversation at a time, opened and closed by the remote calls' connection.
#include "Win_Face/FC_Misc/DdeClient.h"

#include "Face/RemoteTransport.h"
#include "Basic/ServiceTables.h"
#include "Platform/exchange/Exchange.h"

#include <optional>
#include <string>

namespace {

// Zero stands for no conversation: a failed connect leaves it so, and disconnect and ended put it
// back.
platform::ConversationId conversation = 0;
int64_t waitlimit = 0;

// Errors without a counterpart here become Other, so a failed request never reads as None through
// a missing case.
RemoteError_fc errorof(platform::ExchangeError error) {
    switch (error) {
    case platform::ExchangeError::None: return RemoteError_fc::None;
    case platform::ExchangeError::Busy: return RemoteError_fc::Busy;
    case platform::ExchangeError::Timeout: return RemoteError_fc::Timeout;
    case platform::ExchangeError::NotProcessed: return RemoteError_fc::NotProcessed;
    case platform::ExchangeError::Reentrancy: return RemoteError_fc::Reentrancy;
    default: return RemoteError_fc::Other;
    }
}

bool connect(const char* service, const char* topic) {
    conversation = platform::connectTo(service, topic);
    return conversation != 0;
}

void disconnect() {
    platform::disconnect(conversation);
    conversation = 0;
}

// The shorter wait wins: with a limit of 500, a request for 3600000 waits 500 and one for 200
// still waits 200. On failure `answer` keeps its old content and only `error` is set.
bool request(const char* item, int64_t timeoutms, std::string* answer, RemoteError_fc* error) {
    if (waitlimit > 0 && waitlimit < timeoutms) timeoutms = waitlimit;
    std::optional<std::string> data = platform::request(conversation, item, timeoutms);
    *error = data ? RemoteError_fc::None : errorof(platform::lastExchangeError());
    if (data) *answer = *data;
    return data.has_value();
}

// The id is cleared before the callback, so a conversation opened from within it is not wiped
// afterwards.
void ended(platform::ConversationId id) {
    if (id != conversation) return;
    conversation = 0;
    DdeClientCallback_fc(RemoteEvent_fc::Disconnect);
}

} // namespace

// Takes effect from the next request; a negative limit counts as none.
void LimitDdeClientWait_fc(int64_t ms) { waitlimit = ms; }

void InstallDdeClient_fc(bool install) {
    if (!install) {
        SetRemoteTransport_fc({});
        platform::setClientEvents({});
        conversation = 0;
        return;
    }
    SetRemoteTransport_fc({FILLED_BY_NAME(connect), FILLED_BY_NAME(disconnect), FILLED_BY_NAME(request)});
    platform::setClientEvents({{}, &ended});
}
