// Key tables and keyboard state.
#include "Win_Face/FaceKeys.h"

#include "Platform/Queue.h"

#include <cstring>

using namespace platform;

// Binds face key codes to platform keys in both directions and answers which keys are held and
// what they type. A key's position in the bindings list is its face code, so FaceKeyDown_fc and
// ArrowKeyDirection_fc depend on that order. InitKeyTable_fc must run before FaceKeyDown_fc, which
// reads the table it fills; CharOfKey_fc and KeyboardChar_fc work on platform keys directly.
KeyCode FaceKeyToVK_fc[NUM_FACE_KEYS_fc];
uint8_t VKToFaceKey_fc[256];

void InitKeyTable_fc() {
    static const KeyCode bindings[NUM_FACE_KEYS_fc] = {
        key::None,  key::Esc,      key::Cancel, key::Enter, key::Shift,  key::Ctrl,    key::Alt,
        key::CapsLock, key::Left,  key::Right,  key::Up,    key::Down,   key::Home,    key::End,
        key::PageUp, key::PageDown, key::Help,  key::Delete, key::Pause, key::ScrollLock,
        key::F1, key::F1 + 1, key::F1 + 2, key::F1 + 3, key::F1 + 4, key::F1 + 5, key::F1 + 6,
        key::F1 + 7, key::F1 + 8, key::F1 + 9, key::F1 + 10, key::F12};
    std::memset(FaceKeyToVK_fc, 0, sizeof FaceKeyToVK_fc);
    std::memset(VKToFaceKey_fc, 0, sizeof VKToFaceKey_fc);
    std::memcpy(FaceKeyToVK_fc, bindings, sizeof bindings);
    // Inverts the list: Left stands at position 8, so its key's slot gets 8, while keys without a
    // binding keep the 0 from the memset.
    for (int code = 0; code < NUM_FACE_KEYS_fc; ++code) VKToFaceKey_fc[FaceKeyToVK_fc[code]] = static_cast<uint8_t>(code);
}

keystep_fc* ArrowKeyDirection_fc(keystep_fc* out, int32_t keycode) {
    switch (keycode) {
    case 8: *out = {-1, 0}; break;
    case 9: *out = {1, 0}; break;
    case 10: *out = {0, -1}; break;
    case 11: *out = {0, 1}; break;
    default: *out = {0, 0}; break;
    }
    return out;
}

bool FaceKeyDown_fc(int32_t facekey) {
    if (facekey <= 0 || facekey >= NUM_FACE_KEYS_fc) return false;
    return keyDownNow(FaceKeyToVK_fc[facekey]);
}

int CharOfKey_fc(KeyCode key, uint8_t mods, bool capslock) {
    bool letter = key >= 'A' && key <= 'Z';
    bool typed = letter || (key >= '0' && key <= '9') || key == key::Space || key == key::Enter ||
                 key == key::Tab || key == key::Backspace || key == key::Esc;
    if (!typed) return 0;
    if (!letter) return key;
    // Ctrl is tested before Shift and CapsLock, so they change nothing here: 'A' is 0x41, and 0x41
    // & 0x1F is 1.
    if (mods & CtrlMod) return key & 0x1F;
    bool upper = (mods & ShiftMod) != 0 || capslock;
    return upper ? key : key + ('a' - 'A');
}

int KeyboardChar_fc() {
    uint8_t mods = (keyDownNow(key::Shift) ? ShiftMod : 0) | (keyDownNow(key::Ctrl) ? CtrlMod : 0);
    // When several held keys type a character, the lowest key code wins.
    for (int vk = 0; vk < 256; ++vk) {
        KeyCode k = static_cast<KeyCode>(vk);
        if (!keyDownNow(k)) continue;
        if (int c = CharOfKey_fc(k, mods, keyDownNow(key::CapsLock))) return c;
    }
    return 0;
}
