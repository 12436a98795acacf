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
#include <string>

namespace platform {

using PathOfObject = std::function<QDBusObjectPath(const ObjectRef&)>;
using ObjectOfPath = std::function<ObjectRef(const QString&)>;

void registerBusTypes();
QDBusVariant toBus(const Value& value, const PathOfObject& pathOf);
// An integer of any width or sign is a 32-bit integer when it fits (Overflow when it does
// not); TypeMismatch for a value of a kind no automation value has (nested arrays
// included). `why` says what was sent, to follow "argument N ".
ResultCode fromBus(const QVariant& given, const ObjectOfPath& objectOf, Value& out, std::string* why = nullptr);
// The elements of an `av` argument; on a failure `out` holds those before the one refused.
ResultCode argumentsFromBus(const QVariant& given, const ObjectOfPath& objectOf, std::vector<Value>& out,
                            std::string* why = nullptr);

} // namespace platform
