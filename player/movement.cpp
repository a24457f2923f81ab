#include "player/movement.h"

#include "core/maths.h"

void UpdateActor(Actor*) {}
void TurnActorAngle(Actor*, int32_t) {}

void EulerToQuat(Quat* out, const float angles[3]) {
    static const int kOrder[3] = {1, 2, 0};
    Quat q = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int axis : kOrder) {
        if (angles[axis] == 0.0f) continue;
        AxisAngle turn = {axis == 0 ? 1.0f : 0.0f, axis == 1 ? 1.0f : 0.0f, axis == 2 ? 1.0f : 0.0f,
                          angles[axis]};
        Quat r;
        AxisAngleToQuat(&r, &turn);
        QuatMultiply(&q, &q, &r);
    }
    *out = q;
}
