// Walks against a naive loop over index tuples: random shapes up to 5 dimensions, strides
// in permuted order, reversed dimensions and broadcast (step 0), for every walk.
#include "Basic/MultiArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Basic/Memory.h"
#include "Basic/SpecialVals.h"
#include "support/EnvFixture.h"

namespace {

using Tuple = std::vector<int>;

// Byte steps of one array over the walk's dimensions and the element it starts on.
struct Layout {
    std::vector<ptrdiff_t> step;
    size_t cells = 1; // elements the array holds
    size_t start = 0; // element index of the walk's first cell
};

// Row-major over the moving dimensions taken in a random order; `broadcast` dimensions
// get step 0, and some dimensions run backwards from the far end.
Layout makelayout(const Tuple& sizes, const std::vector<bool>& moving, size_t elsize,
                  std::mt19937& rng, bool broadcast) {
    const int n = static_cast<int>(sizes.size());
    Layout layout;
    layout.step.assign(n, 0);
    std::vector<int> order;
    for (int i = 0; i < n; ++i)
        if (moving[i] && !(broadcast && rng() % 4 == 0)) order.push_back(i);
    std::shuffle(order.begin(), order.end(), rng);
    ptrdiff_t stride = static_cast<ptrdiff_t>(elsize);
    for (int i : order) {
        layout.step[i] = stride;
        stride *= sizes[i];
    }
    layout.cells = static_cast<size_t>(stride) / elsize;
    for (int i : order)
        if (rng() % 3 == 0) {
            layout.start += static_cast<size_t>((sizes[i] - 1) * layout.step[i]) / elsize;
            layout.step[i] = -layout.step[i];
        }
    return layout;
}

Tuple randomsizes(std::mt19937& rng, int maxdims) {
    Tuple sizes(rng() % (maxdims + 1));
    for (int& s : sizes)
        s = 1 + static_cast<int>(rng() % 4);
    return sizes;
}

void setwalk(const Tuple& sizes, const Layout* l1, const Layout* l2, const Layout* l3) {
    const int n = static_cast<int>(sizes.size());
    setnumdimns_ar(n);
    for (int i = 0; i < n; ++i) {
        dimsizes_ar[i] = sizes[i];
        if (l1) step1_ar[i] = l1->step[i], span1_ar[i] = (sizes[i] - 1) * l1->step[i];
        if (l2) step2_ar[i] = l2->step[i], span2_ar[i] = (sizes[i] - 1) * l2->step[i];
        if (l3) step3_ar[i] = l3->step[i], span3_ar[i] = (sizes[i] - 1) * l3->step[i];
    }
}

// Every index tuple in walk order (last dimension fastest); f answers false to stop.
void foreachtuple(const Tuple& sizes, const std::function<bool(const Tuple&)>& f) {
    for (int s : sizes)
        if (s <= 0) return;
    Tuple idx(sizes.size(), 0);
    for (;;) {
        if (!f(idx)) return;
        int i = static_cast<int>(sizes.size()) - 1;
        while (i >= 0 && ++idx[i] == sizes[i])
            idx[i--] = 0;
        if (i < 0) return;
    }
}

// Element index of a tuple's cell over dimensions 0 .. upto-1.
size_t cellof(const Layout& l, const Tuple& idx, int upto, size_t elsize) {
    ptrdiff_t bytes = static_cast<ptrdiff_t>(l.start * elsize);
    for (int i = 0; i < upto; ++i)
        bytes += idx[i] * l.step[i];
    return static_cast<size_t>(bytes) / elsize;
}

bool innerfirst(const Tuple& idx, int cut) {
    for (size_t i = cut; i < idx.size(); ++i)
        if (idx[i] != 0) return false;
    return true;
}

bool innerlast(const Tuple& idx, const Tuple& sizes, int cut) {
    for (size_t i = cut; i < idx.size(); ++i)
        if (idx[i] != sizes[i] - 1) return false;
    return true;
}

// Values with many zeros, ones and ties, so that every branch of the walks is taken.
std::vector<float> randomcells(size_t count, std::mt19937& rng) {
    static const float picks[] = {0, 0, 1, 2, 0.5f, -3, 7.25f, 1e-3f};
    std::vector<float> cells(count);
    for (float& c : cells)
        c = picks[rng() % 8];
    return cells;
}

// One random reducing set-up: shape, inner count and layouts for arr1, arr2 and records.
struct Reduction {
    Tuple sizes;
    int numinner = 0;
    int cut = 0;
    Layout l1, l2, l3;
    std::vector<float> a1, a2;

    explicit Reduction(std::mt19937& rng) {
        sizes = randomsizes(rng, 5);
        const int n = static_cast<int>(sizes.size());
        numinner = static_cast<int>(rng() % (n + 1));
        cut = n - numinner;
        std::vector<bool> all(n, true), outer(n, false);
        for (int i = 0; i < cut; ++i)
            outer[i] = true;
        l1 = makelayout(sizes, all, sizeof(float), rng, true);
        l2 = makelayout(sizes, outer, sizeof(float), rng, true);
        l3 = makelayout(sizes, outer, numinner ? numinner * sizeof(indextype) : 4, rng, false);
        a1 = randomcells(l1.cells, rng);
        a2 = randomcells(l2.cells, rng);
        setwalk(sizes, &l1, &l2, &l3);
    }
    float* p1() { return a1.data() + l1.start; }
    float* p2() { return a2.data() + l2.start; }
    size_t c1(const Tuple& idx) const { return cellof(l1, idx, static_cast<int>(sizes.size()), 4); }
    size_t c2(const Tuple& idx) const { return cellof(l2, idx, cut, 4); }
};

// One random set-up of the walks by runs: up to five runs, each shared with array 2 or not.
struct Runs {
    Tuple sizes;
    std::vector<int64_t> runsizes;
    bool shared[5] = {};
    int n = 0;
    size_t cells1 = 1, cells2 = 1;

