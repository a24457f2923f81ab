// Puzzles: the level file's conditions over platforms, the hand, the ball, enemies, collectibles and
// the puzzle variables, and the timed actions they arm when they hold; read from the level file.
#include "level/puzzles.h"

#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "core/bytes.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "level/buzzers.h"
#include "level/cameos.h"
#include "level/gems.h"
#include "player/catapult.h"
#include "level/powerups.h"
#include "level/levelfile.h"
#include "level/levelformat.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/forcezones.h"
#include "player/hand.h"
#include "player/water.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "world/actorlist.h"
#include "world/ambient.h"
#include "world/effects.h"
#include "world/platforms.h"
#include "world/worldfx.h"

int32_t gPuzzleVars[kPuzzleVars];
PuzzleList gPuzzleList = {{&gPuzzleList.head, &gPuzzleList.head, {}, 0, 0, 0, {}, 0, 0}, 0};

namespace {

Puzzle* gCurrentPuzzle = nullptr;

constexpr uint8_t kHandSlamLand = 19;

// A started loop counts as playing while it is out of hearing too.
bool VarIndex(int32_t i) { return i >= 0 && i < kPuzzleVars; }

// The integer part of an operand, held to the 32-bit range; NaN counts as 0.
int32_t IntOf(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return (int32_t)v;
}

int32_t Saturate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return (int32_t)v;
}


Platform* FloorNow(const Actor* a) { return a->col ? a->col->platformNow : nullptr; }
Platform* FloorBefore(const Actor* a) { return a->col ? a->col->platformBefore : nullptr; }
Platform* TouchedNow(const Actor* a) { return a->col ? a->col->touchedNow : nullptr; }
Platform* TouchedBefore(const Actor* a) { return a->col ? a->col->touchedBefore : nullptr; }

// The operands of the variable conditions: which variables a condition compares.
bool VariableOperands(const Condition* c, int32_t* lhs, int32_t* rhs) {
    if (c->index < 100) {
        *lhs = gPuzzleVars[c->index];
        *rhs = c->value;
        return true;
    }
    if (c->index >= 200 || !VarIndex(c->value)) return false;
    *lhs = gPuzzleVars[c->index - 100];
    *rhs = gPuzzleVars[c->value];
    return true;
}

bool VariableCompare(const Condition* c, int kind) {
    int32_t a, b;
    if (!VariableOperands(c, &a, &b)) return false;
    switch (kind) {
        case 18: return a == b;
        case 19: return a != b;
        case 20: return a > b;
        default: return a < b;
    }
}

int StopLastReached(int stops, int index) { return stops > 0 ? (stops + index - 1) % stops : -1; }

