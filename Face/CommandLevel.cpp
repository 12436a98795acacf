// The command nesting level and the warning sound at the end of an outermost command.

#include "Face/CommandLevel.h"

#include "Basic/Error.h"
#include "Face/FaceServices.h"
#include "Face/Messages.h"
#include "Face/Sound.h"

int32_t UserCommandLevel_pz = 0;

void EnterUserCommand_fc() {
    if (UserCommandLevel_pz++ == 0) MessageBeepCount_fc = 0;
}

void LeaveUserCommand_fc() {
    if (ASSERT_GIVES_UP_SY(UserCommandLevel_pz > 0)) return;
    if (UserCommandLevel_pz == 1) {
        AfterCommandHook_fc();
        if (MessageBeepCount_fc > SOUNDED_ONE_BY_ONE_fc) WarningBeep_fc();
    }
    --UserCommandLevel_pz;
}