    explicit Runs(std::mt19937& rng) : sizes(randomsizes(rng, 5)), runsizes(sizes.begin(), sizes.end()) {
        n = static_cast<int>(sizes.size());
        for (int i = 0; i < n; ++i) {
            shared[i] = rng() % 2 == 0;
            cells1 *= static_cast<size_t>(sizes[i]);
            if (shared[i]) cells2 *= static_cast<size_t>(sizes[i]);
        }
    }
    // f(c1, c2) for each array-1 cell in order; its array-2 cell is the row-major index of
    // the shared runs' counters.
    template <typename F> void foreachcell(F f) const {
        size_t c1 = 0;
        foreachtuple(sizes, [&](const Tuple& idx) {
            size_t c2 = 0;
            for (int i = 0; i < n; ++i)
                if (shared[i]) c2 = c2 * static_cast<size_t>(sizes[i]) + static_cast<size_t>(idx[i]);
            f(c1++, c2);
            return true;
        });
    }
};

// The product's cell rule: a factor of 0 clears the cell, a factor of 1 and a cell of 0 stay.
float multrule(float cell, float x) {
    return x == 0 ? 0.0f : (x == 1 || cell == 0) ? cell : cell * x;
}

// Products over runs: multruns_ar and setruns_ar of a1 by a2 against the cell
// rule taken cell by cell, bit for bit.
void expectcellrule(int n, const int64_t* sizes, const bool* shared, const std::vector<float>& a1,
                    const std::vector<float>& a2, const std::string& where) {
    const size_t cells1 = a1.size();
    // Each array-1 cell's array-2 cell: the shared runs' counters, row-major.
    std::vector<size_t> of(cells1);
    std::vector<int64_t> count(static_cast<size_t>(n), 0);
    for (size_t c1 = 0; c1 < cells1; ++c1) {
        size_t c2 = 0;
        for (int i = 0; i < n; ++i)
            if (shared[i]) c2 = c2 * static_cast<size_t>(sizes[i]) + static_cast<size_t>(count[i]);
        of[c1] = c2;
        for (int i = n - 1; i >= 0 && ++count[i] == sizes[i]; --i)
            count[i] = 0;
    }
    std::vector<float> product = a1, setting(cells1);
    for (size_t c1 = 0; c1 < cells1; ++c1) {
        product[c1] = multrule(a1[c1], a2[of[c1]]);
        setting[c1] = multrule(1.0f, a2[of[c1]]);
    }
    std::vector<float> got = a1, set(cells1, -7.0f);
    multruns_ar(got.data(), a2.data(), n, sizes, shared);
    setruns_ar(set.data(), a2.data(), n, sizes, shared);
    ASSERT_EQ(std::memcmp(got.data(), product.data(), sizeof(float) * cells1), 0) << where;
    ASSERT_EQ(std::memcmp(set.data(), setting.data(), sizeof(float) * cells1), 0) << where;
}

// Started to the memory reserve: without it the allocator refuses the sums' large
// accumulator blocks, as it does when memory runs low.
class Walks : public EnvFixture {
  protected:
    std::mt19937 rng{20240613};
    void TearDown() override {
        setnumdimns_ar(0);
        EnvFixture::TearDown();
    }
};

TEST_F(Walks, CopyAndFillAgreeWithTupleLoopForEveryElementSize) {
    for (size_t elsize : {size_t{4}, size_t{8}, size_t{3}})
        for (int trial = 0; trial < 300; ++trial) {
            Tuple sizes = randomsizes(rng, 5);
            std::vector<bool> all(sizes.size(), true);
            Layout l1 = makelayout(sizes, all, elsize, rng, true);
            Layout l2 = makelayout(sizes, all, elsize, rng, true);
            std::vector<unsigned char> src(l1.cells * elsize), dst(l2.cells * elsize);
            for (auto& b : src)
                b = static_cast<unsigned char>(rng());
            for (auto& b : dst)
                b = static_cast<unsigned char>(rng());
            std::vector<unsigned char> want = dst;
            const int n = static_cast<int>(sizes.size());
            foreachtuple(sizes, [&](const Tuple& idx) {
                std::memcpy(&want[cellof(l2, idx, n, elsize) * elsize],
                            &src[cellof(l1, idx, n, elsize) * elsize], elsize);
                return true;
            });
            setwalk(sizes, &l1, &l2, nullptr);
            copy_ar(src.data() + l1.start * elsize, dst.data() + l2.start * elsize, elsize);
            ASSERT_EQ(dst, want) << "copy, elsize " << elsize << ", trial " << trial;

            std::vector<unsigned char> value(elsize, 0xA5);
            want = src;
            foreachtuple(sizes, [&](const Tuple& idx) {
                std::memcpy(&want[cellof(l1, idx, n, elsize) * elsize], value.data(), elsize);
                return true;
            });
            setwalk(sizes, &l1, nullptr, nullptr);
            fill_ar(src.data() + l1.start * elsize, value.data(), elsize);
            ASSERT_EQ(src, want) << "fill, elsize " << elsize << ", trial " << trial;
        }
}

TEST_F(Walks, ElementSizeZeroMovesNothing) {
    float a = 1, b = 2;
    setwalk({3}, nullptr, nullptr, nullptr);
    step1_ar[0] = step2_ar[0] = span1_ar[0] = span2_ar[0] = 0;
    copy_ar(&a, &b, 0);
    fill_ar(&b, &a, 0);
    EXPECT_EQ(b, 2);
}

TEST_F(Walks, SumInnerAgreesWithTupleLoop) {
    for (int trial = 0; trial < 500; ++trial) {
        Reduction r(rng);
        std::vector<float> want = r.a2;
        double sum = 0;
        foreachtuple(r.sizes, [&](const Tuple& idx) {
            float cell = r.a1[r.c1(idx)];
            sum = innerfirst(idx, r.cut) ? cell : sum + cell;
            if (innerlast(idx, r.sizes, r.cut)) want[r.c2(idx)] = static_cast<float>(sum);
            return true;
        });
        suminner_ar(r.p1(), r.p2(), r.numinner);
        ASSERT_EQ(r.a2, want) << "trial " << trial;
    }
}

TEST_F(Walks, OuterOperationsAgreeWithTupleLoop) {
    enum Op { ADD, MULT, DIV };
    for (Op op : {ADD, MULT, DIV})
        for (int trial = 0; trial < 500; ++trial) {
            Reduction r(rng);
            std::vector<float> want = r.a1;
            bool stopped = false;
            foreachtuple(r.sizes, [&](const Tuple& idx) {
                const float x = r.a2[r.c2(idx)];
                float& cell = want[r.c1(idx)];
                switch (op) {
                case ADD:
                    if (x != 0) cell += x;
                    break;
                case MULT:
                    if (x == 0)
                        cell = 0;
                    else if (x != 1 && cell != 0)
                        cell *= x;
                    break;
                case DIV:
                    if (x == 0 && cell != 0) return !(stopped = true);
                    if (x == 0)
                        cell = 0;
                    else if (x != 1 && cell != 0)
                        cell /= x;
                    break;
                }
                return true;
            });
            int result = 0;
            switch (op) {
            case ADD:
                addouter_ar(r.p1(), r.p2(), r.numinner);
                break;
            case MULT:
                multouter_ar(r.p1(), r.p2(), r.numinner);
                break;
            case DIV:
                result = divouter_ar(r.p1(), r.p2(), r.numinner);
                break;
            }
            ASSERT_EQ(r.a1, want) << "op " << op << ", trial " << trial;
            ASSERT_EQ(result != 0, stopped) << "trial " << trial;
        }
}

TEST_F(Walks, FourMaxLoopsAgreeWithTupleLoop) {
    for (int trial = 0; trial < 600; ++trial) {
        Reduction r(rng);
        const int ni = r.numinner;
        const size_t reclen = static_cast<size_t>(ni ? ni : 1);
        std::vector<float> wantmax = r.a2;
        std::vector<indextype> wantarg(r.l3.cells * reclen, -7);
        float best = 0;
        Tuple arg;
        foreachtuple(r.sizes, [&](const Tuple& idx) {
            float cell = r.a1[r.c1(idx)];
            if (innerfirst(idx, r.cut)) {
                best = cell;
                arg.assign(ni, 0);
            } else if (cell > best) {
                best = cell;
                arg.assign(idx.begin() + r.cut, idx.end());
            }
            if (innerlast(idx, r.sizes, r.cut)) {
                wantmax[r.c2(idx)] = best;
                size_t rec = cellof(r.l3, idx, r.cut, reclen * sizeof(indextype)) * reclen;
                for (int j = 0; j < ni; ++j)
                    wantarg[rec + j] = arg[j];
            }
            return true;
        });
        const std::vector<float> before = r.a2;
        std::vector<indextype> records(wantarg.size(), -7);
        indextype* p3 = records.data() + r.l3.start * reclen;

        maxinner_ar(r.p1(), r.p2(), p3, ni); // single-dimension or general loop
        ASSERT_EQ(r.a2, wantmax) << "trial " << trial;
        ASSERT_EQ(records, wantarg) << "trial " << trial;

        r.a2 = before;
        maxinner_ar(r.p1(), r.p2(), nullptr, ni); // max only
        ASSERT_EQ(r.a2, wantmax) << "trial " << trial;

        records.assign(records.size(), -7);
        maxinner_ar(r.p1(), nullptr, p3, ni); // arg-max only
        ASSERT_EQ(records, wantarg) << "trial " << trial;
    }
}

TEST_F(Walks, MaxKeepsFirstOfTiesInEveryLoop) {
    const float cells[] = {2, 5, 5, 1};
    setwalk({4}, nullptr, nullptr, nullptr);
    step1_ar[0] = 4, span1_ar[0] = 12;
    step2_ar[0] = span2_ar[0] = step3_ar[0] = span3_ar[0] = 0;
    float max = 0;
    indextype index = -1;
    maxinner_ar(cells, &max, &index, 1);
    EXPECT_EQ(max, 5);
    EXPECT_EQ(index, 1);
    index = -1;
    maxinner_ar(cells, nullptr, &index, 1);
    EXPECT_EQ(index, 1);
    // The same cells as a 2 x 2 inner block go through the general loop.
    setwalk({2, 2}, nullptr, nullptr, nullptr);
    step1_ar[0] = 8, span1_ar[0] = 8, step1_ar[1] = 4, span1_ar[1] = 4;
    indextype pair[2] = {-1, -1};
    maxinner_ar(cells, &max, pair, 2);
    EXPECT_EQ(max, 5);
    EXPECT_EQ(pair[0], 0);
    EXPECT_EQ(pair[1], 1);
}

TEST_F(Walks, ZeroDimensionsVisitOneCell) {
    setwalk({}, nullptr, nullptr, nullptr);
    float in = 4.5f, out = 0;
    suminner_ar(&in, &out, 0);
    EXPECT_EQ(out, 4.5f);
    const float* where = nullptr;
    EXPECT_EQ(cumsearch_ar(&in, 1.0, &where), 0);
    EXPECT_EQ(where, &in);
    EXPECT_EQ(cumsearch_ar(&in, 5.0, &where), -1);
}

TEST_F(Walks, MultiplyByZeroClearsMarkersAndByOneKeepsThem) {
    const float marker = -3.4e38f;
    std::vector<float> cells = {marker, 2, 0, marker};
    const float factors[] = {0, 1};
    setwalk({2, 2}, nullptr, nullptr, nullptr);
    step1_ar[0] = 8, span1_ar[0] = 8, step1_ar[1] = 4, span1_ar[1] = 4;
    step2_ar[0] = 4, span2_ar[0] = 4;
    multouter_ar(cells.data(), factors, 1);
    EXPECT_EQ(cells, (std::vector<float>{0, 0, 0, marker}));
}

TEST_F(Walks, DivideByZeroStopsAtFirstNonZeroCell) {
    setwalk({2, 3}, nullptr, nullptr, nullptr);
    step1_ar[0] = 12, span1_ar[0] = 12, step1_ar[1] = 4, span1_ar[1] = 8;
    step2_ar[0] = 4, span2_ar[0] = 4;
    const float divisors[] = {0, 2};
    std::vector<float> zeros = {0, 0, 0, 4, 6, 8};
    EXPECT_EQ(divouter_ar(zeros.data(), divisors, 1), 0);
    EXPECT_EQ(zeros, (std::vector<float>{0, 0, 0, 2, 3, 4}));
    std::vector<float> cells = {0, 5, 0, 4, 6, 8};
    EXPECT_NE(divouter_ar(cells.data(), divisors, 1), 0);
    EXPECT_EQ(cells, (std::vector<float>{0, 5, 0, 4, 6, 8}));
}

TEST_F(Walks, CumulativeSearchAgreesWithRunningSum) {
    for (int trial = 0; trial < 500; ++trial) {
        Tuple sizes = randomsizes(rng, 5);
        const int n = static_cast<int>(sizes.size());
        std::vector<bool> all(n, true);
        Layout l1 = makelayout(sizes, all, 4, rng, true);
        Layout l2 = makelayout(sizes, all, 4, rng, false);
        std::vector<float> cells(l1.cells);
        for (float& c : cells)
            c = static_cast<float>(rng() % 5) * 0.25f;
        double total = 0;
        foreachtuple(sizes, [&](const Tuple& idx) {
            total += cells[cellof(l1, idx, n, 4)];
            return true;
        });
        const double threshold = trial % 10 == 0 ? -1.0 : total * 1.2 * (rng() % 1000) / 1000.0;

        ptrdiff_t wantpos = -1;
        const float* wantwhere = nullptr;
        double sum = 0;
        bool first = true;
        foreachtuple(sizes, [&](const Tuple& idx) {
            size_t c = cellof(l1, idx, n, 4);
            sum = first ? cells[c] : sum + cells[c];
            first = false;
            if (sum < threshold) return true;
            wantpos =
                static_cast<ptrdiff_t>(cellof(l2, idx, n, 4)) - static_cast<ptrdiff_t>(l2.start);
            wantwhere = &cells[c];
            return false;
        });
        setwalk(sizes, &l1, &l2, nullptr);
        const float* where = nullptr;
        ASSERT_EQ(cumsearch_ar(cells.data() + l1.start, threshold, &where), wantpos) << trial;
        ASSERT_EQ(where, wantwhere) << trial;
    }
}

TEST_F(Walks, SelectorWritesInnerCounterOfItsOuterConfiguration) {
    for (int trial = 0; trial < 300; ++trial) {
        // k inner dimensions under outer dimensions with exactly k configurations.
        const int k = 1 + static_cast<int>(rng() % 4);
        Tuple sizes = k == 4 ? Tuple{2, 2} : Tuple{k};
        const int cut = static_cast<int>(sizes.size());
        for (int j = 0; j < k; ++j)
            sizes.push_back(1 + static_cast<int>(rng() % 3));
        const int n = static_cast<int>(sizes.size());
        Layout l1 = makelayout(sizes, std::vector<bool>(n, true), 4, rng, false);
        std::vector<indextype> cells(l1.cells, -1), want(l1.cells, -1);
        int j = -1;
        foreachtuple(sizes, [&](const Tuple& idx) {
            if (innerfirst(idx, cut)) ++j;
            want[cellof(l1, idx, n, 4)] = idx[cut + j];
            return true;
        });
        setwalk(sizes, &l1, nullptr, nullptr);
        selectinner_ar(cells.data() + l1.start, k);
        ASSERT_EQ(cells, want) << trial;
    }
}

TEST_F(Walks, SelectorStopsAfterItsKOuterConfigurations) {
    // Three outer configurations over one inner dimension: only the first gets an index.
    setwalk({3, 2}, nullptr, nullptr, nullptr);
    step1_ar[0] = 8, span1_ar[0] = 16, step1_ar[1] = 4, span1_ar[1] = 4;
    std::vector<indextype> cells(6, -1);
    selectinner_ar(cells.data(), 1);
    EXPECT_EQ(cells, (std::vector<indextype>{0, 1, -1, -1, -1, -1}));
}

TEST_F(Walks, SizeZeroDimensionTouchesNothing) {
    for (int trial = 0; trial < 100; ++trial) {
        Reduction r(rng);
        if (r.sizes.empty()) continue;
        const int zero = static_cast<int>(rng() % r.sizes.size());
        dimsizes_ar[zero] = 0;
        const std::vector<float> a1 = r.a1, a2 = r.a2;
        std::vector<indextype> records(r.l3.cells * 5, -7);
        const std::vector<indextype> records0 = records;
        float value = 9;

        suminner_ar(r.p1(), r.p2(), r.numinner);
        addouter_ar(r.p1(), r.p2(), r.numinner);
        multouter_ar(r.p1(), r.p2(), r.numinner);
        EXPECT_EQ(divouter_ar(r.p1(), r.p2(), r.numinner), 0);
        maxinner_ar(r.p1(), r.p2(), records.data(), r.numinner);
        fill_ar(r.p1(), &value, sizeof value);
        copy_ar(r.p2(), r.p1(), sizeof(float));
        selectinner_ar(reinterpret_cast<indextype*>(r.p1()), r.numinner);
        const float* where = nullptr;
        EXPECT_EQ(cumsearch_ar(r.p1(), -1.0, &where), -1);
        EXPECT_EQ(where, nullptr);
        ASSERT_EQ(r.a1, a1);
        ASSERT_EQ(r.a2, a2);
        ASSERT_EQ(records, records0);
    }
}

TEST_F(Walks, StateArraysOnlyGrowAndCloseFreesThem) {
    setnumdimns_ar(5);
    int* counters = counters_ar;
    setnumdimns_ar(2);
    EXPECT_EQ(counters_ar, counters);
    EXPECT_EQ(numdimns_ar, 2);
    dimsizes_ar[0] = 2, dimsizes_ar[1] = 3;
    span1_ar[0] = 12, span1_ar[1] = 8;
    EXPECT_EQ(space_size1(2, 4), 24);
    EXPECT_EQ(space_size1(1, 4), 16);
    counters_ar[0] = counters_ar[1] = 7;
    resetcounters_ar(1);
    EXPECT_EQ(counters_ar[0], 7);
    EXPECT_EQ(counters_ar[1], 0);
    setnumdimns_ar(0);
    EXPECT_EQ(counters_ar, nullptr);
    EXPECT_EQ(span3_ar, nullptr);
}

// Walks by runs against a tuple loop.
TEST_F(Walks, RunWalksAgreeWithTupleLoop) {
    for (int trial = 0; trial < 300; ++trial) {
        const Runs runs(rng);
        const size_t cells1 = runs.cells1, cells2 = runs.cells2;
        const std::vector<float> a1 = randomcells(cells1, rng), a2 = randomcells(cells2, rng);
        std::vector<float> product = a1;
        std::vector<double> sums(cells2, 0);
        runs.foreachcell([&](size_t c1, size_t c2) {
            product[c1] = multrule(product[c1], a2[c2]);
            sums[c2] += a1[c1];
        });
        std::vector<float> got = a1;
        multruns_ar(got.data(), a2.data(), runs.n, runs.runsizes.data(), runs.shared);
        ASSERT_EQ(got, product) << "trial " << trial;
        // Over a table of 1s the product is array 2 laid out over array 1.
        std::vector<float> ones(cells1, 1.0f), expanded(cells1, -7.0f);
        multruns_ar(ones.data(), a2.data(), runs.n, runs.runsizes.data(), runs.shared);
        setruns_ar(expanded.data(), a2.data(), runs.n, runs.runsizes.data(), runs.shared);
        ASSERT_EQ(expanded, ones) << "trial " << trial;
        std::vector<float> gotsums(cells2, -1);
        double total = 0;
        ASSERT_TRUE(sumruns_ar(a1.data(), gotsums.data(), runs.n, runs.runsizes.data(), runs.shared, &total));
        ASSERT_EQ(gotsums, std::vector<float>(sums.begin(), sums.end())) << "trial " << trial;
        double expected = 0;
        for (const float cell : gotsums) expected = cell < 0 || expected < 0 ? -1 : expected + cell;
        EXPECT_DOUBLE_EQ(total, expected) << "trial " << trial;
    }
}

// Run sums add in the order their header promises, checked against a tuple loop over
// cells that make any other order show: cells of +-2^40 cancel exactly among small ones,
// whose low bits they absorb while they stand.
TEST_F(Walks, RunSumsAddInThePromisedOrder) {
    std::uniform_real_distribution<float> mantissa(0.5f, 1.0f);
    auto cancellingcells = [&](size_t count) {
        std::vector<float> cells(count);
        for (float& cell : cells) {
            const float sign = rng() % 2 ? -1.0f : 1.0f;
            cell = sign * (rng() % 3 == 0 ? std::ldexp(1.0f, 40)
                                           : std::ldexp(mantissa(rng), static_cast<int>(rng() % 20) - 10));
        }
        return cells;
    };
    // Random layouts, and ones whose last run is long enough for interleaved rows.
    std::vector<Runs> layouts;
    for (int trial = 0; trial < 200; ++trial)
        layouts.emplace_back(rng);
    for (int trial = 0; trial < 300; ++trial) {
        Runs runs(rng);
        if (runs.n == 0) continue;
        const int64_t longer = 7 + static_cast<int64_t>(rng() % 12);
        runs.cells1 = runs.cells1 / static_cast<size_t>(runs.sizes.back()) * static_cast<size_t>(longer);
        if (runs.shared[runs.n - 1])
            runs.cells2 = runs.cells2 / static_cast<size_t>(runs.sizes.back()) * static_cast<size_t>(longer);
        runs.sizes.back() = static_cast<int>(longer);
        runs.runsizes.back() = longer;
        layouts.push_back(runs);
    }
    // Blocks of many rows under shared rows, some wider than a strip, which go row by row,
    // some rows in fours: whole fours or not, rows a whole number of vectors long or not.
    for (const int width : {40, 2100, 43, 2103}) {
        for (const int numrows : {17, 18, 20}) {
            Runs wide(rng);
            wide.sizes = {3, numrows, width};
            wide.runsizes = {3, numrows, width};
            wide.n = 3;
            wide.shared[0] = true;
            wide.shared[1] = false;
            wide.shared[2] = true;
            wide.cells1 = static_cast<size_t>(3 * numrows * width);
            wide.cells2 = static_cast<size_t>(3 * width);
            layouts.push_back(wide);
        }
    }
    for (const Runs& runs : layouts) {
        const std::vector<float> a1 = cancellingcells(runs.cells1);
        // Each array-2 cell's cells in walk order, cut into rows where the last run isn't shared.
        std::vector<std::vector<std::vector<float>>> rows(runs.cells2);
        const bool rowsums = runs.n > 0 && !runs.shared[runs.n - 1];
        const size_t rowlength = rowsums ? static_cast<size_t>(runs.sizes.back()) : 1;
        runs.foreachcell([&](size_t c1, size_t c2) {
            if (rows[c2].empty() || rows[c2].back().size() == rowlength) rows[c2].emplace_back();
            rows[c2].back().push_back(a1[c1]);
        });
        std::vector<float> expected(runs.cells2);
        for (size_t c2 = 0; c2 < runs.cells2; ++c2) {
            double sum = -0.0;
            for (const std::vector<float>& row : rows[c2]) {
                size_t c = 0;
                if (row.size() >= 8) {
                    double part[4] = {0, 0, 0, 0};
                    for (; c + 4 <= row.size(); c += 4)
                        for (size_t k = 0; k < 4; ++k)
                            part[k] += row[c + k];
                    sum += (part[0] + part[1]) + (part[2] + part[3]);
                }
                for (; c < row.size(); ++c)
                    sum += row[c];
            }
            expected[c2] = static_cast<float>(sum);
        }
        std::vector<float> got(runs.cells2, -1);
        ASSERT_TRUE(sumruns_ar(a1.data(), got.data(), runs.n, runs.runsizes.data(), runs.shared));
        ASSERT_EQ(got, expected) << runs.n << " runs, rows of " << rowlength;
    }
}

// A run sum whose offsets can't be had answers false and writes nothing (its callers then
// sum by the general table walk).
TEST_F(Walks, RunSumWithoutMemoryWritesNothing) {
    const int64_t sizes[] = {40000, 2};
    const bool shared[] = {true, false};
    const std::vector<float> a1(80000, 1.0f);
    std::vector<float> sums(40000, -1.0f);
    memsystemfails_ut = [](size_t size) { return size > 100000; };
    const bool summed = sumruns_ar(a1.data(), sums.data(), 2, sizes, shared);
    memsystemfails_ut = nullptr;
    EXPECT_FALSE(summed);
    EXPECT_EQ(sums, std::vector<float>(40000, -1.0f));
    ASSERT_TRUE(sumruns_ar(a1.data(), sums.data(), 2, sizes, shared));
    EXPECT_EQ(sums, std::vector<float>(40000, 2.0f));
}

// Factors all positive and finite take a plain multiply; every other set keeps the cases
// of zero and one factors and zero cells. Either way each cell keeps the bits the cell
// rule gives, over cells of both zeros, infinities, markers, NaN and subnormals.
TEST_F(Walks, RunProductsKeepTheCellRuleBitForBitWhateverTheFactors) {
    const float denormal = std::numeric_limits<float>::denorm_min();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float cellpicks[] = {0.0f, -0.0f, 1.0f, 0.5f, denormal, std::numeric_limits<float>::max(), inf, -inf, IMPOSS_FLT, UNDEF_FLT, nan, 3e-39f};
    const float positive[] = {1.0f, 0.5f, 3.0f, denormal, std::numeric_limits<float>::max(), 1e-30f};
    const float odd[] = {0.0f, -0.0f, -2.0f, inf, nan, IMPOSS_FLT};
    std::mt19937 pick(11);
    for (int trial = 0; trial < 400; ++trial) {
        const Runs runs(rng);
        const size_t cells1 = runs.cells1, cells2 = runs.cells2;
        std::vector<float> a1(cells1), a2(cells2);
        for (float& c : a1) c = cellpicks[pick() % std::size(cellpicks)];
        for (float& x : a2) x = positive[pick() % std::size(positive)];
        const bool plain = trial % 2 == 0;
        if (!plain) a2[pick() % cells2] = odd[pick() % std::size(odd)];
        std::vector<float> expected = a1;
        runs.foreachcell([&](size_t c1, size_t c2) { expected[c1] = multrule(expected[c1], a2[c2]); });
        std::vector<float> got = a1;
        multruns_ar(got.data(), a2.data(), runs.n, runs.runsizes.data(), runs.shared);
        ASSERT_EQ(std::memcmp(got.data(), expected.data(), sizeof(float) * cells1), 0)
            << "trial " << trial << (plain ? " (positive factors)" : " (an odd factor)");
    }
}

// Clique-sized tables of many short runs (the states of two- to four-state nodes), whose
// rows are too short for the row loops to pay: their blocks of the last runs take their
// array-2 cells laid out once and reused over the runs before them that array 2 does not
// share. Products, products over 1s and settings keep the cell rule bit for bit, with
// factors that are all positive, zeros among positives, or anything.
TEST_F(Walks, RunProductsOfLargeTablesOfShortRunsKeepTheCellRule) {
    const float odd[] = {0.0f, -0.0f, 1.0f, -2.0f, std::numeric_limits<float>::infinity(), IMPOSS_FLT};
    for (int trial = 0; trial < 40; ++trial) {
        int64_t sizes[16];
        bool shared[16];
        int n = 0;
        size_t cells1 = 1, cells2 = 1;
        // Adjacent runs alike in sharing would be one run: they alternate, as a clique's
        // nodes in and out of a sepset do, from a random first one.
        bool next = rng() % 2 == 0;
        while (cells1 < 20000 && n < 16) {
            sizes[n] = 2 + static_cast<int64_t>(rng() % (n % 3 == 0 ? 8 : 3));
            shared[n] = next;
            next = !next;
            cells1 *= static_cast<size_t>(sizes[n]);
            if (shared[n]) cells2 *= static_cast<size_t>(sizes[n]);
            ++n;
        }
        std::vector<float> a1(cells1), a2(cells2);
        for (float& c : a1) c = (rng() % 5 == 0) ? 0.0f : 0.25f * static_cast<float>(1 + rng() % 9);
        for (float& x : a2) x = 0.5f * static_cast<float>(1 + rng() % 5);
        if (trial % 3 == 1) a2[rng() % cells2] = 0.0f;
        if (trial % 3 == 2) a2[rng() % cells2] = odd[rng() % std::size(odd)];
        expectcellrule(n, sizes, shared, a1, a2, "trial " + std::to_string(trial));
    }
}

// Short rows (1 to 15 cells) all under the same array-2 cells, row after row, as the states
// of a node or two in a sepset under each configuration of nodes that are not: where the
// rows are many, the row laid out once as a pattern whole vectors long meets them four
// cells at a time, with a last part shorter than the pattern, and one or many
// configurations of the runs before. Products and settings keep the cell rule bit for bit.
TEST_F(Walks, RunProductsOfShortRowsUnderTheSameCellsKeepTheCellRule) {
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {0.0f, -0.0f, 1.0f, -2.0f, inf, IMPOSS_FLT};
    int trial = 0;
    for (const int64_t before : {0, 1, 3})
        for (const int64_t rows : {3, 15, 16, 17, 40})
            for (const int64_t row : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15}) {
                int64_t sizes[3];
                bool shared[3];
                int n = 0;
                if (before > 0) sizes[n] = before, shared[n++] = true;
                sizes[n] = rows, shared[n++] = false;
                sizes[n] = row, shared[n++] = true;
                const auto cells2 = static_cast<size_t>((before > 0 ? before : 1) * row);
                std::vector<float> a1(cells2 * static_cast<size_t>(rows)), a2(cells2);
                for (float& c : a1)
                    c = (rng() % 5 == 0) ? 0.0f : 0.25f * static_cast<float>(1 + rng() % 9);
                for (float& x : a2)
                    x = 0.5f * static_cast<float>(1 + rng() % 5);
                if (trial % 3 == 1) a2[rng() % cells2] = 0.0f;
                if (trial % 3 == 2) a2[rng() % cells2] = odd[rng() % std::size(odd)];
                expectcellrule(n, sizes, shared, a1, a2,
                               std::to_string(before) + " x " + std::to_string(rows) + " rows of " +
                                   std::to_string(row));
                ++trial;
            }
}

