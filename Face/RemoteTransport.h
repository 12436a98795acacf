// How a link environment's calls reach the running application: the windowed face
// registers a transport over its exchange client. With none registered nothing connects.
#pragma once

#include <cstdint>
#include <string>

// Why a request brought no answer.
enum class RemoteError_fc : int32_t { None = 0, Busy = 1, Timeout = 2, NotProcessed = 3, Reentrancy = 4, Other = 5 };

struct RemoteTransport_fc {
    // Opens the conversation with `service` on `topic`; false when it could not.
    bool (*connect)(const char* service, const char* topic) = nullptr;
    void (*disconnect)() = nullptr;
    // One request waiting at most `timeoutms`: true with the answer, or false with why.
    bool (*request)(const char* item, int64_t timeoutms, std::string* answer, RemoteError_fc* error) = nullptr;
};

void SetRemoteTransport_fc(const RemoteTransport_fc& transport);

// What the transport tells the client: the application ended the conversation.
enum class RemoteEvent_fc : int32_t { Disconnect, Unregister };
void DdeClientCallback_fc(RemoteEvent_fc event);
