// Member numbering, lookup without case, and the checked invoke.
#include "Platform/automation/Dispatch.h"

#include <cctype>
#include <cstdio>

namespace platform {

namespace {

// Compares names ignoring case. Unequal lengths return early, which also keeps b[i] in range in
// the loop.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts to unsigned char matter: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Bool is left out, so coerceArgument sends a given boolean through `convert` rather than through
// its number-keeping branch.
bool isInteger(Kind k) { return k == Kind::Int16 || k == Kind::Int32 || k == Kind::Byte; }

// The declared interface or enumeration name wins over the kind, so listings and refusals show the
// more specific type.
std::string typeText(const TypeRef& t) {
    if (t.name) return t.name;
    return kindName(t.kind);
}

} // namespace

// The match is exact, case included, unlike classWithId. The pointer goes into `interfaces`, so
// growing that vector afterwards can leave it dangling.
const InterfaceInfo* TypeLibrary::interfaceNamed(std::string_view n) const {
    for (const InterfaceInfo& i : interfaces)
        if (n == i.name) return &i;
    return nullptr;
}

const ClassInfo* TypeLibrary::classNamed(std::string_view n) const {
    for (const ClassInfo& c : classes)
        if (n == c.name) return &c;
    return nullptr;
}

// Ids are compared without case, so the hex digits of a class id may be written either way.
const ClassInfo* TypeLibrary::classWithId(std::string_view classId) const {
    for (const ClassInfo& c : classes)
        if (sameName(classId, c.classId)) return &c;
    return nullptr;
}

// Ids follow position, and a put that shares its get's id still uses up a position. With base
// 0x60020000, a get and put of one name followed by a method get 0x60020000, 0x60020000 and
// 0x60020002. Inserting or reordering functions therefore changes the ids of those after them,
// unless fixed.
void numberMembers(InterfaceInfo& interface, int32_t base) {
    auto& fs = interface.functions;
    for (size_t i = 0; i < fs.size(); ++i) {
        MemberInfo& f = fs[i];
        // Only the function directly before counts, so a property's put must stand right after its
        // get. That get was numbered one step earlier, so the put also inherits an id fixed on the
        // get.
        bool sharesGet = (f.access & Put) && i > 0 && (fs[i - 1].access & Get) && sameName(fs[i - 1].name, f.name);
        if (f.fixedId != NoFixedId) f.id = f.fixedId;
        else if (sharesGet) f.id = fs[i - 1].id;
        else f.id = base + static_cast<int32_t>(i);
    }
}

// The first match answers. For a property whose get and put share an id either entry would do, as
// the call's kind picks between them later. Ids are 0 until numberMembers has run.
std::optional<int32_t> idOfMember(const InterfaceInfo& interface, std::string_view name) {
    for (const MemberInfo& f : interface.functions)
        if (sameName(f.name, name)) return f.id;
    return std::nullopt;
}

std::string describeInterface(const InterfaceInfo& interface) {
    std::string out = std::string(interface.name) + " " + interface.iid + ": " + interface.help + "\n";
    for (const MemberInfo& f : interface.functions) {
        char id[16];
        // The cast prints negative ids as their 32-bit pattern: EnumeratorId, -4, comes out as
        // 0xFFFFFFFC. Ten characters and the terminator fit the buffer.
        std::snprintf(id, sizeof id, "0x%08X", static_cast<uint32_t>(f.id));
        const char* access = f.access == Get ? "get" : f.access == Put ? "put" : "method";
        out += std::string(id) + " " + access + " " + f.name + "(";
        for (size_t k = 0; k < f.params.size(); ++k) {
            const ParamInfo& p = f.params[k];
            if (k) out += ", ";
            out += typeText(p.type) + " " + p.name + (p.optional ? " optional" : "");
        }
        out += ")";
        if (f.result.kind != Kind::Empty) out += " -> " + typeText(f.result);
        out += std::string(" : ") + f.help + "\n";
    }
    return out;
}

// Changes `arg` in place, and only on success: each failing path returns before anything is
// assigned to it.
ResultCode coerceArgument(Value& arg, const TypeRef& type) {
    if (type.kind == Kind::Any) return result::Ok;
    const Value& given = arg.deref();
    if (type.kind == Kind::Object) {
        if (given.kind == Kind::Object && !given.array) {
            // Built in a local first because `given` may be `arg` itself or something it refers
            // to, which assigning straight to `arg` could disturb while it is read.
            Value v = Value::objectOf(given.object);
            arg = std::move(v);
            return result::Ok;
        }
        if (given.kind == Kind::Empty || given.kind == Kind::Null) {
            arg = Value::objectOf({});
            return result::Ok;
        }
        return result::TypeMismatch;
    }
    // 0, 1 and -1 fall through to the ordinary conversion. A 10 becomes a true boolean whose
    // `integer` is still 10, so a handler can tell it from a plain true.
    if (type.kind == Kind::Bool && isInteger(given.kind) && !given.array && given.integer != 0 &&
        given.integer != 1 && given.integer != -1) {
        const int32_t number = given.integer; // `given` may be `arg` itself
        arg = Value::boolean(true);
        arg.integer = number;
        return result::Ok;
    }
    if (type.kind == Kind::Text && given.kind == Kind::Empty) {
        arg = Value::wide(WideText::null());
        return result::Ok;
    }
    // Converted into a separate value, since `given` may alias `arg` and a failed conversion must
    // leave the argument as it was.
    Value out;
    ResultCode code = convert(given, type.kind, out);
    if (failed(code)) return code;
    arg = std::move(out);
    return result::Ok;
}

namespace {

// Looks at every function of the id, because a property's get and put are separate entries. With
// several bits in `access`, one of them is enough.
bool hasAccess(const InterfaceInfo& interface, int32_t id, uint8_t access) {
    for (const MemberInfo& f : interface.functions)
        if (f.id == id && (f.access & access)) return true;
    return false;
}

// The bits a call kind may have, 7 together; a kind with another bit, such as 8, is refused before
// any lookup.
constexpr uint8_t AllKinds = Method | Get | Put;

std::string countText(size_t n) { return n == 1 ? "1 argument" : std::to_string(n) + " arguments"; }

} // namespace

// Keeps a pointer to `info`, which must outlive the table. Handlers are matched to functions by
// index and their number is set here, so the function list must not grow or be reordered
// afterwards.
DispatchTable::DispatchTable(const InterfaceInfo& info, std::string className)
    : info_(&info), className_(className.empty() ? std::string(info.name) : std::move(className)),
      handlers_(info.functions.size()) {}

// Sets the first function that fits both name and access, so a property's get and put need a call
// each. A name that fits nothing leaves the table unchanged, without a sign to the caller.
void DispatchTable::on(std::string_view member, uint8_t access, Handler handler) {
    for (size_t i = 0; i < info_->functions.size(); ++i)
        if ((info_->functions[i].access & access) && sameName(info_->functions[i].name, member)) {
            handlers_[i] = std::move(handler);
            return;
        }
}

int32_t DispatchTable::functionFor(int32_t id, uint8_t kind) const {
    // A method first, so that an "either" call of a method never reaches a property.
    for (uint8_t want : {Method, Get, Put}) {
        // Kind 3 on a property finds nothing in the Method pass and then its get in the Get pass.
        if (!(kind & want)) continue;
        for (size_t i = 0; i < info_->functions.size(); ++i)
            if (info_->functions[i].id == id && (info_->functions[i].access & want)) return static_cast<int32_t>(i);
    }
    return -1;
}

// Uses the same lookup as a call but sets no error record, so it can be used to probe for a
// member. Null means no such name, or no function for that kind.
const MemberInfo* DispatchTable::memberFor(std::string_view member, uint8_t kind) const {
    std::optional<int32_t> id = idOfMember(*info_, member);
    int32_t index = id && !(kind & ~AllKinds) ? functionFor(*id, kind) : -1;
    return index < 0 ? nullptr : &info_->functions[static_cast<size_t>(index)];
}

std::string DispatchTable::functionText(const MemberInfo& f) const {
    const char* accessor = f.access == Get ? "get_" : f.access == Put ? "put_" : "";
    return className_ + "." + accessor + f.name;
}

// `index` counts from 0 and must be below the parameter count; the text counts from 1.
std::string DispatchTable::argumentText(const MemberInfo& f, size_t index) {
    const ParamInfo& p = f.params[index];
    std::string name = p.name && *p.name ? p.name : (f.access == Put && index + 1 == f.params.size() ? "the value put" : "");
    return "argument " + std::to_string(index + 1) + (name.empty() ? "" : " (" + name + ")");
}

// A member called as what it is not (a property as a method, a method as a property) is
// told what it is, not that it does not exist; a kind that is no kind of call says so.
ResultCode DispatchTable::refuseKind(std::string_view asked, int32_t id, uint8_t kind) const {
    std::string member = className_ + "." + std::string(asked);
    if (kind == 0 || (kind & ~AllKinds)) {
        setErrorRecord({info_->iid, "", member + ": " + std::to_string(kind) +
                                            " is no kind of call (1 calls a method, 2 gets a property, 4 puts one)"});
        return result::MemberNotFound;
    }
    for (const MemberInfo& f : info_->functions) {
        if (f.id != id) continue;
        const bool property = hasAccess(*info_, id, Get | Put);
        // Method is tested first, so an "either" call, kind 3, of a property that is only put
        // reads "was called as a method (kind 1), but it is a property that is only put (kind 4)".
        std::string was = kind & Method ? "a method (kind 1)" : kind & Put ? "a property to put (kind 4)" : "a property to get (kind 2)";
        std::string is = !property ? "a method (kind 1)"
                         : hasAccess(*info_, id, Put) && hasAccess(*info_, id, Get) ? "a property (kind 2 to get, 4 to put)"
                         : hasAccess(*info_, id, Put) ? "a property that is only put (kind 4)"
                                                      : "a property that is only read (kind 2)";
        setErrorRecord({info_->iid, "", className_ + "." + f.name + " was called as " + was + ", but it is " + is});
        return result::MemberNotFound;
    }
    setErrorRecord({info_->iid, "", member + ": " + className_ + " has no member of that id"});
    return result::MemberNotFound;
}

// `given` is either the number passed, when too many, or the index of the missing parameter; it
// must not equal the parameter count, as argumentText would then read past the end. For a, b and
// an optional c with one argument passed, the text says argument 2 (b) is missing and that the
// call takes 2 to 3 arguments.
ResultCode DispatchTable::refuseCount(const MemberInfo& f, size_t given) const {
    size_t required = 0;
    while (required < f.params.size() && !f.params[required].optional) ++required;
    std::string takes = f.params.empty()               ? "takes no arguments"
                        : required == f.params.size() ? "takes " + countText(f.params.size())
                        : required == 0               ? "takes at most " + countText(f.params.size())
                                        : "takes " + std::to_string(required) + " to " + countText(f.params.size());
    std::string names;
    for (size_t k = 0; k < f.params.size(); ++k) {
        const ParamInfo& p = f.params[k];
        names += (k ? ", " : "") + std::string(p.name && *p.name ? p.name : "the value put");
    }
    if (!names.empty()) takes += " (" + names + ")";
    std::string text = functionText(f) + ": ";
    if (given > f.params.size()) {
        text += takes + ", but " + std::to_string(given) + (given == 1 ? " was" : " were") + " passed";
    } else {
        text += argumentText(f, given) + " is missing: it " + takes + ", and " + std::to_string(given) +
                (given == 1 ? " was" : " were") + " passed";
    }
    setErrorRecord({info_->iid, "", text});
    return given > f.params.size() ? result::BadParamCount : result::ParamNotOptional;
}

// Checks run in a fixed order: kind and id, count, defaults, conversion, handler present, guard,
// handler. `args` is the caller's vector and is changed on the way, so after a refusal it may
// already hold defaults and converted values.
ResultCode DispatchTable::invoke(Object& self, int32_t id, uint8_t kind, std::vector<Value>& args,
                                 Value& result) const {
    // Cleared first, so a refused call doesn't leave an earlier result behind.
    result = Value();
    int32_t index = kind & ~AllKinds ? -1 : functionFor(id, kind);
    if (index < 0) {
        std::optional<std::string> name;
        for (const MemberInfo& f : info_->functions)
            if (f.id == id) name = f.name;
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(id));
        return refuseKind(name ? *name : std::string("member ") + hex, id, kind);
    }
    const MemberInfo& f = info_->functions[index];
    if (args.size() > f.params.size()) return refuseCount(f, args.size());
    for (size_t k = args.size(); k < f.params.size(); ++k) {
        if (!f.params[k].optional) return refuseCount(f, k);
        args.push_back(f.params[k].defaultValue);
    }
    for (size_t k = 0; k < f.params.size(); ++k) {
        // Coercion would replace the argument with a converted copy of what it refers to, so
        // in/out arguments reach the handler just as they were passed.
        if (f.params[k].inOut) continue;
        ResultCode code = coerceArgument(args[k], f.params[k].type);
        if (failed(code)) {
            // The client is told which argument, and of what type it must be.
            const ParamInfo& p = f.params[k];
            std::string which = functionText(f) + ": " + argumentText(f, k);
            std::string type = typeText(p.type);
            std::string why = code == result::Overflow ? " is out of the range of its type " + type
                                                       : " can't be converted to its type " + type;
            setErrorRecord({info_->iid, "", which + why});
            return code;
        }
    }
    // Comes after the argument checks, so a wrong argument is reported even for a function without
    // a handler. No error record is set here.
    if (!handlers_[index]) return result::NotImplemented;
    if (guard_) {
        ResultCode refused = guard_(self, f, args);
        if (failed(refused)) return refused;
    }
    // By now `args` has exactly one entry per declared parameter, so a handler may index them all
    // without checking the size.
    return handlers_[index](self, args, result);
}

ResultCode DispatchTable::invokeNamed(Object& self, std::string_view member, uint8_t kind,
                                      std::vector<Value>& args, Value& result) const {
    std::optional<int32_t> id = idOfMember(*info_, member);
    if (!id) {
        setErrorRecord({info_->iid, "", className_ + "." + std::string(member) + ": " + className_ +
                                            " has no member of that name (TypeInfo lists its members)"});
        return result::UnknownName;
    }
    // Checked here, though invoke would refuse it too, so that the message carries the name as the
    // client spelled it.
    if (kind == 0 || (kind & ~AllKinds)) return refuseKind(member, *id, kind);
    return invoke(self, *id, kind, args, result);
}

} // namespace platform