TEST_F(Walks, RatioCellsDivideAndTellWhetherEveryResultIsWithinBounds) {
    const float marker = -3e38f;
    // Every length up to two vector widths and a tail, so each cell meets both loops.
    for (int64_t count = 0; count <= 11; ++count) {
        std::vector<float> old(static_cast<size_t>(count)), fresh(static_cast<size_t>(count));
        for (int64_t i = 0; i < count; ++i) {
            old[static_cast<size_t>(i)] = 0.5f + 0.25f * static_cast<float>(i);
            fresh[static_cast<size_t>(i)] = old[static_cast<size_t>(i)];
        }
        std::vector<float> ratio = old;
        EXPECT_TRUE(ratiocells_ar(ratio.data(), fresh.data(), count, marker, 1, 1)) << count;
        EXPECT_EQ(ratio, std::vector<float>(static_cast<size_t>(count), 1.0f)) << count;
        for (int64_t at = 0; at < count; ++at) {
            // One cell out of bounds, on either side, is found wherever it lies.
            for (const float bad : {2.0f, 0.25f}) {
                ratio = old;
                std::vector<float> changed = fresh;
                changed[static_cast<size_t>(at)] *= bad;
                EXPECT_FALSE(ratiocells_ar(ratio.data(), changed.data(), count, marker, 0.5f, 1.5f))
                    << count << " at " << at;
                EXPECT_EQ(ratio[static_cast<size_t>(at)], bad);
            }
        }
    }
    // 0 where the old cell is 0 (whatever the new one), the marker where either cell is it;
    // a NaN result is never within bounds.
    std::vector<float> old = {0, 0, marker, 2, 4, 4, 1, 2, 0};
    const std::vector<float> fresh = {0, 3, 1, marker, 2, 8, 1, 2, 5};
    const float largest = std::numeric_limits<float>::max();
    EXPECT_TRUE(ratiocells_ar(old.data(), fresh.data(), 9, marker, -largest, largest));
    EXPECT_EQ(old, (std::vector<float>{0, 0, marker, marker, 0.5f, 2, 1, 1, 0}));
    std::vector<float> zeros = {0, 0, 0, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> withnan = {1, nan, 1, 1, 1};
    std::vector<float> ones(5, 1);
    EXPECT_TRUE(ratiocells_ar(zeros.data(), withnan.data(), 5, marker, 0, 0));
    EXPECT_FALSE(ratiocells_ar(ones.data(), withnan.data(), 5, marker, 0, 2));
    // The total leaves the marker out and gives -1 for a negative or NaN result.
    const std::vector<float> divisors = {2, 0, marker, 1, 4, 1};
    const std::vector<float> totalled = {3, 5, 1, marker, 2, 0.5f};
    std::vector<float> cells = divisors;
    double total = 0;
    ratiocells_ar(cells.data(), totalled.data(), 6, marker, 0, 1, &total);
    EXPECT_DOUBLE_EQ(total, 1.5 + 0.5 + 0.5);
    for (const float bad : {-1.0f, nan}) {
        for (size_t at : {size_t{0}, size_t{5}}) {  // in the vector loop and in the tail
            std::vector<float> withbad = totalled;
            withbad[at] = bad;
            cells = divisors;
            ratiocells_ar(cells.data(), withbad.data(), 6, marker, 0, 1, &total);
            EXPECT_EQ(total, -1) << bad << " at " << at;
        }
    }
    // Over 1s the new cells come back bit for bit, signed zeros and the marker included:
    // a first message through a sepset of 1s is taken as its own ratio.
    const std::vector<float> first = {0, -0.0f, marker, 3, 1e-30f, 7, 0.5f, 1, 2};
    std::vector<float> overones(first.size(), 1.0f);
    ratiocells_ar(overones.data(), first.data(), 9, marker, 0, 1);
    EXPECT_EQ(std::memcmp(overones.data(), first.data(), sizeof(float) * first.size()), 0);
}

// A missing array is an internal error; on the default answer (Skip) the walk does nothing.
class WalkChecks : public EnvFixture {
  protected:
    void SetUp() override {
        EnvFixture::SetUp();
        setwalk({2}, nullptr, nullptr, nullptr);
        step1_ar[0] = 4, span1_ar[0] = 4;
        step2_ar[0] = span2_ar[0] = step3_ar[0] = span3_ar[0] = 0;
    }
    void TearDown() override {
        setnumdimns_ar(0);
        EnvFixture::TearDown();
    }
    std::string lasterrortext() const {
        auto calls = CallsOf(DisplayKind_fc::InternalError);
        return calls.empty() ? "" : calls.back().text;
    }
    float cells[2] = {1, 2};
};

TEST_F(WalkChecks, MissingArraysAndBadInnerCountsDoNothing) {
    ExpectInternalErrors(6);
    suminner_ar(cells, nullptr, 1);
    EXPECT_NE(lasterrortext().find("MultiArray-"), std::string::npos);
    copy_ar(cells, nullptr, sizeof(float));
    maxinner_ar(cells, nullptr, nullptr, 1);
    EXPECT_NE(
        lasterrortext().find("(xsizeofd (maxsettings) >= space_size3 (innercut, sizeof (float)))"),
        std::string::npos);
    float out = 9;
    suminner_ar(cells, &out, -1);
    EXPECT_NE(lasterrortext().find("numinner >= 0"), std::string::npos);
    suminner_ar(cells, &out, 2);
    ScriptAnswers({DisplayAnswer_fc::Proceed}); // going on would write through NULL
    suminner_ar(cells, nullptr, 1);
    EXPECT_EQ(out, 9);
    EXPECT_EQ(cells[0], 1);
    EXPECT_EQ(cells[1], 2);
}

} // namespace
