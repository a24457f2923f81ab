// Opening SDL joystick 0 on first use and reading its axes and buttons as the joystick call does.
#include "platform/plat_joystick.h"

#include <SDL.h>


namespace {
// Answers a joystick query from the installed hook if there is one, otherwise from SDL joystick 0.
// The handle is opened by the first valid query and kept for later ones. When the stick has been
// detached, the next query closes the old handle and tries to open whatever is joystick 0 then, so
// replugging works without a restart.
PlatJoyHook gHook = nullptr;
SDL_Joystick* gStick = nullptr;
bool gTried = false;

// Opens SDL joystick 0 on first use; none attached is the ordinary case.
SDL_Joystick* Stick() {
    if (gStick && SDL_JoystickGetAttached(gStick)) return gStick;
    // SDL's joystick part is started once only; after a failure the check below keeps reporting no
    // stick.
    if (!gTried) {
        gTried = true;
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return nullptr;
    }
    if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return nullptr;
    SDL_JoystickUpdate();
    if (SDL_NumJoysticks() < 1) return nullptr;
    if (gStick) SDL_JoystickClose(gStick);
    gStick = SDL_JoystickOpen(0);
    return gStick;
}

uint32_t Axis(SDL_Joystick* j, int axis) {
    // An axis the stick lacks reads as centred. Real values shift from -32768..32767 to 0..65535,
    // so rest at 0 becomes 32768.
    if (axis >= SDL_JoystickNumAxes(j)) return 32767;
    return (uint32_t)(SDL_JoystickGetAxis(j, axis) + 32768);
}
}  // namespace

void PlatSetJoystickHook(PlatJoyHook hook) { gHook = hook; }

uint32_t PlatJoyGetPosEx(uint32_t id, JoyInfoEx* info) {
    if (gHook) return gHook(id, info);
    if (!info || info->size != sizeof(JoyInfoEx)) return JOYERR_PARMS;
    if (id != 0) return JOYERR_PARMS;
    SDL_Joystick* j = Stick();
    if (!j) return JOYERR_UNPLUGGED;
    SDL_JoystickUpdate();
    // Fields whose flag is not set keep the caller's values.
    uint32_t want = info->flags;
    if (want & JOY_RETURNX) info->xPos = Axis(j, 0);
    if (want & JOY_RETURNY) info->yPos = Axis(j, 1);
    if (want & JOY_RETURNBUTTONS) {
        uint32_t word = 0, n = 0;
        int count = SDL_JoystickNumButtons(j);
        // The button word has 32 bits, and shifting by 32 or more would be undefined.
        for (int b = 0; b < count && b < 32; b++)
            if (SDL_JoystickGetButton(j, b)) {
                word |= 1u << b;
                n++;
            }
        info->buttons = word;
        info->buttonNumber = n;
    }
    return JOYERR_NOERROR;
}
