// The member page, made from the type library's tables.
#include "Win_Face/COMFace/MemberPage.h"

#include <set>
#include <utility>

#include "Face/ApiWords.h"
#include "Platform/automation/Objects.h"
#include "Bn/env/TarvekReports.h"
#include "Win_Face/COMFace/MemberReports.h"
#include "Win_Face/COMFace/TypeLib.h"

using namespace platform;

namespace {

// What a value of the kind travels as inside the call's variants (Platform/bus/BusValues.h).
const char* busSignature(Kind kind) {
    // The letters are D-Bus type codes. Two kinds may share one: `Int32` and `Error` both travel
    // as a 32-bit integer, so a reader tells them apart only by the type name `typeOf` puts in
    // front. A kind without a case here, such as `Empty`, gives the empty text, which is why
    // callers print `none` for an empty result before they get here.
    switch (kind) {
    case Kind::Int16: return "n";
    case Kind::Int32:
    case Kind::Error: return "i";
    // D-Bus has no single-precision type, so a `Float` travels as a double.
    case Kind::Float:
    case Kind::Double: return "d";
    case Kind::Text: return "s";
    case Kind::Bool: return "b";
    case Kind::Byte: return "y";
    case Kind::Object: return "o";
    case Kind::Any: return "v";
    default: return "";
    }
}

std::string typeOf(const TypeRef& type) {
    std::string name = type.name ? type.name : kindName(type.kind);
    return name + " `" + busSignature(type.kind) + "`";
}

const char* kindOf(uint8_t access) {
    // The bits are tested in this order: an access holding the method bit reads as a method
    // whatever else is set, and one with neither the method nor the put bit reads as a get. The
    // numbers in brackets are the ones a client passes as the kind to `Invoke`.
    if (access & Method) return "method (1)";
    if (access & Put) return "put (4)";
    return "get (2)";
}

// Table cells hold no line breaks and no bars of their own.
std::string cell(const std::string& text) {
    std::string out;
    // A bar would end the cell and a line break would end the whole row. The text `a|b`, a line
    // break and `c` comes out as `a\|b c`.
    for (char c : text) out += c == '|' ? std::string("\\|") : c == '\n' ? std::string(" ") : std::string(1, c);
    return out;
}

// Joins the parameters in call order as `name: type` with their marks. Bars are left as they are
// here: `addClass` and `addEnumerator` pass the whole text through `cell` once, and doing it here
// too would escape a bar twice.
std::string arguments(const MemberInfo& f) {
    std::string out;
    for (size_t k = 0; k < f.params.size(); ++k) {
        const ParamInfo& p = f.params[k];
        if (k) out += ", ";
        // A null and an empty parameter name both print as `value`, so that no argument starts
        // with a bare colon.
        out += (p.name && *p.name ? std::string(p.name) : std::string("value")) + ": " + typeOf(p.type);
        if (p.optional) out += " (optional)";
        if (p.inOut) out += " (written back)";
    }
    return out.empty() ? "none" : out;
}

// The member's report numbers, each once, in the order a call meets them (the member page's
// test refuses a member without its row).
std::string reportNumbers(const MemberReports_fc* row) {
    // A null row, from a member the table does not know, reads the same on the page as a row
    // without reports.
    if (!row) return "none";
    std::string out;
    std::set<int32_t> named;
    for (const ReportDef* report : row->reports) {
        // `second` tells whether the number is new. The row of `BNodes.DuplicateNodes` joins the
        // list's and the net's refusals and so holds `DamagedNet` twice; the second is skipped and
        // the first keeps its place.
        if (!named.insert(report->num).second) continue;
        out += (out.empty() ? "" : ", ") + std::to_string(report->num);
    }
    return out.empty() ? "none" : out;
}

void addClass(std::string& page, const ClassInfo& c, const InterfaceInfo& i) {
    page += "## " + std::string(c.name) + "\n\n" + cell(c.help) + (c.creatable ? " (the class clients create)" : "") +
            "\n\n| Member | Kind | Arguments | Result | Help | Reports |\n|---|---|---|---|---|---|\n";
    // Each entry has one kind, so a property that is both got and put needs two entries and gets
    // two rows, each with its own reports: class, name and access together pick the row of
    // reports.
    for (const MemberInfo& f : i.functions) {
        std::string result = f.result.kind == Kind::Empty ? "none" : typeOf(f.result);
        page += "| " + std::string(f.name) + " | " + kindOf(f.access) + " | " + cell(arguments(f)) + " | " + result +
                " | " + cell(f.help) + " | " + reportNumbers(AutomationMemberReportsOf_fc(c.name, f.name, f.access)) +
                " |\n";
    }
    page += "\n";
}

// Every report a member names, by number (nearest zero first), with the text a client reads.
void addReports(std::string& page) {
    // The number and text of `UncaughtException` are read from its entry, so they follow the
    // registry; the prose around them is fixed and has to be kept true by hand.
    page += "## Reports\n\n"
            "A call that fails answers `org.tarvek.Automation.Error` with the report's number and text. The last "
            "column of each class's table gives the reports the member may answer itself: the refusals of its "
            "object and its arguments, by automation and by the programming interface's checks they go through, "
            "at the checking level `ArgumentChecking` sets. The reports of the work beneath (reading or writing a "
            "file, compiling, an edit the net refuses) pass through with their own numbers and texts, and so does " +
            std::to_string(tarvekreport::UncaughtException.num) + " \"" + tarvekreport::UncaughtException.text +
            "\" for a fault no check foresaw. A `%` item in a text stands for the value the report names.\n\n"
            "| Number | Text |\n|---|---|\n";
    // The number is kept negated because a set sorts upward: -5 and -12 are stored as 5 and 12, so
    // -5 is printed first. A report that many members share gives one row. The text is part of the
    // key, so two texts under one number would each keep a row.
    std::set<std::pair<int32_t, std::string>> reports;
    for (const MemberReports_fc& row : AutomationMemberReports_fc())
        for (const ReportDef* report : row.reports) reports.emplace(-report->num, ExpandApiMarkers_fc(report->text, 0));
    for (const auto& [negated, text] : reports)
        page += "| " + std::to_string(-negated) + " | " + cell(text) + " |\n";
    page += "\n";
}

// The enumerator `_NewEnum` hands out: a for-each over a list in a client's language.
void addEnumerator(std::string& page) {
    page += "## Enumerator\n\n"
            "`_NewEnum` of a `BNodes` (kind 2, id -4) gives an enumerator over the list as it is at that moment: "
            "a `BNode` for each entry, in order, which later changes of the list do not reach. Its members are "
            "called with `Invoke` like any object's, and also as the methods `Next(u) → av`, `Skip(u) → b`, "
            "`Reset()` and `Clone() → o` of the interface `org.tarvek.Automation.Enumerator` on its path. "
            "A client's for-each calls `Next` until it answers an empty array.\n\n"
            "| Member | Kind | Arguments | Result | Help |\n|---|---|---|---|---|\n";
    // This table has no Reports column, as the table of reports has no rows for the enumerator.
    for (const MemberInfo& f : enumeratorInterface().functions) {
        std::string result = f.result.kind == Kind::Empty ? "none" : typeOf(f.result);
        page += "| " + std::string(f.name) + " | " + kindOf(f.access) + " | " + cell(arguments(f)) + " | " + result +
                " | " + cell(f.help) + " |\n";
    }
    page += "\n";
}

void addEnumeration(std::string& page, const EnumInfo& e) {
    page += "### " + std::string(e.name) + "\n\n" + cell(e.help) + "\n\n| Name | Value | Help |\n|---|---|---|\n";
    for (const EnumMember& m : e.members)
        page += "| " + std::string(m.name) + " | " + std::to_string(m.value) + " | " + cell(m.help) + " |\n";
    page += "\n";
}

} // namespace

