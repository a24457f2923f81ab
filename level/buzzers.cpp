// Buzzers and vents: their timing tables, the beams' bolts, hum, flash and touch, the vents' shots
// and bubbles, their lookups by id, and the level file's records that make them.
#include "level/buzzers.h"

#include <cmath>

#include "core/bytes.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "enemies/projectiles.h"
#include "level/levelfile.h"
#include "level/levelformat.h"
#include "player/ball.h"
#include "player/hand.h"
#include "render/screenpass.h"
#include "world/ambient.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/platforms.h"

// Runs a level's beams and vents. ParseHazardLevelRecord makes them from the level file: an object
// record allocates and links a buzzer or vent, and the timing records after it fill its table
// through gCurrentBuzzer or gCurrentVent. Each tick BuzzersUpdate and VentsUpdate walk the two
// circular lists, step the on and off clock of the active records, and draw, shoot and sound those
// that are on. FreeBuzzers and FreeVents stop the loops, free the records and leave the lists
// empty for the next level.
BuzzerList gBuzzerList = {{&gBuzzerList.head, &gBuzzerList.head, {}, {}, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0, 0, 0, 0, {}, {}}, 0};
VentList gVentList = {{&gVentList.head, &gVentList.head, 0, 0, 0, 0, 0, 0, {}, {}, 0, 0, {}, {}, nullptr, {}, {}}, 0};
Buzzer* gCurrentBuzzer = nullptr;
Vent* gCurrentVent = nullptr;

