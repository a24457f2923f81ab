// The overlay pass's marks on the world, drawn from the snapshot on the render thread: the
// actors' blob shadows, the decals and the bolts.
#pragma once
#include <cstdint>

#include "core/types.h"

struct BoltDraw;

void DrawActorShadows();
void DrawDecals();
// Every bolt of the render copy, double-sided.
void DrawBolts();
// The strip of one bolt: n + 1 points along it, their inner ones jumped by the render thread's
// own random numbers, and beside each a side point turned to face the camera's yaw.
void BoltStrip(const BoltDraw* bolt, float cameraYaw, Vec3 points[], Vec3 sides[]);
void DrawBolt(const BoltDraw* bolt, float cameraYaw, uint32_t texture);