// One platform's test for the platform kinds; the caller combines them by first or all.
bool PlatformPasses(const Condition* c, Platform* p) {
    const int16_t v = c->value;
    switch (c->kind) {
        case 0: return p->path && p->path->lastReached == v && p->actor.speed == 0.0f;
        case 1:
            if (!p->spin) return false;
            if (v == -1) return p->spin->speed == 0.0f;
            return p->spin->stops > 0 && StopLastReached(p->spin->stops, p->spin->stopIndex) == v && p->spin->speed == 0.0f;
        case 2: return p->orbit && p->orbit->stops > 0 && StopLastReached(p->orbit->stops, p->orbit->stopIndex) == v && p->orbit->countdown != 0;
        case 3: {
            const Plat_Path* path = p->path;
            if (!path) return false;
            if (v == -1) {
                const Path_Point* last = path->lastReached < kPathPoints ? path->points[path->lastReached] : nullptr;
                if (p->actor.speed == 0.0f || !last) return false;
                return VecDist(&p->actor.position, &last->position) >= p->actor.speed;
            }
            if (v < 0 || v >= kPathPoints || !path->points[v]) return false;
            return path->lastReached == v && path->wait == (int16_t)path->points[v]->wait;
        }
        case 4: return p->spin && p->spin->stops > 0 && StopLastReached(p->spin->stops, p->spin->stopIndex) == v && p->spin->countdown == (int16_t)p->spin->pause;
        case 5: return p->orbit && p->orbit->stops > 0 && StopLastReached(p->orbit->stops, p->orbit->stopIndex) == v && p->orbit->countdown == p->orbit->pause;
        case 6: return v != 0 ? FloorNow(&gHand) == p : FloorNow(&gHand) != p;
        case 7: {
            bool now = FloorNow(&gHand) == p, before = FloorBefore(&gHand) == p;
            if (v == 0) return before && !now;
            if (v == 1) return now && !before;
            if (v == 2)
                return now && !before && gHand.stats && gHand.stats->handState == kHandSlamLand && gPlayerBlock.ticksInState <= 2;
            return false;
        }
        case 8: return v != 0 ? FloorNow(&gBall) == p : FloorNow(&gBall) != p;
        case 9: {
            bool now = FloorNow(&gBall) == p, before = FloorBefore(&gBall) == p;
            return v != 0 ? now && !before : before && !now;
        }
        case 12: return v != 0 ? TouchedNow(&gHand) == p : TouchedNow(&gHand) != p;
        case 13: {
            bool now = TouchedNow(&gHand) == p, before = TouchedBefore(&gHand) == p;
            return v != 0 ? now && !before : before && !now;
        }
        case 14: return v != 0 ? TouchedNow(&gBall) == p : TouchedNow(&gBall) != p;
        case 15: {
            bool now = TouchedNow(&gBall) == p, before = TouchedBefore(&gBall) == p;
            return v != 0 ? now && !before : before && !now;
        }
        case 10:
        case 16: {
            bool touch = c->kind == 16;
            for (int32_t i = 0; i < gNmeCount; i++) {
                const Actor* a = NmeActor(i);
                if (a && (touch ? TouchedNow(a) : FloorNow(a)) == p) return v != 0;
            }
            return v == 0;
        }
        case 11:
        case 17: {
            bool touch = c->kind == 17;
            for (int32_t i = 0; i < gNmeCount; i++) {
                const Actor* a = NmeActor(i);
                if (!a) continue;
                bool now = (touch ? TouchedNow(a) : FloorNow(a)) == p, before = (touch ? TouchedBefore(a) : FloorBefore(a)) == p;
                if (v != 0 ? now && !before : before && !now) return true;
            }
            return false;
        }
        case 22:
        case 23: {
            if (!p->confine || v < 0 || v > 5) return false;
            int a = v < 3 ? v : v - 3;
            float end = VecAxis(p->confine->minimum, a) + (v < 3 ? 0.0f : VecAxis(p->confine->size, a));
            float now = VecAxis(p->actor.position, a) - (p->parent ? VecAxis(p->parent->actor.position, a) : 0.0f);
            if (c->kind == 22) return now == end;
            float start = p->parent ? VecAxis(p->tickStart, a) - VecAxis(p->parent->tickStart, a) : VecAxis(p->actor.prevPosition, a);
            return std::fabs(now - end) <= 0.0001f && std::fabs(start - end) > 0.0001f;
        }
        default: return false;  // 33: no platform with the tag passes
    }
}

// Platform kinds: the kinds that every platform must pass rather than the first.
bool AllMustPass(const Condition* c) {
    switch (c->kind) {
        case 0: case 1: case 2: case 4: case 5: case 22: case 23: case 33: return true;
        case 3: return c->value != -1;
        case 10: case 16: return c->value == 0;
        default: return false;
    }
}

bool IsPlatformCondition(uint8_t kind) { return kind <= 17 || kind == 22 || kind == 23 || kind == 33; }

bool InZone(const CamCond* z, const Vec3* at, uint8_t kind) {
    switch (kind) {
        case 26: case 28: case 30: {
            Box box{z->w[0], z->w[1], z->w[2], z->w[3], z->w[4], z->w[5]};
            return PointInBox(&box, at);
        }
        case 27: case 29: case 31: {
            Vec3 centre{z->w[0], z->w[1], z->w[2]};
            return VecDistSq(at, &centre) < z->w[6] * z->w[6];
        }
        default: {  // 32, the cylinder
            float dx = at->x - z->w[0], dz = at->z - z->w[1];
            return std::sqrt(dx * dx + dz * dz) < z->w[2] && at->y <= z->w[3] && at->y < z->w[4];
        }
    }
}

// The stop flags an action gives a path, spin or orbit.
int16_t StopFlags(uint32_t flags) { return (flags & kActStopAtNext) ? kStopAtNext : (flags & kActStopAtFirst) ? kStopAtFirst : 0; }