namespace {

constexpr uint8_t kFireShot = 4;
constexpr uint8_t kSteadyShot = 18;  // shot without a random spread
constexpr uint8_t kBurstShot = 24;
constexpr int16_t kVentVolume = 70;
constexpr int16_t kMostSettleTicks = 1000;  // as for platforms: a bad record cannot stall the load

// Rotation only; callers add the platform's position for a point, or its velocity for a speed.
Vec3 Turned(const Vec3& v, const Platform* p) {
    Vec3 out;
    VecRotateByQuat(&out, &v, &p->actor.rotation);
    return out;
}

// An end carried by a platform turns and moves with it.
Vec3 WorldEnd(const Vec3& end, const Platform* p) { return p ? VecAdd(Turned(end, p), p->actor.position) : end; }

// Shifts a colour channel by up to s either way and clamps before narrowing, since a plain cast
// would wrap bright to dark: with base 250 and s 20, a draw of 40 gives 270, cut to 255.
uint8_t Spread(uint8_t base, int32_t s) {
    int32_t c = (int32_t)Random((uint32_t)(2 * s + 1)) + base - s;
    return (uint8_t)(c < 0 ? 0 : c > 255 ? 255 : c);
}

// A freed platform leaves the buzzer ends and vents it carried where they last were.
void ForgetPlatform(const Platform* p) {
    // The world place is worked out while the pointer is still set, and only then is the pointer
    // cleared; from then on WorldEnd returns the stored point as it is. Both ends are tested, as
    // one platform may carry both.
    for (Buzzer* b = gBuzzerList.head.next; b && b != &gBuzzerList.head; b = b->next) {
        if (b->platformA == p) b->endA = WorldEnd(b->endA, b->platformA), b->platformA = nullptr;
        if (b->platformB == p) b->endB = WorldEnd(b->endB, b->platformB), b->platformB = nullptr;
    }
    for (Vent* v = gVentList.head.next; v && v != &gVentList.head; v = v->next)
        if (v->parent == p) v->offset = WorldEnd(v->offset, v->parent), v->parent = nullptr;
}

// The sound code reaches every hum and vent loop, to drop an evicted buffer and set the level.
void WalkLoops(LoopSfxVisit visit, void* context) {
    for (Buzzer* b = gBuzzerList.head.next; b && b != &gBuzzerList.head; b = b->next) visit(&b->sound, context);
    for (Vent* v = gVentList.head.next; v && v != &gVentList.head; v = v->next) visit(&v->sound, context);
}

// Both resets come through here, and each hook covers both lists, so resetting either kind hooks
// up the two.
void Register() {
    RegisterLoopSfxOwners(WalkLoops);
    AddPlatformForgetHook(ForgetPlatform);
}

// Inserts a record in second place, so the first one linked stays first and later ones stand in
// reverse: adding A, B, C, D gives A, D, C, B. List order decides what the Find functions return
// first and each buzzer's hum phase.
template <typename T, typename L>
void LinkSecond(T* record, L* list) {
    // A set next pointer means the record is already in a list; linking it again would break the
    // ring and count it twice.
    if (record->next) return;
    T* after = list->head.next;  // behind the first element; at the front of an empty list
    if (after == &list->head) after = &list->head;
    record->prev = after;
    record->next = after->next;
    after->next->prev = record;
    after->next = record;
    list->count++;
}

// Emits one shot of the vent's type from its point.
void Shoot(Vent* v) {
    Projectile* shot = NewProjectile(v->projectileType);
    if (!shot) return;
    Actor* body = &shot->body;
    if (v->parent) {
        // A shot from a carried vent is turned with the platform and also inherits its motion.
        body->velocity = VecAdd(Turned(v->velocity, v->parent), v->parent->actor.velocity);
        body->position = VecAdd(Turned(v->offset, v->parent), v->parent->actor.position);
    } else {
        body->velocity = v->velocity;
        body->position = v->offset;
    }
    // A draw of 0 takes 0.25 off an axis and a draw of 10 adds 0.25.
    if (v->projectileType != kSteadyShot) {
        body->velocity.x += (float)((int32_t)Random(11) - 5) / 20.0f;
        body->velocity.y += (float)((int32_t)Random(11) - 5) / 20.0f;
        body->velocity.z += (float)((int32_t)Random(11) - 5) / 20.0f;
    }
    MoveProjectile(shot, nullptr, 0);
    if (v->projectileType == kFireShot && gLevel == kLevelCarnival1) {
        // Start and end sizes are doubled along with the current size, so the trail's animation
        // keeps its proportions.
        for (Sprite& s : shot->trail) {
            s.width = (uint16_t)(s.width * 2);
            s.height = (uint16_t)(s.height * 2);
            s.anim.sizeStart = (uint16_t)(s.anim.sizeStart * 2);
            s.anim.sizeEnd = (uint16_t)(s.anim.sizeEnd * 2);
        }
    } else if (v->projectileType == kBurstShot) {
        PlaySfxAt(27, &body->position, 100, 100);
        EffectSpawn(15, &body->position, nullptr, nullptr, nullptr);
        const Vec3 sv = body->velocity;
        for (int i = 0; i < 5; i++) {
            Vec3 d;
            // Each fragment takes half the shot's velocity plus a random offset: for a shot at 8
            // along x, a draw of 0 gives 1 and a draw of 6 gives 7.
            d.x = (float)(int32_t)Random(7) + sv.x / 2 - 3;
            d.y = (float)(int32_t)Random(7) + sv.y / 2 - 3;
            d.z = (float)(int32_t)Random(7) + sv.z / 2 - 3;
            if (Effect* e = EffectSpawn(16, &body->position, &d, nullptr, nullptr)) {
                e->actor.countdown = 5;
                if (e->actor.beh) e->actor.beh->airDamp = 0.6f;
                e->actor.groundDrag = 0.6f;
            }
        }
    }
    LinkProjectile(shot);
    v->soundPosition = body->position;
}

void Bubble(const Vent* v) {
    // A draw of 5 or more skips the tick, which thins the stream and leaves irregular gaps.
    if (Random(10) >= 5) return;
    Vec3 at = v->offset;
    at.x += (float)((int32_t)Random(10) - 5);
    at.y += (float)((int32_t)Random(10) - 5);
    at.z += (float)((int32_t)Random(10) - 5);
    Vec3 velocity{v->velocity.x, v->velocity.y + 1.0f, v->velocity.z};
    EffectSpawn(20, &at, &velocity, nullptr, nullptr);
}

}  // namespace

// Empties the list by pointing the head at itself, without freeing anything; FreeBuzzers is the
// call that releases the records first.
void ResetBuzzers() {
    gBuzzerList.head.next = gBuzzerList.head.prev = &gBuzzerList.head;
    gBuzzerList.count = 0;
    Register();
}

