// Controller pads: reading them each tick, and playing back recorded demo input.
#include "core/pads.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/transitions.h"
#include "platform/plat_path.h"

// The order matches the kBut indices in pads.h, since ReadButton uses one index for the mask and
// for the per-button arrays. Reorder both or neither.
const uint16_t gPadButtonMasks[kPadButtons] = {kPadA,     kPadB,      kPadZ,     kPadStart, kPadL,
                                               kPadR,     kPadDLeft,  kPadDRight, kPadDUp,  kPadDDown,
                                               kPadCLeft, kPadCRight, kPadCUp,   kPadCDown};

ControllerPad gPadInput[kPads];
Pad gPads[kPads];
int8_t gActivePad = 0;
uint8_t gControllerConnected = 0;
// A record is a change tick, then pairs of button mask and next change tick, up to kDemoEnd. The
// words 10, 0x8000, 25, 0, 0xFFFF hold A from tick 10 to tick 24 and then end.
uint16_t* gDemoBuffer = nullptr;
uint32_t gDemoWords = 0;
uint32_t gDemoCursor = 0;

void (*gRequestStateHook)(int code, int freeze, int completed) = nullptr;

uint32_t gPlayerControlLock = 0;

namespace {
constexpr uint16_t kDemoEnd = 0xFFFF;
uint16_t gDemoNextChange = 0;
uint16_t gDemoMask = 0;
int32_t gDemoEndCountdown = 0;
int64_t gDemoLastTick = -1;

bool ValidPad(int pad) {
    if (pad >= 0 && pad < kPads) return true;
    DebugPrintf("Pad %d does not exist", pad);
    return false;
}

// Clamps to 79 either way, then takes 5 off, so motion starts gently at the edge of the zone: 5
// gives 0, 6 gives 1, and 79 or more gives 74.
int16_t DeadZone(int raw) {
    if (raw > 79) raw = 79;
    if (raw < -79) raw = -79;
    if (raw > -6 && raw < 6) return 0;
    return (int16_t)(raw > 0 ? raw - 5 : raw + 5);
}

// A latched button reads as up until the raw bit clears, which also clears the latch; the next
// push then counts. pressed lasts a single tick, the one where held turns on.
void ReadButton(Pad* p, int i, uint16_t raw) {
    p->prevHeld[i] = p->held[i];
    p->pressed[i] = 0;
    p->held[i] = 0;
    if (raw & gPadButtonMasks[i]) {
        if (!p->latch[i]) p->held[i] = 1;
    } else {
        p->latch[i] = 0;
    }
    if (p->held[i] && !p->prevHeld[i]) p->pressed[i] = 1;
}

// Needs ReadButton to have run first this tick. The change tick itself counts as 0, so a button
// held for three ticks leaves 2 in lastStateTicks when it is let go.
void CountButton(Pad* p, int i) {
    if (p->held[i] != p->prevHeld[i]) {
        p->lastStateTicks[i] = p->stateTicks[i];
        p->stateTicks[i] = 0;
    } else {
        p->stateTicks[i]++;
    }
    if (p->pressed[i])
        p->ticksSincePress[i] = 0;
    else
        p->ticksSincePress[i]++;
}

// Steps 4 to 7 of reading a pad: angles, buttons, the d-pad as a stick, magnitude and angle.
void ReadPadRest(int pad, bool dpadOnActiveOnly) {
    Pad* p = &gPads[pad];
    // Shifted from the oldest end, so that no angle is overwritten before it has moved on.
    p->prevAngles[2] = p->prevAngles[1];
    p->prevAngles[1] = p->prevAngles[0];
    p->prevAngles[0] = p->angle;
    uint16_t raw = gPadInput[pad].buttons;
    for (int i = 0; i < kPadButtons; i++) {
        ReadButton(p, i, raw);
        CountButton(p, i);
    }
    // The d-pad stands in only for a stick at rest. Up wins over down and left over right; a
    // diagonal gives a magnitude of about 111.7, beyond the 79 of one direction.
    if ((!dpadOnActiveOnly || pad == gActivePad) && p->stickX == 0 && p->stickY == 0) {
        if (p->held[kButDUp])
            p->stickY = 79;
        else if (p->held[kButDDown])
            p->stickY = -79;
        if (p->held[kButDLeft])
            p->stickX = -79;
        else if (p->held[kButDRight])
            p->stickX = 79;
    }
    p->magnitude = (float)sqrt((double)(p->stickX * p->stickX + p->stickY * p->stickY));
    // x goes first to atan2, which puts 0 at stick up and pi / 2 at right.
    if (p->magnitude > 0.0f) p->angle = WrapAngle((float)atan2((double)p->stickX, (double)p->stickY));
}

// The four levels listed stay playable under the lock unless a cameo is running. Pads other than
// the active one are not locked.
bool ControlLocked(int pad) {
    if (gGameState == GS_PLAY_SKIPPABLE || gTipOpen || gPauseMenuOpen.load() || !gPlayerControlLock || pad != gActivePad)
        return false;
    bool freeLevel = gLevel == kLevelCarnivalBonus || gLevel == kLevelSpaceBoss2 || gLevel == kLevelFlyThrough ||
                     gLevel == kLevelFlyThrough2;
    return !(gCameoRunning == 0 && freeLevel);
}
}  // namespace

