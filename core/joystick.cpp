// Testing for joystick 0 (the answer logged), averaging its centre, and reading it each tick.
#include "core/joystick.h"

#include <cstring>

#include "core/log.h"

// Tests for joystick 0 with a trial read, averages twenty reads to find its rest position, and
// then refreshes gJoyInfo on each PollJoystick. InitJoystick only returns its answer, so its
// caller has to store it in gJoystickPresent.
JoyInfoEx gJoyInfo;
float gJoyCentreX = 0.0f;
float gJoyCentreY = 0.0f;
uint8_t gJoystickPresent = 0;

// On any error the centres keep their earlier values and 0 is returned.
uint8_t InitJoystick() {
    memset(&gJoyInfo, 0, sizeof gJoyInfo);
    gJoyInfo.size = sizeof gJoyInfo;
    uint32_t rc = PlatJoyGetPosEx(0, &gJoyInfo);
    DebugPrintf("Joystick test - ");
    switch (rc) {
        case JOYERR_NOERROR: break;
        case MMSYSERR_BADDEVICEID: DebugPrintf("MMSYSERR_BADDEVICEID \n"); return 0;
        case MMSYSERR_NODRIVER: DebugPrintf("MMSYSERR_NODRIVER \n"); return 0;
        case MMSYSERR_INVALPARAM: DebugPrintf("MMSYSERR_INVALPARAM \n"); return 0;
        case JOYERR_PARMS: DebugPrintf("JOYERR_PARMS\n"); return 0;
        case JOYERR_NOCANDO: DebugPrintf("JOYERR_NOCANDO \n"); return 0;
        case JOYERR_UNPLUGGED: DebugPrintf("JOYERR_UNPLUGGED \n"); return 0;
        default: DebugPrintf("eh?[%d]\n", (int)rc); return 0;
    }
    DebugPrintf("Joystick Detected \n");
    gJoyCentreX = 0.0f;
    gJoyCentreY = 0.0f;
    for (int i = 0; i < 20; i++) {
        // Set again on each pass because the flags are tested after the call, and an axis is added
        // only if its bit is still there.
        gJoyInfo.flags = JOY_RETURNX | JOY_RETURNY;
        PlatJoyGetPosEx(0, &gJoyInfo);
        if (gJoyInfo.flags & JOY_RETURNX) gJoyCentreX += (float)gJoyInfo.xPos;
        if (gJoyInfo.flags & JOY_RETURNY) gJoyCentreY += (float)gJoyInfo.yPos;
    }
    // Twenty readings of 32767 add up to 655340 and give a centre of 32767.
    gJoyCentreX /= 20.0f;
    gJoyCentreY /= 20.0f;
    // A centre of 0 cannot scale the stick; that axis then stays at rest.
    if (gJoyCentreX <= 0.0f || gJoyCentreY <= 0.0f)
        DebugPrintf("Joystick centre at %.1f, %.1f: an axis at 0 is not used", gJoyCentreX, gJoyCentreY);
    return 1;
}

void PollJoystick() {
    gJoyInfo.size = sizeof gJoyInfo;
    gJoyInfo.flags = JOY_RETURNALL;
    PlatJoyGetPosEx(0, &gJoyInfo);
}