void ResetVents() {
    gVentList.head.next = gVentList.head.prev = &gVentList.head;
    gVentList.count = 0;
    Register();
}

void AddBuzzer(Buzzer* buzzer) { LinkSecond(buzzer, &gBuzzerList); }
void AddVent(Vent* vent) { LinkSecond(vent, &gVentList); }

// Several buzzers may share an id: pass null for the first match, then each result in turn for the
// next, until null comes back.
Buzzer* FindBuzzer(Buzzer* after, int16_t id) {
    Buzzer* head = &gBuzzerList.head;
    for (Buzzer* b = (after ? after : head)->next; b && b != head; b = b->next)
        if (b->id == id) return b;
    return nullptr;
}

Vent* FindVent(Vent* after, int16_t id) {
    Vent* head = &gVentList.head;
    for (Vent* v = (after ? after : head)->next; v && v != head; v = v->next)
        if (v->id == id) return v;
    return nullptr;
}

AmbSnd* FindAmbientSound(AmbSnd* after, int16_t id) {
    AmbSnd* head = &gAmbientSounds;
    // The id is compared with extra cut to 16 bits.
    for (AmbSnd* s = (after ? after : head)->next; s && s != head; s = s->next)
        if ((int16_t)s->extra == id) return s;
    return nullptr;
}

// One segment per 10 units of beam, held between 5 and 13: 30 units give 5, 80 give 8 and 200 give
// 13.
int32_t BeamSegments(float length) {
    float n = length / 10.0f;
    // Written as a negated test so that a length that is not a number also ends up at 5.
    if (!(n >= 5.0f)) n = 5.0f;
    if (n > 13.0f) n = 13.0f;
    return (int32_t)n;
}

// Projects the actor's centre onto the beam and compares its distance from that point with its
// radius. For a beam from x 0 to x 100, an actor of radius 5 at (40, 3, 0) projects to 40, lies 3
// away and touches.
bool BeamTouchesActor(const Actor* actor, const Vec3* a, const Vec3* b) {
    Vec3 d = VecSub(*b, *a);
    float length = VecLength(d);
    // A beam with both ends in one place has no direction, and dividing by its length would fail.
    if (!(length > 0.0f)) return false;
    Vec3 n{d.x / length, d.y / length, d.z / length};
    Vec3 rel{actor->position.x - a->x, actor->position.y - a->y, actor->position.z - a->z};
    float t = VecDot(n, rel);
    // A centre beyond either end never counts, even when the actor's radius reaches the end point.
    if (t < 0.0f || t > length) return false;
    Vec3 nearest{a->x + n.x * t, a->y + n.y * t, a->z + n.z * t};
    return VecDist(&actor->position, &nearest) < actor->radius;
}

