// Cheats: the code table, entry from the pause menu, the immediate effects, which levels refuse
// which cheat, and the message that slides in and away. Game thread.
#include "frontend/cheats.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/model.h"
#include "world/banks.h"
#include "world/actorlist.h"
#include "player/movement.h"
#include "player/ball.h"
#include "level/powerups.h"
#include "core/namehash.h"
#include "core/log.h"
#include "core/gamestate.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/view.h"
#include "enemies/creatures.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "frontend/states.h"
#include "player/camera.h"
#include "player/hand.h"
#include "render/fonts.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "world/gems.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Keeps the table of cheats, matches button presses against their codes, and switches their
// effects on and off. A row's index is also its bit in gCheatMask and its case in CheatEffect and
// CheatAllowed, so the rows can't be reordered alone. ReadCheatInput gathers directions until
// MatchCheat finds a row, then ApplyCheat checks permission, flips the bit, runs the effect and
// puts up the message that ScrollCheatText moves. One-shot rows keep no bit. ApplyLevelCheats
// drops the running cheats that the current level refuses.
const Cheat gCheatTable[kCheats] = {
    {"LOCATE GEMS", {3, 1, 3, 0, 2, 3, 1, 2}, 0},     {"CALL BALL", {2, 3, 2, 1, 0, 3, 3, 0}, 0},
    {"CHECKPOINTS", {1, 1, 2, 2, 2, 2, 1, 3}, 0},     {"INFINITE LIVES", {0, 3, 1, 3, 0, 2, 3, 1}, 0},
    {"POWERBALL", {3, 0, 1, 0, 3, 1, 1, 0}, 0},       {"CONTROL BALL", {2, 2, 0, 1, 1, 1, 3, 2}, 0},
    {"INFINITE ENERGY", {1, 0, 0, 2, 3, 0, 1, 1}, 0}, {"ENEMY BALL", {0, 2, 3, 2, 1, 0, 3, 3}, 0},
    {"LOW GRAVITY", {3, 3, 2, 3, 3, 3, 0, 2}, 0},     {"BIG BALL", {2, 1, 2, 0, 2, 3, 2, 0}, 0},
    {"FISH EYE", {1, 3, 1, 1, 0, 3, 0, 3}, 0},        {"CAMERA ROTATE R", {0, 1, 1, 2, 2, 2, 2, 1}, 1},
    {"CAMERA ROTATE L", {3, 2, 0, 3, 0, 2, 0, 0}, 1}, {"MAD GEMS", {2, 0, 0, 0, 3, 1, 2, 2}, 0},
    {"DEATH SPELL", {1, 2, 3, 0, 1, 1, 0, 1}, 0},     {"FROG SPELL", {0, 0, 3, 1, 3, 0, 2, 3}, 0},
    {"HERCULES", {3, 1, 2, 2, 1, 0, 0, 2}, 0},        {"SPEEDUP", {2, 3, 1, 3, 3, 3, 1, 0}, 0},
    {"BOOMERANG BALL", {1, 1, 1, 0, 2, 3, 3, 2}, 0},  {"VANISH BALL", {0, 3, 0, 1, 0, 3, 1, 1}, 0},
    {"FROGGY", {3, 0, 0, 2, 2, 2, 3, 3}, 0},          {"SECRET CHEAT", {2, 2, 3, 2, 0, 2, 1, 2}, 0},
    {"ALL CHEATS OFF!", {1, 0, 3, 3, 2, 1, 3, 0}, 1}, {"LEVEL SELECT", {0, 2, 2, 0, 1, 1, 1, 3}, 0},
    {"OPEN PORTALS", {3, 3, 1, 1, 3, 0, 3, 1}, 0},    {"OPEN LEVELS", {2, 1, 1, 2, 1, 0, 1, 0}, 0},
};

// 0xFF marks an empty slot. Directions are 0 to 3, so a half-filled entry can't equal a full code.
uint8_t gCheatEntry[kCheatCodeLength] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
int8_t gCheatEntryCount = 0;
TextItem* gCheatText = nullptr;
// 0 while a new message is still sliding in. After that it counts the ticks since the message
// reached the middle.
int32_t gCheatTextRest = 1;
int8_t gEnemyBallType = 0;

// The hub creature sings the codes of this table.
[[maybe_unused]] static const bool gSongCodesInstalled = [] {
    // Installed during static initialisation, so no call is needed to set it up. An entry outside
    // the table gives null.
    gNmeSongCodeHook = [](int32_t entry) -> const uint8_t* { return entry >= 0 && entry < kCheats ? gCheatTable[entry].code : nullptr; };
    return true;
}();

