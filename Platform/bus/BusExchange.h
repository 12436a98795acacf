// The exchange on the session bus: service S is the bus name org.tarvek.Exchange.S, whose
// object /org/tarvek/Exchange/S offers Connect(s topic) → o; a conversation's object (under
// that path) offers Request, Execute, Poke, StartAdvise, StopAdvise and Disconnect to the
// client that connected it, and sends it alone its advise data as the signal Advise and
// its end as Ended. A held transaction keeps its call's reply pending until answered.
// Std-only header; the bus stays inside this folder.
#pragma once

#include "Platform/exchange/Exchange.h"

#include <memory>

namespace platform {

inline constexpr const char* EXCHANGE_BUS_PREFIX = "org.tarvek.Exchange.";
inline constexpr const char* EXCHANGE_ROOT_PATH = "/org/tarvek/Exchange";
inline constexpr const char* EXCHANGE_INTERFACE = "org.tarvek.Exchange";
inline constexpr const char* EXCHANGE_CONVERSATION_INTERFACE = "org.tarvek.Exchange.Conversation";

// Needs the Qt event loop the Qt backend pumps (a client waits by pumping our queue).
// Each conversation's peer, and each peer that leaves, goes to the bus log.
std::unique_ptr<ExchangeTransport> makeBusExchangeTransport();

// A program that retires as an automation server gives its exchange names up with its
// automation name, and takes them back only with it: one program holds both, or neither.
void withdrawExchangeNames();
void reclaimExchangeNames();

} // namespace platform
