// The actors' physics step and turning, which do nothing yet, and the speed clamp.
#include "player/movement.h"

#include <cmath>

void UpdateActor(Actor*) {}

void ClampActorSpeed(Actor* a, float max) {
    Vec3& v = a->velocity;
    a->speed = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    if ((a->flags & 0x1000000u) || a->speed <= max || a->speed == 0.0f) return;
    const float k = max / a->speed;
    v.x *= k, v.y *= k, v.z *= k;
    a->speed = max;
}
void TurnActorAngle(Actor*, int32_t) {}
