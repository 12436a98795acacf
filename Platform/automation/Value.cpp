// Automation values, their conversions and the per-thread error record.
#include "Platform/automation/Value.h"

#include "Platform/automation/Objects.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace platform {

// ---- Texts

WideText fromUtf8(std::string_view text, bool* valid) {
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 needs bytes, so this room is enough for the whole
    // text.
    out.reserve(text.size());
    bool ok = true;
    for (size_t i = 0; i < text.size() && ok;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = 0;
        // The number of bytes that follow the lead byte; it is also the index into `least` below.
        int extra = 0;
        if (c < 0x80) code = c;
        else if ((c & 0xE0) == 0xC0) code = c & 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0) code = c & 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0) code = c & 0x07, extra = 3;
        else ok = false;
        if (!ok) break;
        for (int k = 1; k <= extra && ok; ++k) {
            // A sequence cut off by the end of the text is an error, found before reading past it.
            if (i + k >= text.size()) { ok = false; break; }
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) ok = false;
            code = (code << 6) | (d & 0x3F);
        }
        if (!ok) break;
        static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a code written with more bytes than it needs, such as C0 80, which decodes to 0
        // though two bytes start at 0x80. Codes past the Unicode range and lone surrogate codes
        // are refused too.
        if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) { ok = false; break; }
        if (code >= 0x10000) {
            // Codes above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += 1 + extra;
    }
    if (valid) *valid = ok;
    // One bad byte discards the whole text: the result is null, not the part decoded so far. Valid
    // empty input gives an empty text instead.
    return ok ? WideText(std::move(out)) : WideText::null();
}

