// Who is calling: the peer's user and process as the bus daemon knows them.
#include "Platform/bus/BusPeers.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

// Asks the bus daemon for a caller's user and process, and writes log lines to the target the
// environment names.
bool busPeerIsOwnUser(const QDBusConnection& connection, const QString& peer) {
    QDBusReply<uint> uid = connection.interface()->serviceUid(peer);
    // A failed lookup, say for a peer that has already left, counts as another user's.
    return uid.isValid() && uid.value() == static_cast<uint>(getuid());
}

std::string busPeerText(const QDBusConnection& connection, const QString& peer) {
    // A failed lookup gives pid 0.
    uint pid = connection.interface()->servicePid(peer).value();
    return peer.toStdString() + " pid " + std::to_string(pid);
}

bool busTracing() {
    const char* trace = std::getenv("TARVEK_BUS_TRACE");
    // Unset, empty and exactly "0" mean off; "00" means on.
    return trace && *trace && std::string(trace) != "0";
}

void writeBusLog(const std::string& line) {
    const char* file = std::getenv("TARVEK_BUS_LOG");
    // When the file cannot be opened, the line goes to standard error instead.
    FILE* out = file && *file ? std::fopen(file, "a") : nullptr;
    std::fprintf(out ? out : stderr, "%s\n", line.c_str());
    if (out) std::fclose(out);
}

} // namespace platform
