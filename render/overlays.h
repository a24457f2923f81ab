// The overlay pass's marks on the world, drawn from the snapshot on the render thread: the
// actors' blob shadows, the decals and the bolts.
#pragma once
#include <cstdint>

#include "core/types.h"

struct BlurDraw;
struct BoltDraw;
struct DecalDraw;

// Every caster's blob shadow of the render copy, tilted to its floor (render thread).
void DrawActorShadows();
// One blob shadow: nothing without a floor normal or at a drop of 0 or less; it shrinks toward an
// eighth of its size as the drop grows beyond the size, and lies 1.5 above the floor along dir.
// The shadow's half-width at a drop: its size within one size of the floor, shrinking above.
float ShadowHalfWidth(float size, float drop);
void DrawShadow(const float position[3], const float* normal, float size, float drop, uint8_t alpha,
                const float direction[3]);
// Every decal of the render copy with a texture and an alpha, double-sided (render thread).
void DrawDecals();
// One decal at its published world position, turned to its up vector.
void DrawDecal(const DecalDraw* decal);
// Every bolt of the render copy, double-sided.
void DrawBolts();
// The strip of one bolt: n + 1 points along it, their inner ones jumped by the render thread's
// own random numbers, and beside each a side point turned to face the camera's yaw.
void BoltStrip(const BoltDraw* bolt, float cameraYaw, Vec3 points[], Vec3 sides[]);
void DrawBolt(const BoltDraw* bolt, float cameraYaw, uint32_t texture);
// Every blur trail of the render copy, double-sided: a white quad between each segment and the
// next older one, as translucent as the mean of their four edge values.
void DrawBlurs();
void DrawBlur(const BlurDraw* blur);