// The clock moves only while countdown is above zero, so an on time of -1 keeps the beam on for
// good. An entry is an off time followed by its on time: the table (10, 5), (20, 8) runs off 10,
// on 5, off 20, on 8, then off 10 again.
void UpdateBuzzer(Buzzer* b, int32_t phase) {
    if (b->countdown > 0 && --b->countdown == 0) {
        if (b->on) {
            StopLoopSfx(&b->sound);
            b->on = 0;
            b->countdown = b->offTicks[b->currentEntry];
        } else {
            StartLoopSfx(&b->sound, kBuzzerSample, kBuzzerTimedVolume, &b->soundPosition, 128);
            b->on = 1;
            b->countdown = b->onTicks[b->currentEntry];
            // Moves on as the beam starts, so the pause after it is read from the following entry;
            // the on time must be taken before this step.
            b->currentEntry = b->entryCount > 0 ? (int16_t)((b->currentEntry + 1) % b->entryCount) : 0;
        }
    }
    // On tick 0 the clock above has run, but nothing is drawn, touched or heard.
    if (!b->on || gFrameCount == 0) return;
    const Vec3 A = WorldEnd(b->endA, b->platformA), B = WorldEnd(b->endB, b->platformB);
    const uint8_t segments = (uint8_t)BeamSegments(VecDist(&A, &B));
    bool secondWhite = false;
    for (int bolt = 0; bolt < 2; bolt++) {
        uint8_t r = b->red, g = b->green, bl = b->blue;
        if ((b->flags & kBuzzerWhiteSparks) && Random(10) < 3) {
            r = g = bl = 255;
        } else if (b->spread > 0) {
            r = Spread(b->red, b->spread);
            g = Spread(b->green, b->spread);
            bl = Spread(b->blue, b->spread);
        }
        // Overwritten by each bolt, so after the loop it tells whether the second one was white,
        // which picks the tint below.
        secondWhite = r == 255 && g == 255 && bl == 255;
        AddBolt(&A, &B, r, g, bl, segments, 1, (uint16_t)b->flags, b->jitter, b->width);
    }
    // Flashing on odd ticks only makes the screen flicker instead of staying tinted.
    if ((gFrameCount & 1) && (b->flags & kBuzzerFlash)) {
        gFadeLevel = 235;
        if (secondWhite) SetTint(0, 0, 0);
        else SetTint(215, 215, 255);
    }
    if (BeamTouchesActor(&gHand, &A, &B)) HurtHand(0, 0);
    if (BeamTouchesActor(&gBall, &A, &B)) PopBall();
    // The hum sits at the middle of the beam and follows moving ends; it is set before
    // UpdateLoopSfx so that the call works with this tick's place.
    b->soundPosition = {(A.x + B.x) / 2, (A.y + B.y) / 2, (A.z + B.z) / 2};
    UpdateLoopSfx(&b->sound);
    b->sound.pitch = (uint16_t)(int32_t)(SinWave(30.0f, (float)gFrameCount, phase) * 10.0f + 128.0f);
}

void BuzzersUpdate() {
    int32_t phase = 0;
    for (Buzzer* b = gBuzzerList.head.next; b && b != &gBuzzerList.head; b = b->next) {
        if (b->active) UpdateBuzzer(b, phase);
        // Inactive buzzers advance the phase too, so switching one on or off does not make the hum
        // of those behind it jump.
        phase += 60;
    }
}

// Same clock as UpdateBuzzer, but the sound is handled apart from the switch: going off leaves the
// loop playing, and the lower half fades it out tick by tick.
void UpdateVent(Vent* v) {
    if (v->countdown > 0 && --v->countdown == 0) {
        if (v->on) {
            v->on = 0;
            v->countdown = v->offTicks[v->currentEntry];
        } else {
            // An entry with no on ticks passes straight on to the next; a table of nothing but
            // such entries is run through once and leaves the vent off.
            for (int pass = 0;; pass++) {
                // A loop still fading from the last burst has volume left and is not started a
                // second time.
                if (v->sound.baseVolume == 0 && v->sound.sample != 0)
                    StartLoopSfx(&v->sound, (int16_t)v->sound.sample, kVentVolume, &v->soundPosition, (int16_t)v->sound.pitch);
                v->on = 1;
                v->countdown = v->onTicks[v->currentEntry];
                v->currentEntry = v->entryCount > 0 ? (int16_t)((v->currentEntry + 1) % v->entryCount) : 0;
                if (v->countdown != 0) break;
                // With three entries all at zero on ticks, passes 0, 1 and 2 each try one and the
                // third gives up. The limit is 1 for an empty table, and a countdown of 0 then
                // stops the clock for good.
                if (pass + 1 >= (v->entryCount > 0 ? v->entryCount : 1)) {
                    v->on = 0;
                    v->countdown = 0;
                    DebugPrintf("UpdateVent: vent %d has no on ticks in its timing table, it stays off\n", v->id);
                    break;
                }
            }
        }
    }
    if (v->on && gFrameCount != 0) {
        if (v->kind == kVentKindBubbles) Bubble(v);
        else if (v->projectileType < kProjectileTypes) Shoot(v);
    } else if (v->sound.baseVolume > 0 && gLevel != kLevelCarnival1) {  // there its vents hum through their pauses
        // A loop at 70 falls silent after 14 ticks of pause. It is stopped once the volume reaches
        // zero, which also lets the next burst start it again.
        v->sound.baseVolume -= 5;
        if (v->sound.baseVolume <= 0) StopLoopSfx(&v->sound);
    }
    UpdateLoopSfx(&v->sound);
}

