// Automation values in bus messages: every value travels as a variant (Empty and Null as
// the bytes 0 and 1, 16-bit integers as `n`, numbers as `d`, booleans as `b`, objects as
// paths, "/" for none) and arrays as one-dimensional typed arrays or arrays of variants.
// Objects are mapped by the caller's functions, so each side keeps its own table.
#pragma once

#include "Platform/automation/Value.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QVariant>
#include <functional>

namespace platform {

using PathOfObject = std::function<QDBusObjectPath(const ObjectRef&)>;
using ObjectOfPath = std::function<ObjectRef(const QString&)>;

void registerBusTypes();
QDBusVariant toBus(const Value& value, const PathOfObject& pathOf);
// TypeMismatch for a value of a kind no automation value has (nested arrays included).
ResultCode fromBus(const QVariant& given, const ObjectOfPath& objectOf, Value& out);
// The elements of an `av` argument.
ResultCode argumentsFromBus(const QVariant& given, const ObjectOfPath& objectOf, std::vector<Value>& out);

} // namespace platform
