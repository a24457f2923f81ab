// World effects: the camera shake, blasts, blur trails, rain and snow, and the coloured puff.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/types.h"

struct RenderSnapshot;

// ---- the camera shake: one at a time ----
constexpr uint32_t kShakeJoltPlayer = 0x1;  // jolt the hand and the ball while on the ground
constexpr uint32_t kShakeRoll = 0x2;        // roll the view and jolt the camera
constexpr uint32_t kShakeHalf = 0x4;        // lasts ticks / 2 + 1
constexpr uint32_t kShakeBounce = 0x8;      // with the roll: bob the camera up and down

struct CameraShake {
    int32_t ticksLeft;
    int16_t a1, a0;  // the amplitude at the crest and at the trough of its sine
    int32_t phase;
    float period;
    uint32_t flags;
};
extern CameraShake gCameraShake;
extern Vec3 gCameraUpBase;  // the unrolled up vector
// The camera's look-at actor and the point it follows; the player floor points them at its records.
extern Actor* gShakeLookAt;
extern const Vec3* gCameraFollowPoint;

// Replaces any running shake; refused during a demo and when it would last no time or swing
// no cycle.
void CameraShakeStart(int16_t ticks, uint16_t a1, uint16_t a0, int16_t cycles, uint32_t flags);
// A shake scaled by how far the point lies from the followed point.
void CameraShakeAt(const Vec3* point, int16_t ticks, float range1, float range2, int16_t cycles, uint32_t flags);
void CameraShakeUpdate();

// ---- blasts ----
// offset = actor position - point (not normalised), distance its length; true within the radius.
bool ActorWithinRadius(const Actor* actor, const Vec3* point, float radius, Vec3* offset, float* distance);
// Kills the living enemies near the point but the spared one, and throws, hurts or knocks out
// the hand and pops the ball. The level floor installs the work, since it reaches the enemies.
void Blast(const Vec3* point, float hitRadius, float pushRadius, const Actor* spared, float speedLimit,
           float pushFactor);
extern void (*gBlastHook)(const Vec3* point, float hitRadius, float pushRadius, const Actor* spared,
                          float speedLimit, float pushFactor);

// ---- blur trails: the last 15 segments a swinging platform or the hand leaves ----
constexpr int kBlurSegments = 15;
struct BlurSegment {
    float start[3], end[3];
    uint8_t a, b;
};
struct Blur {
    Blur* next;
    Blur* prev;
    BlurSegment segments[kBlurSegments];
    uint8_t scratch[2][30][16];  // vertices for a drawing pass
    uint8_t firstA, firstB;
    uint8_t fadeA, fadeB;
    uint8_t nextSlot;
    uint8_t spare;
    uint8_t age;  // 0 when linked; 255 a platform's trail
    float parameter;
};
struct BlurList {
    Blur head;
    uint32_t count;
};
extern BlurList gBlurList;
void ResetBlurs();
void LinkBlur(Blur* blur);
void UnlinkBlur(Blur* blur);
void ClearBlur(Blur* blur);
void InitBlur(Blur* blur, const Vec3* start, const Vec3* end, uint8_t a, uint8_t b, uint8_t fadeA, uint8_t fadeB);
// Overwrites the oldest segment once the ring is full.
void AddBlurSegment(Blur* blur, const Vec3* start, const Vec3* end);
// Game thread: every linked trail's segments, newest first, faded by their age.
void PublishBlurs(RenderSnapshot* stage);

// ---- rain and snow as screen particles in three depth layers ----
constexpr int16_t kWeatherRain = 2, kWeatherSnow = 3;
struct Weather {
    int16_t kind;
    int16_t rate;
    int32_t accumulator;
    int16_t count;
    uint8_t alpha[3];
    int8_t velocityX, velocityY;
    uint8_t lifeBase;
    int16_t duration;  // ticks left; negative endless; 0 off
    int8_t flash;      // the lightning flash countdown
    uint8_t layer;     // 0, 1, 2, 0, ...
};
extern Weather gWeather;
// The front end's screen particles: one is listed at (x, y) with a velocity and kind, or null when
// none is free; the weather then sets its scale, alpha, velocity and life.
struct ScreenParticle;
extern ScreenParticle* (*gAddScreenParticle)(int32_t x, int32_t y, float vx, float vy, int16_t kind, bool force);
extern void (*gSetScreenParticle)(ScreenParticle* particle, int32_t scale, uint8_t alpha, float vx, float vy,
                                  int16_t life);
// Starts the weather afresh: the accumulator and the layer cycle begin at 0.
void WeatherSet(uint16_t kind, uint16_t rate, uint16_t count, uint8_t alpha0, uint8_t alpha1, uint8_t alpha2,
                int8_t velocityX, int8_t velocityY, uint8_t lifeBase, int16_t duration);
void WeatherOff();
// The weather of a level as it starts.
void WeatherForLevel(uint8_t level);
void WeatherUpdate();

// One puff of a random colour.
void SpawnPuff(const Vec3* position, const Vec3* velocity, float scale);

// Game thread: the view's up vector and the camera's heading into the stage.
void PublishCameraUp(RenderSnapshot* stage);
