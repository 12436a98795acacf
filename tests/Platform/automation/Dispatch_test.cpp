// Dispatch from an interface's table: ids by position with a put sharing its get's id,
// lookup without case, argument counts, declared defaults and coercions.
#include "Platform/automation/Dispatch.h"
#include "Platform/automation/Objects.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds an interface table by hand and checks how calls are matched against it. A row gives a
// member's name, its kind and its parameters, where a parameter may be optional with a default;
// numberMembers then assigns the ids, and a DispatchTable made from the result connects rows to
// handlers. Sample is the least an object needs to be called through such a table. The handler
// used in the tests keeps the arguments it receives, so the checks see them after defaults and
// conversions, and refusals are read back from the error record.
InterfaceInfo sampleInterface() {
    InterfaceInfo i{"ISample", "{sample}", "A sample", false, {
        {"Count", Get, {}, {Kind::Int32}, "n", "How many"},
        {"title", Get, {}, {Kind::Text}, "t", "Title"},
        {"title", Put, {{"", {Kind::Text}}}, {}, "", "Title"},
        {"Item", Get, {{"index", {Kind::Any}}}, {Kind::Object, "ISample"}, "x", "Default", 0},
        {"Remove", Method, {{"index", {Kind::Any}, true, Value::int32(-1)}}, {}, "", "Remove"},
        {"WriteCase", Method, {{"stream", {Kind::Object, "IStreamer"}}, {"IDnum", {Kind::Int32}, true, Value::int32(-1)},
                               {"freq", {Kind::Double}, true, Value::real8(-1.0)}}, {}, "", "Write"},
        {"VisualCenter", Get, {{"vname", {Kind::Text}, true, Value::utf8("V1")}}, {Kind::Any}, "p", "Centre"},
        {"_NewEnum", Get, {}, {Kind::Object, "IUnknown"}, "e", "Enum", EnumeratorId, true},
    }};
    numberMembers(i);
    return i;
}

// Holds the table by reference, so the table must outlive the object; the test declares the table
// before the object for that reason, as locals are destroyed in reverse order.
class Sample : public Object {
  public:
    explicit Sample(const DispatchTable& t) : table_(t) {}
    const InterfaceInfo& interfaceInfo() const override { return table_.info(); }
    const DispatchTable& table() const override { return table_; }

  private:
    const DispatchTable& table_;
};

TEST(DispatchTest, MembersAreNumberedByPositionAndFoundInAnyCase) {
    InterfaceInfo i = sampleInterface();
    struct Case {
        const char* name;
        int32_t id;
    };
    // Ids follow the row's place in the table. Remove is the fifth row and gets FirstMemberId + 4:
    // the put of title and Item, which has its own id 0, still use up a place each.
    for (Case c : {Case{"Count", FirstMemberId}, Case{"TITLE", FirstMemberId + 1}, Case{"item", 0},
                   Case{"Remove", FirstMemberId + 4}, Case{"writecase", FirstMemberId + 5},
                   Case{"_NewEnum", EnumeratorId}}) {
        // Must stop the test on failure, since the next line dereferences the optional.
        ASSERT_TRUE(idOfMember(i, c.name)) << c.name;
        EXPECT_EQ(*idOfMember(i, c.name), c.id) << c.name;
    }
    EXPECT_EQ(i.functions[2].id, i.functions[1].id); // the put shares its get's id
    EXPECT_FALSE(idOfMember(i, "Nothing"));
    // FirstMemberId + 1 appears here as 0x60020001, and on the put, which shows the shared id in
    // the printed form too.
    EXPECT_NE(describeInterface(i).find("0x60020001 put title(Text )"), std::string::npos);
}

