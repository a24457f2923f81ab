// Platform motion: following parents and paths, gravity and confining boxes, scale animations,
// crumbling ledges, and the rotations: spins with stops and flips, swings, tilts, orbits, look-at.
#include <cmath>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "world/actors.h"
#include "world/platforms.h"
#include "world/worldfx.h"
#include "core/view.h"

namespace {

constexpr float kTwoPiRule = 6.283185308f;
constexpr float kPiRule = 3.141592654f;

// Whether the actor stands on the platform this tick.
bool StandsOn(const Actor* a, const Platform* p) { return a->col && a->col->platformNow == p; }

// The speed cap along the velocity's own direction.
void CapSpeed(Actor* a, float cap) {
    // The measured speed is stored even when it is under the cap, because the next PlatPath step
    // uses it for its arrival and braking tests. With a cap of 4, a velocity of length 5 is scaled
    // by 0.8.
    a->speed = VecLength(a->velocity);
    if (a->speed > cap && a->speed > 0.0f) {
        float k = cap / a->speed;
        a->velocity = VecScale(a->velocity, k);
        a->speed = cap;
    }
}

void PlayOneShot(const PlatOneShot* stop, const Vec3* at) {
    if (stop->sample) PlaySfxAt((int16_t)stop->sample, at, (int16_t)stop->volume, (int16_t)stop->pitch);
}

// A still component's loop fades by 60 a tick, then its stop sound plays.
void FadeLoop(PlatLoopSound* sound, const PlatOneShot* stop, const Vec3* at) {
    // A base volume of 0 means nothing is playing, so a still platform can come here every tick.
    // From 150 the volume goes 90, 30, -30, and the third call stops the loop. A null stop ends it
    // without a closing sound.
    LoopSfx* loop = &sound->handle;
    if (loop->baseVolume == 0) return;
    UpdateLoopSfx(loop);
    loop->baseVolume -= 60;
    if (loop->baseVolume <= 0) {
        StopLoopSfx(loop);
        if (stop) PlayOneShot(stop, at);
    }
}

// Meant to be called on every tick of movement: the first call starts the loop and later ones
// refresh it. The base volume tells the two cases apart.
void RunLoop(PlatLoopSound* sound, Vec3* at) {
    if (!sound->sample) return;
    if (sound->handle.baseVolume == 0)
        StartLoopSfx(&sound->handle, (int16_t)sound->sample, (int16_t)sound->volume, at, (int16_t)sound->pitch);
    else
        UpdateLoopSfx(&sound->handle);
}

// Paths that scripts or data left without points or with a point out of range: said once.
const Platform* gPathRefused = nullptr;

}  // namespace

Plat_Spin* NewPlatformSpin(Platform* p) {
    if (p->spin) {
        DebugPrintf("Plat already has spin\n");
        // The loop has to stop before the spin is cleared, since clearing also wipes the handle
        // that stops it.
        StopLoopSfx(&p->spin->sound.handle);
        *p->spin = Plat_Spin{};
    } else {
        p->spin = static_cast<Plat_Spin*>(Jalloc(sizeof(Plat_Spin), 1, "Plat_Spin"));
        if (!p->spin) return nullptr;
    }
    // PlatLookAt multiplies every angular velocity by the damping, so a spin left at 0 would lose
    // all its turn each tick.
    p->spin->damping = 1.0f;
    return p->spin;
}

// The counter runs the whole collapse once something sets it to 1. With fallTime 30 and delay 60,
// the ledge starts to fall when the counter reaches 31, is hidden on the step that finds it at 61,
// and comes home on the step that finds it at 461. A running restart sequence brings it home at
// once.
void PlatCrumble(Platform* p) {
    Plat_Crumb* c = p->crumble;
    if (!c || c->counter < 1) return;
    Actor* a = &p->actor;
    bool restarting = gRestartRunningHook && gRestartRunningHook();
    if (c->counter <= c->delay + 400 && !restarting) {
        int16_t old = c->counter++;
        if (c->delay < old) {
            a->alpha = 0;
            p->flags |= kPlatHidden;
            StopLoopSfx(&c->sound.handle);
        }
        // The fall builds up in the velocity; PlatMove applies it to the position later in the
        // tick.
        if (c->fallTime < c->counter) a->velocity.y -= c->fallFactor * gGravity;
        // The hidden test keeps the loop just stopped above from being started again.
        if (c->sound.sample && !(p->flags & kPlatHidden)) {
            if (c->counter <= c->fallTime) {
                RunLoop(&c->sound, &a->position);
            } else {
                FadeLoop(&c->sound, nullptr, &a->position);
            }
        }
        return;
    }
    // Velocity is cleared along with the position, or the restored ledge would keep falling.
    // Counter 0 makes it intact and ready to be triggered again.
    a->position = c->home;
    a->alpha = 100;
    p->flags &= ~kPlatHidden;
    a->velocity = {0.0f, 0.0f, 0.0f};
    c->counter = 0;
}

