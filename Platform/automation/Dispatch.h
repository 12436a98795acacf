// Dispatch by member name or id from a type library's tables: members are functions (a
// property's get and put are two), numbered by position unless an id is fixed, so a put
// shares the id of the get before it. A dispatch table checks argument counts, fills the
// declared defaults and coerces arguments to the declared kinds before a handler runs;
// arguments declared `Any` reach the handler as the client passed them.
#pragma once

#include "Platform/automation/Value.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a member is reached; an Invoke kind may combine Method and Get ("either").
enum Access : uint8_t { Method = 1, Get = 2, Put = 4 };

constexpr int32_t FirstMemberId = 0x60020000;
constexpr int32_t NoFixedId = INT32_MIN;
constexpr int32_t EnumeratorId = -4;

// A declared type: a kind, and the interface (objects) or enumeration (Int32) it names.
struct TypeRef {
    TypeRef(Kind k = Kind::Empty, const char* n = nullptr) : kind(k), name(n) {}
    Kind kind;
    const char* name;
};

struct ParamInfo {
    ParamInfo(const char* n, TypeRef t, bool opt = false, Value def = {}, bool inout = false)
        : name(n), type(t), optional(opt), defaultValue(std::move(def)), inOut(inout) {}
    const char* name;
    TypeRef type;
    bool optional;
    Value defaultValue; // of an optional parameter
    bool inOut;
};

struct MemberInfo {
    MemberInfo(const char* n, uint8_t a, std::vector<ParamInfo> p, TypeRef r, const char* rn, const char* h,
               int32_t fixed = NoFixedId, bool restr = false)
        : name(n), access(a), params(std::move(p)), result(r), resultName(rn), help(h), fixedId(fixed),
          restricted(restr) {}
    const char* name;
    uint8_t access;
    std::vector<ParamInfo> params; // the inputs; a put's value is the last
    TypeRef result;                // Empty: none
    const char* resultName;
    const char* help;
    int32_t fixedId;
    bool restricted;
    int32_t id = 0; // set by numberMembers
};

struct InterfaceInfo {
    const char* name = "";
    std::string iid;
    const char* help = "";
    bool hidden = false;
    std::vector<MemberInfo> functions;
};

struct EnumMember {
    const char* name;
    int32_t value;
    const char* help;
};

struct EnumInfo {
    const char* name;
    const char* help;
    std::vector<EnumMember> members;
};

struct ClassInfo {
    const char* name;
    std::string classId;
    const char* interfaceName;
    const char* help;
    bool creatable = false;
};

struct TypeLibrary {
    const char* name = "";
    std::string id;
    const char* help = "";
    int32_t major = 1, minor = 0, locale = 0x409;
    std::vector<InterfaceInfo> interfaces;
    std::vector<EnumInfo> enums;
    std::vector<ClassInfo> classes;

    const InterfaceInfo* interfaceNamed(std::string_view name) const;
    const ClassInfo* classNamed(std::string_view name) const;
    const ClassInfo* classWithId(std::string_view classId) const;
};

// Gives each function `base` plus its position, a put the id of the get just before it of
// the same name, and a fixed id where one is declared.
void numberMembers(InterfaceInfo& interface, int32_t base = FirstMemberId);
// The id of the member named `name`, compared without regard to case.
std::optional<int32_t> idOfMember(const InterfaceInfo& interface, std::string_view name);
// A readable listing: one line per function with id, access, parameters and help string.
std::string describeInterface(const InterfaceInfo& interface);

class Object;

using Handler = std::function<ResultCode(Object& self, std::vector<Value>& args, Value& result)>;
// Asked before every handler, with its arguments converted: a failing code refuses the call
// and the handler does not run.
using Guard = std::function<ResultCode(Object& self, const MemberInfo& member, const std::vector<Value>& args)>;

// Every refusal of a call names the class and the member as clients write them
// ("BNet.NewNode", "BNet.get_Name"), and the argument at fault by position and name.
class DispatchTable {
  public:
    // `className` names the objects in refusals; without one, the interface's name.
    explicit DispatchTable(const InterfaceInfo& info, std::string className = {});
    const InterfaceInfo& info() const { return *info_; }
    const std::string& className() const { return className_; }
    // The function a call of `member` with `kind` reaches, if any.
    const MemberInfo* memberFor(std::string_view member, uint8_t kind) const;
    // "BNet.NewNode", "BNet.get_Name", "BNet.put_Name": a function as refusals name it.
    std::string functionText(const MemberInfo& f) const;
    // "argument 2 (num_states)", "argument 1 (the value put)".
    static std::string argumentText(const MemberInfo& f, size_t index);
    // The handler of the function `member` with `access`; a function left without one
    // answers NotImplemented.
    void on(std::string_view member, uint8_t access, Handler handler);
    // The guard every call of the table passes before its handler.
    void guardWith(Guard guard) { guard_ = std::move(guard); }
    ResultCode invoke(Object& self, int32_t id, uint8_t kind, std::vector<Value>& args, Value& result) const;
    ResultCode invokeNamed(Object& self, std::string_view member, uint8_t kind, std::vector<Value>& args,
                           Value& result) const;

  private:
    int32_t functionFor(int32_t id, uint8_t kind) const;
    ResultCode refuseKind(std::string_view asked, int32_t id, uint8_t kind) const;
    ResultCode refuseCount(const MemberInfo& f, size_t given) const;
    const InterfaceInfo* info_;
    std::string className_;
    std::vector<Handler> handlers_;
    Guard guard_;
};

// Coerces one argument to a declared type: `Any` as it is, an Empty or Null object as no
// object, an Empty text as the null text, other kinds by `convert`. An integer other than
// 0, 1 and -1 given for a boolean is true and keeps its number in `integer`, so that a
// member whose flag must be 0 or 1 refuses 10 rather than take it as true.
ResultCode coerceArgument(Value& arg, const TypeRef& type);

} // namespace platform
