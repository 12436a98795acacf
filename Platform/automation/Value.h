// The automation values: texts that may be null (`WideText`, UTF-16), the tagged `Value`
// with its array and by-reference flags, one-dimensional or wider `ValueArray`s with a lock
// count, result codes with the clients' bit layout, and the per-thread error record.
// A by-reference value shares its target with the caller, so writing through it is seen
// by whoever made the reference; an array's items all have its element kind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using ResultCode = int32_t;

// The codes the automation layer itself gives; a failing code has its top bit set.
namespace result {
constexpr ResultCode Ok = 0;
constexpr ResultCode False = 1;
constexpr ResultCode NotImplemented = static_cast<int32_t>(0x80004001u);
constexpr ResultCode NoInterface = static_cast<int32_t>(0x80004002u);
constexpr ResultCode Pointer = static_cast<int32_t>(0x80004003u);
constexpr ResultCode Fail = static_cast<int32_t>(0x80004005u);
constexpr ResultCode OutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr ResultCode InvalidArg = static_cast<int32_t>(0x80070057u);
constexpr ResultCode UnknownName = static_cast<int32_t>(0x80020006u);
constexpr ResultCode MemberNotFound = static_cast<int32_t>(0x80020003u);
constexpr ResultCode TypeMismatch = static_cast<int32_t>(0x80020005u);
constexpr ResultCode Overflow = static_cast<int32_t>(0x8002000Au);
constexpr ResultCode BadParamCount = static_cast<int32_t>(0x8002000Eu);
constexpr ResultCode ParamNotOptional = static_cast<int32_t>(0x8002000Fu);
constexpr ResultCode ClassNotAvailable = static_cast<int32_t>(0x80040111u);
constexpr ResultCode ClassNotRegistered = static_cast<int32_t>(0x80040154u);
constexpr ResultCode ServerFailed = static_cast<int32_t>(0x80080005u);
} // namespace result

inline bool failed(ResultCode code) { return code < 0; }

// UTF-16 text that may be null (a null text is not the empty text).
class WideText {
  public:
    WideText() = default;
    explicit WideText(std::u16string text) : text_(std::move(text)), null_(false) {}
    static WideText null() { return WideText(); }
    bool isNull() const { return null_; }
    const std::u16string& text() const { return text_; }
    friend bool operator==(const WideText&, const WideText&) = default;

  private:
    std::u16string text_;
    bool null_ = true;
};

// UTF-8 to UTF-16; `valid` is false (and the text null) for a malformed sequence.
WideText fromUtf8(std::string_view text, bool* valid = nullptr);
// UTF-16 to UTF-8 (a null text gives the empty text); `valid` is false for a lone surrogate.
std::string toUtf8(const WideText& text, bool* valid = nullptr);

// Byte is an unsigned 8-bit integer (a character, for the members that take one).
enum class Kind : uint8_t { Empty, Null, Int16, Int32, Float, Double, Text, Object, Bool, Any, Error, Byte };
const char* kindName(Kind kind);

class Object;

// A counted reference to an automation object.
class ObjectRef {
  public:
    ObjectRef() = default;
    explicit ObjectRef(Object* object); // takes one reference of its own
    ObjectRef(const ObjectRef& other);
    ObjectRef(ObjectRef&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    ObjectRef& operator=(ObjectRef other) noexcept;
    ~ObjectRef();
    Object* get() const { return object_; }
    Object* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void reset() { *this = ObjectRef(); }

  private:
    Object* object_ = nullptr;
};

struct ValueArray;

class Value {
  public:
    Kind kind = Kind::Empty;
    bool array = false;
    bool byRef = false;
    int32_t integer = 0; // Int16, Int32, Bool (-1 or 0), Error
    double real = 0;     // Float, Double
    WideText text;
    ObjectRef object;
    std::shared_ptr<ValueArray> items; // with `array`
    std::shared_ptr<Value> target;     // with `byRef`: the value referred to

    static Value empty() { return {}; }
    static Value null();
    static Value byte(uint8_t v);
    static Value int16(int16_t v);
    static Value int32(int32_t v);
    static Value real4(float v);
    static Value real8(double v);
    static Value boolean(bool v);
    static Value wide(WideText v);
    static Value utf8(std::string_view v);
    static Value objectOf(ObjectRef v);
    // A one-dimensional array, lower bound 0, of `element` items.
    static Value arrayOf(Kind element, std::vector<Value> values);
    // A reference to a value of `referred`'s own kind (its kind, array flag and items are
    // the target's), and a reference to a value of any kind (kind Any, no array flag).
    static Value reference(Value referred);
    static Value variantReference(Value referred);

    // The value itself, or the one a by-reference value points to.
    const Value& deref() const { return byRef && target ? *target : *this; }
    Value& deref() { return byRef && target ? *target : *this; }
    bool isTrue() const { return integer != 0; }
};

struct ValueArray {
    Kind element = Kind::Any;
    std::vector<int32_t> counts{0}; // one per dimension
    int32_t lower = 0;
    std::vector<Value> values;
    int32_t locks = 0;

    int32_t dimensions() const { return static_cast<int32_t>(counts.size()); }
    size_t count() const { return values.size(); }
    // Locking nests: a lock taken twice holds until it is released twice.
    bool lock();
    bool unlock();
    bool locked() const { return locks > 0; }
};

// The platform's own variant conversion: follows references, converts between numbers,
// booleans and texts (numbers read from texts), and an object stays an object. Overflow and
// kinds that do not convert give their failing codes and leave `out` empty.
ResultCode convert(const Value& from, Kind to, Value& out);

// The per-thread error information of the last failing call.
struct ErrorRecord {
    std::string iid;
    std::string source;
    std::string description;
};
void setErrorRecord(ErrorRecord record);
std::optional<ErrorRecord> takeErrorRecord();
void clearErrorRecord();

} // namespace platform
