// The camera shake, blasts, blur trails, rain and snow with their lightning, and the coloured puff.
#include "world/worldfx.h"

#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/snapshot.h"
#include "core/vecops.h"
#include "core/view.h"
#include "render/screenpass.h"
#include "world/actors.h"
#include "world/ambient.h"
#include "world/effects.h"

// Starts zeroed, and ticksLeft at 0 means no shake is running.
CameraShake gCameraShake;
Vec3 gCameraUpBase = {0.0f, 1.0f, 0.0f};
Actor* gShakeLookAt = nullptr;
const Vec3* gCameraFollowPoint = nullptr;
void (*gBlastHook)(const Vec3*, float, float, const Actor*, float, float) = nullptr;
// head.next is null until ResetBlurs first runs; LinkBlur and PublishBlurs both test for that.
BlurList gBlurList;
Weather gWeather;
ScreenParticle* (*gAddScreenParticle)(int32_t, int32_t, float, float, int16_t, bool) = nullptr;
void (*gSetScreenParticle)(ScreenParticle*, int32_t, uint8_t, float, float, int16_t) = nullptr;

namespace {
constexpr int kPuffKind = 21;
constexpr int16_t kThunderSample = 248;
constexpr int16_t kRainSample = 246;
constexpr uint8_t kPuffColours[5][3] = {{253, 173, 41}, {255, 210, 5}, {254, 141, 30}, {251, 227, 21}, {255, 106, 17}};

// Any index above 1 gives z, so callers keep to 0, 1 and 2.
float* Axis(Vec3* v, uint32_t k) { return k == 0 ? &v->x : k == 1 ? &v->y : &v->z; }

// A jolt along x or z for an actor standing on the ground; an actor without mass is not moved.
void Jolt(Actor* a, uint32_t axis, float j) {
    // The mass test also guards the division below.
    if (!a->col || !a->col->onGround || !a->beh || a->beh->mass == 0.0f) return;
    *Axis(&a->velocity, axis) += j * 10.0f / a->beh->mass;
}
}  // namespace

// ---- the camera shake ----

void CameraShakeStart(int16_t ticks, uint16_t a1, uint16_t a0, int16_t cycles, uint32_t flags) {
    // Refuses in every non-zero demo mode, so a call that CameraShakeAt lets through in another
    // mode than 2 still ends here.
    if (gDemoMode != 0) return;
    const int32_t left = (flags & kShakeHalf) ? ticks / 2 + 1 : ticks;
    // No time or no cycle would make the sine's period nothing, or infinite.
    if (left <= 0 || cycles == 0) {
        DebugPrintf("CameraShakeStart: a shake of %d ticks and %d cycles refused\n", ticks, cycles);
        return;
    }
    CameraShake& s = gCameraShake;
    s.ticksLeft = left;
    s.a1 = (int16_t)a1;
    s.a0 = (int16_t)a0;
    s.flags = flags;
    // Ticks per radian: 60 ticks with 3 cycles give about 3.18, which makes a full cycle 20 ticks
    // long.
    s.period = (float)left / ((float)cycles * 6.283185308f);
    // The frame count is taken off so that phase plus gFrameCount starts three quarters into a
    // cycle, where a sine is at its lowest. In the 60-tick, 3-cycle example that sum starts at 15
    // of 20 ticks, and the shake swells from a0 towards a1.
    s.phase = (int32_t)(s.period * 9.424777962f / 2.0f - (float)gFrameCount);
}

void CameraShakeAt(const Vec3* point, int16_t ticks, float range1, float range2, int16_t cycles, uint32_t flags) {
    if (gDemoMode == 2 || !point) return;
    const Vec3* follow = gCameraFollowPoint ? gCameraFollowPoint : &gHand.position;
    const float d = VecDist(follow, point);
    const bool level38 = gLevel == kLevelSpaceBoss1;
    // On kLevelSpaceBoss1 distance never rules a shake out; the lower clamps below keep a far one
    // at 50 and 25.
    if (!(d < range1) && !level38) return;
    // With range1 at 1000 and the point 500 away, a1 is 100; on kLevelSpaceBoss1 that becomes 500.
    float a1 = fminf((range1 - d) * 0.2f, 1000.0f);
    float a0 = fminf((range2 - d) * 0.2f, 1000.0f);
    if (level38) {
        a1 = fminf(fmaxf(a1 * 5.0f, 50.0f), 800.0f);
        a0 = fminf(fmaxf(a0 * 5.0f, 25.0f), 400.0f);
    }
    // Between the two ranges the trough would be a negative swing: it rests at 0 instead.
    if (a0 < 0.0f) a0 = 0.0f;
    if (gCameraShake.ticksLeft != 0 && !((float)gCameraShake.a1 < d)) return;
    // Both amplitudes lie between 0 and 1000 by now, so the casts only drop the fraction and the
    // values fit the int16_t fields.
    CameraShakeStart(ticks, (uint16_t)(int32_t)a1, (uint16_t)(int32_t)a0, cycles, flags);
}

