// The sort against std::sort over sizes, orders and element kinds; the swap routines, the
// argument checks, the parallel-int sort and the relative tolerance test.

#include "Basic/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "support/EnvFixture.h"

namespace {

// RandomWithTies, Sorted and Reversed all contain runs or repeats of equal keys, so ties are met
// in ordered input too.
enum class Order { RandomWithTies, Random, Sorted, Reversed, AllEqual, OrganPipe };
const Order ORDERS[] = {Order::RandomWithTies, Order::Random,   Order::Sorted,
                        Order::Reversed,       Order::AllEqual, Order::OrganPipe};
const int32_t SIZES[] = {0, 1, 2, 3, 5, 6, 7, 8, 13, 25, 26, 27, 64, 100, 257, 400};

// Keys of the given order; the caller turns them into elements of its kind.
std::vector<int> keys(int32_t n, Order order, unsigned seed) {
    // A fixed seed gives the same keys on every run, so a failure can be repeated. Only the two
    // random orders draw from it.
    std::mt19937 random(seed);
    std::vector<int> k(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        switch (order) {
        case Order::RandomWithTies:
            // Yields -3..3, so any array of more than seven elements must hold ties. The cast
            // comes before the subtraction to keep it signed.
            k[i] = static_cast<int>(random() % 7) - 3;
            break;
        case Order::Random:
            k[i] = static_cast<int>(random() % 100000) - 50000;
            break;
        case Order::Sorted:
            k[i] = i / 2;
            break;
        case Order::Reversed:
            // Falls by one every third element: n = 7 gives 7, 7, 7, 6, 6, 6, 5.
            k[i] = n - i / 3;
            break;
        case Order::AllEqual:
            k[i] = 42;
            break;
        case Order::OrganPipe:
            // Rises to the middle and falls again: n = 6 gives 0, 1, 2, 3, 2, 1.
            k[i] = std::min(i, n - i);
            break;
        }
    }
    return k;
}

// The sort passes the addresses of elements, and here the elements are themselves pointers. One
// dereference gives the int's address that compareints_ut expects, so the order follows the values
// and not the addresses.
int comparepointees(const void* a, const void* b) {
    return compareints_ut(*static_cast<int* const*>(a), *static_cast<int* const*>(b));
}

// A record whose key decides the order and whose payload must travel with it.
struct Record {
    int32_t key;
    // The record's index before the sort. It ties the record to its original key and is the seed
    // of its payload.
    int32_t id;
    char payload[112];
};
// 4 + 4 + 112 bytes leave no padding, so the key, id and payload checks together cover every byte
// that is moved.
static_assert(sizeof(Record) == 120);

// Derives each byte from id alone, so the right payload can be computed again after the sort: id 2
// starts 62, 63, 64.
void fillpayload(Record& r) {
    for (size_t i = 0; i < sizeof r.payload; ++i)
        r.payload[i] = static_cast<char>(r.id * 31 + static_cast<int>(i));
}

int comparerecords(const void* a, const void* b) {
    return compareints_ut(&static_cast<const Record*>(a)->key, &static_cast<const Record*>(b)->key);
}

class SortMatchesStdSort : public ::testing::TestWithParam<Order> {};

// Each kind of element sorts its own copy of the same keys, and std::sort on the plain ints gives
// the order to match.
TEST_P(SortMatchesStdSort, IntsDoublesPointersAndRecords) {
    for (int32_t n : SIZES) {
        SCOPED_TRACE("n = " + std::to_string(n));
        std::vector<int> k = keys(n, GetParam(), static_cast<unsigned>(n) + 1);
        std::vector<int> expected = k;
        std::sort(expected.begin(), expected.end());

        std::vector<int> ints = k;
        sortints_ut(ints.data(), n);
        EXPECT_EQ(ints, expected);

        std::vector<double> dbls(k.begin(), k.end());
        // Dividing by 8 is exact in binary and gives fractions, so a comparison that cut
        // differences down to int would be caught: 1/8 and 2/8 would look equal.
        for (double& d : dbls)
            d /= 8;
        std::vector<double> expecteddbls = dbls;
        std::sort(expecteddbls.begin(), expecteddbls.end());
        sortdbls_ut(dbls.data(), n);
        EXPECT_EQ(dbls, expecteddbls);

        // The pointers in ptrs refer into this vector, so it must not be resized while they are in
        // use.
        std::vector<int> pointees = k;
        std::vector<int*> ptrs;
        for (int& p : pointees)
            ptrs.push_back(&p);
        sortptrs_ut(ptrs.data(), n, comparepointees);
        std::vector<int> viaptrs;
        for (int* p : ptrs)
            viaptrs.push_back(*p);
        EXPECT_EQ(viaptrs, expected);
        // Equal values could hide a pointer that was copied over another. Sorted by address, a
        // repeated pointer would stand beside its twin, and the pointers all started out distinct.
        std::sort(ptrs.begin(), ptrs.end());
        EXPECT_TRUE(std::adjacent_find(ptrs.begin(), ptrs.end()) == ptrs.end());

        std::vector<Record> records(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            records[i].key = k[i];
            records[i].id = i;
            fillpayload(records[i]);
        }
        sort_ut(records.data(), n, sizeof(Record), comparerecords, nullptr, nullptr, nullptr, 0);
        std::vector<int> recordkeys, ids;
        for (const Record& r : records) {
            recordkeys.push_back(r.key);
            ids.push_back(r.id);
            // Refilling a copy from its id gives the payload the record had before the sort, so a
            // record moved only in part shows up here.
            Record intact = r;
            fillpayload(intact);
            EXPECT_EQ(std::memcmp(intact.payload, r.payload, sizeof r.payload), 0);
            EXPECT_EQ(r.key, k[r.id]);
        }
        EXPECT_EQ(recordkeys, expected);
        // The ids must still be 0 to n - 1, each once. Sorting them first means records with equal
        // keys may come out in any order.
        std::sort(ids.begin(), ids.end());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(ids[i], i);
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, SortMatchesStdSort, ::testing::ValuesIn(ORDERS));

// Elements of every swap routine's size: unit swaps, bytewise through the buffer, and
// through a temporary block above MAX_SWAP_SIZE. The first byte is the key.
TEST(Sort, ElementsOfAnySizeKeepTheirBytes) {
    for (size_t elsize : {1, 2, 3, 4, 7, 8, 9, 100, 101, 250}) {
        SCOPED_TRACE("elsize = " + std::to_string(elsize));
        const int32_t n = 150;
        std::mt19937 random(static_cast<unsigned>(elsize));
        std::vector<std::string> elements;
        for (int32_t i = 0; i < n; ++i) {
            std::string e(elsize, '\0');
            // Bytes of 0 to 4 compare alike whether char is signed or not, and they give 150
            // elements at most five different keys, so ties are plentiful.
            for (char& c : e)
                c = static_cast<char>(random() % 5);
            elements.push_back(e);
        }
        std::string flat;
        for (const std::string& e : elements)
            flat += e;
        sort_ut(
            flat.data(), n, elsize,
            [](const void* a, const void* b) {
                return *static_cast<const char*>(a) - *static_cast<const char*>(b);
            },
            nullptr, nullptr, nullptr, 0);
        std::vector<std::string> sorted;
        for (int32_t i = 0; i < n; ++i)
            sorted.push_back(flat.substr(i * elsize, elsize));
        // The key order has to be checked before std::sort below rearranges the same vector.
        for (int32_t i = 1; i < n; ++i)
            EXPECT_LE(sorted[i - 1][0], sorted[i][0]);
        // Whole elements are now compared as a set with repeats, so a byte that strayed from one
        // element to another is noticed even though the sort looked only at the first.
        std::sort(sorted.begin(), sorted.end());
        std::sort(elements.begin(), elements.end());
        EXPECT_EQ(sorted, elements);
    }
}

TEST(Sort, SwapRoutinesTouchExactlyTheirElements) {
    for (size_t elsize : {2, 4, 8, 3, 100, 101, 300}) {
        SCOPED_TRACE("elsize = " + std::to_string(elsize));
        // One guard byte on each side of the element: for size 3 the buffers are #aaa# and #bbb#,
        // and the swap must leave the # signs in place.
        std::vector<char> a(elsize + 2, 'a'), b(elsize + 2, 'b');
        a.front() = a.back() = b.front() = b.back() = '#';
        swapperfor_ut(elsize)(a.data() + 1, b.data() + 1, static_cast<intptr_t>(elsize));
        EXPECT_EQ(std::string(a.begin() + 1, a.end() - 1), std::string(elsize, 'b'));
        EXPECT_EQ(std::string(b.begin() + 1, b.end() - 1), std::string(elsize, 'a'));
        EXPECT_EQ(a.front(), '#');
        EXPECT_EQ(a.back(), '#');
        EXPECT_EQ(b.back(), '#');
    }
}

TEST(Sort, LargeArraysStayWithinThePendingStack) {
    // Sorted, equal and organ pipe input are known to give a partitioning sort uneven splits, so a
    // large array of each order is tried and not just random ones.
    for (Order order : ORDERS) {
        std::vector<int> k = keys(200000, order, 7);
        std::vector<int> expected = k;
        std::sort(expected.begin(), expected.end());
        sortints_ut(k.data(), static_cast<int32_t>(k.size()));
        EXPECT_EQ(k, expected);
    }
}

TEST(Sort, ComparisonWithUserDataReceivesIt) {
    // The factor handed over as user data turns the order round: for 2 and 5 the negative result
    // becomes positive, so 5 comes first. If the pointer were not passed on, the order could not
    // come out descending.
    int descending = -1;
    std::vector<int> values = keys(60, Order::RandomWithTies, 3);
    sort_ut(
        values.data(), 60, sizeof(int), nullptr,
        [](const void* a, const void* b, void* data) {
            return *static_cast<int*>(data) * compareints_ut(a, b);
        },
        nullptr, &descending, 0);
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

TEST(Sort, ShortArraysNeverCallTheComparison) {
    // Static, so that the lambda can count without a capture; only a lambda without captures
    // converts to the plain function pointer sort_ut takes. The reset below matters when the test
    // is repeated in one process.
    static int calls;
    calls = 0;
    auto counting = [](const void*, const void*) {
        ++calls;
        return 0;
    };
    int one = 5;
    // A null array is accepted when the length is 0, while the same pointer with length 3 is
    // refused in BadArgumentsDoNothing.
    sort_ut(nullptr, 0, sizeof(int), counting, nullptr, nullptr, nullptr, 0);
    sort_ut(&one, 1, sizeof(int), counting, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(one, 5);
}

TEST(Sort, FloatsCarryTheirParallelInts) {
    float floats[] = {0.3f, 0.1f, 0.2f};
    int ints[] = {10, 20, 30};
    sortfloatswithints_ut(floats, 3, ints);
    EXPECT_EQ(std::vector<float>(floats, floats + 3), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(std::vector<int>(ints, ints + 3), (std::vector<int>{20, 30, 10}));

    for (int32_t n : SIZES) {
        std::vector<int> k = keys(n, Order::RandomWithTies, 11);
        std::vector<float> fs(k.begin(), k.end());
        std::vector<int> tags(static_cast<size_t>(n));
        std::vector<std::pair<float, int>> before;
        for (int32_t i = 0; i < n; ++i) {
            // Unique tags tell equal floats apart, so a tag that ended up beside the wrong value
            // is seen.
            tags[i] = 1000 + i;
            before.emplace_back(fs[i], tags[i]);
        }
        sortfloatswithints_ut(fs.data(), n, tags.data());
        EXPECT_TRUE(std::is_sorted(fs.begin(), fs.end()));
        std::vector<std::pair<float, int>> after;
        for (int32_t i = 0; i < n; ++i)
            after.emplace_back(fs[i], tags[i]);
        // Sorting both lists of pairs removes the order of ties, which this test leaves open, and
        // compares only which tag belongs to which float.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
}

TEST(Sort, ComparisonsTreatUnorderedAsEqual) {
    // A NaN is neither less nor greater than any number, hence the 0. Such an equality does not
    // carry over: 1 and 2 both equal NaN yet differ, so an array holding a NaN has no well-defined
    // sorted order.
    double nan = std::nan("");
    double one = 1, two = 2;
    EXPECT_EQ(comparedbls_ut(&two, &one), 1);
    EXPECT_EQ(comparedbls_ut(&one, &two), -1);
    EXPECT_EQ(comparedbls_ut(&one, &one), 0);
    EXPECT_EQ(comparedbls_ut(&nan, &one), 0);
    float fnan = std::nanf(""), fone = 1;
    EXPECT_EQ(comparefloats_ut(&fnan, &fone), 0);
    EXPECT_EQ(comparefloats_ut(&fone, &fnan), 0);
}

TEST(Sort, NearlyEqual) {
    // The tolerance is relative to size: -2 and -2.1 differ by 0.1, within 0.05 * 2.1 = 0.105,
    // while 0 and 1e-300 disagree even at 0.5. Two zeros agree with a fraction of 0, and the last
    // case shows that tiny values are still judged by their ratio.
    struct Case {
        double a, b, fraction;
        bool agree;
    } cases[] = {
        {1, 1.000001, 2e-6, true}, {1.000001, 1, 2e-6, true}, {1, 1.00001, 2e-6, false},
        {0, 1e-300, 0.5, false},   {0, 0, 0, true},           {-1, 1, 0.5, false},
        {-2, -2.1, 0.05, true},    {5, 0, 0.5, false},        {1e-300, 1.0000001e-300, 1e-6, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearlyequal_ut(c.a, c.b, c.fraction), c.agree) << c.a << " " << c.b;
}

class SortChecks : public EnvFixture {};

// A refused call leaves the array alone, whatever the answer to the internal error.
TEST_F(SortChecks, BadArgumentsDoNothing) {
    // One error for each of the eight sort_ut calls below; adding or removing a call means
    // changing this count.
    ExpectInternalErrors(8);
    int values[] = {3, 1, 2};
    sort_ut(nullptr, 3, sizeof(int), compareints_ut, nullptr, nullptr, nullptr, 0);
    sort_ut(values, -1, sizeof(int), compareints_ut, nullptr, nullptr, nullptr, 0);
    sort_ut(values, 3, 0, compareints_ut, nullptr, nullptr, nullptr, 0);
    sort_ut(NADDR, 3, sizeof(int), compareints_ut, nullptr, nullptr, nullptr, 0);
    auto witharg = [](const void* a, const void* b, void*) { return compareints_ut(a, b); };
    // From here on the array is valid and the comparison arguments are at fault: both kinds given,
    // neither given, user data with the plain kind, and the user data kind without data.
    sort_ut(values, 3, sizeof(int), compareints_ut, witharg, nullptr, values, 0);
    sort_ut(values, 3, sizeof(int), nullptr, nullptr, nullptr, nullptr, 0);
    sort_ut(values, 3, sizeof(int), compareints_ut, nullptr, nullptr, values, 0);
    sort_ut(values, 3, sizeof(int), nullptr, witharg, nullptr, nullptr, 0);
    // The values start out of order, so a refused call that sorted after all would change them.
    EXPECT_EQ(std::vector<int>(values, values + 3), (std::vector<int>{3, 1, 2}));
    // The first recorded error belongs to the null array of length 3, and its text must quote the
    // failed condition.
    EXPECT_NE(
        CallsOf(DisplayKind_fc::InternalError)[0].text.find("(arr && (arr != NADDR)) || len == 0"),
        std::string::npos);
}

} // namespace
