// The runner's stand-in.
#include "Tarvek/app/CommandRunner.h"

#include "Platform/Queue.h"
#include "Win_Face/FaceEvents.h"
#include "Win_Face/FaceState.h"

namespace {
constexpr int32_t EXIT_COMMAND = 295;
}

// A null event or a missing frame is passed over. The frame's own CloseAsked handling decides
// whether it really closes.
int32_t DoUserCommand_fc(event_fc* ev) {
    if (ev && ev->kind == EXIT_COMMAND && hwndFrame__fc)
        platform::sendTo(hwndFrame__fc, platform::Message{{}, platform::Msg::CloseAsked, {}, 0, {}});
    return 1;
}
