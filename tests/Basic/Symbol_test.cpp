// Symbol tables: the hash against values worked out independently, random insert, find
// and remove sequences against a std::set with the probe invariant checked after every
// step, growth, repeats compared by text, removal inside wrapping clusters, bad calls.

#include "Basic/Symbol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/EnvFixture.h"

using ::testing::HasSubstr;

namespace {

class SymbolTest : public EnvFixture {
  protected:
    void TearDown() override {
        freesymtab_sy(st);
        EnvFixture::TearDown();
    }

    // Every occupied slot is reachable from its home slot without crossing an empty one,
    // num counts the occupied slots, and each occupied slot's name is found there.
    void ExpectProbeInvariant() const {
        int32_t occupied = 0;
        for (int32_t i = 0; i < st->len; ++i) {
            if (!st->names[i]) continue;
            ++occupied;
            for (int32_t k = hashsym_sy(st->names[i], st->len); k != i; k = (k + 1) % st->len) {
                ASSERT_NE(st->names[k], nullptr)
                    << "gap at " << k << " before '" << st->names[i] << "' in slot " << i;
            }
        }
        EXPECT_EQ(st->num, occupied);
    }

    void ExpectInternalErrorMentions(const char* expr) {
        std::vector<DisplayCall_fc> calls = CallsOf(DisplayKind_fc::InternalError);
        ASSERT_FALSE(calls.empty());
        EXPECT_THAT(calls.back().text, HasSubstr("Symbol-"));
        EXPECT_THAT(calls.back().text, HasSubstr(std::string("(") + expr + ")."));
    }

    symtab_sy* st = nullptr;
};

// A name whose hash word is exactly 0x80000000, found by running the rotation backwards.
const char* const MIN_INT_HASH_NAME = R"x(0U`08$s"L&4FP!6K.&%a`b-`JP(1d90&0))x";

struct HashCase {
    const char* name;
    int32_t len;
    int32_t slot;
};

TEST(HashSym, MatchesIndependentlyWorkedValues) {
    const HashCase cases[] = {
        {nullptr, 10, 0},
        {"", 10, 0},
        {"A", 1000, 130},       // 'A' rotated left by one
        {"AB", 100000, 33922},  // one word 0x4241, rotated
        {"ABC", 100000, 67970}, // odd length: the last word is 'C' with NUL above
        {"Node_17", 1000000, 334546},
        {"\xC3\xA9", 1000, 918},                                // bytes above 127 count unsigned
        {"Node_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 1000, 116}, // negative word: abs first
        {MIN_INT_HASH_NAME, 1000, 648},                         // abs(-2^31) is 2^31
        {MIN_INT_HASH_NAME, 97, 66},
    };
    for (const HashCase& c : cases) {
        EXPECT_EQ(hashsym_sy(c.name, c.len), c.slot) << (c.name ? c.name : "NULL");
    }
}

struct ModelCase {
    int32_t len;
    double fillratio;
    double lengthmult;
    size_t maxnames; // the model never holds more, so a table that cannot grow never fills
};

TEST_F(SymbolTest, RandomSequencesAgreeWithSetModel) {
    std::vector<std::string> pool;
    for (int i = 0; i < 40; ++i)
        pool.push_back("n" + std::to_string(i * 7919 % 1000));
    // Lookups go through other pointers with the same text.
    std::vector<std::string> probes = pool;

    const ModelCase cases[] = {
        {1, 0.75, 2.0, 40}, // grows from a single slot
        {10, 0.75, 2.0, 40},
        {7, 1.0, 1.5, 40},  // grows only when completely full: long wrapping clusters
        {13, 0.0, 2.0, 12}, // never grows; held one below full
        {40, 0.0, 2.0, 40}, // never grows; becomes completely full
    };
    std::mt19937 random(12345);
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "len " << c.len << " fill " << c.fillratio);
        st = newsymtab_sy(c.len, true, c.fillratio, c.lengthmult);
        ASSERT_NE(st, nullptr);
        std::set<std::string> model;
        for (int step = 0; step < 3000; ++step) {
            size_t k = random() % pool.size();
            const char* name = pool[k].c_str();
            const char* probe = probes[k].c_str();
            switch (random() % 3) {
            case 0:
                if (model.size() < c.maxnames || model.count(pool[k])) {
                    int32_t slot = insertsym_sy(st, name, &pool[k], true);
                    EXPECT_EQ(slot < 0, model.count(pool[k]) == 1);
                    model.insert(pool[k]);
                }
                break;
            case 1:
                EXPECT_EQ(removesym_sy(st, probe), model.erase(pool[k]) == 1);
                break;
            default: {
                int32_t slot = findsym_sy(st, probe);
                EXPECT_EQ(slot >= 0, model.count(pool[k]) == 1);
                if (slot >= 0) {
                    EXPECT_STREQ(st->names[slot], probe);
                }
                EXPECT_EQ(findsymobj_sy(st, probe), model.count(pool[k]) ? &pool[k] : nullptr);
            }
            }
            ExpectProbeInvariant();
            ASSERT_EQ(static_cast<size_t>(st->num), model.size()) << "step " << step;
        }
        for (size_t k = 0; k < pool.size(); ++k) {
            EXPECT_EQ(findsym_sy(st, probes[k].c_str()) >= 0, model.count(pool[k]) == 1);
        }
        if (c.fillratio == 0.0) {
            EXPECT_EQ(st->len, c.len);
        }
        freesymtab_sy(st);
        st = nullptr;
    }
}