void PlatformAction(const Action* a, Platform* p) {
    const float v = a->value;
    const int32_t iv = IntOf(v);
    const bool force = (a->flags & kActForce) != 0;
    switch (a->kind) {
        case 0: {
            if (!p->path) return;
            p->pathStopFlags = StopFlags(a->flags);
            if (v == 0.0f && !force) return;
            if (force && v != 0.0f && p->path->wait != 0) p->path->wait = 1;
            if (v != -1.0f) p->pathSpeed = v;
            if (force && p->actor.speed > p->pathSpeed && p->actor.speed > 0.0f) {
                float k = p->pathSpeed / p->actor.speed;
                p->actor.velocity = VecScale(p->actor.velocity, k);
                p->actor.speed = p->pathSpeed;
            }
            return;
        }
        case 1: {
            Plat_Spin* s = p->spin;
            if (!s) return;
            p->spinStopFlags = StopFlags(a->flags);
            if (v == 0.0f && !force) return;
            s->speed = v;
            if (force) {
                if (v != 0.0f && s->countdown != 0) s->countdown = 1;
                if (s->axes[0]) s->angularVelocity.x = v;
                if (s->axes[1]) s->angularVelocity.y = v;
                if (s->axes[2]) s->angularVelocity.z = v;
            }
            return;
        }
        case 2:
            if (!p->orbit) return;
            p->orbitStopFlags = StopFlags(a->flags);
            if (v == 0.0f && !force) return;
            p->orbit->speed = v;
            if (p->orbit->speed == 0.0f) p->actor.velocity = {0.0f, 0.0f, 0.0f};
            return;
        case 3: {
            Plat_Path* path = p->path;
            if (!path || path->count == 0) return;
            p->pathStopFlags = StopFlags(a->flags);
            int64_t n = path->count;
            path->current = (uint8_t)((((n - 1 + iv) % n) + n) % n);
            path->wait = 1;
            return;
        }
        case 4:
            if (!p->spin) return;
            p->spinStopFlags = StopFlags(a->flags);
            p->spin->stopIndex = (uint8_t)iv;
            return;
        case 5:
            if (!p->spin) return;
            p->spin->pause = (uint16_t)iv;
            if (v == 0.0f) p->spin->countdown = 0;
            return;
        case 6:
            if (!p->spin) return;
            p->spin->axes[0] = p->spin->axes[1] = p->spin->axes[2] = 0;
            if (iv >= 0 && iv < 3) p->spin->axes[iv] = 1;
            return;
        case 7:
            if ((a->flags & kActFanMagnet) && p->fan) {
                p->fan->mode = (int16_t)(v == 2.0f ? 1 - p->fan->mode : iv);
                if (p->fan->mode != 0 && p->fan->strength < 0.0f) p->actor.flags |= 0x400;
            }
            if ((a->flags & kActTeleport) && p->teleport) p->teleport->enabled = (uint8_t)iv;
            if ((a->flags & kActCatapult) && p->catapult) p->catapult->armed = (int16_t)iv;
            if (a->flags & kActDeadly) {
                if (v != 0.0f) p->flags |= kPlatDeadly;
                else p->flags &= ~kPlatDeadly;
            }
            return;
        case 8: {
            p->conveyorDirection = a->vector.v;
            const Vec3& d = a->vector.v;
            if (VecDot(d, d) != 0.0f) p->flags |= kPlatConveyor;
            else p->flags &= ~kPlatConveyor;
            return;
        }
        case 9:
            if (v != 0.0f) {
                p->flags &= ~kPlatHidden;
                p->actor.alpha = 100;
                return;
            }
            if (LoopPlaying(&p->sound.handle)) StopLoopSfx(&p->sound.handle);
            if (p->destruction) {
                p->flags |= kPlatExplode;
            } else {
                p->flags |= kPlatHidden;
                p->actor.alpha = 0;
            }
            return;
        case 10:
            if (v != 0.0f) p->actor.flags |= kPlatActorGravity;
            else p->actor.flags &= ~kPlatActorGravity;
            return;
        case 16: p->actor.velocity = a->vector.v; return;
        case 17: {
            if (gCameraFlyFrames != 0) return;
            const Vec3& d = a->vector.v;
            Vec3 from = d.x == 0.0f && d.y == 0.0f && d.z == 0.0f ? gCameraEye.position : d;
            SetCameraFlyTo(from.x, from.y, from.z, &p->actor.position, &p->actor.velocity, (uint32_t)(iv < 0 ? 0 : iv), a->flags);
            return;
        }
        case 37:
            if (p->path) p->path->direction = (int8_t)iv;
            return;
        default: return;
    }
}

bool IsPlatformAction(int16_t kind) { return (kind >= 0 && kind <= 10) || kind == 16 || kind == 17 || kind == 37; }

// A fly-from point that action 19 records for an action 18 of the same tick.
Vec3 gFlyFrom;
uint32_t gFlyFromTick = UINT32_MAX;

// The camera steps that must not break into a teleport, a restart or look mode.
bool CameraFree() {
    if (gControlMode == 0) return false;
    if (gHand.stats && gHand.stats->teleport) return false;
    return !(gRestartRunningHook && gRestartRunningHook());
}