void PlatScale(Platform* p) {
    Plat_Str* s = p->scaleAnim;
    if (!s || s->steps == 0) return;
    // A resting state counts one step a tick toward 1 or -1, and its sign already holds the
    // direction that follows the rest.
    if (s->state >= 2) {
        s->state--;
        return;
    }
    if (s->state < -1) {
        s->state++;
        return;
    }
    if (s->state == 0) return;
    Vec3& scale = p->actor.scale;
    int ends = 0;
    for (int i = 0; i < 3; i++) {
        float lo = VecAxis(s->minimum, i), hi = VecAxis(s->maximum, i);
        float& v = VecAxis(scale, i);
        // Each axis covers its own range in the same number of steps: from 1 to 2 in 10 steps is
        // 0.1 a tick.
        v += (float)s->state * (hi - lo) / (float)s->steps;
        // Snapping to the exact end keeps rounding errors from building up over many cycles, and
        // lets the end be recognised although the sum rarely hits it exactly.
        if (std::fabs(v - hi) < 0.0001f) {
            v = hi;
            ends++;
        } else if (std::fabs(v - lo) < 0.0001f) {
            v = lo;
            ends++;
        }
    }
    // The direction turns only when all three axes are at an end in the same tick. With pause 5,
    // state 1 becomes -6, which takes five resting ticks to reach -1 and then shrinks; from -1 it
    // becomes 6 in the same way.
    if (ends == 3) s->state = (int16_t)(-(s->pause + 1) * s->state);
}

// Carries the platform along with its ancestors before its own motion is worked out, and gives
// PlatPath the point to head for. When there is no usable path point, target keeps whatever the
// caller put there.
void PlatFollowParent(Platform* p, Vec3* target) {
    Actor* a = &p->actor;
    p->tickStart = a->position;
    // A loop of parents left by a script ends after as many steps as there are platforms.
    int32_t steps = 0;
    // An ancestor's prevPosition already includes the carry it received, so its difference is its
    // own movement only and the whole chain must be summed. A grandparent that moved 2 and a
    // parent that moved 1 by itself carry this platform 3.
    for (Platform* q = p->parent; q && q != p && steps++ < gPlatformList.count; q = q->parent) {
        a->position.x += q->actor.position.x - q->actor.prevPosition.x;
        a->position.y += q->actor.position.y - q->actor.prevPosition.y;
        a->position.z += q->actor.position.z - q->actor.prevPosition.z;
    }
    // Taken after the carry, so that children adding up this platform's difference do not count
    // its ancestors' movement twice. The angles are saved here too, before this tick's turn, for
    // the change that children and the banking in PlatLookAt read.
    a->prevPosition = a->position;
    if (p->spin) p->spin->prevAngles = p->spin->angles;
    Plat_Path* path = p->path;
    bool pathTarget = path && path->count > 1 && path->current < path->count && path->points[path->current];
    if (pathTarget) *target = path->points[path->current]->position;
    Platform* parent = p->parent;
    if (!parent || !parent->spin) return;
    Plat_Spin* ps = parent->spin;
    Vec3 change = VecSub(ps->angles, ps->prevAngles);
    // Only one axis turns the velocity, the first that changed in the order yaw, pitch, roll.
    if (change.y != 0.0f)
        VecRotateY(&a->velocity, &a->velocity, change.y);
    else if (change.x != 0.0f)
        VecRotateAxis(&a->velocity, &a->velocity, change.x, 0);
    else if (change.z != 0.0f)
        VecRotateAxis(&a->velocity, &a->velocity, change.z, 2);
    if ((p->flags & kPlatSpinWithParent) && p->spin) {
        for (int i = 0; i < 3; i++) {
            if (VecAxis(change, i) == 0.0f) continue;
            float pa = VecAxis(ps->angles, i), pp = VecAxis(ps->prevAngles, i);
            VecAxis(p->spin->angles, i) = WrapAngle(pa + VecAxis(p->spin->angles, i) - pp);
            VecAxis(p->spin->targetAngles, i) = WrapAngle(pa + VecAxis(p->spin->angles, i) - pp);
        }
    }
    // When the parent spins on several axes, the last one flagged is used for the orbit around it.
    int axis = -1;
    for (int i = 0; i < 3; i++)
        if (ps->axes[i]) axis = i;
    if (axis < 0) return;
    // The platform swings around the parent's position by this step's change, keeping its
    // distance.
    Vec3 offset = VecSub(a->position, parent->actor.position);
    VecRotateAxis(&offset, &offset, VecAxis(change, axis), (int8_t)axis);
    a->position = VecAdd(parent->actor.position, offset);
    // The path point is stored in the parent's unturned frame, so it is turned by the parent's
    // full angle and not just by the latest change.
    if (pathTarget) VecRotateAxis(target, &path->points[path->current]->position, VecAxis(ps->angles, axis), (int8_t)axis);
}