namespace {

// Rows of gCheatTable, which must change together with it, as must the bare case numbers below.
constexpr int kEnemyBall = 7, kBigBall = 9, kFroggy = 20, kAllOff = 22;

bool Pressed(int button) {
    const Pad* p = ActivePadOrNull();
    return p && p->pressed[button];
}
bool CheatOn(int index) { return (gCheatMask >> index) & 1u; }

bool InLevel(std::initializer_list<int> levels) {
    for (int l : levels)
        if (gLevel == l) return true;
    return false;
}

// The timed power-up each of cheats 14-19 runs.
int32_t SpellKind(int32_t index) {
    // Only valid for indexes 14 to 19, as nothing checks the range: 14 gives kind 1, 17 gives 5
    // and 19 gives 14.
    static constexpr int32_t kKinds[] = {1, 2, 4, 5, 13, 14};
    return kKinds[index - 14];
}

void TurnCameraUp(float angle) {
    // The unrolled up vector turns too, so a shake rolls about the turned view.
    Vec3 turned;
    VecRotateAxis(&turned, &gCameraUpBase, angle, 2);
    gCameraUpBase = turned;
    VecRotateAxis(&turned, &gCameraUp, angle, 2);
    gCameraUp = turned;
}

// Whether an enemy of the level wears the model (its sprites are then the enemy's too).
bool EnemyWears(const ObjectModel* model) {
    // The sprites belong to the shared model, so WearEnemyModel asks this before it frees them.
    for (int32_t i = 0; i < gNmeCount && i < kNmeMax; i++)
        if (gNmeArray[i].actor.model == model) return true;
    return false;
}

void EnemyBall(bool on) {
    if (on) {
        static constexpr int8_t kTypes[] = {8, 10, 28, 8, 7, 43, 25};
        // The world picks the creature, so world 2 gives type 28. From world 7 up the first entry
        // is used, which keeps the index inside the table.
        gEnemyBallType = kTypes[gWorld < 7 ? gWorld : 0];
        EndPowerUp(12);
        EndPowerUp(11);
    }
    WearEnemyModel(on ? gEnemyBallType : -1);
}

void CheatEffect(int32_t index, bool on) {
    switch (index) {
        case 4:
            if (on) ApplyPowerUp(8, -1);
            else EndPowerUp(8);
            break;
        case 5:
            if (on) {
                gBallAway = 0;
                RestoreBallKindFlags();
                gBall.position = gHand.position;
            } else {
                FocusHand();
            }
            break;
        case kEnemyBall: EnemyBall(on); break;
        // The change is relative to the current gravity, so each switch on must be matched by
        // exactly one switch off: 2 goes to 1 and back to 2.
        case 8: gGravity = on ? gGravity / 2.0f : gGravity * 2.0f; break;
        case kBigBall:
            // While the ball wears an enemy's model, WearEnemyModel has set this radius, so it is
            // left alone.
            if (!CheatOn(kEnemyBall) && gBall.col) gBall.col->spheres[0].radius = on ? 20.0f : BallKindRadius();
            break;
        case 10: gFieldOfViewTarget = on ? 90 : 45; break;
        // An eighth of a turn each time. These one-shots add up, so eight entries of the same one
        // bring the view round again.
        case 11: TurnCameraUp(-0.785398f); break;
        case 12: TurnCameraUp(0.785398f); break;
        case 13: RestartGemAnimations(on); break;
        case 14: case 15: case 16: case 18: case 19:
            if (on) ApplyPowerUp(SpellKind(index), 1000);
            else EndPowerUp(SpellKind(index));
            break;
        case 17:
            if (on) ApplyPowerUp(5, 1000);
            else gPlayerStats.powerUpTimers[5] = 1;  // it ends on the next tick
            break;
        case kFroggy:
            if (on) {
                ApplyHitEffect(2);
                gPlayerBlock.hitEffectTicks[2] = 1000;
            } else {
                // Leaves a short rest of the effect. ApplyCheat takes fewer than 51 ticks as off,
                // so entering the code again during these 50 turns it back on.
                gPlayerBlock.hitEffectTicks[2] = 50;
            }
            break;
        case kAllOff:
            // Skipping the one-shots also skips this row itself, so ApplyCheat can't call back
            // into this case without end.
            for (int i = 0; i < kCheats; i++)
                if (!gCheatTable[i].oneShot && CheatOn(i)) ApplyCheat(i, false);
            // The camera turns leave no bit behind to undo them by, so the up vectors are set
            // upright directly.
            gCameraUp = gCameraUpBase = {0.0f, 1.0f, 0.0f};
            break;
        default: break;
    }
}

}  // namespace