void VentsUpdate() {
    for (Vent* v = gVentList.head.next; v && v != &gVentList.head; v = v->next)
        if (v->active) UpdateVent(v);
}

void FreeBuzzers() {
    for (Buzzer *b = gBuzzerList.head.next, *next; b && b != &gBuzzerList.head; b = next) {
        // The link is read before Jfree, as the record is gone afterwards. The loop is stopped
        // first because its state lies inside the record.
        next = b->next;
        StopLoopSfx(&b->sound);
        Jfree(&b);
    }
    // Cleared so that a later timing record is refused instead of writing into freed memory.
    gCurrentBuzzer = nullptr;
    ResetBuzzers();
}

void FreeVents() {
    for (Vent *v = gVentList.head.next, *next; v && v != &gVentList.head; v = next) {
        next = v->next;
        StopLoopSfx(&v->sound);
        Jfree(&v);
    }
    gCurrentVent = nullptr;
    ResetVents();
}

// ---- the level file's records ----

namespace {

bool FiniteVec(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Tag 0 means not carried. An unknown tag gives null too, and the point is then used as a world
// position.
Platform* PlatformOfTag(int16_t tag, const char* what) {
    if (tag == 0) return nullptr;
    Platform* p = FindPlatform(tag);
    if (!p) DebugPrintf("WARNING!! %s: no platform with tag %d, its point stays in the world\n", what, tag);
    return p;
}

void NewVent(const uint8_t* p) {
    // Indexed by the record's kind: kind 0 shoots type 4, kinds 1 and 2 share type 5, and kind 9
    // shoots type 24, the burst.
    static const uint8_t kTypes[] = {4, 5, 5, 17, 18, 19, 20, 21, 0, 24, 13};
    const Vec3 offset = GetLEVec3(p + 6), velocity = GetLEVec3(p + 18);
    // Checked before allocating, so a refused record leaves no half-filled vent in the list.
    if (!FiniteVec(offset) || !FiniteVec(velocity)) {
        DebugPrintf("WARNING!! Level record %d holds a number that is not finite, refused\n", kTagVent);
        return;
    }
    Vent* v = static_cast<Vent*>(Jalloc(sizeof(Vent), 1, "Vent"));
    if (!v) return;
    gCurrentVent = v;
    // A settle count is accepted only while this says that the last object read was a vent.
    gLastObjectKind = kTagVent;
    v->kind = GetLEI16(p);
    v->id = GetLEI16(p + 2);
    v->offset = offset;
    v->velocity = velocity;
    v->parent = PlatformOfTag(GetLEI16(p + 4), "VENT");
    v->active = 1;
    if (v->kind >= 0 && v->kind < (int16_t)sizeof kTypes) v->projectileType = kTypes[v->kind];
    else DebugPrintf("WARNING!! Vent %d of kind %d: no such kind, it shoots the first projectile type\n", v->id, v->kind);
    if (v->kind == 0) {
        v->soundPosition = v->parent ? VecAdd(v->parent->actor.position, v->offset) : v->offset;
        StartLoopSfx(&v->sound, 36, 100, &v->soundPosition, 100);
    }
    AddVent(v);
}

// An entry of a timing table; the first decides whether the record starts on.
template <typename T>
bool AddTiming(T* record, const uint8_t* p, const char* what) {
    if (!record) {
        DebugPrintf("WARNING!! Cannot have a %s_TIMING without a %s\n", what, what);
        return false;
    }
    if (record->entryCount >= kHazardTimings) {
        DebugPrintf("WARNING!! %s %d already holds %d timings, the timing is refused\n", what, record->id, kHazardTimings);
        return false;
    }
    // The count is also the next free slot, and the check above keeps it inside both arrays.
    const int n = record->entryCount;
    record->offTicks[n] = GetLEI16(p);
    record->onTicks[n] = GetLEI16(p + 2);
    // The cycle opens with the first entry's pause, so only that entry sets the clock.
    if (n == 0) record->countdown = record->offTicks[0];
    record->entryCount++;
    return true;
}

void NewBuzzer(const uint8_t* p) {
    const Vec3 a = GetLEVec3(p + 16), b = GetLEVec3(p + 28);
    const float jitter = GetLEF32(p + 40), width = GetLEF32(p + 44);
    if (!FiniteVec(a) || !FiniteVec(b) || !std::isfinite(jitter) || !std::isfinite(width)) {
        DebugPrintf("WARNING!! Level record %d holds a number that is not finite, refused\n", kTagBuzzer);
        return;
    }
    Buzzer* z = static_cast<Buzzer*>(Jalloc(sizeof(Buzzer), 1, "Buzzer"));
    if (!z) return;
    gCurrentBuzzer = z;
    z->id = GetLEI16(p);
    z->platformA = PlatformOfTag(GetLEI16(p + 2), "BUZZER");
    z->platformB = PlatformOfTag(GetLEI16(p + 4), "BUZZER");
    z->flags = GetLEI16(p + 6);
    // Colours and spread take two bytes each in the record, and only the first byte of each is
    // used.
    z->red = p[8];
    z->green = p[10];
    z->blue = p[12];
    z->spread = p[14];
    z->endA = a;
    z->endB = b;
    z->jitter = jitter;
    z->width = width;
    // A buzzer runs unless the level has it wait for a puzzle to switch it on.
    z->active = (z->flags & kBuzzerStartsOff) ? 0 : 1;
    if (z->active) {
        Vec3 ea = z->platformA ? VecAdd(a, z->platformA->actor.position) : a;
        Vec3 eb = z->platformB ? VecAdd(b, z->platformB->actor.position) : b;
        z->soundPosition = {(ea.x + eb.x) * 0.5f, (ea.y + eb.y) * 0.5f, (ea.z + eb.z) * 0.5f};
        StartLoopSfx(&z->sound, kBuzzerSample, kBuzzerStartVolume, &z->soundPosition, 128);
        z->soundOn = 1;
    }
    // On by default, so a buzzer without timing records burns steadily; its first timing record
    // may turn it off again.
    z->on = 1;
    AddBuzzer(z);
}

}  // namespace

// To be called before a level's records are read, so that a stray timing record cannot attach to
// an object of an earlier level.
void StartHazardRecords() {
    gCurrentBuzzer = nullptr;
    gCurrentVent = nullptr;
}

// Returns true when the tag is handled here, even if the record's content was refused, and false
// when it is not.
bool ParseHazardLevelRecord(int16_t tag, const uint8_t* p, int32_t) {
    switch (tag) {
        case kTagVent: NewVent(p); return true;
        case kTagVentTiming:
            // Only the first entry decides the start: on ticks of -1 switch the vent on at once,
            // while later entries leave its state alone.
            if (AddTiming(gCurrentVent, p, "VENT") && gCurrentVent->entryCount == 1 && gCurrentVent->onTicks[0] == -1) gCurrentVent->on = 1;
            return true;
        case kTagBuzzer: NewBuzzer(p); return true;
        case kTagBuzzerTiming:
            if (AddTiming(gCurrentBuzzer, p, "BUZZER") && gCurrentBuzzer->entryCount == 1) {
                if (gCurrentBuzzer->onTicks[0] == -1) {
                    gCurrentBuzzer->on = 1;
                } else {
                    gCurrentBuzzer->on = 0;
                    // NewBuzzer may have started the hum already, and a buzzer that begins with
                    // its pause must be silent until the clock switches it on.
                    StopLoopSfx(&gCurrentBuzzer->sound);
                }
            }
            return true;
        case kTagSettleCount:
            if (gLastObjectKind != kTagVent) return false;
            // Runs the vent's clock ahead at load, so vents with equal tables can start at
            // different points of the cycle. It uses the timings read so far, so the count has to
            // follow them in the file. A count of zero or less does nothing.
            if (gCurrentVent)
                for (int16_t n = 0; n < GetLEI16(p) && n < kMostSettleTicks; n++) UpdateVent(gCurrentVent);
            return true;
        default: return false;
    }
}
