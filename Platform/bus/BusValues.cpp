// Conversion of automation values to and from bus variants.
#include "Platform/bus/BusValues.h"

#include <QDBusMetaType>
#include <QStringList>

#include <climits>
#include <string>

// Translates automation values into bus variants and back. Outward, a value always gets some
// variant; inward, a value may be refused with a result code and a reason. Reasons are written
// without a subject, so that the caller can put the argument's name in front. Variants and arrays
// within arrays of variants are read by recursion, and objects pass through callbacks that turn a
// path into an object or the reverse. The list types have to be registered once before lists are
// sent or read.
Q_DECLARE_METATYPE(QList<short>)

namespace platform {

namespace {

// The end of a sentence that starts with "is sent as" and the type received.
const char* const NO_VALUE =
    "which is no automation value: send an integer as `i` (or `n`, `u`, `x` when it fits 32 bits), a number as "
    "`d`, a text as `s`, a flag as `b`, an object as `o`, the byte 0 for nothing, or an array of one of them "
    "(`av` for a mix)";

// A bus integer of another width or sign is the automation integer when it fits; one that
// does not is refused with its value, never cut to fit.
bool int32Of(long double x, Value& out) {
    // 2147483647 passes and 2147483648 is refused; `out` is then left as it was. The wide
    // parameter lets signed and unsigned 64-bit integers share the test.
    if (x < INT32_MIN || x > INT32_MAX) return false;
    out = Value::int32(static_cast<int32_t>(x));
    return true;
}

QString qtext(const WideText& text) {
    // The length is passed along, so a zero character inside the text does not end it.
    return QString::fromUtf16(text.text().data(), static_cast<qsizetype>(text.text().size()));
}

WideText wide(const QString& s) { return WideText(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size())); }

// T fixes the list's type, and with it the signature on the bus, even when the list is empty.
template <class T, class F>
QVariant listOf(const std::vector<Value>& values, F f) {
    QList<T> list;
    for (const Value& v : values) list.append(f(v));
    return QVariant::fromValue(list);
}

QVariant arrayToBus(const Value& v, const PathOfObject& pathOf) {
    // An array without items is sent as an empty list. The conditional yields a temporary, which
    // this reference keeps alive to the end of the function.
    const std::vector<Value>& values = v.items ? v.items->values : std::vector<Value>();
    switch (v.kind) {
    case Kind::Int16: return listOf<short>(values, [](const Value& e) { return static_cast<short>(e.integer); });
    case Kind::Int32: return listOf<int>(values, [](const Value& e) { return e.integer; });
    case Kind::Float:
    // The bus has no single-precision type, so both kinds go out as doubles.
    case Kind::Double: return listOf<double>(values, [](const Value& e) { return e.real; });
    case Kind::Bool: return listOf<bool>(values, [](const Value& e) { return e.integer != 0; });
    case Kind::Text: {
        QStringList list;
        for (const Value& e : values) list.append(qtext(e.text));
        return list;
    }
    case Kind::Object: return listOf<QDBusObjectPath>(values, [&](const Value& e) { return pathOf(e.object); });
    // Kinds without a list type of their own go out as `av`, where each element carries its own
    // type.
    default: return listOf<QDBusVariant>(values, [&](const Value& e) { return toBus(e, pathOf); });
    }
}

// T has to match the array's signature, which arrayFromBus has compared before it chooses the
// instance.
template <class T>
ResultCode readList(const QDBusArgument& arg, Kind kind, Value& out, std::function<Value(const T&)> make) {
    QList<T> list;
    arg >> list;
    std::vector<Value> values;
    for (const T& x : list) values.push_back(make(x));
    out = Value::arrayOf(kind, std::move(values));
    return result::Ok;
}

template <class T>
ResultCode readIntegers(const QDBusArgument& arg, Value& out, std::string* why) {
    QList<T> list;
    arg >> list;
    std::vector<Value> values;
    for (const T& x : list) {
        Value v;
        // One element out of range refuses the whole array: for `au` with 5 and 3000000000 the
        // reason is "holds 3000000000, which does not fit a 32-bit integer", and `out` is not
        // written.
        if (!int32Of(static_cast<long double>(x), v)) {
            if (why) *why = "holds " + std::to_string(x) + ", which does not fit a 32-bit integer";
            return result::Overflow;
        }
        values.push_back(v);
    }
    out = Value::arrayOf(Kind::Int32, std::move(values));
    return result::Ok;
}

ResultCode arrayFromBus(const QDBusArgument& arg, const ObjectOfPath& objectOf, Value& out, std::string* why) {
    QString sig = arg.currentSignature();
    // Unsigned 16-bit integers become 32-bit ones, since 40000 would not fit the signed 16-bit
    // kind.
    if (sig == "aq") return readIntegers<ushort>(arg, out, why);
    if (sig == "au") return readIntegers<uint>(arg, out, why);
    if (sig == "ax") return readIntegers<qlonglong>(arg, out, why);
    if (sig == "at") return readIntegers<qulonglong>(arg, out, why);
    if (sig == "an") return readList<short>(arg, Kind::Int16, out, [](const short& x) { return Value::int16(x); });
    if (sig == "ai") return readList<int>(arg, Kind::Int32, out, [](const int& x) { return Value::int32(x); });
    if (sig == "ad") return readList<double>(arg, Kind::Double, out, [](const double& x) { return Value::real8(x); });
    if (sig == "ab") return readList<bool>(arg, Kind::Bool, out, [](const bool& x) { return Value::boolean(x); });
    if (sig == "as")
        return readList<QString>(arg, Kind::Text, out, [](const QString& x) { return Value::wide(wide(x)); });
    if (sig == "ao")
        return readList<QDBusObjectPath>(arg, Kind::Object, out,
                                         [&](const QDBusObjectPath& x) { return Value::objectOf(objectOf(x.path())); });
    if (sig == "av") {
        std::vector<Value> values;
        std::string inner;
        // Wrapped in a variant again so that the argument reader can be used for the nested array
        // too.
        ResultCode code = argumentsFromBus(QVariant::fromValue(arg), objectOf, values, &inner);
        if (failed(code)) {
            // `values` holds the elements read before the refused one, so with 2 read the text
            // names element 3, followed by that element's own reason.
            if (why) *why = "has an element " + std::to_string(values.size() + 1) + " that " + inner;
            return code;
        }
        out = Value::arrayOf(Kind::Any, std::move(values));
        return result::Ok;
    }
    // Arrays of arrays such as `aas` end here.
    if (why) *why = "is sent as `" + sig.toStdString() + "`, " + NO_VALUE;
    return result::TypeMismatch;
}

// The bytes 0 and 1 stand for the empty and the null value; any other byte is a value of
// its own (a character, for a member that takes one).
Value busbyte(uchar byte) {
    if (byte == 0) return Value();
    if (byte == 1) return Value::null();
    // A byte of 65 becomes the 16-bit integer 65.
    return Value::int16(byte);
}

} // namespace