void CameraShakeUpdate() {
    CameraShake& s = gCameraShake;
    if (s.ticksLeft <= 0) return;
    s.ticksLeft--;
    // Maps the sine from -1..1 to 0..1 as a blend weight: with a0 at 25 and a1 at 50, a weight of
    // 0.5 gives A = 37.5.
    const float sw = (SinWave(s.period, (float)s.phase, (int32_t)gFrameCount) + 1.0f) / 2.0f;
    const float A = (1.0f - sw) * (float)s.a0 + sw * (float)s.a1;
    if (s.flags & kShakeRoll) {
        const float roll = SinWave(0.1f, (float)gFrameCount, 0) * fminf(A, 500.0f) * 0.05f / 200.0f;
        // Turns the fixed base vector rather than the last gCameraUp, so rolls do not add up from
        // tick to tick.
        VecRotateAxis(&gCameraUp, &gCameraUpBase, roll, 2);
        if (s.flags & kShakeBounce) {
            // The sign flips with each tick's parity: an A of 40 moves by 2 one way, then 2 back.
            // Eye and look-at actor get the same step, which keeps the viewing direction.
            const float dy = (s.ticksLeft & 1) ? A / 20.0f : -A / 20.0f;
            gCameraEye.position.y += dy;
            if (gShakeLookAt) gShakeLookAt->position.y += dy;
        } else {
            const bool up = Random(10) < 5;
            *Axis(&gCameraEye.velocity, Random(3)) += up ? A / 20.0f : -A / 20.0f;
            // Drawn even when gShakeLookAt is null, so the number of Random calls does not depend
            // on it.
            const bool up2 = Random(10) < 5;
            const uint32_t axis = Random(3);
            if (gShakeLookAt) *Axis(&gShakeLookAt->position, axis) += up2 ? A / 40.0f : -A / 40.0f;
        }
    }
    // A negative swing draws from its size.
    const float j = ((float)Random((uint32_t)fabsf(A)) - A / 2.0f) / 60.0f;
    // Picks x or z, never y. With A at 120, j lies between -1 and just under 1. Hand and ball
    // share the axis and j, but Jolt divides by each one's own mass.
    const uint32_t k = Random(2) == 1 ? 2 : 0;
    if (s.flags & kShakeJoltPlayer) {
        Jolt(&gHand, k, j);
        Jolt(&gBall, k, j);
    }
}

// ---- blasts ----

bool ActorWithinRadius(const Actor* a, const Vec3* point, float radius, Vec3* offset, float* distance) {
    Vec3 o = {a->position.x - point->x, a->position.y - point->y, a->position.z - point->z};
    const float d = VecLength(o);
    // Both outputs are optional, and are filled in even when the actor lies outside the radius.
    if (offset) *offset = o;
    if (distance) *distance = d;
    return d <= radius;
}

void Blast(const Vec3* point, float hitRadius, float pushRadius, const Actor* spared, float speedLimit,
           float pushFactor) {
    if (point && gBlastHook) gBlastHook(point, hitRadius, pushRadius, spared, speedLimit, pushFactor);
}

// ---- blur trails ----

void ResetBlurs() {
    // An empty ring is the head pointing at itself. Only the head is touched; trails that were
    // linked keep their own pointers.
    gBlurList.head.next = gBlurList.head.prev = &gBlurList.head;
    gBlurList.count = 0;
}

void ClearBlur(Blur* b) {
    // Zero in both a and b marks a slot as empty, which is where PublishBlurs stops; the old
    // coordinates can stay.
    for (BlurSegment& s : b->segments) s.a = s.b = 0;
    // The drawing pass's vertex template: white corners at depth 1, all else 0.
    memset(b->scratch, 0, sizeof b->scratch);
    for (auto& side : b->scratch)
        for (auto& v : side) v[15] = 0xFF, v[14] = 0xFF, v[13] = 0xFF, v[12] = 0xFF;
}