void SwitchVentsAndBuzzers(const Action* a) {
    const int32_t iv = IntOf(a->value);
    if (a->flags & kActVents)
        for (Vent* v = FindVent(nullptr, a->target); v; v = FindVent(v, a->target)) {
            v->active = (uint8_t)iv;
            if (!v->active && LoopPlaying(&v->sound)) StopLoopSfx(&v->sound);
        }
    if (a->flags & kActBuzzers)
        for (Buzzer* b = FindBuzzer(nullptr, a->target); b; b = FindBuzzer(b, a->target)) {
            b->on = (uint8_t)iv;
            if (!b->on) {
                if (LoopPlaying(&b->sound)) StopLoopSfx(&b->sound);
                continue;
            }
            // A buzzer the level left waiting for its puzzle wakes, and hums, with it.
            b->active = 1;
            b->soundOn = 1;
            StartLoopSfx(&b->sound, kBuzzerSample, kBuzzerSwitchVolume, &b->soundPosition, 128);
        }
}

void SoundAction(const Action* a) {
    const uint16_t* w = a->vector.u;
    const int16_t volume = (int16_t)w[1];
    const CamWord* c = a->camera->c;
    Vec3 at{c[0].f, c[1].f, c[2].f};
    const int32_t iv = IntOf(a->value);
    if (volume > 0) {
        AddAmbientSoundAt((int16_t)w[0], volume, &at, w[2], (int16_t)w[3], (int16_t)w[4], w[5], (int16_t)iv, (uint16_t)a->target, 0.0f);
    } else if (volume < 0) {
        Vec3 point = at;
        if (iv != 0) {
            if (Platform* p = FindPlatform(iv)) {
                Vec3 turned;
                VecRotateByQuat(&turned, &at, &p->actor.rotation);
                point = VecAdd(p->actor.position, turned);
            }
        }
        PlaySfxAt((int16_t)w[0], &point, (int16_t)-volume, (int16_t)w[2]);
    } else {
        // The walk frees as it goes, so the next link is taken before the record goes.
        for (AmbSnd* s = FindAmbientSound(nullptr, a->target), *next; s; s = next) {
            next = FindAmbientSound(s, a->target);
            if (LoopPlaying(&s->loop)) StopLoopSfx(&s->loop);
            UnlinkAmbientSound(s);
            Jfree(&s);
        }
    }
}

void CameraAction(const Action* a) {
    const CamWord* c = a->camera ? a->camera->c : nullptr;
    switch (a->kind) {
        case 25: gCamera.wantedHeight = c[0].f; return;
        case 26:
            gCamera.wantedDistance = c[0].f;
            gCameraZoomLock = 1;
            return;
        case 27:
            if (!gCamera.prevRotation) {
                const Vec3* followed = gCameraFollowPoint ? gCameraFollowPoint : &gHand.position;
                gCamera.bearing = WrapAngle(std::atan2(followed->x - gCameraEye.position.x, followed->z - gCameraEye.position.z));
                gCamera.autoTurn = 0;
            }
            gCamera.rotation = 1;
            return;
        case 28:
            gCamera.faceToward = 1;
            gCamera.facePoint = {c[0].f, c[1].f, c[2].f};
            gCameraZoomLock = 1;
            return;
        case 29:
            gCamera.autoTurn = 1;
            gCamera.autoTurnYaw = c[0].f;
            gCamera.autoTurnSpeed = std::fabs(c[3].f);
            if (c[3].f < 0.0f) gCameraAimEasing = 0;
            return;
        case 30: return;
        case 31:
            gCamera.tiltOn = 0;
            gCamera.facePoint = {c[0].f, c[1].f, c[2].f};
            return;
        case 32: {
            gCamera.faceToward = 1;
            gCameraZoomLock = 1;
            Vec3 p{c[0].f, gHand.position.y, c[1].f};
            float dx = gHand.position.x - p.x, dz = gHand.position.z - p.z;
            float len = std::sqrt(dx * dx + dz * dz);
            float nx = len > 0.0f ? dx / len : 0.0f, nz = len > 0.0f ? dz / len : 0.0f;
            if (c[2].f != 0.0f) {
                p.x -= c[2].f * nx;
                p.z -= c[2].f * nz;
            } else {
                p.x = gHand.position.x + gCamera.wantedDistance * nx;
                p.z = gHand.position.z + gCamera.wantedDistance * nz;
            }
            p.y = gHand.position.y + gCamera.wantedHeight;
            gCamera.facePoint = p;
            return;
        }
        case 39: SoundAction(a); return;
        case 40:
            if (gBackdrops.head.next && gBackdrops.head.next != &gBackdrops.head) FindTexture(&gBackdrops.head.next->texture, c[0].u, 1);
            return;
        case 41: {
            const int16_t* w = a->vector.i;
            uint8_t r = (uint8_t)w[0], g = (uint8_t)w[1], b = (uint8_t)w[2];
            gFogColour = (uint32_t)r << 16 | (uint32_t)g << 8 | b;
            gFogStart = w[3];
            gDrawDistance = w[4];
            gLevelFog.r = r;
            gLevelFog.g = g;
            gLevelFog.b = b;
            gLevelFog.start = w[3];
            return;
        }
        default: return;
    }
}

}  // namespace

