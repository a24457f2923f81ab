// Blob shadows under the actors: their heights over the floor, measured each tick, and the
// shadows of the casters that are not drawn actors, published for drawing.
#pragma once
#include <cstdint>

#include "core/types.h"

struct Actor;
struct CollisionTriangle;
struct Decal;
struct RenderSnapshot;

constexpr uint32_t kActShadow = 0x100;         // the actor casts a blob shadow
constexpr float kShadowDrawDistSq = 360000.0f;  // 600 units: measured and drawn
constexpr float kShadowFadeDistSq = 324900.0f;  // 570 units: faded in nearer, out farther
constexpr uint8_t kLevelWaterShadows = 24;      // the lake whose water takes the shadows
constexpr int16_t kWaterShadowsId = 159;
constexpr float kWaterShadowSize = 30.0f;       // a platform's shadow on that water
constexpr uint8_t kWaterShadowAlpha = 200;
constexpr float kTipShadowSize = 10.0f;

// The casters that live above this floor: the shots (measured first), the collectibles (measured
// after the actors, published before the wind-up preview) and the hint figures (published last).
struct ShadowCasterHooks {
    void (*shotHeights)();
    void (*gemHeights)();
    void (*gemShadows)(RenderSnapshot* stage);
    void (*tipShadows)(RenderSnapshot* stage);
};
extern ShadowCasterHooks gShadowCasters;

// The heights of nearby casters above their floors and their alphas eased toward their targets.
void UpdateShadowHeights();
// One caster's height above its floor, with the floor's normal kept for drawing.
void MeasureShadow(Actor* actor);
// A shot's shadow: measured at its position without a hint, its alpha stepped.
void MeasureShotShadow(Actor* actor);
// Moves an alpha toward its target by the step without passing it.
void StepShadowAlpha(uint8_t* alpha, uint8_t target, uint8_t step);
// Game thread: the hand's shadow on its sticky floor, the deep lake's water shadows, the
// collectibles', the wind-up preview's and the hint figures'.
void PublishShadows(RenderSnapshot* stage);
// One shadow into the stage; nothing without a floor, as drawing would draw nothing.
void StageShadowAt(RenderSnapshot* stage, const Vec3& position, const CollisionTriangle* floor, float size,
                   float drop, uint8_t alpha, const Vec3& direction);

// The fixed shadows under the restart posts: a shadow decal laid under each at the level's start,
// and kept under its post, shrinking as the post rises above its floor.
void AddPlatformShadows();
void FollowPlatformShadow(Decal* shadow);