void ClearCheatEntry() {
    memset(gCheatEntry, 0xFF, sizeof gCheatEntry);
    gCheatEntryCount = 0;
}

// Down is what remains when no other button matches, so call this only when one of the four is
// pressed. If several are, left wins, then right, then up.
int8_t ReadCheatDirection() {
    if (Pressed(kButCLeft)) return 2;
    if (Pressed(kButCRight)) return 3;
    if (Pressed(kButCUp)) return 1;
    return 0;
}

int8_t MatchCheat() {
    for (int i = 0; i < kCheats; i++)
        if (memcmp(gCheatTable[i].code, gCheatEntry, kCheatCodeLength) == 0) return (int8_t)i;
    return -1;
}

bool ReadCheatInput() {
    if (Pressed(kButCLeft) || Pressed(kButCRight) || Pressed(kButCUp) || Pressed(kButCDown)) {
        const int8_t d = ReadCheatDirection();
        // A press beyond the eighth slot is not stored, and the entry never slides along: a wrong
        // code has to be started again from its first direction.
        if (gCheatEntryCount >= 0 && gCheatEntryCount < kCheatCodeLength) gCheatEntry[gCheatEntryCount++] = (uint8_t)d;
        static constexpr int32_t kSamples[4] = {73, 111, 110, 109};
        PlaySfx(kSamples[d], 120, 128, 128);
        const int8_t i = MatchCheat();
        // True means that a code matched, even if ApplyCheat then refuses it on this level.
        if (i >= 0) {
            ApplyCheat(i, true);
            ClearCheatEntry();
            return true;
        }
    }
    // Comes after the match, so the eighth press is compared before a full but wrong entry is
    // thrown away.
    if (gCheatEntryCount >= kCheatCodeLength || Pressed(kButZ)) ClearCheatEntry();
    return false;
}

// ApplyCheat asks this for switching off as well as on. ApplyLevelCheats uses the same answer to
// find cheats that can't stay on.
bool CheatAllowed(int32_t index) {
    if (index < 1 || index > 23) return true;
    switch (index) {
        case 1: return gLevel != kLevelCave;
        case 5:
            // The ball may be free or in the hand, but not held by another actor or away, and the
            // hand must not be held itself.
            return !(gBall.holder && gBall.holder != &gHand) && !gHand.holder && gLevel != kLevelCave && !gBallAway;
        case 14: case 15: return !InLevel({13, 18, 23, 28, 33, 38, 40});
        case 18: case 19: return !gBallAway && gControlMode != 2;
        default: return true;
    }
}

void CheatMessage(char* out, int size, int32_t index, bool on) {
    // A bad index yields an empty string, so the caller still has terminated text to print.
    if (index < 0 || index >= kCheats) {
        if (size > 0) out[0] = 0;
        return;
    }
    const Cheat& c = gCheatTable[index];
    if (c.oneShot)
        snprintf(out, (size_t)size, "%s", c.name);
    else
        snprintf(out, (size_t)size, on ? "%s ON!" : "%s OFF!", c.name);
}

void ApplyCheat(int32_t index, bool show) {
    if (index < 0 || index >= kCheats || !CheatAllowed(index)) return;
    const Cheat& c = gCheatTable[index];
    bool on = true;
    if (!c.oneShot) {
        on = !CheatOn(index);
        // The spells and the frog say ON by what runs, not by the bit.
        if (index >= 14 && index <= 19) on = gPlayerStats.powerUpTimers[SpellKind(index)] == 0;
        if (index == kFroggy) on = gPlayerBlock.hitEffectTicks[2] < 51;
        gCheatMask ^= 1u << index;
    }
    gCheatTextRest = 0;
    CheatEffect(index, on);
    SetFade(255, 255, 255, 255);
    if (!show) return;
    // There is one message at a time, so the old one is released before its pointer is
    // overwritten.
    if (gCheatText) FreeText(gCheatText);
    char text[48];
    CheatMessage(text, sizeof text, index, on);
    gCheatText = PrintText(320, 120, -1, -1, -1, -1, 1.0f, 1.0f, 0, text, false, false);
    PlaySfx(142, 100, 128, 128);
}