void InitPuzzles() {
    memset(gPuzzleVars, 0, sizeof gPuzzleVars);
    gPuzzleList.head.next = gPuzzleList.head.prev = &gPuzzleList.head;
    gPuzzleList.count = 0;
}

void AddPuzzle(Puzzle* puzzle) {
    if (puzzle->next) return;
    Puzzle* head = &gPuzzleList.head;
    puzzle->prev = head->prev;
    puzzle->next = head;
    head->prev->next = puzzle;
    head->prev = puzzle;
    gPuzzleList.count++;
}

Puzzle* NewPuzzle() {
    Puzzle* puzzle = static_cast<Puzzle*>(Jalloc(sizeof(Puzzle), 1, "Puzzle"));
    if (!puzzle) return nullptr;
    AddPuzzle(puzzle);
    puzzle->conditions.next = puzzle->conditions.prev = &puzzle->conditions;
    puzzle->conditionCount = 0;
    puzzle->need = 0;
    puzzle->times = -1;
    puzzle->actions.next = puzzle->actions.prev = &puzzle->actions;
    puzzle->actionCount = 0;
    return puzzle;
}

template <typename T>
static void AppendTo(T* record, T* anchor, int32_t* count) {
    if (record->next) return;
    record->prev = anchor->prev;
    record->next = anchor;
    anchor->prev->next = record;
    anchor->prev = record;
    (*count)++;
}

void AddCondition(Condition* condition, Puzzle* puzzle) { AppendTo(condition, &puzzle->conditions, &puzzle->conditionCount); }
void AddAction(Action* action, Puzzle* puzzle) { AppendTo(action, &puzzle->actions, &puzzle->actionCount); }

bool IsCameraCondition(int16_t kind) { return kind >= 25 && kind <= 32; }
bool IsCameraAction(int16_t kind) { return (kind >= 25 && kind <= 32) || (kind >= 39 && kind <= 41); }

int ConditionTrue(const Condition* c) {
    if (IsPlatformCondition(c->kind)) {
        const bool all = AllMustPass(c);
        Platform* p = FindNextPlatform(&gPlatformList.head, c->index);
        if (!p) return 1;
        if (!all) return PlatformPasses(c, p) ? 1 : 0;
        for (; p; p = FindNextPlatform(p, c->index))
            if (!PlatformPasses(c, p)) return 0;
        return 1;
    }
    switch (c->kind) {
        case 18: case 19: case 20: case 21: return VariableCompare(c, c->kind) ? 1 : 0;
        case 24: {
            bool some = false;
            for (int32_t i = 0; i < gNmeCount && !some; i++) some = NmeActive(i) && NmeParameter(i) == c->index;
            return (c->value != 0) != some ? 1 : 0;
        }
        case 25: return 1;
        case 26: case 27: case 32: return InZone(c->zone, &gHand.position, c->kind) ? 1 : 0;
        case 28: case 29: return InZone(c->zone, &gBall.position, c->kind) ? 1 : 0;
        case 30: case 31: return InZone(c->zone, &gCameraEye.position, c->kind) ? 1 : 0;
        case 34:
            switch (c->value) {
                case 0: return PowerUpIdPresent(c->index) ? 1 : 0;
                case 1: return PowerUpIdPresent(c->index) ? 0 : 1;
                case 2: return GemGroupGemPresent(c->index) ? 1 : 0;
                case 3: return GemGroupGemPresent(c->index) ? 0 : 1;
                default: return VariableCompare(c, 18) ? 1 : 0;
            }
        case 35:
            if (c->index >= 15) return 0;
            return (c->value != 0 ? gPlayerStats.powerUpTimers[c->index] > 0 : gPlayerStats.powerUpTimers[c->index] == 0) ? 1 : 0;
        default: return 1;
    }
}