// Qt can marshal these lists only once they are registered. The flag makes repeated calls do
// nothing.
void registerBusTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    qDBusRegisterMetaType<QList<short>>();
    qDBusRegisterMetaType<QList<int>>();
    qDBusRegisterMetaType<QList<double>>();
    qDBusRegisterMetaType<QList<bool>>();
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    qDBusRegisterMetaType<QList<QDBusVariant>>();
}

QDBusVariant toBus(const Value& given, const PathOfObject& pathOf) {
    // A value passed by reference is sent as the value it refers to.
    const Value& v = given.deref();
    // Comes before the switch because an array's `kind` is that of its elements.
    if (v.array) return QDBusVariant(arrayToBus(v, pathOf));
    switch (v.kind) {
    case Kind::Empty: return QDBusVariant(QVariant::fromValue(uchar(0)));
    case Kind::Null: return QDBusVariant(QVariant::fromValue(uchar(1)));
    case Kind::Byte: return QDBusVariant(QVariant::fromValue(static_cast<uchar>(v.integer)));
    case Kind::Int16: return QDBusVariant(QVariant::fromValue(static_cast<short>(v.integer)));
    case Kind::Int32:
    // An error value goes out as a plain `i`, which the receiver cannot tell from an integer.
    case Kind::Error: return QDBusVariant(QVariant::fromValue(static_cast<int>(v.integer)));
    case Kind::Float:
    case Kind::Double: return QDBusVariant(QVariant::fromValue(v.real));
    case Kind::Text: return QDBusVariant(QVariant::fromValue(qtext(v.text)));
    case Kind::Bool: return QDBusVariant(QVariant::fromValue(v.integer != 0));
    case Kind::Object: return QDBusVariant(QVariant::fromValue(pathOf(v.object)));
    case Kind::Any: return QDBusVariant(QVariant::fromValue(uchar(0)));
    }
    return QDBusVariant(QVariant::fromValue(uchar(0)));
}

