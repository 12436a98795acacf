// The equation parser: grouping of operators against fully parenthesised texts, the
// readings of minus signs and names, definitions, and the table of every refused text with
// the parse state left as it was.

#include <cstring>
#include <string>

#include "Basic/Words.h"
#include "Basic/SpecialVals.h"
#include "support/EqnParseFixture.h"

namespace {

// Feeds short equation texts to the parser and checks the trees, types, stop positions and error
// numbers that come back. SetUp declares the variables the texts refer to, and the order of a
// variable's states fixes their numbers: x has low and high, so high is state 1. Most checks
// compare two parsed trees, so spacing and redundant parentheses do not matter. The parser also
// works through global settings and name lists, so a test that changes one puts it back before it
// ends.
class EqnParserTest : public EqnParseFixture {
  protected:
    void SetUp() override {
        EqnParseFixture::SetUp();
        AddVar("a", CONTINUOUS);
        AddVar("b", CONTINUOUS);
        AddVar("c", CONTINUOUS);
        AddVar("c1", DISCRETE, {"false", "true"});
        AddVar("c2", DISCRETE, {"false", "true"});
        AddVar("x", DISCRETE, {"low", "high"});
        AddVar("z", CONTINUOUS);
        AddVar("cc", CONTINUOUS);
        AddVar("lv", DISCRETE, {"s0", "s1", "s2"}, {10, 20, 30});
        AddVar("out", DISCRETE, {"lo", "mid", "hi"});
    }