TEST_F(SymbolTest, EighthInsertGrowsTenSlotsToTwentyOne) {
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i)
        names.push_back("v" + std::to_string(i));
    st = newsymtab_sy(10, false, 0.75, 2.0);
    EXPECT_EQ(st->maxnum, 7);
    for (int i = 0; i < 7; ++i)
        insertsym_sy(st, names[i].c_str(), nullptr, true);
    EXPECT_EQ(st->len, 10);
    EXPECT_GE(insertsym_sy(st, names[7].c_str(), nullptr, true), 0);
    EXPECT_EQ(st->len, 21);
    EXPECT_EQ(st->maxnum, 15);
    EXPECT_EQ(st->num, 8);
    for (const std::string& n : names)
        EXPECT_GE(findsym_sy(st, n.c_str()), 0) << n;
    ExpectProbeInvariant();
}

// A fill ratio whose limit rounds to no names at all must still let the table grow in
// proportion to its contents, not double at every insert.
TEST_F(SymbolTest, TinyLimitStillGrowsInProportion) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back("w" + std::to_string(i));
    st = newsymtab_sy(1, false, 0.75, 2.0);
    EXPECT_EQ(st->maxnum, 0);
    for (const std::string& n : names)
        ASSERT_GE(insertsym_sy(st, n.c_str(), nullptr, true), 0);
    EXPECT_LT(st->len, 60 * 16);
    ExpectProbeInvariant();
}

TEST_F(SymbolTest, FullTableThatNeverGrowsRefusesTheNextName) {
    st = newsymtab_sy(5, false, 0.0, 1.0);
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (const char* n : names)
        EXPECT_GE(insertsym_sy(st, n, nullptr, false), 0);
    ExpectInternalErrors(1);
    EXPECT_EQ(insertsym_sy(st, "f", nullptr, false), -1);
    ExpectInternalErrorMentions("st->num < st->len");
    EXPECT_EQ(st->len, 5);
    EXPECT_EQ(findsym_sy(st, "f"), -1); // a full table's search still ends
}

TEST_F(SymbolTest, RepeatsAreComparedByText) {
    std::string first = "Smoking", second = "Smoking", third = "Smoking";
    st = newsymtab_sy(16, true, 0.75, 2.0);
    int32_t slot = insertsym_sy(st, first.c_str(), &first, true);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(insertsym_sy(st, second.c_str(), &second, true), -1);
    EXPECT_EQ(st->num, 1);
    EXPECT_EQ(findsym_sy(st, third.c_str()), slot);
    EXPECT_EQ(st->names[slot], first.c_str()); // the caller's pointer, not a copy

    // Allowed repeats are stored side by side; removal takes one at a time.
    EXPECT_GE(insertsym_sy(st, second.c_str(), &second, false), 0);
    EXPECT_EQ(st->num, 2);
    EXPECT_TRUE(removesym_sy(st, third.c_str()));
    EXPECT_GE(findsym_sy(st, third.c_str()), 0);
    EXPECT_TRUE(removesym_sy(st, third.c_str()));
    EXPECT_FALSE(removesym_sy(st, third.c_str()));
    EXPECT_EQ(st->num, 0);

    // Removal by object passes over the namesake found first and takes the holder's own entry.
    insertsym_sy(st, first.c_str(), &first, false);
    insertsym_sy(st, second.c_str(), &second, false);
    EXPECT_FALSE(removesymobj_sy(st, third.c_str(), &third));
    EXPECT_TRUE(removesymobj_sy(st, third.c_str(), &second));
    EXPECT_EQ(st->num, 1);
    EXPECT_EQ(findsymobj_sy(st, third.c_str()), &first);
    EXPECT_FALSE(removesymobj_sy(st, third.c_str(), &second));
}

