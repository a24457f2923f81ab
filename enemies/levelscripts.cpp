// The level-logic step: the routine of each level that has one, the carnival gallery's counter,
// and the level clock with the time trial's three-two-one start and the time-out.
#include "enemies/levelscripts.h"

#include <cstdio>

#include "audio/sound.h"
#include "core/config.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "enemies/bonusrules.h"
#include "enemies/carnivalboss.h"
#include "enemies/enemies.h"
#include "enemies/fearboss.h"
#include "enemies/flyingrobot.h"
#include "enemies/prehistboss.h"
#include "enemies/shrinkingboss.h"
#include "enemies/smallscripts.h"
#include "enemies/threepartboss.h"
#include "enemies/walkingrobot.h"
#include "player/hand.h"
#include "render/text.h"
#include "world/platforms.h"

// Drives the level routines and the level clock from one entry, UpdateLevelSpecials. The level's
// routine runs first unless the game is paused, then StartClock sets the clock's globals and
// RunClock counts, draws and finally asks for the way out through gRequestStateHook. Time is read
// off gFrameCount: a clock second passes on multiples of gLevelClockPeriod, and the start
// countdown lasts gLevelClockMode periods. StartClock has to run before RunClock in the same tick,
// because the time-trial value it sets still has one second to lose there.
int16_t gLevelTimeLeft = -1;
int16_t gLevelClockMode = 4;
int16_t gLevelClockPeriod = 20;
int16_t gLevelClockStart = -1;
float gLevelClockPulse = 0.0f;
int16_t gLevelClockStopped = 0;
int16_t gLevelTimeOut = 0;
ScreenBitmap gClockBitmap;
uint32_t gRobotShield = 0;
uint8_t gWalkingRobotBeaten = 0;

// A null entry is skipped by RunLevelRoutine. An entry for a level with its own case there is not
// called, except for kLevelSpaceBoss2.
void (*gUpperLevelRoutines[kLevelCount])() = {};

NmeRecord* ArenaBoss(const char* arena) {
    static uint8_t sWarned = 0;
    // The static outlives the level, so the first tick clears it and the next level can log again.
    if (gFrameCount == 0) sWarned = 0;
    if (gNmeCount >= 1) return &gNmeArray[0];
    if (!sWarned) DebugPrintf("%s: the level has no enemy 0, the arena waits\n", arena);
    sWarned = 1;
    return nullptr;
}
uint16_t (*gLevelBestTimeHook)(uint8_t level) = nullptr;
bool (*gBossExitRunningHook)() = nullptr;
void (*gLevelExitHook)(Platform* exit, int code) = nullptr;

