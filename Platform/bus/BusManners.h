// The bus's standard interfaces, which every path of ours answers: Introspectable, so
// that generic tools and proxies can read what a path offers and walk down to its
// children, and Peer (Ping, GetMachineId).
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>

namespace platform {

// A call of `member` of `interface`. A call with no interface names its method alone, as
// plain proxies and dbus-send send it; the bus allows that, and it matches by member.
bool isCallOf(const QDBusMessage& call, const QString& interface, const QString& member);

// An Introspect or a Peer call.
bool isStandardCall(const QDBusMessage& call);

// Answers a standard call. An introspection lists `interfaces` (our own, as XML), the
// standard interfaces and the nodes `children` below the path.
void answerStandardCall(const QDBusConnection& connection, const QDBusMessage& call, const QString& interfaces,
                        const QStringList& children);

} // namespace platform