void LinkBlur(Blur* b) {
    // A non-null next means already linked, so a new Blur must come with next null.
    if (!b || b->next) return;
    if (!gBlurList.head.next) ResetBlurs();
    // Wipes the segments, so InitBlur has to come after linking or its first segment is lost.
    ClearBlur(b);
    b->age = 0;
    // The new trail goes in behind the current first one: linking C into A, B gives A, C, B. In an
    // empty ring it goes right behind the head.
    Blur* after = gBlurList.head.next != &gBlurList.head ? gBlurList.head.next : &gBlurList.head;
    b->prev = after;
    b->next = after->next;
    after->next->prev = b;
    after->next = b;
    gBlurList.count++;
}

void UnlinkBlur(Blur* b) {
    if (!b || !b->next) return;
    b->prev->next = b->next;
    b->next->prev = b->prev;
    // Marks the trail as unlinked, which makes a second UnlinkBlur do nothing and lets LinkBlur
    // take it again.
    b->next = nullptr;
    if (gBlurList.count) gBlurList.count--;
}

namespace {
void SetSegment(BlurSegment* s, const Vec3* start, const Vec3* end, uint8_t a, uint8_t b) {
    s->start[0] = start->x, s->start[1] = start->y, s->start[2] = start->z;
    s->end[0] = end->x, s->end[1] = end->y, s->end[2] = end->z;
    s->a = a;
    s->b = b;
}
}  // namespace

void InitBlur(Blur* b, const Vec3* start, const Vec3* end, uint8_t a, uint8_t bv, uint8_t fadeA, uint8_t fadeB) {
    b->nextSlot = 0;
    b->spare = 0;
    // Kept because AddBlurSegment gives each new segment these same starting strengths; fading is
    // worked out in PublishBlurs and never stored.
    b->firstA = a;
    b->firstB = bv;
    b->fadeA = fadeA;
    b->fadeB = fadeB;
    // Only slot 0 is written. Slots 1 to 14 must already be cleared, or segments of an earlier
    // trail would be drawn behind this one.
    SetSegment(&b->segments[0], start, end, a, bv);
    b->nextSlot = 1;
}

void AddBlurSegment(Blur* b, const Vec3* start, const Vec3* end) {
    SetSegment(&b->segments[b->nextSlot % kBlurSegments], start, end, b->firstA, b->firstB);
    b->nextSlot = (uint8_t)((b->nextSlot + 1) % kBlurSegments);
}

void PublishBlurs(RenderSnapshot* S) {
    if (!gBlurList.head.next) return;
    for (Blur* b = gBlurList.head.next; b != &gBlurList.head; b = b->next) {
        BlurDraw* d = StageBlur(S);
        // With no room left in the stage, the remaining trails are left out of this snapshot.
        if (!d) return;
        d->count = 0;
        // From the newest segment back; each step older fades both edges by their steps.
        for (int k = 0; k < kBlurSegments; k++) {
            // With nextSlot at 3, k = 0 reads slot 2 and k = 3 wraps to slot 14. Adding
            // kBlurSegments keeps the left side of % from going negative.
            const BlurSegment& g = b->segments[(b->nextSlot + kBlurSegments - 1 - k) % kBlurSegments];
            if (g.a == 0 && g.b == 0) break;  // cleared: never written since the trail began
            // Signed arithmetic lets the clamp below work: 40 - 3 * 16 is -8 and becomes 0, where
            // a byte would wrap to 248.
            const int a = g.a - k * b->fadeA, bv = g.b - k * b->fadeB;
            memcpy(d->start[k], g.start, sizeof g.start);
            memcpy(d->end[k], g.end, sizeof g.end);
            d->a[k] = (uint8_t)(a > 0 ? a : 0);
            d->b[k] = (uint8_t)(bv > 0 ? bv : 0);
            d->count = (uint8_t)(k + 1);
        }
    }
}

// ---- weather ----

void WeatherSet(uint16_t kind, uint16_t rate, uint16_t count, uint8_t alpha0, uint8_t alpha1, uint8_t alpha2,
                int8_t velocityX, int8_t velocityY, uint8_t lifeBase, int16_t duration) {
    Weather& w = gWeather;
    w.kind = (int16_t)kind;
    w.rate = (int16_t)rate;
    w.count = (int16_t)count;
    w.alpha[0] = alpha0, w.alpha[1] = alpha1, w.alpha[2] = alpha2;
    w.velocityX = velocityX;
    w.velocityY = velocityY;
    w.lifeBase = lifeBase;
    w.duration = duration;
    // A fresh start: the first batch never depends on the weather before.
    w.accumulator = 0;
    w.layer = 0;
}

