// Probabilities as display texts: percentages for the node displays. The shared formats
// are only ever copied by the printers here, so a call never changes them.

#include "Bn/core/ProbPrint.h"

#include <algorithm>
#include <cstring>

#include "Basic/Error.h"
#include "NetModel/Node.h"

namespace {

// What is shown for a percentage that is positive but too small for the field.
const char* const TOO_SMALL_TEXT = " 0 +";

// Copies text into buf, cut to fit and NUL-terminated.
const char* CopyBounded(const char* text, char* buf, size_t bufsize) {
    if (bufsize == 0) return buf;
    size_t len = std::min(std::strlen(text), bufsize - 1);
    std::memcpy(buf, text, len);
    buf[len] = '\0';
    return buf;
}
}  // namespace

numformat_sy probpercentformat_bn;
numformat_sy beliefformat_bn;

namespace {
// Runs at static initialisation; the default format it copies is constant-initialised.
const bool formatsmade = (InitProbFormats_bn(), true);
}  // namespace

void InitProbFormats_bn() {
    probpercentformat_bn = defaultnumformat_sy;
    probpercentformat_bn.notation = FIXED_NOTATION;
    probpercentformat_bn.maxchars = 4;
    probpercentformat_bn.keepzeros = true;
    probpercentformat_bn.zeroplus = true;
    probpercentformat_bn.align = ALIGN_RIGHT;
    probpercentformat_bn.width = 4;

    beliefformat_bn = defaultnumformat_sy;
    beliefformat_bn.sigdigits = 24;
    beliefformat_bn.notation = MIXED_NOTATION;
    beliefformat_bn.keepzeros = true;
    beliefformat_bn.zeroplus = true;
    beliefformat_bn.align = ALIGN_RIGHT;
}

const char* ProbPercentText_bn(double p, const bnode* node, int digits, char* buf, size_t bufsize) {
    if (!node || !node->belief) return CopyBounded("", buf, bufsize);
    double pr = 100 * p;
    if (ASSERT_GIVES_UP_SY(pr < 101)) return CopyBounded("high", buf, bufsize);
    numformat_sy format = probpercentformat_bn;
    // Fewer than one significant digit cannot be written; the smallest shown keep one.
    auto sigdigits = [](int d) { return static_cast<int16_t>(std::max(d, 1)); };
    if (pr >= 1) {
        format.sigdigits = sigdigits(digits);
    } else if (pr >= 0.1) {
        format.sigdigits = sigdigits(digits - 1);
    } else if (pr == 0 || pr >= 0.001) {
        // A field one wider drops the leading zero, so ".050" keeps 4 characters.
        format.sigdigits = sigdigits(pr >= 0.01 ? digits - 1 : digits - 2);
        format.maxchars = 5;
        format.width = 5;
        char wide[8];
        const char* text = formatnum_sy(pr, wide, sizeof wide, format);
        return CopyBounded(std::strlen(text) == 5 ? text + 1 : text, buf, bufsize);
    } else {
        return CopyBounded(TOO_SMALL_TEXT, buf, bufsize);
    }
    return formatnum_sy(pr, buf, bufsize, format);
}
