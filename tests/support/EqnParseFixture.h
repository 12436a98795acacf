// An environment with the equation library up (root context with its built-ins, units,
// input channels) and a net-like context under the root, plus input-variable records
// made from short descriptions. The records are borrowed views of storage the fixture
// keeps, as node equations lend theirs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "NetModel/Units.h"
#include "NetModel/expr/EqnEval.h"
#include "NetModel/expr/EqnParser.h"
#include "NetModel/expr/Equation.h"
#include "support/EnvFixture.h"

class EqnParseFixture : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        initparse_sy(true);
        InitUnits_bn(true);
        InitEquationLib_pz(true);
        context = NewEqnContext_pz(RootEqnContext_pz());
    }

    void TearDown() override {
        for (exprn* t : trees_) FreeExprn_pz(t);
        trees_.clear();
        VarInfos_pz.clear();
        FreeEqnVarNames_pz();
        FreeEqnContext_pz(context);
        InitEquationLib_pz(false);
        InitUnits_bn(false);
        initparse_sy(false);
        EnvFixture::TearDown();
    }

    // Appends an input record: states (none for a continuous variable without them) and
    // levels (state values of a discrete one, thresholds of a continuous one).
    void AddVar(const char* name, int32_t discrete, std::initializer_list<const char*> states = {},
                std::initializer_list<double> levels = {}) {
        names_.emplace_back(name);
        auto& stored = statetexts_.emplace_back(states.begin(), states.end());
        auto& pointers = statepointers_.emplace_back();
        for (std::string& s : stored) pointers.push_back(s.data());
        auto& values = levels_.emplace_back(levels);
        Variable v;
        v.name = names_.back().data();
        v.borrowed = true;
        v.discrete = discrete;
        v.measure = RATIO;
        v.numstates = discrete == CONTINUOUS && !values.empty() ? static_cast<int32_t>(values.size()) - 1
                                                                 : static_cast<int32_t>(stored.size());
        v.states = pointers.empty() ? nullptr : pointers.data();
        v.levels = values.empty() ? nullptr : values.data();
        VarInfos_pz.append(v);
    }

    // What one expression parse gave.
    struct Parsed {
        rept* error = nullptr;
        exprn* tree = nullptr;
        int32_t type = NONE_ETYPE;
        const char* end = nullptr;
    };

    // Parses an expression with `names` declared as a definition would (all the records of
    // VarInfos_pz when empty). The fixture frees the tree at the end of the test.
    Parsed Expr(const char* text, std::initializer_list<const char*> names = {}, int32_t curvar = NO_CURVAR) {
        if (names.size() == 0) {
            for (int32_t i = 0; i < VarInfos_pz.num(); ++i) DeclareEqnVarName_pz(VarInfos_pz[i].name);
        } else {
            for (const char* n : names) DeclareEqnVarName_pz(n);
        }
        Parsed p;
        rept* error = ParseExprn_pz(text, context, nullptr, &p.tree, &p.end, &p.type, &curvar);
        p.error = error;
        FreeEqnVarNames_pz();
        trees_.push_back(p.tree);
        return p;
    }

    // The tree of a text that must parse.
    exprn* Tree(const char* text, std::initializer_list<const char*> names = {}) {
        Parsed p = Expr(text, names);
        EXPECT_EQ(p.error, nullptr) << text << ": " << (p.error ? p.error->text : "");
        return p.tree;
    }

    // The text of a tree, its variables named by `names` (VarInfos_pz when empty).
    std::string Print(const exprn* e, std::initializer_list<const char*> names = {}) {
        std::vector<eqnargdesc> descs;
        std::vector<std::string> copies;
        if (names.size() == 0)
            for (int32_t i = 0; i < VarInfos_pz.num(); ++i) copies.emplace_back(VarInfos_pz[i].name);
        else
            copies.assign(names.begin(), names.end());
        for (std::string& s : copies) descs.push_back({s.data(), REAL_ETYPE, nullptr, nullptr});
        char buf[4000];
        int64_t n = PrintExprnTree_pz(e, descs.empty() ? nullptr : descs.data(), context, nullptr, buf,
                                      sizeof buf);
        EXPECT_GE(n, 0);
        return n >= 0 ? std::string(buf) : std::string("<short>");
    }

    double Eval(const exprn* e, std::initializer_list<double> args = {}) {
        std::vector<double> values(args);
        values.push_back(0);
        double result = 0;
        EvalExprn_pz(e, context, values.data(), &result);
        return result;
    }

    // The number of a report; 0 for none.
    static int32_t NumberOf(const rept* r) { return r ? r->number : 0; }

    // The reports of the root group with this number.
    std::vector<rept*> ReportsNumbered(int32_t number) const {
        std::vector<rept*> found;
        rept* root = env->rootgroup;
        for (int32_t i = 0; i < root->nummembers; ++i)
            if (root->members[i]->number == number) found.push_back(root->members[i]);
        return found;
    }

    eqncontext* context = nullptr;

  private:
    std::deque<std::string> names_;
    std::deque<std::vector<std::string>> statetexts_;
    std::deque<std::vector<char*>> statepointers_;
    std::deque<std::vector<double>> levels_;
    std::vector<exprn*> trees_;
};
