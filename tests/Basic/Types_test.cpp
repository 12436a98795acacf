// The type registry: built-in entries, lookups through a type word, codes entered by
// other modules, and a new start that forgets them.

#include "Basic/Types.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The name and size tables are global, so they are rebuilt before each test and again after it;
// otherwise names entered here would reach other tests.
class TypesTest : public ::testing::Test {
  protected:
    void SetUp() override { inittypes_sy(); }
    void TearDown() override { inittypes_sy(); }
};

TEST_F(TypesTest, BuiltinEntries) {
    const struct {
        int32_t code;
        const char* name;
        int32_t size;
    } cases[] = {
        {0, "<unknown>", -1}, {1, "<deleted>", -1},              {2, "int", sizeof(int32_t)},
        {3, "short", sizeof(int16_t)},                           {4, "long", sizeof(int64_t)},
        {5, "float", sizeof(float)},                             {6, "double", sizeof(double)},
        {7, "bool", 1},       {8, "char", 1},                    {9, "coord", 2 * sizeof(int32_t)},
        {10, "dcoord", 2 * sizeof(double)},                      {11, "rect", 4 * sizeof(int32_t)},
        {12, "string", -1},   {13, "???", -1} /* reports have no name */,
        {14, "???", -1} /* entered by the face */,               {15, "console", -1},
        {37, "???", -1},      {48, "???", -1},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(typename_sy(c.code), c.name) << c.code;
        EXPECT_EQ(typesizes_sy[c.code], c.size) << c.code;
    }
}

TEST_F(TypesTest, NameOfATypeWordTakesItsLowTwelveBits) {
    typenames_sy[BNODE_TYPE] = "bnode";
    // Bits above the low twelve are dropped before the lookup: 0x2025 gives 0x025, which is 37,
    // and 0x1001 gives 1. In -1 all twelve low bits are set, so it is looked up like 0x0FFF and
    // finds no name.
    const struct {
        int32_t typeword;
        const char* name;
    } cases[] = {
        {0x2025, "bnode"},  // permanent bit set
        {0x0025, "bnode"}, {0x2002, "int"},     {0x1001, "<deleted>"},
        {49, "???"},       {0x0FFF, "???"},     {-1, "???"},
    };
    for (const auto& c : cases) EXPECT_STREQ(typename_sy(c.typeword), c.name) << c.typeword;

    // TYPEOF needs no more than a leading 16-bit type word, and drops the permanent bit as the
    // name lookup does.
    struct Tagged {
        uint16_t type;
    } permanentnode{0x2025};
    EXPECT_EQ(TYPEOF(&permanentnode), BNODE_TYPE);
}

TEST_F(TypesTest, ANewStartForgetsEnteredCodes) {
    typenames_sy[BNET_TYPE] = "bnet";
    typesizes_sy[BNET_TYPE] = 640;
    // A built-in name is overwritten too, so the new start must write its own entries again and
    // not just clear the added ones.
    typenames_sy[INT_TYPE] = "changed";
    inittypes_sy();
    EXPECT_STREQ(typename_sy(BNET_TYPE), "???");
    EXPECT_EQ(typesizes_sy[BNET_TYPE], -1);
    EXPECT_STREQ(typename_sy(INT_TYPE), "int");
}

}  // namespace
