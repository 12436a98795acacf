// Member numbering, lookup without case, and the checked invoke.
#include "Platform/automation/Dispatch.h"

#include <cctype>
#include <cstdio>

namespace platform {

namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string typeText(const TypeRef& t) {
    if (t.name) return t.name;
    return kindName(t.kind);
}

} // namespace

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

const ClassInfo* TypeLibrary::classWithId(std::string_view classId) const {
    for (const ClassInfo& c : classes)
        if (sameName(classId, c.classId)) return &c;
    return nullptr;
}

void numberMembers(InterfaceInfo& interface, int32_t base) {
    auto& fs = interface.functions;
    for (size_t i = 0; i < fs.size(); ++i) {
        MemberInfo& f = fs[i];
        bool sharesGet = (f.access & Put) && i > 0 && (fs[i - 1].access & Get) && sameName(fs[i - 1].name, f.name);
        if (f.fixedId != NoFixedId) f.id = f.fixedId;
        else if (sharesGet) f.id = fs[i - 1].id;
        else f.id = base + static_cast<int32_t>(i);
    }
}

std::optional<int32_t> idOfMember(const InterfaceInfo& interface, std::string_view name) {
    for (const MemberInfo& f : interface.functions)
        if (sameName(f.name, name)) return f.id;
    return std::nullopt;
}

std::string describeInterface(const InterfaceInfo& interface) {
    std::string out = std::string(interface.name) + " " + interface.iid + ": " + interface.help + "\n";
    for (const MemberInfo& f : interface.functions) {
        char id[16];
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

ResultCode coerceArgument(Value& arg, const TypeRef& type) {
    if (type.kind == Kind::Any) return result::Ok;
    const Value& given = arg.deref();
    if (type.kind == Kind::Object) {
        if (given.kind == Kind::Object && !given.array) {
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
    if (type.kind == Kind::Text && given.kind == Kind::Empty) {
        arg = Value::wide(WideText::null());
        return result::Ok;
    }
    Value out;
    ResultCode code = convert(given, type.kind, out);
    if (failed(code)) return code;
    arg = std::move(out);
    return result::Ok;
}

namespace {

bool hasAccess(const InterfaceInfo& interface, int32_t id, uint8_t access) {
    for (const MemberInfo& f : interface.functions)
        if (f.id == id && (f.access & access)) return true;
    return false;
}

// A member called as what it is not (a property as a method, a method as a property) is
// told what it is, not that it does not exist.
ResultCode refuseKind(const InterfaceInfo& interface, int32_t id, uint8_t kind) {
    for (const MemberInfo& f : interface.functions) {
        if (f.id != id) continue;
        const bool property = hasAccess(interface, id, Get | Put);
        std::string asked = kind & Method ? "a method" : kind & Put ? "a property to put" : "a property to get";
        std::string is = !property ? "a method (kind 1)"
                         : hasAccess(interface, id, Put) && hasAccess(interface, id, Get) ? "a property (kind 2 to get, 4 to put)"
                         : hasAccess(interface, id, Put) ? "a property that is only put (kind 4)"
                                                         : "a property that is only read (kind 2)";
        setErrorRecord({interface.iid, "", std::string(f.name) + " was called as " + asked + ", but it is " + is});
        break;
    }
    return result::MemberNotFound;
}

} // namespace

DispatchTable::DispatchTable(const InterfaceInfo& info) : info_(&info), handlers_(info.functions.size()) {}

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
        if (!(kind & want)) continue;
        for (size_t i = 0; i < info_->functions.size(); ++i)
            if (info_->functions[i].id == id && (info_->functions[i].access & want)) return static_cast<int32_t>(i);
    }
    return -1;
}

ResultCode DispatchTable::invoke(Object& self, int32_t id, uint8_t kind, std::vector<Value>& args,
                                 Value& result) const {
    result = Value();
    int32_t index = functionFor(id, kind);
    if (index < 0) return refuseKind(*info_, id, kind);
    const MemberInfo& f = info_->functions[index];
    if (args.size() > f.params.size()) return result::BadParamCount;
    for (size_t k = args.size(); k < f.params.size(); ++k) {
        if (!f.params[k].optional) return result::ParamNotOptional;
        args.push_back(f.params[k].defaultValue);
    }
    for (size_t k = 0; k < f.params.size(); ++k) {
        if (f.params[k].inOut) continue;
        ResultCode code = coerceArgument(args[k], f.params[k].type);
        if (failed(code)) {
            // The client is told which argument, and of what type it must be.
            const ParamInfo& p = f.params[k];
            std::string which = std::string(f.name) + ": argument " + std::to_string(k + 1) +
                                (p.name && *p.name ? std::string(" (") + p.name + ")" : "");
            std::string type = typeText(p.type);
            setErrorRecord({info_->iid, "",
                            code == result::Overflow ? which + " is out of the range of its type " + type
                                                     : which + " can't be converted to its type " + type});
            return code;
        }
    }
    if (!handlers_[index]) return result::NotImplemented;
    return handlers_[index](self, args, result);
}

ResultCode DispatchTable::invokeNamed(Object& self, std::string_view member, uint8_t kind,
                                      std::vector<Value>& args, Value& result) const {
    std::optional<int32_t> id = idOfMember(*info_, member);
    if (!id) return result::UnknownName;
    return invoke(self, *id, kind, args, result);
}

} // namespace platform