int8_t InitPads() {
    for (Pad& p : gPads) {
        // A high starting count keeps a button that was never pressed from looking freshly
        // pressed.
        for (uint32_t& t : p.ticksSincePress) t = 999999;
        p.connected = 1;
    }
    gControllerConnected = 1;
    return 0;
}

void ReadPad(int pad) {
    if (!ValidPad(pad)) return;
    Pad* p = &gPads[pad];
    p->prevMagnitudes[1] = p->prevMagnitudes[0];
    p->prevMagnitudes[0] = p->magnitude;
    // A locked tick skips ReadPadRest, so the angle and the tick counters stand still. Because
    // held is cleared here, a button still down when the lock ends counts as a new press, unless
    // it is latched.
    if (ControlLocked(pad)) {
        p->stickX = p->stickY = 0;
        p->magnitude = 0.0f;
        for (int i = 0; i < kPadButtons; i++) {
            p->prevHeld[i] = p->held[i];
            p->pressed[i] = 0;
            p->held[i] = 0;
        }
        // Start still reads, so the pause menu opens while control is held off.
        uint16_t raw = gPadInput[pad].buttons;
        if (raw & kPadStart) {
            if (!p->latch[kButStart]) p->held[kButStart] = 1;
        } else {
            p->latch[kButStart] = 0;
        }
        if (p->held[kButStart] && !p->prevHeld[kButStart]) p->pressed[kButStart] = 1;
        return;
    }
    p->stickX = DeadZone(gPadInput[pad].stickX);
    p->stickY = DeadZone(gPadInput[pad].stickY);
    ReadPadRest(pad, true);
}

void StopDemo() {
    if (gDemoBuffer) Jfree(&gDemoBuffer);
    gDemoBuffer = nullptr;
    gDemoWords = 0;
    gDemoCursor = 0;
    gDemoMode = 0;
    // With the end marker here and an empty mask, no recorded change or button outlives the
    // record.
    gDemoNextChange = kDemoEnd;
    gDemoMask = 0;
    gDemoEndCountdown = 0;
}

void UpdatePad(int pad) {
    if (!ValidPad(pad)) return;
    if (!IsInGame()) {
        ReadPad(pad);
        return;
    }
    // Until tick 9 the record is rewound and its first change tick loaded, and no pad state is
    // updated.
    if (gFrameCount < 9) {
        if (gDemoBuffer && gDemoWords > 0) {
            gDemoCursor = 0;
            gDemoNextChange = gDemoBuffer[gDemoCursor++];
        }
        gDemoLastTick = -1;
        return;
    }
    // One tick may pass only once: a repeat would shorten the end countdown and wipe the pressed
    // flags. The stored tick is shared by the pads, so a second call returns here even for another
    // pad.
    if ((int64_t)gFrameCount == gDemoLastTick) return;
    gDemoLastTick = gFrameCount;

    bool playing = gDemoMode == 2;
    // The real buttons must be taken now, before the recorded mask overwrites gPadInput below.
    uint16_t live = gPadInput[gActivePad >= 0 && gActivePad < kPads ? gActivePad : 0].buttons;
    // A real press leaves the demo only once both fades are at zero, and not on
    // kLevelSpaceBetween.
    if (playing && gControllerConnected && gLevel != kLevelSpaceBetween && gFadeLevel == 0 && gFade2Level == 0 &&
        ((live & (kPadA | kPadB | kPadStart)) || gKeyEnterPressed || gKeyEscapePressed)) {
        if (gRequestStateHook) gRequestStateHook(TR_TO_MENU, 1, 0);
        StopDemo();
        // playing was copied from gDemoMode before StopDemo, so it has to be cleared too, or the
        // countdown below would start.
        playing = false;
    }
    if (playing && gDemoBuffer) {
        // Change ticks have 16 bits, so only the low half of gFrameCount is compared. The marker
        // test keeps tick 65535 from matching kDemoEnd.
        if ((int16_t)gFrameCount == (int16_t)gDemoNextChange && gDemoNextChange != kDemoEnd) {
            // The record was checked on load: a change tick is always followed by a pair.
            if (gDemoCursor + 1 < gDemoWords) {
                gDemoMask = gDemoBuffer[gDemoCursor];
                gDemoNextChange = gDemoBuffer[gDemoCursor + 1];
                gDemoCursor += 2;
            } else {
                gDemoNextChange = kDemoEnd;
            }
        }
        // The countdown already drops on the tick that sets it, so the request goes out 19 ticks
        // later.
        if (gDemoNextChange == kDemoEnd && gDemoEndCountdown == 0) gDemoEndCountdown = 20;
        if (gLevel == kLevelAtlantis1 && gFrameCount == 676 && gDemoEndCountdown == 0) gDemoEndCountdown = 20;
    } else if (playing && gLevel == kLevelSpaceBetween && gDemoEndCountdown == 0) {
        // Only its record's end ends the ride, and nothing skips it: without one the ride
        // goes on at once, as an ended one does, rather than holding the player for ever.
        gDemoEndCountdown = 20;
    }
    if (playing && gDemoEndCountdown > 0 && --gDemoEndCountdown == 0) {
        if (gRequestStateHook) gRequestStateHook(gLevel == kLevelSpaceBetween ? TR_NEXT_LEVEL : TR_TO_MENU, 1, 0);
        StopDemo();
        return;
    }
    // The mask goes in as raw input, so recorded buttons get the same latches and counters as real
    // ones. With the sticks at zero, the d-pad bits do the steering.
    gPadInput[pad].buttons = gDemoMask;
    gPadInput[pad].stickX = gPadInput[pad].stickY = 0;
    gPads[pad].stickX = gPads[pad].stickY = 0;
    ReadPadRest(pad, false);
}