// Sets the velocity toward the current point; the position itself is changed here only to snap
// onto a point on arrival. Drag applies first, also to platforms without a path, and the velocity
// is left for PlatMove to apply.
void PlatPath(Platform* p, const Vec3* target) {
    Actor* a = &p->actor;
    a->velocity = VecScale(a->velocity, a->groundDrag);
    Plat_Path* path = p->path;
    bool moving = path && path->count > 1;
    // A current index past the end is wrapped, so 7 on a path of 5 points becomes 2. If that slot
    // is empty too, the platform does not follow its path this tick.
    if (moving && (path->current >= path->count || !path->points[path->current])) {
        if (gPathRefused != p) DebugPrintf("WARNING!! Platform %d path point %d is outside its path\n", p->tag, path->current);
        gPathRefused = p;
        path->current = (uint8_t)(path->current % path->count);
        if (!path->points[path->current]) moving = false;
    }
    if (!moving) {
        a->speed = VecLength(a->velocity);
    } else {
        int16_t& wait = path->wait;
        // Held while the ball (or the hand) stands on it; once it is off, the platform leaves a
        // few ticks later.
        if (wait <= -4 && wait >= -9) {
            // Standing on it resets the code to -4. Once clear, it goes -5 to -9, and on the sixth
            // tick -10 turns into 1, which the countdown below uses up in the same tick to choose
            // the next point. The hand codes do the same from -10 to -16.
            if (StandsOn(&gBall, p)) wait = -4;
            else if (--wait == -10) wait = 1;
        } else if (wait <= -10 && wait >= -15) {
            if (StandsOn(&gHand, p)) wait = -10;
            else if (--wait == -16) wait = 1;
        }
        if (wait > 0) {
            // Adding the count keeps the sum from going negative: on 5 points, direction -1 leads
            // from 0 to 4, and direction 1 from 4 to 0.
            if (--wait == 0) path->current = (uint8_t)((path->direction + path->count + path->current) % path->count);
        } else if (wait < 0) {
            // Negative codes hold the platform; this branch never ends the wait itself.
            if (wait == -100) wait = -101;
        } else {
            Plat_Spin* spin = p->spin;
            // A platform that faces its points first finishes its turn. The exact comparison works
            // because PlatLookAt sets the angle equal to its target once it is close.
            bool turning = (p->flags & kPlatLookAtPoint) && spin && spin->angles.y != spin->targetAngles.y && !(p->flags & kPlatGoForwards);
            if (!turning) {
                const Vec3 base = p->parent ? p->parent->actor.position : Vec3{0.0f, 0.0f, 0.0f};
                Vec3 rel = VecSub(a->position, base);
                Vec3 d = VecSub(*target, rel);
                float dist2 = VecDot(d, d);
                // Arrival means that one step at the present speed would reach or pass the point:
                // speed 3 at distance 2.5 compares 9 with 6.25. Squares save a root.
                bool arrived = a->speed * a->speed >= dist2;
                if (arrived) {
                    // A GOFORWARDS platform flies on through its points, so it is neither snapped
                    // nor halted.
                    if (!(p->flags & kPlatGoForwards)) {
                        a->position = {target->x + base.x, target->y + base.y, target->z + base.z};
                        a->velocity = {0.0f, 0.0f, 0.0f};
                        a->speed = 0.0f;
                    }
                    const Path_Point* point = path->points[path->current];
                    // The cast turns large stored values into the negative wait codes: 65532
                    // becomes -4.
                    wait = (int16_t)point->wait;
                    path->lastReached = path->current;
                    PlayOneShot(&point->sound, &a->position);
                    if ((p->flags & kPlatLookAtPoint) && spin) {
                        const Path_Point* next = path->points[(path->direction + path->count + path->current) % path->count];
                        if (next)
                            spin->targetAngles.y = HeadingTo(next->position, a->position);
                    }
                    // Reversing at an end makes the next index step back: on 4 points, reaching 3
                    // sets direction -1, and (-1 + 4 + 3) % 4 gives 2.
                    if ((p->flags & kPlatPingPong) && (path->lastReached == 0 || path->lastReached == path->count - 1))
                        path->direction = (int8_t)-path->direction;
                    // The stopped bit is added beside the request that caused it. While it is set,
                    // the branch below holds the velocity at zero.
                    if ((p->pathStopFlags & kStopAtNext) || ((p->pathStopFlags & kStopAtFirst) && path->lastReached == 0))
                        p->pathStopFlags |= kStopped;
                }
                if (!arrived || (p->flags & kPlatGoForwards)) {
                    if (p->pathStopFlags & kStopped) {
                        a->speed = 0.0f;
                        a->velocity = {0.0f, 0.0f, 0.0f};
                    } else {
                        // A path without an acceleration reaches its path speed at once.
                        float acc = path->acceleration > 0.0f ? path->acceleration : p->pathSpeed;
                        if (p->flags & kPlatGoForwards) {
                            // Thrust follows the platform's own angles, not the direction of the
                            // point: yaw 0 drives toward negative z and positive pitch climbs.
                            // PlatLookAt steers those angles toward the point.
                            float yaw = spin ? spin->angles.y : 0.0f, pitch = spin ? spin->angles.x : 0.0f;
                            a->velocity.x -= std::sin(yaw) * acc;
                            a->velocity.y += std::sin(pitch) * acc;
                            a->velocity.z -= std::cos(yaw) * acc;
                        } else if (acc > 0.0f) {
                            // This is the distance needed to brake to rest, the sum of the falling
                            // speeds: at speed 4 and acceleration 1, 4 + 3 + 2 + 1 = 10, as the
                            // formula gives. With more room than that the platform speeds up,
                            // otherwise it slows.
                            float b = (acc + a->speed) * a->speed / (2.0f * acc);
                            float len = std::sqrt(dist2);
                            Vec3 n = len > 0.0f ? Vec3{d.x / len, d.y / len, d.z / len} : Vec3{0.0f, 0.0f, 0.0f};
                            if (b * b <= dist2)
                                VecAddScaledTo(&a->velocity, &n, acc);
                            else if (acc < a->speed)
                                VecAddScaledTo(&a->velocity, &n, -acc);
                        }
                        CapSpeed(a, p->pathSpeed);
                    }
                }
            }
        }
    }
    Plat_MvSpn* m = p->coupling;
    // The weighted velocity becomes the spin speed of every platform with the tag, replacing the
    // old one. Weights (1, 0, 0), factor 0.1 and an x velocity of 3 give 0.3, and a reversed
    // motion turns them the other way.
    if (m && m->velocityToSpinFactor != 0.0f) {
        float s = (a->velocity.y * m->weights.y + m->weights.z * a->velocity.z + m->weights.x * a->velocity.x) * m->velocityToSpinFactor;
        for (Platform* q = FindPlatform(m->velocityToSpinTag); q; q = FindNextPlatform(q, m->velocityToSpinTag))
            if (q->spin) q->spin->speed = s;
    }
}

