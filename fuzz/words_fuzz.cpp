// Fuzz target: the word, number and list readers over a string channel. The input's first
// byte chooses the order in which the readers take turns over the rest of it; a reader that
// records a parse error has it cleared, and one that reads nothing makes the next turn
// start a character further on. The whole text also goes through the range-list reader and
// the text-to-number conversions.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Basic/ArrayStrings.h"
#include "Basic/Error.h"
#include "Basic/InChan.h"
#include "Basic/Memory.h"
#include "Basic/Numbers.h"
#include "Basic/ParseErr.h"
#include "Basic/ParseList.h"
#include "Basic/Words.h"
#include "fuzz/FuzzEnv.h"

namespace {

constexpr int MAX_TURNS = 64;
constexpr int NUM_READERS = 16;

void readone(int reader) {
    char word[32];
    int32_t count = 0;
    switch (reader) {
    case 0: parseword_sy(word, 30); break;
    case 1: freemem_ut(parsenewstring_sy()); break;
    case 2: parsereal_sy(); break;
    case 3: parseint_sy(); break;
    case 4: parseshort_sy(); break;
    case 5: parsebool_sy(); break;
    case 6: freemem_ut(parsereallist_sy(&count)); break;
    case 7: freemem_ut(parsefloatlist_sy(&count)); break;
    case 8:
    case 9: {
        const int hownull = reader == 8 ? 1 : -3;
        char** words = parsewordlist_sy(&count, hownull);
        freestrs_ut(words, count);
        break;
    }
    case 10: freemem_ut(parsepairlist_sy(&count)); break;
    case 11: {
        int32_t ints[4];
        parseintarray_sy(ints, 4);
        break;
    }
    case 12: {
        double reals[3];
        parserealarray_sy(reals, 3);
        break;
    }
    case 13: {
        float floats[3];
        parsefloatarray_sy(floats, 3);
        break;
    }
    case 14: parsepunct_sy(); break;
    default: skipstatement_sy(); break;
    }
}

void convertwhole(const std::string& text) {
    double* values = nullptr;
    int32_t count = 0;
    // Their reports belong to the environment's record, cleared after each input.
    if (!parserangelist_sy(text.c_str(), &values, &count)) freemem_ut(values);
    double real = 0;
    int32_t integer = 0;
    strtoreal_sy(text.c_str(), &real);
    strtoint_sy(text.c_str(), &integer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEnviron();
    ClearFuzzReports();
    if (size == 0) return 0;
    const int order = data[0];
    const std::string text = FuzzText(data + 1, size - 1);
    inchanrec_sy* chan = openinchan_sy(text.c_str(), nullptr, FROM_STRING);
    if (!chan) return 0;
    for (int turn = 0; turn < MAX_TURNS && !atinend_sy(); ++turn) {
        const inposn_sy before = getinposn_sy(nullptr);
        readone((order + turn * (1 + order % 7)) % NUM_READERS);
        clearparseerr_sy();
        abortstate_ut = 0;
        if (getinposn_sy(nullptr) == before) advancechar_sy();
    }
    closeinchan_sy(&chan);
    convertwhole(text);
    ClearFuzzReports();
    return 0;
}
