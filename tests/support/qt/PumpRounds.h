// For Qt tests of windows and dialogs without the program's main loop: Qt delivers what is
// waiting, then our pump runs every message that came of it and the repaints due, as the
// program's loop does (the active dialog's keys included).
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

#include "Platform/Message.h"
#include "Platform/Queue.h"
#include "Platform/Window.h"
#include "Win_Face/FaceEvents.h"

inline void PumpRounds(int rounds = 5) {
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::Message m;
        while (platform::peekQueue(m, {}, platform::Msg::Created, platform::Msg::Call, false)) PumpMessage_fc();
        while (platform::firstDirtyWindow()) platform::pumpOne(platform::tickCount());
    }
}