    // Null for a missing tree as well as for a leaf, so FcnName can report a placeholder that
    // fails the string comparison instead of reading through a null pointer.
    const funcexprn* App(const exprn* e) { return e && e->isFunc() ? e->getFunc() : nullptr; }
    const char* FcnName(const exprn* e) { return App(e) ? App(e)->fcn->name : "<not an application>"; }
};

TEST_F(EqnParserTest, GroupsAsTheFullyParenthesisedText) {
    struct Case {
        const char* text;
        const char* grouped;
        // The competing reading of the same tokens. Without it a row would also pass if the
        // comparison could not tell the two groupings apart.
        const char* otherway;
    };
    // The rows pin associativity and precedence: minus and plus group to the left, ^ and ?: to the
    // right, && binds tighter than ||. A prefix minus binds tighter than ^, so -a ^ b is the power
    // of a negated a.
    const Case cases[] = {
        {"a - b + c", "(a - b) + c", "a - (b + c)"},
        {"a ^ b ^ c", "a ^ (b ^ c)", "(a ^ b) ^ c"},
        {"c1 ? a : c2 ? b : c", "c1 ? a : (c2 ? b : c)", "(c1 ? a : c2) ? b : c"},
        {"a + b * c", "a + (b * c)", "(a + b) * c"},
        {"-a ^ b", "(-a) ^ b", "-(a ^ b)"},
        {"a < b && b < c || c1", "((a < b) && (b < c)) || c1", "(a < b) && ((b < c) || c1)"},
    };
    for (const Case& k : cases) {
        exprn* text = Tree(k.text);
        EXPECT_TRUE(EqualExprn_pz(text, Tree(k.grouped))) << k.text;
        exprn* other = Tree(k.otherway);
        // The competing reading is compared only if it gives a tree at all.
        if (other) {
            EXPECT_FALSE(EqualExprn_pz(text, other)) << k.text;
        }
    }
}

TEST_F(EqnParserTest, MinusSignsAndPrefixOperators) {
    // The first minus is the operator and the second belongs to the number, so the right argument
    // is the plain number -1 and not an application of neg.
    exprn* twominus = Tree("2--1");
    EXPECT_STREQ(FcnName(twominus), "minus");
    ASSERT_TRUE(App(twominus) && App(twominus)->args[1]->isNum());
    EXPECT_EQ(App(twominus)->args[1]->getNum()->value, -1);

    exprn* timesminus = Tree("a*-1");
    EXPECT_STREQ(FcnName(timesminus), "mult");
    EXPECT_EQ(App(timesminus)->args[1]->getNum()->value, -1);

    // Only a minus that touches the digits becomes part of the number. With a space between them,
    // the same characters give neg applied to an operand.
    exprn* literal = Tree("-3");
    ASSERT_TRUE(literal->isNum());
    EXPECT_EQ(literal->getNum()->value, -3);
    exprn* negation = Tree("- 3");
    EXPECT_STREQ(FcnName(negation), "neg");

    // A prefix plus is not dropped: it stays as an application of plus with a single argument, so
    // code that walks plus nodes cannot count on two.
    exprn* plus = Tree("+a");
    EXPECT_STREQ(FcnName(plus), "plus");
    EXPECT_EQ(App(plus)->args.num(), 1);

    // A run of prefix operators is read one operator at a time.
    exprn* notnot = Tree("!!c1");
    EXPECT_STREQ(FcnName(notnot), "not");
    EXPECT_STREQ(FcnName(App(notnot)->args[0]), "not");
}

TEST_F(EqnParserTest, NestedPrefixOperatorsReadBackAsPrinted) {
    // A prefix operator prints directly before its operand, so nested ones print as one run
    // of punctuation ("!!c1"), which names no operator: the text the printer writes reads
    // back only because shorter leading parts of the run are tried.
    for (const char* text : {"!(!c1)", "!(!(!c1))", "c1 && !(!c2)"}) {
        exprn* tree = Tree(text);
        const std::string printed = Print(tree);
        // Trees are compared, not texts, because the printer leaves out parentheses that the
        // original text had.
        EXPECT_TRUE(EqualExprn_pz(Tree(printed.c_str()), tree)) << text << " printed " << printed;
    }
    // Pins the printed text itself. If the printer put parentheses between the operators, the loop
    // above would still pass but would no longer exercise a run of punctuation.
    EXPECT_EQ(Print(Tree("!(!c1)")), "!!c1");
}

TEST_F(EqnParserTest, OperatorsNeedNoSpaces) {
    // An operator run that names no operator gives back what follows the operator, and
    // '/' starts no comment.
    const char* const pairs[][2] = {
        {"x==#1", "x == #1"}, {"a>=-3", "a >= -3"}, {"a-#1", "a - #1"}, {"a/*b", "a / *b"},
        {"c1&&!c2", "c1 && !c2"}, {"a^-b", "a ^ -b"},
    };
    // In x==#1 the punctuation run is ==#, which is no operator; it is cut back to == and the # is
    // left for the operand 1.
    for (const auto& p : pairs) EXPECT_TRUE(EqualExprn_pz(Tree(p[0]), Tree(p[1]))) << p[0];
}

TEST_F(EqnParserTest, StateNamesResolveThroughTheCurrentVariable) {
    // x == high compares with the state number 1; high--x is that number anywhere.
    exprn* compare = Tree("x == high");
    ASSERT_STREQ(FcnName(compare), "equal");
    EXPECT_TRUE(IsStateNumber_pz(App(compare)->args[1]));
    EXPECT_EQ(App(compare)->args[1]->getNum()->value, 1);

    // Here x does not stand on the other side of an operator, so the name after the two dashes
    // alone selects the variable. Adding 0 makes the state number the first argument of an
    // application.
    Parsed named = Expr("high--x + 0");
    ASSERT_EQ(named.error, nullptr);
    EXPECT_TRUE(IsStateNumber_pz(App(named.tree)->args[0]));
    EXPECT_EQ(App(named.tree)->args[0]->getNum()->value, 1);
    // A state number prints as # and its position, not by name: low is the first state of x, hence
    // #0.
    EXPECT_EQ(Print(Tree("low--x")), "#0");

    // The arguments of one call share the current variable.
    exprn* call = Tree("max (x, high)");
    ASSERT_STREQ(FcnName(call), "max");
    EXPECT_TRUE(IsStateNumber_pz(App(call)->args[1]));

    // Without the current variable a state name is unknown.
    EXPECT_EQ(NumberOf(Expr("a == high").error), -2091);

    // A discrete variable with state values is read by value, "#" reads its state.
    EXPECT_STREQ(FcnName(Tree("lv")), "_levels");
    EXPECT_TRUE(Tree("#lv")->isVar());
    // A state indicator before a continuous variable without levels is refused.
    EXPECT_EQ(NumberOf(Expr("#cc").error), -2480);
}

TEST_F(EqnParserTest, TypesOfOperands) {
    struct Case {
        const char* text;
        int32_t type;
    };
    // Rows worth noting: 1 / 2 is real although both operands are integers; ?: takes the type of
    // its branches while the if function reports any; and an empty text is accepted, with type
    // any.
    const Case cases[] = {
        {"2", INTEGER_ETYPE}, {"2.5", REAL_ETYPE},      {"#1", STATE_ETYPE},    {"true", BOOLEAN_ETYPE},
        {"a", ANY_ETYPE},     {"1 + 2", INTEGER_ETYPE}, {"1 / 2", REAL_ETYPE},  {"a < b", BOOLEAN_ETYPE},
        {"pi", REAL_ETYPE},   {"c1 ? 1 : 2", INTEGER_ETYPE}, {"if (c1, 1, 2)", ANY_ETYPE}, {"", ANY_ETYPE},
    };
    for (const Case& k : cases) {
        Parsed p = Expr(k.text);
        EXPECT_EQ(p.error, nullptr) << k.text;
        EXPECT_EQ(p.type, k.type) << k.text;
    }
}

TEST_F(EqnParserTest, StopsBeforeWhatItDidNotOpen) {
    for (const char* text : {"a + b) tail", "a + b, tail", "a + b; tail", "max (a, b)) tail"}) {
        Parsed p = Expr(text);
        EXPECT_EQ(p.error, nullptr) << text;
        // The end pointer rests on the character that stopped the parse, not after it. For "a + b)
        // tail" it points at ") tail", and dropping one character leaves " tail". In the max row
        // the first closing parenthesis belongs to the call and only the second one stops the
        // parse.
        EXPECT_EQ(std::string(p.end).substr(1), " tail") << text;
    }
    // With nothing before the stop character the result is no error and no tree, so a null tree
    // alone does not mean failure. An empty pair of parentheses, by contrast, is refused with
    // -2032.
    Parsed empty = Expr(")");
    EXPECT_EQ(empty.error, nullptr);
    EXPECT_EQ(empty.tree, nullptr);
}

TEST_F(EqnParserTest, UnknownNamesBecomeEntriesWhileDeclaring) {
    declareunknown_mt = true;
    exprn* tree = Tree("newname + 1");
    // Switched off before the first assertion, because a failing ASSERT returns at once and would
    // leave the setting on for later tests, where unknown names must be refused.
    declareunknown_mt = false;
    ASSERT_STREQ(FcnName(tree), "plus");
    eqnvar* entry = FindEqnVar_pz("newname", context);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->value, ERROR_DBL);
    // The leaf points at the context's own entry rather than a copy. ERROR_DBL is the value an
    // entry holds when it was created from an unknown name.
    EXPECT_EQ(App(tree)->args[0]->getConst()->entry, entry);
}