std::string toUtf8(const WideText& text, bool* valid) {
    std::string out;
    bool ok = true;
    const std::u16string& s = text.text();
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t code = s[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // Puts a pair together again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // increment inside the expression consumes the second half, so the loop doesn't see it
            // again.
            code = 0x10000 + ((code - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // Half a pair becomes the replacement character and the rest is still converted.
            // Unlike `fromUtf8`, the caller gets a text even when `valid` is false.
            ok = false;
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    if (valid) *valid = ok;
    return out;
}

const char* kindName(Kind kind) {
    // Indexed by the number of the kind, so the order must match the enumeration and a new kind
    // needs its name here.
    static const char* const names[] = {"Empty", "Null", "Int16", "Int32", "Float", "Double",
                                        "Text", "Object", "Bool", "Any", "Error", "Byte"};
    return names[static_cast<int>(kind)];
}

// ---- Object references

ObjectRef::ObjectRef(Object* object) : object_(object) {
    if (object_) object_->addRef();
}
ObjectRef::ObjectRef(const ObjectRef& other) : object_(other.object_) {
    if (object_) object_->addRef();
}
ObjectRef& ObjectRef::operator=(ObjectRef other) noexcept {
    // The parameter already holds its own reference to the new object. After the swap it carries
    // the old one and releases it on return, so assigning a reference to itself leaves the count
    // as it was.
    std::swap(object_, other.object_);
    return *this;
}
ObjectRef::~ObjectRef() {
    if (object_) object_->release();
}

// ---- Values

Value Value::null() {
    Value v;
    v.kind = Kind::Null;
    return v;
}
Value Value::byte(uint8_t x) {
    Value v;
    v.kind = Kind::Byte;
    v.integer = x;
    return v;
}
Value Value::int16(int16_t x) {
    Value v;
    v.kind = Kind::Int16;
    v.integer = x;
    return v;
}
Value Value::int32(int32_t x) {
    Value v;
    v.kind = Kind::Int32;
    v.integer = x;
    return v;
}
Value Value::real4(float x) {
    Value v;
    v.kind = Kind::Float;
    v.real = x;
    return v;
}
Value Value::real8(double x) {
    Value v;
    v.kind = Kind::Double;
    v.real = x;
    return v;
}
Value Value::boolean(bool x) {
    Value v;
    v.kind = Kind::Bool;
    // True is -1, and conversions show it: as Int32 it gives -1, and as Byte it overflows.
    v.integer = x ? -1 : 0;
    return v;
}
Value Value::wide(WideText x) {
    Value v;
    v.kind = Kind::Text;
    v.text = std::move(x);
    return v;
}
// Invalid UTF-8 gives a Text value whose text is null, with no other sign of the error.
Value Value::utf8(std::string_view x) { return wide(fromUtf8(x)); }
Value Value::objectOf(ObjectRef x) {
    Value v;
    v.kind = Kind::Object;
    v.object = std::move(x);
    return v;
}
Value Value::arrayOf(Kind element, std::vector<Value> values) {
    Value v;
    // An array carries its element's kind and is told apart by the `array` flag, so code that
    // looks at `kind` must look at the flag as well.
    v.kind = element;
    v.array = true;
    v.items = std::make_shared<ValueArray>();
    v.items->element = element;
    // One entry per dimension; arrays made here have a single one.
    v.items->counts = {static_cast<int32_t>(values.size())};
    v.items->values = std::move(values);
    return v;
}
Value Value::reference(Value referred) {
    Value v;
    // Kind and array flag are copied before the value is moved into the target below, which leaves
    // `referred` in no state to be read.
    v.kind = referred.kind;
    v.array = referred.array;
    v.byRef = true;
    v.target = std::make_shared<Value>(std::move(referred));
    return v;
}

Value Value::variantReference(Value referred) {
    Value v = reference(std::move(referred));
    // The outside says Any and no array, while the target keeps its real kind and flag for whoever
    // follows the reference.
    v.kind = Kind::Any;
    v.array = false;
    return v;
}

bool ValueArray::lock() {
    // Refused at the limit, because one more would overflow the signed counter.
    if (locks == INT32_MAX) return false;
    ++locks;
    return true;
}

bool ValueArray::unlock() {
    // An unlock without a matching lock is refused and leaves the count at 0.
    if (locks == 0) return false;
    --locks;
    return true;
}

// ---- Conversion

namespace {

bool numeric(Kind k) {
    return k == Kind::Byte || k == Kind::Int16 || k == Kind::Int32 || k == Kind::Float || k == Kind::Double ||
           k == Kind::Bool;
}

double numberOf(const Value& v) {
    return (v.kind == Kind::Float || v.kind == Kind::Double) ? v.real : static_cast<double>(v.integer);
}

// A whole text read as a number (blanks around it allowed).
bool parseNumber(const WideText& text, double& out) {
    std::string s = toUtf8(text);
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    // A blank text is no number, rather than 0.
    if (b == std::string::npos) return false;
    s = s.substr(b, e - b + 1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up: "12" is accepted, "12abc" stops after two characters and is
    // refused. `from_chars` ignores the locale, so the decimal sign is always a point.
    return ec == std::errc() && end == s.data() + s.size();
}

ResultCode fromNumber(double x, Kind to, Value& out) {
    switch (to) {
    case Kind::Byte: {
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4. The range is checked after rounding, so 255.4 still fits a byte and 255.5 doesn't.
        double r = std::nearbyint(x);
        // Written as a negated test so that NaN, which fails every comparison, ends as Overflow
        // and never reaches the cast.
        if (!(r >= 0 && r <= UINT8_MAX)) return result::Overflow;
        out = Value::byte(static_cast<uint8_t>(r));
        return result::Ok;
    }
    case Kind::Int16:
    case Kind::Int32: {
        double r = std::nearbyint(x);
        double lo = to == Kind::Int16 ? INT16_MIN : INT32_MIN, hi = to == Kind::Int16 ? INT16_MAX : INT32_MAX;
        if (!(r >= lo && r <= hi)) return result::Overflow;
        out = to == Kind::Int16 ? Value::int16(static_cast<int16_t>(r)) : Value::int32(static_cast<int32_t>(r));
        return result::Ok;
    }
    case Kind::Float:
        // Only finite values can be too large; infinities and NaN pass through as floats.
        if (std::isfinite(x) && std::fabs(x) > 3.402823466e38) return result::Overflow;
        out = Value::real4(static_cast<float>(x));
        return result::Ok;
    case Kind::Double: out = Value::real8(x); return result::Ok;
    // No rounding here: 0.5 is true.
    case Kind::Bool: out = Value::boolean(x != 0); return result::Ok;
    case Kind::Text: {
        char buf[40];
        // Fifteen digits hide the noise of binary fractions: 0.1 is written as "0.1".
        std::snprintf(buf, sizeof buf, "%.15g", x);
        out = Value::utf8(buf);
        return result::Ok;
    }
    default: return result::TypeMismatch;
    }
}

} // namespace

ResultCode convert(const Value& given, Kind to, Value& out) {
    const Value& from = given.deref();
    // `out` is cleared before `from` is read, so the caller must not pass the same value for both.
    out = Value();
    if (to == Kind::Any) {
        // Any accepts everything, arrays included, but a reference is replaced by the value it
        // refers to.
        out = from;
        return result::Ok;
    }
    // Comes before the comparison of kinds, since an Int32 array also has the kind Int32 and would
    // pass as a single number.
    if (from.array) return result::TypeMismatch;
    if (from.kind == to) {
        out = from;
        return result::Ok;
    }
    if (from.kind == Kind::Empty) {
        // Text and Object need their own cases: through `fromNumber` an Empty would become the
        // text "0", and an Object would be refused. Other kinds get 0 or false, or a mismatch
        // where no number fits.
        if (to == Kind::Text) return out = Value::wide(WideText(u"")), result::Ok;
        if (to == Kind::Object) return out = Value::objectOf({}), result::Ok;
        return fromNumber(0, to, out);
    }
    if (numeric(from.kind)) return fromNumber(numberOf(from), to, out);
    if (from.kind == Kind::Text) {
        double x = 0;
        if (!parseNumber(from.text, x)) return result::TypeMismatch;
        // Text goes through a double, so the rules for numbers apply: "12.5" as Int32 gives 12,
        // and "300" as Byte overflows. As Bool, "1" is true but the word "true" is a mismatch.
        return fromNumber(x, to, out);
    }
    // Null, Object and Error convert only to their own kind or to Any.
    return result::TypeMismatch;
}

// ---- Error record

namespace {
// Each thread has its own record, so it must be taken on the thread whose call failed.
thread_local std::optional<ErrorRecord> currentError;
}

void setErrorRecord(ErrorRecord record) { currentError = std::move(record); }

std::optional<ErrorRecord> takeErrorRecord() {
    std::optional<ErrorRecord> r = std::move(currentError);
    // Moving out of an optional leaves it engaged with an emptied record, so it has to be reset
    // for the next call to find none.
    currentError.reset();
    return r;
}

void clearErrorRecord() { currentError.reset(); }

} // namespace platform
