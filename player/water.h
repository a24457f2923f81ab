// Water volumes: boxes whose top is a rising or falling surface; the drag, buoyancy and currents
// of things in them, their splashes and wakes, and the underwater look of the view.
#pragma once

#include <cstdint>

#include "core/actor.h"

struct WaterVolume {
    WaterVolume* next;
    WaterVolume* prev;
    Actor* surfaceActor;  // the drawn surface, moved with it
    Vec3 boxMin;          // y is the bottom
    Vec3 boxSize;         // y is the depth; the box reaches 25 above the surface
    Vec3 current;         // added to the velocity of what is in the water; y is 0
    float surface;
    float target;
    int16_t id;
};

struct WaterList {
    WaterVolume head;
    uint32_t count;
};

extern WaterList gWaterList;
struct TextureRecord;

extern uint32_t gUnderwater;  // 1 while the camera eye is under a surface
extern uint32_t gWasUnderwater;  // its value a tick ago
extern int32_t gWaterWobblePhase;  // the sway's phase, set as the eye goes under
// The splash ripples' and the wakes' pictures, found at level load.
extern TextureRecord* gRippleTexture;
extern TextureRecord* gWakeTexture;
extern float gRippleRangeSq;  // wakes are laid only within twice this squared distance of the eye
// The view's look above water: the level's fog colour and start, set by its fog record.
extern uint8_t gAboveWaterFog[3];
extern float gAboveWaterFogStart;
void SetAboveWaterFog(uint8_t r, uint8_t g, uint8_t b, float start);

// Water state of an actor (its stats' water byte).
enum : uint8_t { kWaterDry, kWaterTouching, kWaterShallow, kWaterSubmerged, kWaterFloating };

void InitWaterList();
// Links a volume once, at the front; the box is made to reach 25 below and above the surface.
void AddWater(WaterVolume* volume);
WaterVolume* FindWater(int16_t id);
// Once a game frame: ringing scenery fades, rippling surfaces (of the world's actors and of the
// foreground objects handed in) ripple, and conveyors scroll.
void AnimateWaterObjects(Actor* const* foreground = nullptr, int32_t foregroundCount = 0);
void UpdateWater();
// Scenery the level file makes sparkle: on every so many ticks, a sparkle at a random corner of one
// of its triangles, a little toward the eye.
void SparkleScenery(const Actor* actor);
// 1 when the actor is in or at the water of the volume.
int32_t ActorWaterContact(Actor* actor, WaterVolume* volume, int32_t ripple);
void ApplyWaterToObject(WaterVolume* volume, Actor* actor, int32_t current);
void UpdateUnderwater();
// The effects in one volume: the wind-up preview floats, bubbles burst at the surface, and any
// other effect crossing the surface splashes and ends.
void EffectsInWater(WaterVolume* volume);
// The splash of an actor crossing a surface at surfaceY (normal may be null).
void WaterEntrySplash(float surfaceY, Actor* actor, const Vec3* normal, int32_t splash);
// Ripple decals of growing size where something broke a surface; the water's ripple picture
// unless another is given.
void SpawnSplashRipples(float x, float y, float z, float size, int32_t count, const Vec3* normal,
                        TextureRecord* texture = nullptr);
// The wake of something moving at a surface.
void SpawnRipple(const Vec3* position, const Vec3* velocity, float surfaceY, float speed, const Vec3* normal);