namespace {

const char* const kStartTexts[7] = {"GO!", "PARTEZ!", "GO!", "VIA!", "GAAN!", "\xA1YA!", "STARTA!"};
const char* const kTimeUpTexts[7] = {"TIME UP", "TEMPS ECOULE", "ZEIT-AUS", "TIME UP", "TIJD VOORBIJ", "FIN TIEMPO", "TID UTE"};

// An index outside 0 to 6 falls back to entry 0 instead of reading past the table.
const char* InLanguage(const char* const texts[7]) { return texts[gLanguage >= 0 && gLanguage < 7 ? gLanguage : 0]; }

// The level's own time limit in seconds; -1 none.
int16_t LevelLimit(uint8_t level) { return level < kLevelCount ? (int16_t)gLevelTable[level].timeLimit : (int16_t)-1; }

// Level 15: the hand waits out the opening camera sequence, and the gate by the start stands
// open while the hand is inside its box.
void Carnival1Script() {
    // Done before the gate is looked up, so the hand is held even when platform 8 is absent.
    if (gCameoRunning && gHand.stats) gHand.stats->handState = HS_HOLD_BALL;
    Platform* gate = FindPlatform(8);
    if (!gate) return;
    // Lower bounds count as inside and upper ones do not: x = 326 opens the gate, x = 372 does
    // not.
    const Vec3& p = gHand.position;
    const bool inside = p.x >= 326.0f && p.x < 326.0f + 46.0f && p.y >= 108.0f && p.y < 108.0f + 90.0f &&
                        p.z >= 913.0f && p.z < 913.0f + 80.0f;
    if (inside) gate->flags |= kPlatHidden;
    else gate->flags &= ~kPlatHidden;
}

void RunLevelRoutine() {
    switch (gLevel) {
        case kLevelAtlantisBoss: ThreePartBossLevel(); break;
        case kLevelAtlantisBonus: AtlantisBonusRules(); break;
        case kLevelCarnival1: Carnival1Script(); break;
        case kLevelCarnivalBoss: CarnivalBossScript(); break;
        case kLevelCarnivalBonus: CarnivalGalleryRules(); break;
        case kLevelPiratesBoss:
            ShrinkingBossLevel();
            PiratesBossScript();
            break;
        case kLevelPiratesBonus: PiratesBonusScript(); break;
        case kLevelPrehistBoss: PrehistBossScript(); break;
        case kLevelPrehistBonus: PrehistBonusRules(); break;
        case kLevelFearBoss: FearBossScript(); break;
        case kLevelFearBonus: FearBonusRules(); break;
        case kLevelSpaceBetween: BetweenBossesScript(); break;
        case kLevelSpaceBoss1: WalkingRobotLevel(); break;
        case kLevelWayroom: WayroomScript(); break;
        case kLevelSpaceBoss2:
            FlyingRobotLevel();
            if (gUpperLevelRoutines[gLevel]) gUpperLevelRoutines[gLevel]();
            break;
        default:
            if (gLevel < kLevelCount && gUpperLevelRoutines[gLevel]) gUpperLevelRoutines[gLevel]();
            break;
    }
}

// The list is circular and ends back at its head; a null link ends the walk too and gives false.
bool ScreenBitmapListed(const ScreenBitmap* bitmap) {
    const ScreenBitmap* head = &gScreenBitmaps.head;
    for (const ScreenBitmap* b = head->next; b && b != head; b = b->next)
        if (b == bitmap) return true;
    return false;
}

// RunClock asks again each tick, so the hold ends by itself once the lift stops or the hand steps
// off it. Without platform 119 nothing is held.
bool ClockHeld() {
    if (gLevel == kLevelAtlantis3) {
        Platform* lift = FindPlatform(119);
        return lift && gHand.col && gHand.col->platformNow == lift && lift->actor.speed != 0.0f;
    }
    return gLevel == kLevelCarnivalBonus && gCarnivalTargets == kCarnivalTargetCount;
}

void PrintClock(int16_t y, float scale, uint8_t alpha, int32_t seconds) {
    char text[16];
    if (seconds < 0) seconds = 0;
    // 125 seconds print as 2:05.
    snprintf(text, sizeof text, "%d:%02d", (int)(seconds / 60), (int)(seconds % 60));
    PrintText(160, y, -1, -1, -1, (int8_t)alpha, scale, scale, 1, text, true, false);
}

void PrintNumber(int16_t y, float scale, uint8_t alpha, int32_t n) {
    char text[16];
    snprintf(text, sizeof text, "%d", (int)n);
    PrintText(160, y, -1, -1, -1, (int8_t)alpha, scale, scale, 1, text, true, false);
}

// The clock's start on the level's first tick, and its first value when the start countdown
// (if any) is over.
void StartClock() {
    const uint8_t level = gLevel;
    const int32_t f = (int32_t)gFrameCount;
    if (f == 0) {
        gLevelTimeLeft = LevelLimit(level);
        gLevelTimeOut = 0;
        gLevelClockPeriod = 20;
        gLevelClockPulse = 0.0f;
        // A hold left by the last level would keep this one's time from counting.
        gLevelClockStopped = 0;
        if (LevelHasTimeTrialStart(level)) {
            // Four periods of 20 ticks make an 80-tick countdown, in which the 4 below drops to 1
            // by tick 60.
            gLevelClockMode = 4;
            gLevelTimeLeft = 4;
        } else {
            // An untimed level counts its time from its first tick, whatever the last level left.
            gLevelClockMode = 0;
        }
    }
    // With mode 0 this passes on tick 0, straight after the block above; with mode 4 it waits for
    // tick 80.
    if (f != gLevelClockMode * gLevelClockPeriod) return;
    gLevelTimeLeft = LevelLimit(level);
    if (LevelHasTimeTrialStart(level)) {
        int32_t best = gLevelBestTimeHook ? gLevelBestTimeHook(level) : 0;
        // RunClock takes a second off on this same tick, so a best of 45 is set as 46 and first
        // shown as 0:45. The cut keeps the sum inside int16_t.
        gLevelTimeLeft = (int16_t)(best >= kLongestClock ? kLongestClock : best + 1);
    }
    if (gLevelTimeLeft != -1) {
        // The list was emptied with the last level: a face left linked from then is not listed now.
        if (!ScreenBitmapListed(&gClockBitmap)) gClockBitmap.next = gClockBitmap.prev = nullptr;
        CreateScreenBitmap(&gClockBitmap, "clock.bmp", 160, 30, 2, 1);
    }
    gLevelClockStart = gLevelTimeLeft;
}

void RunClock() {
    const int32_t f = (int32_t)gFrameCount;
    const int32_t countdownEnd = gLevelClockMode * gLevelClockPeriod;
    const bool counting = gLevelClockMode != 0 && f <= countdownEnd;

    gLevelClockStopped = ClockHeld() ? 1 : 0;

    const bool bossExit = gBossExitRunningHook && gBossExitRunningHook();
    // Tick 0 is a multiple of the period too and must not cost a second; the period test guards
    // the remainder against a zero divisor. Seconds fall on fixed ticks, so a hold over tick 40
    // alone spares a whole second, while one from 41 to 59 spares nothing.
    if (!gLevelClockStopped && !gPauseMenuOpen && !gPaused && f != 0 && gLevelClockPeriod > 0 &&
        f % gLevelClockPeriod == 0 && !gHandTransitionsFrozen && !bossExit && gLevelTimeLeft > 0) {
        if (counting) PlaySfx(kCountdownSample, 200, 128, 128);
        else PlaySfx(kClockTickSample, 140, 128, f % (2 * gLevelClockPeriod) == 0 ? 110 : 130);
        gLevelTimeLeft--;
        gLevelClockPulse = 10.0f;
        if (gLevelTimeLeft == 0 && f >= countdownEnd) {
            // gPaused rests the level routine and, through the test above, stops the counting; the
            // time-out still runs down at the end of this function.
            gPaused = 1;
            gLevelTimeOut = kTimeOutTicks;
        }
    }

    if (gLevelClockPulse != 0.0f) {
        const float p = gLevelClockPulse;
        // As the pulse goes from 10 to 1, alpha falls from 230 to 5 and the size grows from 2.0 to
        // 3.8.
        const uint8_t a = (uint8_t)(int32_t)(255.0f - (11.0f - p) * 25.0f);
        const float grow = ((10.0f - p) / 10.0f + 1.0f) * 2.0f;
        if (f < countdownEnd - 1) {
            PrintNumber(110, grow, a, gLevelTimeLeft);
        } else {
            if (gLevelClockMode != 0 && f <= countdownEnd + 15)
                PrintText(160, 110, -1, -1, -1, (int8_t)a, grow, grow, 1, ClockStartText(), true, false);
            // The second just spent floats from y 50 up to 14 as it fades. The clock's first
            // second is left out.
            if (gLevelTimeLeft != gLevelClockStart - 1)
                PrintClock((int16_t)(50.0f - (10.0f - p) * 4.0f), (10.0f - p) / 10.0f + 0.8f, a, gLevelTimeLeft + 1);
        }
        gLevelClockPulse = p - 1.0f;
    }

    if (f >= countdownEnd) {
        PrintClock(50, 0.8f, 255, gLevelTimeLeft);
    } else {
        LockPlayerControl(2);
        // The still number is one below the counter: 4 shows as 3, and at 1, from tick 60, the
        // start text takes its place.
        if (gLevelTimeLeft == 1) PrintText(160, 110, -1, -1, -1, -1, 2.0f, 2.0f, 1, ClockStartText(), true, false);
        else PrintNumber(110, 2.0f, 255, gLevelTimeLeft - 1);
    }

    if (gLevelTimeLeft == 0 && f >= countdownEnd) {
        const int32_t jingle = 4 * gWorld + 30;
        // The test keeps the track from being set again each tick. World 2 gives track 38.
        if (gCurrentSong != jingle) SetMusicTrack(jingle);
        // The text starts at size 0.1 with 60 ticks left and is full size at 51.
        float s = (61.0f - (float)gLevelTimeOut) / 10.0f;
        if (s > 1.0f) s = 1.0f;
        PrintText(160, 120, -1, -1, -1, -1, s, s, 1, ClockTimeUpText(), true, false);
    }

    // The request goes out once, on the tick the count reaches 0.
    if (gLevelTimeOut != 0 && --gLevelTimeOut == 0 && gRequestStateHook)
        gRequestStateHook(CurrentSlot()->difficulty == kTimeTrial ? TR_TIME_UP : TR_LIFE_LOST, 0, 0);
}

}  // namespace

