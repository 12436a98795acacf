/*
 * Recognises the bus's standard calls and answers them without keeping any state. A caller first
 * asks isStandardCall and only then passes the call to answerStandardCall, together with the XML
 * of its own interfaces and the names of the child nodes. Each such call gets one reply, sent on
 * the given connection.
 */
#include "Platform/bus/BusManners.h"

namespace platform {

namespace {

const QString INTROSPECTABLE = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString PEER = QStringLiteral("org.freedesktop.DBus.Peer");

const char* const STANDARD_INTERFACES =
    "<interface name=\"org.freedesktop.DBus.Introspectable\"><method name=\"Introspect\"><arg name=\"xml_data\" "
    "type=\"s\" direction=\"out\"/></method></interface>"
    "<interface name=\"org.freedesktop.DBus.Peer\"><method name=\"Ping\"/><method name=\"GetMachineId\"><arg "
    "name=\"machine_uuid\" type=\"s\" direction=\"out\"/></method></interface>";

} // namespace

bool isCallOf(const QDBusMessage& call, const QString& interface, const QString& member) {
    return (call.interface().isEmpty() || call.interface() == interface) && call.member() == member;
}

bool isStandardCall(const QDBusMessage& call) {
    // A call with no interface matches by member alone, so an own method named Ping, Introspect or
    // GetMachineId would be taken for the standard one.
    return isCallOf(call, INTROSPECTABLE, QStringLiteral("Introspect")) || isCallOf(call, PEER, QStringLiteral("Ping")) ||
           isCallOf(call, PEER, QStringLiteral("GetMachineId"));
}

void answerStandardCall(const QDBusConnection& connection, const QDBusMessage& call, const QString& interfaces,
                        const QStringList& children) {
    // Only the member is looked at, and whatever is not Ping or GetMachineId is answered as
    // Introspect.
    if (call.member() == QStringLiteral("Ping")) {
        connection.send(call.createReply());
    } else if (call.member() == QStringLiteral("GetMachineId")) {
        connection.send(call.createReply(QString::fromLatin1(QDBusConnection::localMachineId())));
    } else {
        QString xml = QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
                                     "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>");
        // The interfaces text goes in unescaped and must already be well-formed XML; empty text
        // leaves just the standard interfaces.
        xml += interfaces + QString::fromLatin1(STANDARD_INTERFACES);
        for (const QString& child : children) xml += QStringLiteral("<node name=\"%1\"/>").arg(child);
        connection.send(call.createReply(xml + QStringLiteral("</node>\n")));
    }
}

} // namespace platform
