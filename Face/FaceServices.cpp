// Stand-ins of the later face services: no windows, no menus, nobody to answer numbers.

#include "Face/FaceServices.h"

#include <cstdarg>
#include <cstdio>

#include "Basic/Memory.h"
#include "Basic/Strings.h"

namespace {
constexpr size_t MAX_WAIT_MESSAGE = 1028;
}  // namespace

texteditor_fc* NewTextEditor_fc(bool, bool, const void*) { return nullptr; }
void SetMenuBar_fc(int32_t) {}
void AfterCommandHook_fc() {}

bool AskNumber_fc(double*, int32_t*, double, double, bool, const char*, ...) { return false; }

wait_fc* WaitF_fc(wait_fc* wait, const char* fmt, ...) {
    if (!wait) return nullptr;
    char text[MAX_WAIT_MESSAGE];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    wait->message = newstr_ut(text);
    return wait;
}

bool WaitProgress_fc(wait_fc*, double, double) { return false; }

void EndWait_fc(wait_fc* wait) {
    if (!wait) return;
    freemem_ut(wait->message);
    wait->message = nullptr;
}