// An index that names no pad is logged, and the Enter key alone then decides.
bool AnyButtonHeld(int8_t pad) {
    if (!ValidPad(pad)) return gKeyEnterHeld != 0;
    const Pad& p = gPads[pad];
    return p.held[kButA] || p.held[kButB] || p.held[kButStart] || gKeyEnterHeld;
}

bool AnyButtonPressed(int8_t pad) {
    if (!ValidPad(pad)) return gKeyEnterPressed != 0;
    const Pad& p = gPads[pad];
    return p.pressed[kButA] || p.pressed[kButB] || p.pressed[kButStart] || gKeyEnterPressed;
}

// A 0xFFFF in an odd word is a mask and does not count: 10, 0xFFFF, 25 is refused, as is an empty
// record.
bool CheckRecording(const uint16_t* words, uint32_t count) {
    // Change ticks sit at the even words; each one but the end marker is followed by a mask.
    for (uint32_t i = 0; i < count; i += 2)
        if (words[i] == kDemoEnd) return true;
    DebugPrintf("Demo record has no end marker in its %u words, refused", (unsigned)count);
    return false;
}

// The caller owns the returned block and has to store it in gDemoBuffer itself; only gDemoWords is
// set here, and it stays 0 on failure.
uint16_t* LoadRecording(const char* levelName) {
    gDemoWords = 0;
    char path[300];
    int n = snprintf(path, sizeof path, "%sdata\\records\\%s.moo", gInstallDir, levelName ? levelName : "");
    if (n < 0 || (size_t)n >= sizeof path) {
        DebugPrintf("Could not open file %s", path);
        return nullptr;
    }
    // Only the last space of the file name changes, so "a b c" becomes "a b_c". Stopping at the
    // backslash leaves spaces in the folders alone.
    for (int i = n - 1; i >= 0 && path[i] != '\\'; i--)
        if (path[i] == ' ') {
            path[i] = '_';
            break;
        }
    FILE* f = PlatFopen(path, "rb");
    if (!f) {
        DebugPrintf("Could not open file %s", path);
        return nullptr;
    }
    uint8_t head[4];
    long fileSize = -1;
    if (fseek(f, 0, SEEK_END) == 0) fileSize = ftell(f);
    fseek(f, 0, SEEK_SET);
    if (fileSize < 4 || fread(head, 1, 4, f) != 4) {
        DebugPrintf("Demo record %s is too short, refused", path);
        fclose(f);
        return nullptr;
    }
    uint32_t length = (uint32_t)head[0] << 24 | (uint32_t)head[1] << 16 | (uint32_t)head[2] << 8 | head[3];
    // fileSize is at least 4 here, so the subtraction cannot wrap. Odd lengths would split a word,
    // and the upper limit keeps the cast to int32_t positive.
    if (length == 0 || length > (uint64_t)fileSize - 4 || (length & 1) || length > 0x7FFFFFF0u) {
        DebugPrintf("Demo record %s: length %u does not fit its %ld bytes, refused", path, (unsigned)length,
                    fileSize);
        fclose(f);
        return nullptr;
    }
    uint16_t* block = static_cast<uint16_t*>(Jalloc((int32_t)length, 0, "RecData"));
    if (!block) {
        fclose(f);
        return nullptr;
    }
    uint8_t* bytes = reinterpret_cast<uint8_t*>(block);
    size_t got = fread(bytes, 1, length, f);
    fclose(f);
    uint32_t count = length / 2;
    // Swaps from big-endian in place: word i covers just the two bytes it is built from, and both
    // are read before it is stored.
    for (uint32_t i = 0; i < count; i++) block[i] = (uint16_t)(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    if (got != length || !CheckRecording(block, count)) {
        if (got != length) DebugPrintf("Demo record %s could not be read, refused", path);
        Jfree(&block);
        return nullptr;
    }
    gDemoWords = count;
    return block;
}