TEST(DispatchTest, InvokeChecksCountsFillsDefaultsAndCoerces) {
    InterfaceInfo info = sampleInterface();
    DispatchTable table(info, "Sample");
    // Overwritten by each call that reaches the handler, so it is checked right after the call it
    // belongs to.
    std::vector<Value> seen;
    Handler record = [&](Object&, std::vector<Value>& args, Value& result) {
        seen = args;
        result = Value::int32(static_cast<int32_t>(args.size()));
        return result::Ok;
    };
    // One handler serves both kinds because VisualCenter is a get and the other two are methods.
    // Count is left without a handler for the NotImplemented check further down.
    for (const char* m : {"Remove", "WriteCase", "VisualCenter"}) table.on(m, Method | Get, record);
    table.on("title", Put, record);
    ObjectRef self(new Sample(table));
    Value result;

    std::vector<Value> none;
    ASSERT_EQ(table.invokeNamed(*self.get(), "remove", Method, none, result), result::Ok);
    EXPECT_EQ(seen.at(0).integer, -1);
    // One Empty value is passed for the required stream, so the count is satisfied, and IDnum and
    // freq are filled with their declared -1 and -1.0. Passing no value at all is refused, as the
    // list below shows.
    std::vector<Value> stream{Value()};
    ASSERT_EQ(table.invokeNamed(*self.get(), "WriteCase", Method, stream, result), result::Ok);
    EXPECT_EQ(seen.at(1).integer, -1);
    EXPECT_EQ(seen.at(2).real, -1.0);
    EXPECT_EQ(seen.at(0).kind, Kind::Object); // an Empty object argument is no object
    std::vector<Value> noview;
    ASSERT_EQ(table.invokeNamed(*self.get(), "VisualCenter", Get, noview, result), result::Ok);
    EXPECT_EQ(toUtf8(seen.at(0).text), "V1");

    std::vector<Value> empty{Value()};
    ASSERT_EQ(table.invokeNamed(*self.get(), "Title", Put, empty, result), result::Ok);
    EXPECT_TRUE(seen.at(0).text.isNull()); // an Empty text argument is the null text
    // The text "7" becomes the integer 7 because IDnum is declared Int32; the text "x" in the list
    // below has no such reading and gives TypeMismatch.
    std::vector<Value> number{Value(), Value::utf8("7")};
    ASSERT_EQ(table.invokeNamed(*self.get(), "WriteCase", Method, number, result), result::Ok);
    EXPECT_EQ(seen.at(1).kind, Kind::Int32);
    EXPECT_EQ(seen.at(1).integer, 7);

    // Each refusal names the class and the member, and the argument at fault.
    struct Failing {
        const char* member;
        uint8_t kind;
        std::vector<Value> args;
        ResultCode code;
        const char* says;
    };
    // The limits come from the rows: Remove has one optional parameter, so two values are too
    // many, and WriteCase has one required and two optional, hence "1 to 3". A put is counted by
    // the value put. Kind 8 lies outside the three kinds 1, 2 and 4, so it is refused before the
    // question of a handler comes up.
    std::vector<Failing> failing = {
        {"Remove", Method, {Value(), Value()}, result::BadParamCount,
         "Sample.Remove: takes at most 1 argument (index), but 2 were passed"},
        {"WriteCase", Method, {}, result::ParamNotOptional,
         "Sample.WriteCase: argument 1 (stream) is missing: it takes 1 to 3 arguments (stream, IDnum, freq), and 0 were passed"},
        {"WriteCase", Method, {Value(), Value::utf8("x")}, result::TypeMismatch,
         "Sample.WriteCase: argument 2 (IDnum) can't be converted to its type Int32"},
        {"title", Put, {Value::int32(1), Value()}, result::BadParamCount,
         "Sample.put_title: takes 1 argument (the value put), but 2 were passed"},
        {"Remove", Put, {Value()}, result::MemberNotFound,
         "Sample.Remove was called as a property to put (kind 4), but it is a method (kind 1)"},
        {"Count", 8, {}, result::MemberNotFound,
         "Sample.Count: 8 is no kind of call (1 calls a method, 2 gets a property, 4 puts one)"},
        {"Nothing", Method, {}, result::UnknownName,
         "Sample.Nothing: Sample has no member of that name (TypeInfo lists its members)"},
    };
    for (Failing& f : failing) {
        // Cleared first so that a record left by the row before cannot pass for this one's.
        clearErrorRecord();
        EXPECT_EQ(table.invokeNamed(*self.get(), f.member, f.kind, f.args, result), f.code) << f.says;
        std::optional<ErrorRecord> record = takeErrorRecord();
        // A missing record compares as an empty text, so it fails the check with the expected
        // words shown and is never dereferenced.
        EXPECT_EQ(record ? record->description : "", f.says);
    }
    std::vector<Value> noargs;
    // The member is declared and the call fits it, but no handler was set, which gives a different
    // code from an unknown name or a wrong kind.
    EXPECT_EQ(table.invokeNamed(*self.get(), "Count", Get, noargs, result), result::NotImplemented);

    // A boolean given a number other than 0, 1 or -1 is true and keeps the number, for a
    // member whose flag must be 0 or 1 to refuse.
    InterfaceInfo flags{"IFlags", "{flags}", "", false, {{"Set", Method, {{"on", {Kind::Bool}}}, {}, "", ""}}};
    // Numbers the members before the table is made from them, as sampleInterface does for its own.
    numberMembers(flags);
    DispatchTable flagTable(flags, "Flags");
    flagTable.on("Set", Method, record);
    // True is held as -1, so a given 1 arrives as -1, while 10 stays 10 and is still of kind Bool.
    // A handler can therefore tell 10 from a proper flag, but not 1 from -1.
    for (auto [given, integer] : {std::pair{0, 0}, {1, -1}, {-1, -1}, {10, 10}}) {
        std::vector<Value> args{Value::int32(given)};
        ASSERT_EQ(flagTable.invokeNamed(*self.get(), "Set", Method, args, result), result::Ok);
        EXPECT_EQ(seen.at(0).kind, Kind::Bool);
        EXPECT_EQ(seen.at(0).integer, integer) << given;
    }
}

} // namespace