TEST_F(EqnParserTest, DefinitionMakesARecordOutsideTheContext) {
    // Counted before the parse so that a definition that registers itself in the context shows up
    // as a changed count.
    const int32_t records = context->fcns.num();
    eqnfcn* fcn = nullptr;
    const char* text = "out (a, b) = a + b + 1";
    const char* end = nullptr;
    ASSERT_EQ(ParseEquation_pz(text, context, &fcn, &end), nullptr);
    ASSERT_NE(fcn, nullptr);
    EXPECT_EQ(end, text + std::strlen(text));
    EXPECT_STREQ(fcn->name, "out");
    EXPECT_EQ(fcn->numargs, 2);
    EXPECT_STREQ(fcn->args[0].name, "a");
    EXPECT_STREQ(fcn->args[1].name, "b");
    EXPECT_EQ(fcn->defn->getFunc()->args.num(), 3);  // flattened
    EXPECT_EQ(context->fcns.num(), records);
    // The list of input names exists only during the parse and must be gone afterwards.
    EXPECT_EQ(varnames_mt, nullptr);
    char buf[100];
    EXPECT_GT(PrintEqnFcnDefn_pz(fcn, context, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "out (a, b) = a + b + 1");
    // The context does not hold the record, so the caller frees it. The pointer is then reused for
    // the second definition.
    FreeEqnFcn_pz(fcn);

    // "f" names the output too; an empty input list is allowed.
    ASSERT_EQ(ParseEquation_pz("f () = 3", context, &fcn, nullptr), nullptr);
    EXPECT_EQ(fcn->numargs, 0);
    FreeEqnFcn_pz(fcn);
}

// The parse state that every failing parse must leave as it found it.
struct ParseState {
    const char* cursor;
    const char* punct;
    char comment;
    bool outputallowed;
    bool declareunknown;
    // The number of function records in the context, which catches a refused definition that
    // leaves a half-made record behind.
    int32_t records;

    // The pointer members compare by address, not by the text they point to, so the cursor has to
    // be the very same pointer again.
    bool operator==(const ParseState&) const = default;
};

TEST_F(EqnParserTest, RefusedTextsAndTheStateLeftBehind) {
    struct Case {
        const char* text;
        int32_t number;
        // Selects the entry point: true goes through ParseEquation_pz, false through Expr.
        bool definition;
    };
    // Rows depend on the declarations in SetUp. g, zz and nosuch must stay undeclared, and out and
    // lv need their three states: a boolean body does not fit such an output, and lv cannot be
    // read as a boolean. Changing those variables can change the expected number.
    const Case cases[] = {
        // definitions
        {"g (a) = a", -2460, true},
        {"out a) = a", -2026, true},
        {"out (a b) = a", -2027, true},
        {"out (,a) = a", -2028, true},
        {"out (a; b) = a", -2028, true},
        {"out (a,,b) = a", -2029, true},
        {"out (a, a) = a", -2030, true},
        {"out (a) a", -2031, true},
        {"out (a) = ", -2494, true},
        {"out (a) = out + 1", -2439, true},
        {"out (zz) = 1", -2459, true},
        {"out (a) = a > 1", -2461, true},
        {"out (a) = a +", -2496, true},
        // expressions
        {"()", -2032, false},
        {"_not (a)", -2033, false},
        {"a + $", -2033, false},
        {"(a + b", -2034, false},
        {"(a + b c", -2034, false},
        {"c1 ? a", -2035, false},
        {"c1 ? 1 : (a > 1)", -2036, false},
        {"atan2 (1)", -2038, false},
        {"zz", -2091, false},
        {"-(a > 1)", -2322, false},
        {"(a > 1) + 1", -2323, false},
        {"1 + (a > 1)", -2324, false},
        {"sqrt (1, 2)", -2325, false},
        {"sqrt (a > 1)", -2326, false},
        {"nosuch (1)", -2355, false},
        {"NormalDist (0, 1)", -2038, false},
        {"low--zz", -2356, false},
        {"max (1 2)", -2369, false},
        {"zz--x", -2464, false},
        {"select0 (1, 2, a > 1)", -2467, false},
        {"#1.5", -2477, false},
        {"#max (1)", -2479, false},
        {"#cc + 1", -2480, false},
        {"(", -2492, false},
        {"-", -2495, false},
        {"a +", -2496, false},
        {"max (1, )", -2497, false},
        {"lv && c1", -2465, false},
    };
    const char* sentinel = "sentinel";
    for (const Case& k : cases) {
        // Points the cursor at a text that is not being parsed, so a parser that leaves it inside
        // its own text is noticed. It is set again for each row so that one failure does not
        // spread to the next.
        scancur_sy = sentinel;
        const ParseState before{scancur_sy, punctchars_sy, commentchar_sy, outputallowed_mt, declareunknown_mt,
                                context->fcns.num()};
        rept* error = nullptr;
        if (k.definition) {
            // A non-null dummy that is never dereferenced; finding null afterwards proves that the
            // failing parse wrote the result.
            eqnfcn* fcn = reinterpret_cast<eqnfcn*>(1);
            error = ParseEquation_pz(k.text, context, &fcn, nullptr);
            EXPECT_EQ(fcn, nullptr) << k.text;
        } else {
            Parsed p = Expr(k.text);
            error = p.error;
            EXPECT_EQ(p.tree, nullptr) << k.text;
        }
        EXPECT_EQ(NumberOf(error), k.number) << k.text << ": " << (error ? error->text : "");
        if (error) {
            // Separates refusals from warnings, which are reported while the parse still succeeds.
            EXPECT_GE(error->severity, ERROR_SEV);
        }
        const ParseState after{scancur_sy, punctchars_sy, commentchar_sy, outputallowed_mt, declareunknown_mt,
                               context->fcns.num()};
        EXPECT_TRUE(before == after) << k.text;
        // The name list and its count are compared with the empty state itself, since no names are
        // declared outside the parse here.
        EXPECT_EQ(varnames_mt, nullptr) << k.text;
        EXPECT_EQ(numvars1_mt, 0) << k.text;
    }
}

// The table of refused texts checks numbers; these checks cover the parts filled into the
// messages, such as the name, the character, the argument's ordinal and the argument counts. Texts
// are compared exactly, so a change of wording has to be made here too.
TEST_F(EqnParserTest, MessagesNameWhatWentWrong) {
    EXPECT_STREQ(Expr("zz").error->text, "unknown name 'zz'");
    EXPECT_STREQ(Expr("#zz").error->text,
                 "unknown name 'zz' (was trying to interpret it as a state name, since it is preceeded by #)");
    EXPECT_STREQ(Expr("_not (a)").error->text, "character '_' unexpected");
    EXPECT_STREQ(Expr("a +").error->text, "missing second argument of operator +");
    EXPECT_STREQ(Expr("max (1, )").error->text, "missing second argument of function max");
    EXPECT_STREQ(Expr("atan2 (1)").error->text, "too few arguments for function 'atan2' (requires 2, but 1 supplied)");
    EXPECT_STREQ(Expr("1 + (a > 1)").error->text,
                 "second argument of operator '+' should be type 'numeric', but it is type boolean");
}

TEST_F(EqnParserTest, BooleanBodyOfATwoStateOutput) {
    // Output states without boolean names: a warning, and the body is kept as it is.
    VarInfos_pz.clear();
    AddVar("a", CONTINUOUS);
    AddVar("out", DISCRETE, {"up", "down"});
    eqnfcn* fcn = nullptr;
    ASSERT_EQ(ParseEquation_pz("out (a) = a > 1", context, &fcn, nullptr), nullptr);
    // The parse returns no error, so the warning can only be seen among the collected reports.
    EXPECT_EQ(ReportsNumbered(-2462).size(), 1u);
    EXPECT_STREQ(fcn->defn->getFunc()->fcn->name, "greater");
    FreeEqnFcn_pz(fcn);
}

TEST_F(EqnParserTest, OutputMayBeNamedWhenAllowed) {
    // ParseExprn_pz is called directly here, so the names it may meet are declared by hand first
    // and released at the end.
    DeclareEqnVarName_pz("a");
    DeclareEqnVarName_pz("out");
    exprn* tree = nullptr;
    EXPECT_EQ(ParseExprn_pz("out + a", context, nullptr, &tree, nullptr, nullptr, nullptr), nullptr);
    FreeExprn_pz(tree);
    outputallowed_mt = false;
    // The same text as before with only the setting changed, which shows that the refusal comes
    // from the setting and not from the name.
    EXPECT_EQ(NumberOf(ParseExprn_pz("out + a", context, nullptr, &tree, nullptr, nullptr, nullptr)), -2439);
    EXPECT_FALSE(outputallowed_mt);  // left as the caller set it
    // Both steps restore global state: other tests expect the output to be allowed where they name
    // it and the name list to be empty.
    outputallowed_mt = true;
    FreeEqnVarNames_pz();
}

TEST_F(EqnParserTest, NestingIsCapped) {
    // Operands nested by recursion, and a chain that nests the tree without recursion.
    std::string deepcalls, chain = "1";
    // Five levels over the cap: with the cap at 500 this opens 505 negated parentheses, and the
    // same number is closed after the 1.
    for (int i = 0; i < MAX_EQN_NESTING + 5; ++i) deepcalls += "-(";
    deepcalls += "1";
    deepcalls.append(MAX_EQN_NESTING + 5, ')');
    // Minus groups to the left, so every further term puts the whole tree so far one level deeper.
    for (int i = 0; i < MAX_EQN_NESTING + 5; ++i) chain += " - 1";
    for (const std::string& text : {deepcalls, chain}) {
        Parsed p = Expr(text.c_str());
        EXPECT_EQ(NumberOf(p.error), -2493);
        EXPECT_STREQ(p.error->text, "equation is nested too deeply (more than 500 levels)");
    }
    // Within the cap both parse; a long sum stays one application.
    std::string shallow, sum = "1";
    for (int i = 0; i < 100; ++i) shallow += "-(";
    shallow += "1";
    shallow.append(100, ')');
    // Plus takes any number of arguments, so 2000 additions widen one application to 2001
    // arguments instead of deepening it. The sum therefore passes although it has far more terms
    // than the cap has levels.
    for (int i = 0; i < 2000; ++i) sum += " + 1";
    // One hundred negations are an even number, so they cancel and leave 1.
    EXPECT_EQ(Eval(Tree(shallow.c_str())), 1);
    exprn* total = Tree(sum.c_str());
    EXPECT_EQ(total->getFunc()->args.num(), 2001);
    EXPECT_EQ(Eval(total), 2001);
}

}  // namespace