int PuzzleConditionsMet(const Puzzle* puzzle) {
    const Condition* anchor = &puzzle->conditions;
    if (puzzle->need <= 0) {
        for (const Condition* c = anchor->prev; c != anchor; c = c->prev)
            if (!ConditionTrue(c)) return 0;
        return 1;
    }
    int found = 0;
    for (const Condition* c = anchor->prev; c != anchor; c = c->prev)
        if (ConditionTrue(c) && ++found >= puzzle->need) return 1;
    return 0;
}

void ArmActions(Puzzle* puzzle) {
    puzzle->pending = 1;
    for (Action* a = puzzle->actions.next; a != &puzzle->actions; a = a->next) {
        if (a->countdown != -1) continue;
        int32_t wait = a->delay + ((a->flags & kActRandomDelay) ? 5 * (int32_t)Random(6) : 0);
        a->countdown = (int16_t)(wait > INT16_MAX ? INT16_MAX : wait);
    }
}

void TickActions(Puzzle* puzzle) {
    bool busy = false;
    for (Action* a = puzzle->actions.next; a != &puzzle->actions; a = a->next) {
        if (a->countdown == 0) {
            DoAction(a);
            a->countdown = -1;
            busy = true;
        } else if (a->countdown > 0) {
            a->countdown--;
            busy = true;
        }
    }
    if (!busy) puzzle->pending = 0;
}

void DoAction(Action* a) {
    if (IsCameraAction(a->kind) && gCamera.forcedTurn != 0) return;
    const float v = a->value;
    const int32_t iv = IntOf(v);
    const int16_t t = a->target;
    if (a->kind == 0 && t < 0) {
        if (Platform* p = FindPlatform(-(int32_t)t)) {
            p->actor.velocity.y = v;
            p->actor.position.y += v;
        }
        return;
    }
    if (a->kind == 7) SwitchVentsAndBuzzers(a);
    if (IsPlatformAction(a->kind)) {
        for (Platform* p = FindNextPlatform(&gPlatformList.head, t); p; p = FindNextPlatform(p, t)) PlatformAction(a, p);
        return;
    }
    if (IsCameraAction(a->kind)) {
        CameraAction(a);
        return;
    }
    switch (a->kind) {
        case 11:
            if (!VarIndex(t)) return;
            if (a->flags & kActFromVariable) {
                if (VarIndex(iv)) gPuzzleVars[t] = gPuzzleVars[iv];
            } else {
                gPuzzleVars[t] = iv;
            }
            return;
        case 12:
        case 13: {
            if (!VarIndex(t)) return;
            const double sign = a->kind == 12 ? 1.0 : -1.0;
            if (a->flags & kActFromVariable) {
                if (VarIndex(iv)) gPuzzleVars[t] = Saturate((double)gPuzzleVars[t] + sign * gPuzzleVars[iv]);
            } else {
                // The sum in single precision, as the operand is, then truncated.
                float sum = (float)gPuzzleVars[t] + (float)sign * v;
                gPuzzleVars[t] = Saturate(sum);
            }
            return;
        }
        case 14: {
            Vec3 at = a->vector.v;
            if (PowerUp* power = NewPowerUp((uint8_t)t, &at, 0, (uint16_t)(a->flags & 0xFFFF))) SetPuzzlePowerUp(power, (int16_t)iv);
            EffectRingOfKind(&at, 6, 19);
            SetFade(0, 0, 255, 245);
            return;
        }
        case 15: {
            Vec3 at = a->vector.v;
            for (int32_t i = 0; i < gNmeCount; i++) {
                if (NmeParameter(i) != (uint16_t)t || NmeActive(i)) continue;
                NmeWake(i, &at);
                if (Actor* nme = NmeActor(i)) EffectRingOfKind(&nme->position, 6, 19);
                if (gLevel == kLevelCarnival1) SetFade(255, 0, 0, 245);
            }
            return;
        }
        case 18:
            if (gCameraFlyFrames != 0 || !CameraFree()) return;
            {
                Vec3 from = gFlyFromTick == gFrameCount ? gFlyFrom : gCameraEye.position;
                static const Vec3 kStill{0.0f, 0.0f, 0.0f};
                SetCameraFlyTo(from.x, from.y, from.z, &a->vector.v, &kStill, (uint32_t)(iv < 0 ? 0 : iv), a->flags);
            }
            gCameraZoomLock = 1;
            return;
        case 19:
            if (!CameraFree()) return;
            gFlyFrom = a->vector.v;
            gFlyFromTick = gFrameCount;
            gCameraZoomLock = 1;
            return;
        case 20:
            gCameraDistance = iv;
            if (CameoListRunningFirst()) gCamera.followDistance = v;
            return;
        case 21: gCameraHeight = iv; return;
        case 22:
            for (int32_t i = 0; i < gNmeCount; i++)
                if ((int16_t)NmeParameter(i) == t) NmeJumpToInstruction(i, iv);
            return;
        case 23:
            for (ForceZone* z = FindForceZone(nullptr, (uint32_t)(int32_t)t); z; z = FindForceZone(z, (uint32_t)(int32_t)t)) z->kind = iv;
            return;
        case 24:
            if ((int32_t)a->flags >= 0) {
                ShowGemGroup(t, v);
                a->flags--;
            }
            return;
        case 33:
            if (WaterVolume* w = FindWater(t)) w->target = v;
            return;
        case 34: CameraShakeStart(a->vector.i[0], (uint16_t)a->vector.i[1], (uint16_t)a->vector.i[2], a->vector.i[3], 3); return;
        case 35: gGravity = v; return;
        case 36: TriggerCameo(t); return;
        case 38:
            gBallMode = 0;
            gBall.flags |= 0x19;
            return;
        case 42: AddScore(iv); return;
        default: return;
    }
}