// Applies the velocity that the earlier components prepared, so it must run after them; the
// confining box then corrects the result.
void PlatMove(Platform* p) {
    Actor* a = &p->actor;
    if (a->flags & kPlatActorGravity) {
        // The probe starts at the platform's centre height, so half its height plus 1 is the drop
        // at which the underside counts as touching. One corner over a floor is enough.
        float limit = p->halfExtents.y + 1.0f;
        float hx = p->halfExtents.x - 0.1f, hz = p->halfExtents.z - 0.1f;
        const float corners[4][2] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
        bool floor = false;
        for (int i = 0; i < 4 && gPlatformFloorProbe && !floor; i++) {
            Vec3 at{a->position.x + corners[i][0], a->position.y, a->position.z + corners[i][1]};
            float drop = gPlatformFloorProbe(&at);
            floor = drop != -1.0f && drop <= limit;
        }
        if (floor)
            a->velocity.y = -a->velocity.y * 0.7f;
        else
            a->velocity.y -= gGravity * 1.5f;
    }
    a->position = VecAdd(a->position, a->velocity);
    Plat_Conf* c = p->confine;
    if (!c) return;
    const Vec3 base = p->parent ? p->parent->actor.position : Vec3{0.0f, 0.0f, 0.0f};
    Vec3 rel = VecSub(a->position, base);
    for (int i = 0; i < 3; i++) {
        // A size of 0 pins the axis to its minimum, while a negative one leaves it free.
        if (VecAxis(c->size, i) < 0.0f) continue;
        float lo = VecAxis(c->minimum, i), hi = lo + VecAxis(c->size, i);
        // Velocity on the clamped axis is cleared so that it does not go on pressing against the
        // side. With minimum 0 and size 10, an offset of 12 goes back to 10.
        if (VecAxis(rel, i) < lo) {
            VecAxis(rel, i) = lo;
            VecAxis(a->velocity, i) = 0.0f;
        } else if (VecAxis(rel, i) > hi) {
            VecAxis(rel, i) = hi;
            VecAxis(a->velocity, i) = 0.0f;
        }
    }
    a->position = VecAdd(rel, base);
}