ResultCode fromBus(const QVariant& given, const ObjectOfPath& objectOf, Value& out, std::string* why) {
    QVariant v = given;
    // Takes off the variant wrapper, so the tests below see the type inside.
    if (v.metaType() == QMetaType::fromType<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument arg = v.value<QDBusArgument>();
        if (arg.currentType() == QDBusArgument::VariantType) {
            QDBusVariant inner;
            arg >> inner;
            // Repeats for a variant within a variant, however deep.
            return fromBus(inner.variant(), objectOf, out, why);
        }
        // Structures and maps are refused here.
        if (arg.currentType() != QDBusArgument::ArrayType) {
            if (why) *why = "is sent as `" + arg.currentSignature().toStdString() + "`, " + NO_VALUE;
            return result::TypeMismatch;
        }
        return arrayFromBus(arg, objectOf, out, why);
    }
    auto integer = [&](long double x, const char* sig) {
        if (int32Of(x, out)) return result::Ok;
        if (why) *why = "is " + v.toString().toStdString() + ", sent as `" + sig + "`, which does not fit a 32-bit integer";
        return result::Overflow;
    };
    switch (v.metaType().id()) {
    case QMetaType::UChar: out = busbyte(v.value<uchar>()); return result::Ok;
    case QMetaType::Short: out = Value::int16(v.value<short>()); return result::Ok;
    case QMetaType::Int: out = Value::int32(v.toInt()); return result::Ok;
    case QMetaType::UShort: return integer(v.value<ushort>(), "q");
    case QMetaType::UInt: return integer(v.value<uint>(), "u");
    case QMetaType::LongLong: return integer(v.value<qlonglong>(), "x");
    case QMetaType::ULongLong: return integer(v.value<qulonglong>(), "t");
    case QMetaType::Double: out = Value::real8(v.toDouble()); return result::Ok;
    case QMetaType::Bool: out = Value::boolean(v.toBool()); return result::Ok;
    case QMetaType::QString: out = Value::wide(wide(v.toString())); return result::Ok;
    // An array of texts can arrive already read by Qt; the result is the same as for `as` in
    // arrayFromBus.
    case QMetaType::QStringList: {
        std::vector<Value> values;
        for (const QString& s : v.toStringList()) values.push_back(Value::wide(wide(s)));
        out = Value::arrayOf(Kind::Text, std::move(values));
        return result::Ok;
    }
    default: break;
    }
    // Compared outside the switch because this type has no constant id to use as a case label.
    if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        out = Value::objectOf(objectOf(v.value<QDBusObjectPath>().path()));
        return result::Ok;
    }
    // Here the reason names Qt's type, not the bus signature, or "?" when the type has no name.
    if (why) *why = std::string("is sent as `") + (v.metaType().name() ? v.metaType().name() : "?") + "`, " + NO_VALUE;
    return result::TypeMismatch;
}

ResultCode argumentsFromBus(const QVariant& given, const ObjectOfPath& objectOf, std::vector<Value>& out,
                            std::string* why) {
    // On a refusal `out` keeps the elements read before the bad one, and callers use its size to
    // say which argument was refused.
    out.clear();
    if (given.metaType() != QMetaType::fromType<QDBusArgument>()) return result::TypeMismatch;
    const QDBusArgument arg = given.value<QDBusArgument>(); // const: read, never written
    if (arg.currentSignature() != "av") return result::TypeMismatch;
    // The array has to be entered before `atEnd` can speak of its elements, and it is left again
    // on both ways out.
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant element;
        arg >> element;
        Value value;
        ResultCode code = fromBus(element.variant(), objectOf, value, why);
        if (failed(code)) {
            arg.endArray();
            return code;
        }
        out.push_back(std::move(value));
    }
    arg.endArray();
    return result::Ok;
}

} // namespace platform