// Names sharing the last home slot form a cluster that wraps to the front; removing its
// middle entry must pull the later ones back so that each stays reachable.
TEST_F(SymbolTest, RemovalInsideWrappingClusterKeepsOthersFindable) {
    // Odd: a short name's hash word is even, so with an even length odd slots are no home.
    const int32_t len = 7;
    std::vector<std::string> homed, other;
    for (int i = 0; i < 100000 && (homed.size() < 4 || other.empty()); ++i) {
        std::string n = "k" + std::to_string(i);
        int32_t h = hashsym_sy(n.c_str(), len);
        if (h == len - 1 && homed.size() < 4) homed.push_back(n);
        if (h == 1 && other.empty()) other.push_back(n);
    }
    ASSERT_EQ(homed.size(), 4u);
    ASSERT_EQ(other.size(), 1u);
    st = newsymtab_sy(len, true, 0.0, 1.0);
    for (std::string& n : homed)
        insertsym_sy(st, n.c_str(), &n, true);
    insertsym_sy(st, other[0].c_str(), &other[0], true);
    // Slots 6, 0, 1, 2 hold the homed names, so the other one was pushed on to slot 3.
    EXPECT_EQ(findsym_sy(st, other[0].c_str()), 3);

    EXPECT_TRUE(removesym_sy(st, homed[1].c_str())); // slot 0
    ExpectProbeInvariant();
    EXPECT_EQ(findsym_sy(st, homed[2].c_str()), 0);
    EXPECT_EQ(findsym_sy(st, homed[3].c_str()), 1);
    EXPECT_EQ(findsym_sy(st, other[0].c_str()), 2); // moved back within reach of home 1
    EXPECT_EQ(findsymobj_sy(st, other[0].c_str()), &other[0]);
    EXPECT_EQ(findsym_sy(st, homed[1].c_str()), -1);
}

TEST_F(SymbolTest, RemovingAtEmptyOrNoSlotChangesNothing) {
    st = newsymtab_sy(8, false, 0.75, 2.0);
    insertsym_sy(st, "x", nullptr, true);
    removesymat_sy(st, -1);
    int32_t empty = (findsym_sy(st, "x") + 1) % 8;
    removesymat_sy(st, empty);
    EXPECT_EQ(st->num, 1);
    EXPECT_GE(findsym_sy(st, "x"), 0);
}

TEST_F(SymbolTest, ResizeKeepsEntriesAndRefusesTooFewSlots) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("r" + std::to_string(i));
    st = newsymtab_sy(16, true, 0.75, 2.0);
    for (std::string& n : names)
        insertsym_sy(st, n.c_str(), &n, true);
    resizesym_sy(st, 13);
    EXPECT_EQ(st->len, 13);
    EXPECT_EQ(st->maxnum, 10); // round(12 x 13 / 16)
    ExpectProbeInvariant();
    for (std::string& n : names)
        EXPECT_EQ(findsymobj_sy(st, n.c_str()), &n);

    ExpectInternalErrors(1);
    resizesym_sy(st, 11);
    ExpectInternalErrorMentions("newlen >= st->num");
    EXPECT_EQ(st->len, 13);
    EXPECT_EQ(st->num, 12);
}

TEST_F(SymbolTest, BadCallsReportAndGiveNeutralResults) {
    ExpectInternalErrors(4);
    EXPECT_EQ(newsymtab_sy(10, false, 1.5, 2.0), nullptr);
    ExpectInternalErrorMentions("0.0 <= fillratio && fillratio <= 1.0");
    EXPECT_EQ(newsymtab_sy(10, false, 0.5, 1.0), nullptr);
    ExpectInternalErrorMentions("0.0 == fillratio || lengthmult > 1.0");

    st = newsymtab_sy(4, false, 0.75, 2.0);
    EXPECT_EQ(findsymobj_sy(st, "a"), nullptr);
    ExpectInternalErrorMentions("st->objs");
    EXPECT_EQ(insertsym_sy(st, nullptr, nullptr, true), -1);
    EXPECT_EQ(st->num, 0);
    freesymtab_sy(nullptr);
}

} // namespace
