// Reading the bindings, the stick and the fixed keys into pad 0 and the key edges once a tick.
#include "core/keyboard.h"

#include "core/joystick.h"
#include "core/pads.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"

// Turns keys and stick into pad 0's raw input and into key edges, once per ReadControls call. The
// stick and its buttons come from gJoyInfo, so PollJoystick should run earlier in the tick or the
// readings are old.
KeyBinding gKeyBindings[kKeyBindings];
uint8_t gFKeyHeld[13];
uint8_t gFKeyPressed[13];
uint8_t gKeyDeleteHeld;
uint8_t gKeyDeletePressed;
uint8_t gKeyEnterHeld;
uint8_t gKeyEnterPressed;
uint8_t gEnterLock;
uint8_t gKeyEscapeHeld;
uint8_t gKeyEscapePressed;

namespace {
bool KeyDown(int vk) { return (PlatGetAsyncKeyState(vk) & 0x8000) != 0; }

// The mask keeps the shift within the 32 button bits.
bool BindingDown(int which) {
    const KeyBinding& b = gKeyBindings[which];
    if (b.isJoystick) return (gJoyInfo.buttons >> (b.key & 31) & 1) != 0;
    return KeyDown(b.key);
}

// Joystick deflection scaled to -79..79 about its centre; a centre of 0 gives rest.
int32_t JoyAxis(uint32_t pos, float centre) {
    // With a centre of 32767, a reading of 49150 gives 16383 * 79 / 32767 = 39.5, cut to 39, and a
    // reading of 0 gives -79.
    if (!gJoystickPresent || centre <= 0.0f) return 0;
    float v = ((float)pos - centre) * 79.0f / centre;
    // An off-centre reading can reach past full deflection; the stick never does.
    if (v > 79.0f) v = 79.0f;
    if (v < -79.0f) v = -79.0f;
    return (int32_t)v;
}

// pressed must be worked out before held is overwritten; it is 1 only on the first call that finds
// the key down.
void Edge(int vk, uint8_t* held, uint8_t* pressed) {
    bool down = KeyDown(vk);
    *pressed = down && !*held;
    *held = down;
}
}  // namespace

// A bound key overrides the analogue axis, and right wins if both directions are held.
int32_t StickX() {
    if (BindingDown(kBindStickRight)) return 79;
    if (BindingDown(kBindStickLeft)) return -79;
    return JoyAxis(gJoyInfo.xPos, gJoyCentreX);
}

// The axis is negated so that readings below the centre come out positive, like the up binding.
int32_t StickY() {
    if (BindingDown(kBindStickUp)) return 79;
    if (BindingDown(kBindStickDown)) return -79;
    return -JoyAxis(gJoyInfo.yPos, gJoyCentreY);
}

// Expects a single button bit: a combination of masks matches no case and gives false. L and Start
// are fixed to F12 and P.
bool ButtonDown(int, uint16_t mask) {
    switch (mask) {
        case kPadA: return BindingDown(kBindA);
        case kPadB: return BindingDown(kBindB);
        case kPadZ: return BindingDown(kBindZ);
        case kPadR: return BindingDown(kBindR);
        case kPadCUp: return BindingDown(kBindCUp);
        case kPadCDown: return BindingDown(kBindCDown);
        case kPadCLeft: return BindingDown(kBindCLeft);
        case kPadCRight: return BindingDown(kBindCRight);
        case kPadL: return KeyDown(VK_Fn(12));
        case kPadStart: return KeyDown('P');
        default: return false;
    }
}

bool AnyKeyDown() {
    for (int vk = 0; vk < 255; vk++)
        if (KeyDown(vk)) return true;
    return gJoyInfo.buttons != 0;
}

void ReadControls() {
    for (int n = 1; n <= 12; n++) Edge(VK_Fn(n), &gFKeyHeld[n], &gFKeyPressed[n]);
    Edge(VK_DELETE, &gKeyDeleteHeld, &gKeyDeletePressed);
    Edge(VK_ESCAPE, &gKeyEscapeHeld, &gKeyEscapePressed);
    // While gEnterLock is set, a held Enter reports nothing. Letting the key go clears the lock,
    // so the next press counts again.
    if (!KeyDown(VK_RETURN)) {
        gEnterLock = gKeyEnterPressed = gKeyEnterHeld = 0;
    } else if (gEnterLock) {
        gKeyEnterPressed = gKeyEnterHeld = 0;
    } else {
        gKeyEnterPressed = !gKeyEnterHeld;
        gKeyEnterHeld = 1;
    }

    // Rebuilt from nothing each time, so a released button drops out. The stick values lie within
    // -79..79 and fit int8_t.
    ControllerPad& raw = gPadInput[0];
    raw.buttons = 0;
    raw.stickX = (int8_t)StickX();
    raw.stickY = (int8_t)StickY();
    for (uint16_t mask : gPadButtonMasks)
        if (ButtonDown(0, mask)) raw.buttons |= mask;
    if (gDemoMode == 2)
        UpdatePad(0);
    else
        ReadPad(0);
}
