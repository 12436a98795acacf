// The face's 32 key codes and their binding to the platform's keys, both ways, and the
// keyboard questions long operations and text-mode answers ask.
#pragma once

#include "Platform/Message.h"

#include <cstdint>

constexpr int NUM_FACE_KEYS_fc = 32;
extern platform::KeyCode FaceKeyToVK_fc[NUM_FACE_KEYS_fc];
extern uint8_t VKToFaceKey_fc[256];

// Clears both tables and binds the 32 face keys.
void InitKeyTable_fc();

struct keystep_fc {
    int32_t dx, dy;
};
// The unit step of an arrow key (8 Left, 9 Right, 10 Up, 11 Down); (0, 0) for any other.
keystep_fc* ArrowKeyDirection_fc(keystep_fc* out, int32_t keycode);

// True while the face key is held.
bool FaceKeyDown_fc(int32_t facekey);
// The character a key types with these modifiers, 0 for none. With Ctrl a letter gives its
// control code (1 for A, whatever the case).
int CharOfKey_fc(platform::KeyCode key, uint8_t mods, bool capslock);
// The character of the first held key that types one, 0 when none is held.
int KeyboardChar_fc();