// Turns the tilt quaternion directly, but for the Euler angles it only chooses the angular
// velocity and handles stops and pauses. PlatLookAt adds that velocity to the angles afterwards.
void PlatSpin(Platform* p) {
    Plat_Spin* s = p->spin;
    Actor* a = &p->actor;
    if (a->flags & kPlatActorTilt) {
        // The old rotation is copied because the product is written back over it.
        Quat turn, q = a->rotation;
        AxisAngleToQuat(&turn, &a->spin);
        QuatMultiply(&a->rotation, &turn, &q);
        if (s) a->spin.angle *= s->damping;
    }
    if (!s) return;
    if (p->flags & kPlatSelfRight) {
        // A w of 0.99995 is a tilt of about 0.02 radians, near enough to level. Catching a limit
        // of 0 here also protects the division below.
        if (a->rotation.w >= 0.99995f || s->limit <= 0.0f) {
            // A tilt with no limit has nothing to right itself by: it levels at once.
            a->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
            a->spin.angle = 0.0f;
        } else {
            AxisAngle r;
            QuatToAxisAngle(&r, &a->rotation);
            if (r.angle > s->limit) a->spin.angle = 0.0f;
            // The righting turn grows with the tilt and reaches turnRate at the limit: with limit
            // 0.4 and turnRate 0.02, a tilt of 0.2 is turned back by 0.01.
            AxisAngle back{r.x, r.y, r.z, -(s->turnRate * r.angle / s->limit)};
            Quat turn, q = a->rotation;
            AxisAngleToQuat(&turn, &back);
            QuatMultiply(&a->rotation, &turn, &q);
        }
    }
    if (s->speed == 0.0f) return;
    for (int i = 0; i < 3; i++) {
        if (!s->axes[i]) continue;
        float& angle = VecAxis(s->angles, i);
        float& av = VecAxis(s->angularVelocity, i);
        if (s->countdown == 0 && s->stops) {
            float cur = WrapAngle(angle);
            float step = (float)s->stopIndex * kTwoPiRule / (float)s->stops;
            // Stops are counted in the direction of travel from the base angle. With 4 stops,
            // index 1 lies at a quarter turn for a positive speed and at three quarters for a
            // negative one.
            float target = WrapAngle((s->speed < 0.0f ? kTwoPiRule - step : step) + s->baseAngle);
            float diff = (float)AngleDiffAbs(cur, target);
            // A stop counts as reached when it is less than one tick of travel away. Targets are
            // worked out from the base angle each time, so stopping slightly short does not add
            // up.
            if (std::fabs(s->speed) > diff) {
                s->countdown = (int16_t)s->pause;
                av = 0.0f;
                if (diff < 0.0001f) angle = target;
                if ((p->spinStopFlags & kStopAtNext) || ((p->spinStopFlags & kStopAtFirst) && s->stopIndex == 0)) {
                    s->speed = 0.0f;
                    angle = target;
                }
                s->stopIndex = (uint8_t)((s->stopIndex + 1) % s->stops);
                // With a looping sound, FadeLoop plays the stop sound when the loop has died away,
                // so it is played here only for a silent turn.
                if (!s->sound.sample) PlayOneShot(&s->stop, &a->position);
            }
        } else if (s->countdown == 0 && s->flipAngle != 0.0f) {
            // The turn reverses at flipAngle on either side of the base angle, which is why the
            // distance is compared with both the angle and its complement to a full circle.
            float d = WrapAngle(s->speed >= 0.0f ? s->baseAngle - angle : angle - s->baseAngle);
            float as = std::fabs(s->speed);
            if (as > (float)AngleDiffAbs(d, s->flipAngle) || as > (float)AngleDiffAbs(kTwoPiRule - s->flipAngle, d)) {
                s->countdown = (int16_t)s->pause;
                s->speed = -s->speed;
                av = 0.0f;
                if ((p->spinStopFlags & kStopAtNext) || ((p->spinStopFlags & kStopAtFirst) && s->stopIndex == 1)) s->speed = 0.0f;
                StopLoopSfx(&s->sound.handle);
                PlayOneShot(&s->stop, &a->position);
            }
        } else if (s->countdown > 0) {
            // A single stop would be found again right after leaving it, so -2 gives two ticks of
            // turning without a test. Halted at 0.97 before a stop at 1.0 with speed 0.1, one step
            // reaches 1.07, still within range, and two reach 1.17.
            if (--s->countdown == 0 && s->stops == 1) s->countdown = -2;
        }
        if (s->countdown == 0) {
            av = s->speed;
        } else if (s->countdown >= -9 && s->countdown <= -1) {
            s->countdown++;
            av = s->speed;
        } else if (s->countdown <= -10) {
            const Plat_Path* path = p->path;
            // Codes from -10 down wait for a path point, -30 for point 3. Both indices must match,
            // meaning the platform has arrived there and not yet moved on; the countdown of 1 then
            // starts the turn on the next tick.
            int point = -(s->countdown / 10);
            if (path && path->lastReached == point && path->current == point) s->countdown = 1;
        }
    }
}

