// Few documents at once, and only while one Exit or Close All runs: a list is all a look-up needs.
#include "Win_Face/ClosingAgreed.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<const void*>& agreed() {
    static std::vector<const void*> documents;
    return documents;
}
} // namespace

void AgreeToClose_fc(const void* document) { agreed().push_back(document); }

bool ClosingAgreed_fc(const void* document) {
    return std::find(agreed().begin(), agreed().end(), document) != agreed().end();
}

void ForgetClosingAgreed_fc() { agreed().clear(); }