const char* ClockStartText() { return InLanguage(kStartTexts); }
const char* ClockTimeUpText() { return InLanguage(kTimeUpTexts); }

bool LevelHasTimeTrialStart(uint8_t level) {
    // A level with a limit of its own keeps that limit in a time trial and gets no countdown.
    return LevelLimit(level) == -1 && CurrentSlot()->difficulty == kTimeTrial && gWorld != 0 && level < kLevelIntro &&
           level != kLevelWayroom && gDemoMode == 0;
}

void UpdateLevelSpecials() {
    // A fight's flags never outlive their level: the pause menu reads the robot's in every level.
    if (gFrameCount == 0) gWalkingRobotBeaten = gRobotChargeStopping = 0;
    if (!gPaused) RunLevelRoutine();
    if (gLevel == kLevelCarnivalBonus) {
        char text[24];
        snprintf(text, sizeof text, "%d/%d", (int)gCarnivalTargets, (int)gCarnivalShots);
        PrintText(160, 210, -1, -1, -1, -1, 0.8f, 0.8f, 1, text, true, false);
    }
    // Comes before the -1 test because it is what gives the level its clock value.
    StartClock();
    // A pending transition halts the count, the display and the time-out's wait alike.
    if (gLevelTimeLeft == -1 || (gTransitionFlags & kTransitionPending)) return;
    RunClock();
}