void ApplyLevelCheats() {
    // Only the pointer is dropped: freeing it here would release a text that no longer exists.
    gCheatText = nullptr;  // it went with the level's texts
    gCheatTextRest = 1;
    for (int i = 0; i < kCheats; i++) {
        if (gCheatTable[i].oneShot || !CheatOn(i) || CheatAllowed(i)) continue;
        gCheatMask &= ~(1u << i);
        // Calls the effect directly, because ApplyCheat would turn away the very cheats this loop
        // has to end.
        CheatEffect(i, false);
    }
}

bool CheatTextExists() { return gCheatText != nullptr; }

void ScrollCheatText() {
    TextItem* t = gCheatText;
    if (!t) return;
    const int32_t half = TextWidth(t->text, t->scaleX, 0, gFontBig) / 2;
    if (t->x + half > 160) {
        // Covers half the remaining way each tick, between 1 and 50 units: 220 left moves 50, and
        // 70 left moves 35. With 1 left the half rounds to 0, so without the minimum the text
        // would stop short of the middle.
        int32_t step = (t->x + half - 160) / 2;
        t->x -= step < 1 ? 1 : step > 50 ? 50 : step;
    } else {
        gCheatTextRest++;
        // Holds still for 20 ticks, then leaves ever faster: 3 units on the first tick, 6 on the
        // next, then 9.
        if (gCheatTextRest > 20) t->x -= 3 * (gCheatTextRest - 20);
    }
    if (t->x < -480) {
        FreeText(t);
        gCheatText = nullptr;
    }
}

// Draws nothing itself. While a new message slides in, it empties the entry if even one direction
// is stored.
void ShowCheatArrows() {
    if (gLevel == kLevelFlyThrough2 || gCheatTextRest != 0) return;
    for (uint8_t d : gCheatEntry)
        if (d != 0xFF) {
            ClearCheatEntry();
            return;
        }
}

void WearEnemyModel(int8_t type) {
    ColSphere* sphere = gBall.col ? &gBall.col->spheres[0] : nullptr;
    const float base = BallKindRadius();
    if (type < 0) {
        // Runs before FindObject replaces the model pointer, the last moment at which the worn
        // model's sprites can be reached from the ball.
        if (gBall.model && gBall.model->root && !EnemyWears(gBall.model)) FreeModelSprites(gBall.model->root, 1);
        FindObject(&gBall.model, NameHash("gball.ndo"), "gball.ndo", 0);
        // A ball radius of 9 gives scale 0.05, and other radii scale in proportion.
        const float s = base * 0.05f / 9.0f;
        gBall.scale = {s, s, s};
        if (sphere) sphere->radius = base;
        HideCrackPieces(false);
        return;
    }
    const char* name = type < kNmeTypes ? gNmeModelNames[type] : nullptr;
    ObjectModel* model = nullptr;
    // Looked up into a local, so the early return below leaves the ball's model, scale and sphere
    // as they were.
    if (name) FindObject(&model, NameHash(name), name, 0);
    const float radius = type < kActBehRows ? gActBehTable[type].radius : 0.0f;
    // A level without that creature has no model for it: the ball keeps its own look.
    if (!model || !model->root || !(radius > 0.0f)) {
        DebugPrintf("ENEMY BALL: no model of enemy type %d in this level, the ball keeps its own\n", (int)type);
        return;
    }
    gBall.model = model;
    CreateModelSprites(model->root);
    // Shrinks the creature until its radius matches the ball's: scale 0.5 and radius 45 with a
    // ball of 9 give 0.1. The radius was checked to be above zero before this division.
    const float s = gNmeTypeTable[type].scale * base / radius;
    gBall.scale = {s, s, s};
    if (sphere) sphere->radius = radius;
    HideCrackPieces(true);
}

void CheckLevel16Standing() {
    if (gLevel != kLevelCarnival2 || !gHand.col) return;
    const Platform* under = gHand.col->platformNow;
    if (!under || under->tag != 57) return;
    // While platform 57 moves under the hand, each call renews the lock. Once it has stopped, the
    // lock goes on only if the ball is on platform 114 and that platform's path last reached point
    // 1.
    if (under->pathSpeed != 0.0f) {
        LockPlayerControl(15);
        return;
    }
    const Platform* ballOn = gBall.col ? gBall.col->platformNow : nullptr;
    if (ballOn && ballOn->tag == 114 && ballOn->path && ballOn->path->lastReached == 1) LockPlayerControl(15);
}