void PlatOrbit(Platform* p) {
    Plat_Orbit* o = p->orbit;
    if (!o) return;
    Actor* a = &p->actor;
    if (o->countdown == 0)
        RunLoop(&o->sound, &a->position);
    else
        FadeLoop(&o->sound, &o->stop, &a->position);
    if (o->speed == 0.0f) return;
    int axis = o->axes[0] ? 0 : o->axes[1] ? 1 : o->axes[2] ? 2 : -1;
    if (axis < 0) return;
    // These are the two axes of the orbit's plane: x and z around y, y and z around x, x and y
    // around z.
    const int ia = axis == 0 ? 1 : 0, ib = axis == 2 ? 1 : 2;
    const Vec3 base = p->parent ? p->parent->actor.position : Vec3{0.0f, 0.0f, 0.0f};
    Vec3 centre = VecAdd(o->centre, base);
    Vec3 rel = VecSub(a->position, centre);
    float ra = VecAxis(rel, ia), rb = VecAxis(rel, ib);
    // The radius is measured anew each tick, so a platform moved by something else orbits at its
    // new distance.
    float radius = std::sqrt(rb * rb + ra * ra);
    if (gFrameCount == 0) o->angle = o->startAngle = std::atan2(rb, ra);
    if (o->countdown == 0) {
        // This is the angle covered from the start in the direction of travel. Around y a positive
        // speed lowers the angle, as the step further down does, so the difference is taken the
        // other way round.
        float d = axis == 1 ? WrapAngle(o->speed >= 0.0f ? o->startAngle - o->angle : o->angle - o->startAngle)
                            : WrapAngle(o->speed > 0.0f ? o->angle - o->startAngle : o->startAngle - o->angle);
        float as = std::fabs(o->speed);
        bool stop = false;
        if (o->stops) {
            if (as > (float)AngleDiffAbs(d, (float)o->stopIndex * kTwoPiRule / (float)o->stops)) {
                stop = true;
                o->stopIndex = (uint8_t)((o->stopIndex + 1) % o->stops);
            }
        } else if (o->flipAngle != 0.0f) {
            if (as > (float)AngleDiffAbs(d, o->flipAngle) || as > (float)AngleDiffAbs(kTwoPiRule - o->flipAngle, d)) {
                stop = true;
                o->speed = -o->speed;
            }
        }
        if (stop) {
            o->countdown = o->pause;
            // PlatMove would otherwise keep applying the last orbit step throughout the pause.
            a->velocity = {0.0f, 0.0f, 0.0f};
            if ((p->orbitStopFlags & kStopAtNext) || (o->stopIndex == 1 && (p->orbitStopFlags & kStopAtFirst))) o->speed = 0.0f;
        }
    } else if (o->countdown > 0) {
        // As with spins, a single stop gets two untested steps to get clear of itself.
        if (--o->countdown == 0 && o->stops == 1) o->countdown = -2;
    }
    if (o->countdown < 1) {
        if (o->countdown < 0) o->countdown++;
        o->angle = WrapAngle(axis == 1 ? o->angle - o->speed : o->angle + o->speed);
        float na = std::cos(o->angle) * radius, nb = std::sin(o->angle) * radius;
        // The velocity is the gap from where following the parent left the platform to the new
        // point on the circle, which PlatMove then closes. The axis of the orbit keeps the
        // velocity it had, so a path can still move the platform along it.
        VecAxis(a->velocity, ia) = VecAxis(centre, ia) + na - VecAxis(a->prevPosition, ia);
        VecAxis(a->velocity, ib) = VecAxis(centre, ib) + nb - VecAxis(a->prevPosition, ib);
    }
}