void UpdatePuzzles() {
    gCameraZoomLock = 0;
    Puzzle* head = &gPuzzleList.head;
    for (Puzzle* p = head->prev; p && p != head; p = p->prev) {
        if (p->times != 0 && PuzzleConditionsMet(p)) {
            if (p->times > 0) p->times--;
            ArmActions(p);
        }
        if (p->pending) TickActions(p);
    }
}

void FreePuzzles() {
    Puzzle* head = &gPuzzleList.head;
    for (Puzzle *p = head->next, *nextPuzzle; p && p != head; p = nextPuzzle) {
        nextPuzzle = p->next;
        for (Condition *c = p->conditions.next, *next; c != &p->conditions; c = next) {
            next = c->next;
            Jfree(&c->zone);
            Jfree(&c);
        }
        for (Action *a = p->actions.next, *next; a != &p->actions; a = next) {
            next = a->next;
            Jfree(&a->camera);
            Jfree(&a);
        }
        Jfree(&p);
    }
    InitPuzzles();
}

// ---- the level file's records ----

void StartPuzzleRecords() { gCurrentPuzzle = nullptr; }

namespace {


void NewCondition(const uint8_t* p) {
    const int32_t kind = GetLEI16(p) - kConditionCodeBase;
    Condition* c = static_cast<Condition*>(Jalloc(sizeof(Condition), 1, "Condition"));
    if (!c) return;
    // Kinds past the table hold, wherever their code lies.
    c->kind = (uint8_t)(kind >= 0 && kind < 256 ? kind : 255);
    p += kKindWordBytes;
    if (IsCameraCondition(c->kind)) {
        c->zone = static_cast<CamCond*>(Jalloc(sizeof(CamCond), 1, "CamCond"));
        if (!c->zone) {
            Jfree(&c);
            return;
        }
        float* w = c->zone->w;
        switch (c->kind) {
            case 25:
                for (int i = 0; i < 7; i++) w[i] = GetLEF32(p + 4 * i);
                break;
            case 26: case 28: case 30:
                for (int i = 0; i < 6; i++) w[i] = GetLEF32(p + 4 * i);
                break;
            case 27: case 29: case 31:
                for (int i = 0; i < 3; i++) w[i] = GetLEF32(p + 4 * i);
                w[6] = GetLEF32(p + 12);
                break;
            default:
                for (int i = 0; i < 5; i++) w[i] = GetLEF32(p + 4 * i);
                break;
        }
    } else {
        c->index = (uint8_t)GetLEI16(p);
        c->value = GetLEI16(p + 2);
        const bool variables = (c->kind >= 18 && c->kind <= 21) || (c->kind == 34 && (c->value < 0 || c->value > 3));
        if (variables && (c->index >= 200 || (c->index >= 100 && !VarIndex(c->value))))
            DebugPrintf("WARNING!! Puzzle %d: condition %d compares variables %d and %d, not both of the 100; it never holds\n",
                        gPuzzleList.count, c->kind, c->index, c->value);
        if (c->kind == 35 && c->index >= 15)
            DebugPrintf("WARNING!! Puzzle %d: condition 35 reads power-up timer %d, not one of the 15; it never holds\n",
                        gPuzzleList.count, c->index);
    }
    AddCondition(c, gCurrentPuzzle);
}

void NewAction(const uint8_t* p) {
    const int16_t kind = (int16_t)(GetLEI16(p) - kActionCodeBase);
    p += kKindWordBytes;
    Action* a = static_cast<Action*>(Jalloc(sizeof(Action), 1, "Action"));
    if (!a) return;
    a->kind = kind;
    a->countdown = -1;
    if (IsCameraAction(kind)) {
        a->camera = static_cast<CamAction*>(Jalloc(sizeof(CamAction), 1, "CamAction"));
        if (!a->camera) {
            Jfree(&a);
            return;
        }
        CamWord* c = a->camera->c;
        int at = 0;
        switch (kind) {
            case 25: case 26: case 27: case 40: c[0].u = GetLE32(p); at = 4; break;
            case 28: case 32:
                for (int i = 0; i < 3; i++) c[i].u = GetLE32(p + 4 * i);
                at = 12;
                break;
            case 29:
                c[0].u = GetLE32(p);
                c[3].u = GetLE32(p + 4);
                at = 8;
                break;
            case 39:
                for (int i = 0; i < 6; i++) a->vector.u[i] = GetLE16(p + 2 * i);
                a->value = (float)GetLEI16(p + 12);
                a->target = GetLEI16(p + 14);
                for (int i = 0; i < 3; i++) c[i].u = GetLE32(p + 16 + 4 * i);
                at = 28;
                break;
            case 41:
                for (int i = 0; i < 5; i++) a->vector.i[i] = GetLEI16(p + 2 * i);
                at = 10;
                break;
            default: break;  // 30 and 31 read no words
        }
        a->delay = GetLEI16(p + at);
    } else {
        int at = 0;
        if (kind == 8 || (kind >= 14 && kind <= 19)) {
            a->vector.v = GetLEVec3(p);
            at = 12;
        } else if (kind == 34) {
            for (int i = 0; i < 4; i++) a->vector.i[i] = GetLEI16(p + 2 * i);
            at = 8;
        }
        a->value = GetLEF32(p + at);
        a->target = GetLEI16(p + at + 4);
        a->delay = GetLEI16(p + at + 6);
        a->flags = GetLE32(p + at + 8);
        const Vec3& v = a->vector.v;
        const bool vector = kind == 8 || (kind >= 14 && kind <= 19);
        if (!std::isfinite(a->value) || (vector && !(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)))) {
            DebugPrintf("WARNING!! Puzzle %d: action %d holds a number that is not finite, refused\n", gPuzzleList.count, kind);
            Jfree(&a);
            return;
        }
        const int32_t iv = IntOf(a->value);
        if ((kind >= 11 && kind <= 13) && (!VarIndex(a->target) || ((a->flags & kActFromVariable) && !VarIndex(iv))))
            DebugPrintf("WARNING!! Puzzle %d: action %d names variables %d and %d, not both of the 100; it does nothing\n",
                        gPuzzleList.count, kind, a->target, iv);
    }
    // A negative delay would never count down to its run.
    if (a->delay < 0) {
        DebugPrintf("WARNING!! Puzzle %d: action %d has delay %d, run at once\n", gPuzzleList.count, kind, a->delay);
        a->delay = 0;
    }
    AddAction(a, gCurrentPuzzle);
}

}  // namespace

