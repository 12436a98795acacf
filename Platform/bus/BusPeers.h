// The bus's peers as the automation server and the exchange see them: only the user's own
// processes are served (the session bus admits no one else, and the uid is checked all
// the same), and each peer goes to the bus log once, with its unique name and process id.
#pragma once

#include <QDBusConnection>
#include <QString>

#include <string>

namespace platform {

bool busPeerIsOwnUser(const QDBusConnection& connection, const QString& peer);
// "<unique name> pid <process id>".
std::string busPeerText(const QDBusConnection& connection, const QString& peer);
// Whether every call goes to the log too (TARVEK_BUS_TRACE set and not "0"); off by default.
bool busTracing();
// Appends a line to the file named by TARVEK_BUS_LOG, else to standard error.
void writeBusLog(const std::string& line);

} // namespace platform