// The swinging blade's trail: a segment from its tip to the blur's share of it, both a little
// toward the camera so that the trail lies over the blade.
static void AddSwingBlur(Platform* p, int axis, float angle) {
    // The blade hangs down from the platform's centre, so half its height turned by the swing
    // angle gives the tip.
    const Vec3 down = {0.0f, -p->halfExtents.y, 0.0f};
    Vec3 v;
    VecRotateAxis(&v, &down, angle, (int8_t)axis);
    const Vec3& at = p->actor.position;
    Vec3 p1 = VecAdd(at, v);
    const float k = p->blur->parameter;
    Vec3 p2 = {at.x + v.x * k, at.y + v.y * k, at.z + v.z * k};
    Vec3 toward = VecSub(gCameraEye.position, p1);
    const float len = VecLength(toward);
    if (len > 0.0f) {
        // Both ends are shifted by the same vector, 2 units long, so the segment keeps its length
        // and direction.
        const float m = 2.0f / len;
        p1 = {p1.x + toward.x * m, p1.y + toward.y * m, p1.z + toward.z * m};
        p2 = {p2.x + toward.x * m, p2.y + toward.y * m, p2.z + toward.z * m};
    }
    AddBlurSegment(p->blur, &p1, &p2);
}

// Besides facing a target, this is the step that advances all spin angles: it applies pulls,
// swings and limits to the angular velocity, adds it to the angle, then damps it. It must follow
// PlatSpin, which sets that velocity.
void PlatLookAt(Platform* p) {
    Plat_Spin* s = p->spin;
    if (!s) return;
    Actor* a = &p->actor;
    const Actor* looked = (p->flags & kPlatLookAtBall) ? &gBall : (p->flags & kPlatLookAtHand) ? &gHand : nullptr;
    if (looked) s->targetAngles.y = HeadingTo(a->position, looked->position);
    bool turning = false;
    for (int i = 0; i < 3; i++) {
        float& angle = VecAxis(s->angles, i);
        float& av = VecAxis(s->angularVelocity, i);
        float& target = VecAxis(s->targetAngles, i);
        if (av != 0.0f) turning = true;
        if (p->flags & kPlatTurnstile) av = std::fmax(-s->maxAngularVelocity, std::fmin(s->maxAngularVelocity, av));
        if (s->seek[i] == 1) {
            if (s->notches > 1) {
                float n = (float)s->notches;
                // Adding half a notch before truncating picks the nearest one. With 4 notches and
                // base 0, an angle of 1.0 gives 1.785 * 4 / 6.283 = 1.14, so notch 1 at a quarter
                // turn.
                int k = (int)(WrapAngle(angle - s->baseAngle + kPiRule / n) * n / kTwoPiRule);
                target = WrapAngle((float)k * kTwoPiRule / n + s->baseAngle);
            }
            float diff = (float)AngleDiffAbs(angle, target);
            float rate = (i == 2 && (p->flags & kPlatGoForwards)) ? s->rollFactor * 0.002f : s->turnRate;
            if (rate != 0.0f) {
                float step = std::fmin(rate, diff);
                if (diff <= 0.01f) {
                    angle = target;
                    av *= 0.8f;
                } else if (target - rate > angle) {
                    // Past about half a turn the shorter way leads through zero: from 0.1 to 6.2
                    // the gap is 6.1, so the step is negative.
                    av += target - angle <= kPiRule - rate ? step : -step;
                } else if (target + rate >= angle) {
                    // A turnstile, or a damped spin still faster than the rate, is left to swing
                    // through the target instead of being stopped dead.
                    if (!(p->flags & kPlatTurnstile) && !(s->damping != 1.0f && std::fabs(av) > rate)) {
                        angle = target;
                        av = 0.0f;
                    }
                } else {
                    av += angle - target <= rate + kPiRule ? -step : step;
                }
            }
            // Turned further than the span, the platform breaks loose: it gets a push and turnRate
            // 0 ends the pull toward the target.
            if (s->span != 0.0f && diff > s->span) {
                av *= 1.3f;
                s->turnRate = 0.0f;
            }
        }
        // This sits inside the axis loop, so the age grows by 3 a tick.
        s->pushAge++;
        if (s->swingDivisor != 0.0f && s->axes[i]) {
            if (p->blur) AddSwingBlur(p, i, angle);
            // The pull back grows with the angle from zero, like a pendulum's; a larger divisor
            // makes a slower swing.
            av -= (float)AngleDiff(angle, 0.0) / s->swingDivisor;
        }
        angle = WrapAngle(angle + av);
        if (s->limit > 0.0f && s->axes[i]) {
            // The limits lie on both sides of the base angle, so the angle is first brought to a
            // signed form: 6.0 becomes -0.283.
            float lim = std::remainder(angle, kTwoPiRule);
            if (lim <= -kPiRule) lim += kTwoPiRule;
            // Without its flag a side takes its limit from the span: a span of 1 allows 0.8 upward
            // and 0.6 downward.
            float upper = (s->limitFlags & 1) ? s->limit : s->span * 4.0f / 5.0f;
            float lower = (s->limitFlags & 2) ? s->limit : s->span * 3.0f / 5.0f;
            float used = -1.0f;
            if (s->baseAngle + upper < lim) {
                angle = s->baseAngle + upper;
                av = 0.0f;
                used = upper;
            } else if (s->baseAngle - lower - 0.0001f > lim) {
                angle = s->baseAngle - lower;
                av = 0.0f;
                used = lower;
            }
            // Reaching the limit field's own value, with a span set, ends turnstile behaviour and
            // the seeking on this axis, so the platform stays where it was pushed.
            if (used >= 0.0f && s->span != 0.0f && used == s->limit) {
                p->flags &= ~kPlatTurnstile;
                s->seek[i] = 0;
                if (!s->sound.sample) PlayOneShot(&s->stop, &a->position);
            }
        }
        if (i == 2 && (p->flags & kPlatGoForwards))
            av = 0.0f;
        else
            av *= s->damping;
        // Damping alone only approaches zero; cutting off tiny values lets the platform come to
        // rest and its loop fade.
        if (std::fabs(av) <= 0.0005f) av = 0.0f;
        Plat_MvSpn* m = p->coupling;
        if (m && m->spinToVelocityFactor != 0.0f) {
            for (Platform* q = FindPlatform(m->spinToVelocityTag); q; q = FindNextPlatform(q, m->spinToVelocityTag)) {
                // The driven platforms' velocity is replaced, not added to, so it drops to zero
                // when this turn does.
                Vec3 dir = VecAdd(m->direction, m->ownDirection);
                float k = av * m->spinToVelocityFactor;
                q->actor.velocity = VecScale(dir, k);
            }
        }
        if (m && m->spinToSpinFactor != 0.0f)
            for (Platform* q = FindPlatform(m->spinToSpinTag); q; q = FindNextPlatform(q, m->spinToSpinTag))
                if (q->spin) q->spin->speed = av * m->spinToSpinFactor;
    }
    const Plat_Path* path = p->path;
    if (p->flags & kPlatGoForwards) {
        if (path && path->lastReached != path->current && p->pathSpeed != 0.0f && path->points[path->current]) {
            // The difference points from the target to the platform, matching the negative thrust
            // in PlatPath: a point straight ahead at negative z gives yaw 0, and a higher point
            // gives positive pitch.
            Vec3 d = VecSub(a->position, path->points[path->current]->position);
            s->targetAngles.y = WrapAngle(std::atan2(d.x, d.z));
            s->targetAngles.x = WrapAngle(std::atan2(-d.y, std::sqrt(d.z * d.z + d.x * d.x)));
            float yd = (float)AngleDiff(s->angles.y, s->prevAngles.y);
            // The platform banks in proportion to how fast it is yawing; turns under 0.018 radians
            // a tick leave it level.
            s->targetAngles.z = std::fabs(yd) >= 0.018f ? WrapAngle(s->rollFactor * yd) : 0.0f;
        } else {
            // With no point to steer for, it keeps its present heading and rolls back to level.
            s->targetAngles.y = s->angles.y;
            s->targetAngles.z = 0.0f;
        }
    }
    if (turning)
        RunLoop(&s->sound, &a->position);
    else
        FadeLoop(&s->sound, &s->stop, &a->position);
}