std::string AutomationMemberPage_fc() {
    const TypeLibrary& library = TarvekTypeLibrary_fc();
    // Fixed prose on how calls work. Nothing here derives the kinds 1, 2 and 4, the id base
    // 0x60020000 or the conversion rules from the dispatch code, so a change there must be written
    // here by hand too.
    std::string page =
        "# The automation objects' members\n\n"
        "Made from the program's type library and its tables of reports; a test checks that this page is what "
        "they give "
        "(`tests/Win_Face/COMFace/MemberPage_test.cpp` writes the page anew when they differ). "
        "How to reach the server is in the README.\n\n"
        "## Calls\n\n"
        "`CreateInstance(iid)` on `/org/tarvek/Automation/Class/Application` (interface "
        "`org.tarvek.Automation.Class`) makes an `Application` and answers its path. `iid` names the interface "
        "the client wants of it: the empty text, or `IApplication`'s id as `TypeInfo()` prints it, for the "
        "object's own; any other id is refused with 0x80004002 (no such interface). The other classes are made "
        "by members, never by `CreateInstance`.\n\n"
        "Every object's path answers `org.tarvek.Automation.Dispatch`:\n\n"
        "- `Invoke(member s, kind y, args av) → (result v, byRefOut av)` calls a member by name, matched "
        "without regard to case. The kind is a byte: 1 for a method, 2 to get a property, 4 to put one (3 for "
        "\"a method, else a property to get\"). `byRefOut` holds the arguments the member wrote back, in "
        "order.\n"
        "- `InvokeId(id i, kind y, args av) → (result v, byRefOut av)` is the same call by the member's "
        "dispatch id, as `TypeInfo()` and `IdsOfNames` give it: 0x60020000 and up by the member's place, 0 "
        "for a class's default member (`BNet.Nodes`, `BNodes.Item`), -4 for `BNodes._NewEnum`.\n"
        "- `IdsOfNames(names as) → ids ai` gives each name's dispatch id, -1 for a name the class does not "
        "have, so that a client can look its members up once and call them by id.\n"
        "- `TypeInfo() → s` lists the object's members as text, with the type library's type names, and "
        "`Release() → u` gives one reference back and answers how many are left.\n\n"
        "`args` is an array of variants: each argument travels as the D-Bus type given in backquotes (`n` "
        "16-bit integer, `i` 32-bit integer, `d` double, `s` text, `b` boolean, `y` byte, `o` an object as its "
        "path, `v` any of these or an array of them). An integer may travel as any D-Bus integer (`n`, `q`, "
        "`i`, `u`, `x`, `t`) that holds it; a number is taken where another kind of number is asked for when it "
        "fits, a boolean where an integer is asked for (true as -1, which `AutoUpdate` takes as on), and the "
        "byte 0 passes nothing. A `Bool` argument takes true and false, or 0 and 1 (and -1 for true); a "
        "member whose flag must be 0 or 1 refuses any other number with its own report. A put's value is its "
        "last argument. The result comes back as a variant of the result's type; \"none\" gives the byte 0. A "
        "call that is refused before its member runs (an unknown member, a wrong kind, too many or too few "
        "arguments, an argument that does not convert) answers an error that names the class, the member and "
        "the argument.\n\n";
    // Classes come in the library's order. A class whose interface name the library does not hold
    // is left out silently, so the two names must match for its section to appear.
    for (const ClassInfo& c : library.classes)
        if (const InterfaceInfo* i = library.interfaceNamed(c.interfaceName)) addClass(page, c, *i);
    addEnumerator(page);
    addReports(page);
    page += "## Enumerations\n\nConstants for the integer arguments and results above.\n\n";
    for (const EnumInfo& e : library.enums) addEnumeration(page, e);
    return page;
}