void WeatherOff() { gWeather.duration = 0; }

void WeatherForLevel(uint8_t level) {
    // Levels not named below are left without weather.
    WeatherOff();
    if (level == kLevelPrehist1 || level == kLevelPrehistBoss)
        WeatherSet(kWeatherSnow, 64, 1, 220, 150, 80, 0, -8, 100, -1);
    else if (level == kLevelFear1 || level == kLevelFear3) {
        WeatherSet(kWeatherRain, 64, 5, 120, 80, 60, -8, -30, 7, -1);
        AddAmbientSound(kRainSample, 70, 128);
    }
}

void WeatherUpdate() {
    Weather& w = gWeather;
    // Runs before the duration test, so a flash already begun plays out even after WeatherOff. It
    // steps on odd frames only: a flash of 5 goes pale, black, pale, black, pale.
    if ((gFrameCount & 1) && w.flash != 0) {
        w.flash--;
        if (w.flash & 1)
            SetFade(0, 0, 0, 230);
        else
            SetFade(220, 220, 255, 230);
    }
    if (w.duration == 0) return;
    // A negative duration is never counted down, which makes it endless.
    if (w.duration > 0) w.duration--;
    // About one chance in 400 each tick, and none while a flash is still running.
    if (w.kind == kWeatherRain && w.flash == 0 && Random(2000) < 5) {
        w.flash = (int8_t)(Random(5) + 5);
        const uint8_t pitch = (uint8_t)(Random(56) + 100);
        const uint8_t volume = (uint8_t)(Random(40) + 200);
        PlaySfx(kThunderSample, volume, 160, pitch);
    }
    w.accumulator += w.rate;
    // Layer 0 is the largest and fastest; layer 2 has half its scale and speed, which gives the
    // depth.
    static constexpr int32_t kScale[3] = {1024, 768, 512};
    static constexpr float kSpeed[3] = {1.0f, 0.75f, 0.5f};
    // The test is strict: at a rate of 64 the first tick only fills the accumulator, and each
    // later tick releases one batch.
    while (w.accumulator > 64) {
        for (int i = 0; i < w.count; i++) {
            const int32_t x = (int32_t)Random(350);
            ScreenParticle* p = gAddScreenParticle
                                    ? gAddScreenParticle(x, 0, (float)w.velocityX, (float)w.velocityY, w.kind, false)
                                    : nullptr;
            if (!p) {
                // Drops the whole batches still owed, so no burst follows once particles are free
                // again.
                w.accumulator %= 64;
                return;
            }
            const int l = w.layer % 3;
            const int16_t life = (int16_t)(Random(2) + w.lifeBase);
            if (gSetScreenParticle)
                gSetScreenParticle(p, kScale[l], w.alpha[l], (float)w.velocityX * kSpeed[l],
                                   (float)w.velocityY * kSpeed[l], life);
            // The cycle carries over between batches: with a count of 5 the layers run 0, 1, 2, 0,
            // 1 and the next batch starts at 2.
            w.layer = (uint8_t)((l + 1) % 3);
        }
        w.accumulator -= 64;
    }
}

// ---- the puff ----

void SpawnPuff(const Vec3* position, const Vec3* velocity, float scale) {
    Effect* e = EffectSpawn(kPuffKind, position, velocity, nullptr, nullptr);
    if (!e) return;
    const uint8_t* c = kPuffColours[Random(5)];
    Sprite* s = &e->sprite;
    s->r = c[0], s->g = c[1], s->b = c[2];
    s->width = s->height = 0;
    // The scaled size is cut to a whole number and must fit 16 bits: 300 at a scale of 1.5 gives
    // 450.
    s->anim.sizeStart = (uint16_t)(int32_t)((float)s->anim.sizeStart * scale);
    s->anim.sizeEnd = (uint16_t)(int32_t)((float)s->anim.sizeEnd * scale);
}

void PublishCameraUp(RenderSnapshot* stage) {
    // Copies the vector as it stands, so a roll from CameraShakeUpdate is in this snapshot only if
    // that ran first.
    stage->cameraUp = gCameraUp;
    stage->cameraYaw = gCameraYaw;
}
