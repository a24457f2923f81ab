// Blob shadows under the actors: their heights over the floor, measured each tick.
#pragma once
#include <cstdint>

struct Actor;

constexpr uint32_t kActShadow = 0x100;         // the actor casts a blob shadow
constexpr float kShadowDrawDistSq = 360000.0f;  // 600 units: measured and drawn
constexpr float kShadowFadeDistSq = 324900.0f;  // 570 units: faded in nearer, out farther

// The heights of nearby casters above their floors and their alphas eased toward their targets.
void UpdateShadowHeights();
// One caster's height above its floor, with the floor's normal kept for drawing.
void MeasureShadow(Actor* actor);