bool ParsePuzzleRecord(int16_t tag, const uint8_t* p, int32_t) {
    static const char* const kWithout[] = {
        "WARNING!! Cannot have an AND without a PUZZLE\n",     "WARNING!! Cannot have an OR without a PUZZLE\n",
        "WARNING!! Cannot have a NUMTIMES without a PUZZLE\n", "WARNING!! Cannot have an ANY without a PUZZLE\n",
    };
    switch (tag) {
        case kTagPuzzle: gCurrentPuzzle = NewPuzzle(); return true;
        case kTagAnd: case kTagOr: case kTagNumTimes: case kTagAny:
            if (!gCurrentPuzzle) {
                DebugPrintf("%s", kWithout[tag - kTagAnd]);
                return true;
            }
            if (tag == kTagAnd) gCurrentPuzzle->need = 0;
            else if (tag == kTagOr) gCurrentPuzzle->need = 1;
            else if (tag == kTagNumTimes) gCurrentPuzzle->times = GetLEI16(p);
            else gCurrentPuzzle->need = GetLEI16(p);
            return true;
        case kTagCondition:
            if (!gCurrentPuzzle) DebugPrintf("WARNING!! Cannot have a CONDITION without a PUZZLE\n");
            else NewCondition(p);
            return true;
        case kTagAction:
            if (!gCurrentPuzzle) DebugPrintf("WARNING!! Cannot have an ACTION without a PUZZLE\n");
            else NewAction(p);
            return true;
        default: return false;
    }
}
