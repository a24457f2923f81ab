// The level file's platform records: creation, place, path, spin, orbit, links, sounds and
// features of the current platform, the generated groups (ropes, orbiting and swinging rows),
// and the pass after parsing that marks platforms that never move as static.
#include "level/platrecords.h"
#include "player/catapult.h"

#include <cmath>
#include <cstring>

#include "core/bytes.h"
#include "core/components.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/vecops.h"
#include "level/levelfile.h"
#include "level/levelformat.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/banks.h"
#include "world/collisiontri.h"
#include "world/platforms.h"
#include "world/worldfx.h"

namespace {

// Decodes the payloads of platform records and applies them to live platforms. ParsePlatformRecord
// makes a platform and leaves it in gCurrentPlatform; the records that follow fill in that
// platform through CurrentPlatformRecord until another platform record replaces it. Many records
// build on what earlier ones left behind, such as a path, a spin or a parent, so their order in
// the file matters. Rope, orbit and swing groups make their own platforms and leave
// gCurrentPlatform alone. StartPlatformRecords has to run before the first record, and
// MarkStaticPlatforms once after the last.
float F(const uint8_t* p) { return GetLEF32(p); }
int16_t I(const uint8_t* p) { return GetLEI16(p); }
uint16_t U(const uint8_t* p) { return GetLE16(p); }
// Indexes a vector by axis number. Any index other than 0 or 1 gives z, so a number from the file
// has to pass AxisOk first.
float& Ax(Vec3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// Warnings identify a platform by the list's count at the time, which is its place in the file's
// order of creation.
int32_t Count() { return gPlatformList.count; }

// Returns the model's hash and, as a side effect, leaves its name in gObjectName, where the
// following FindObject call reads it. The name field may fill its bytes with no terminator, hence
// the zero written after the copy.
uint32_t ModelRef(const uint8_t* p) {
    memcpy(gObjectName, p + 4, kObjectNameBytes);
    gObjectName[kObjectNameBytes] = 0;
    return GetLE32(p);
}

// The axis number goes on to index three-element arrays such as axes and seek, so a record with
// any other value is dropped before it writes.
bool AxisOk(int16_t axis, int16_t tag) {
    if (axis >= 0 && axis <= 2) return true;
    DebugPrintf("WARNING!! Platform %d record %d has axis %d\n", Count(), tag, axis);
    return false;
}

// The platform record's set-up: a model's platform is drawn and collided with, one without is neither.
Platform* MakePlatform(uint32_t hash, bool withModel, const char* tag) {
    Platform* platform = static_cast<Platform*>(Jalloc(sizeof(Platform), 1, tag));
    if (!platform) return nullptr;
    Actor* actor = &platform->actor;
    actor->rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    actor->scale = {1.0f, 1.0f, 1.0f};
    actor->type = kActorPlatform;
    actor->groundDrag = 1.0f;
    // Without a model the hash is ignored and the platform joins only the platform list: it gets
    // no actor entry and no collision.
    if (!withModel) {
        platform->flags |= kPlatNoModel;
        AddPlatform(platform);
        return platform;
    }
    ObjectModel* model = nullptr;
    FindObject(&model, hash, gObjectName, 1);
    actor->model = model;
    if (!model) {
        // The platform is in no list yet, so it can simply be freed. The caller gets null, as it
        // does for a failed allocation.
        Jfree(&platform);
        return nullptr;
    }
    ActorAddComponents(actor, 0);
    // The exit post gets its own radius, animation and scale here, ahead of the collision build
    // below, which therefore sees the final scale.
    if (hash == NameHash("exitpost.ndo")) {
        actor->radius = 20.0f;
        ActorAddComponents(actor, kCompAnim);
        PlayAnim(actor, 0, 1, 0, 1.0f);
        actor->scale = {1.5f, 2.0f, 1.5f};
    }
    actor->flags = 0x10004;
    AddActor(actor);
    AddPlatform(platform);
    BuildPlatformCollision(platform, 0);
    return platform;
}

// Hiding leaves the platform in its list, so it can still be found by tag and updated; only its
// alpha and its collision planes go.
void Hide(Platform* p) {
    p->actor.alpha = 0;
    p->flags |= kPlatHidden;
    Jfree(&p->actor.planes);
}

// A platform of a generated group, placed by its caller.
Platform* GroupPlatform(const uint8_t* model, const char* tag) {
    // Room is checked for each member, so a group that runs out stops part way and keeps the
    // members already made.
    if (!LevelPoolHasRoom("a group's platforms")) return nullptr;
    // ModelRef has to come before MakePlatform, which looks the model up by the name left in
    // gObjectName.
    uint32_t hash = ModelRef(model);
    Platform* p = MakePlatform(hash, true, tag);
    // Replaces the 0x10004 that MakePlatform set, so a group's members go without the 0x10000 bit.
    if (p) p->actor.flags = 4;
    return p;
}

// Builds a row of turning planks, each held at one path point and given its own spin. The payload
// is count, parameter and axis, the 12-byte model reference at 6, seven floats from 18, then the
// origin at 46 and the step between planks at 58, which ends it at byte 70.
void Rope(const uint8_t* b) {
    int16_t count = I(b), param = I(b + 2), axis = I(b + 4);
    if (gRopeCount >= kRopes) {
        DebugPrintf("WARNING!! Too many ROPES: the level holds %d\n", kRopes);
        return;
    }
    if (!AxisOk(axis, kTagRope)) return;
    if (count < 1 || count > kRopePlanks) {
        DebugPrintf("WARNING!! A ROPE of %d planks: it holds 1 to %d\n", count, kRopePlanks);
        return;
    }
    const float stiffness = F(b + 18), damping = F(b + 22), turnRate = F(b + 26), baseLimit = F(b + 30), start = F(b + 34),
                maxAv = F(b + 38), limitStep = F(b + 42);
    const Vec3 origin = GetLEVec3(b + 46), step = GetLEVec3(b + 58);
    RopeEntry& rope = gRopeTable[gRopeCount];
    // A rope owns an unbroken run of tags: with the counter at 10000, five planks take 10000 to
    // 10004 and the next rope starts at 10005. The planks below must take their tags from the same
    // counter in the same order for this range to hold.
    rope.firstTag = gNextShapedTag;
    rope.lastTag = gNextShapedTag + count - 1;
    rope.stiffness = stiffness;
    for (int16_t i = 0; i < count; i++) {
        Platform* plank = GroupPlatform(b + 6, "Rope_Plat");
        if (!plank) return;
        AddPathPoint(plank, origin.x + i * step.x, origin.y + i * step.y, origin.z + i * step.z, 0);
        Plat_Spin* s = NewPlatformSpin(plank);
        if (!s) return;
        s->limitFlags |= 3;
        s->axes[axis] = 1;
        Ax(s->targetAngles, axis) = start;
        s->baseAngle = start;
        Ax(s->angles, axis) = start;
        // Only the two end planks seek their target angle, and only when the turn rate is
        // positive.
        if (turnRate > 0.0f && (i == 0 || i == count - 1)) s->seek[axis] = 1;
        plank->flags |= kPlatTurnstile;
        plank->tag = (int16_t)gNextShapedTag++;
        s->damping = damping;
        s->turnRate = turnRate;
        // k is the distance to the nearer end, so the limit grows towards the middle. Five planks
        // give k = 0, 1, 2, 1, 0; with a base limit of 0.25 and a step of 0.5 their limits are
        // 0.25, 0.75, 1.25, 0.75 and 0.25.
        int k = i < count - 1 - i ? i : count - 1 - i;
        s->limit = baseLimit + (float)k * limitStep;
        s->maxAngularVelocity = maxAv;
        s->inertia = (float)param;
        // MakePlatform built the collision before the plank had its path point and its starting
        // angle, so it is built again here.
        BuildPlatformCollision(plank, 0);
    }
    // The flag marks a rope whose planks share one limit.
    rope.flags = limitStep == 0.0f ? 1 : 0;
    // The rope counts only once every plank is made. After an early return its table entry is
    // still free, and the next rope overwrites it.
    gRopeCount++;
}

// A group is made at load and settled there, settle x i ticks per member: a file's count and
// settle are held to what a level can use, so a bad record cannot stall the load.
constexpr int16_t kGroupSettleLimit = 1000;
// Only the upper bounds are tested. A count of zero or less passes and makes nothing, and a settle
// of zero or less runs no ticks, because the loops in the callers end at once.
bool GroupOk(const char* what, int16_t count, int16_t settle) {
    if (count <= kRopePlanks && settle <= kGroupSettleLimit) return true;
    DebugPrintf("WARNING!! A %s of %d platforms settled %d: it holds %d, settled at most %d\n", what, count, settle,
                kRopePlanks, kGroupSettleLimit);
    return false;
}

// Makes a row of platforms, each with its own orbit. The offset moves a member away from its place
// in the row by k times, and the settling then spreads the members around their orbits.
void OrbitGroup(const uint8_t* b) {
    int16_t code = I(b), count = I(b + 2), settle = I(b + 4), phase = I(b + 6);
    if (!GroupOk("ORBIT_GROUP", count, settle)) return;
    const Vec3 origin = GetLEVec3(b + 20), step = GetLEVec3(b + 32), offset = GetLEVec3(b + 44);
    const float speed = F(b + 56);
    for (int16_t i = 0; i < count; i++) {
        Platform* p = GroupPlatform(b + 8, "Orbit_Plat");
        if (!p) return;
        p->orbit = static_cast<Plat_Orbit*>(Jalloc(sizeof(Plat_Orbit), 1, "Plat_Orbit"));
        if (!p->orbit) return;
        p->orbit->speed = speed;
        p->orbit->centre = {origin.x + i * step.x, origin.y + i * step.x, origin.z + i * step.x};
        // A phase of -1 gives every member the offset once. Otherwise k is the distance to the
        // nearer end plus the phase: five members with phase 2 get 2, 3, 4, 3, 2.
        float k = phase == -1 ? 1.0f : (float)((i < count - 1 - i ? i : count - 1 - i) + phase);
        p->actor.position = p->actor.prevPosition = {origin.x + i * step.x + k * offset.x, origin.y + i * step.y + k * offset.y,
                                                     origin.z + i * step.z + k * offset.z};
        // The axis is written as a code from 88 to 90 for x, y and z, so 89 sets axes[1]. Any
        // other code leaves the orbit without an axis.
        if (code >= 88 && code <= 90) p->orbit->axes[code - 88] = 1;
        // Member i is run ahead by settle times i ticks, which puts the row out of step: with a
        // settle of 10, four members run 0, 10, 20 and 30 ticks. It comes last in the loop because
        // the updates need the finished orbit.
        for (int32_t n = 0; n < settle * i; n++) UpdatePlatform(p);
    }
}

// Makes a row of platforms that each travel between two points, their place in the row and that
// place plus the offset. As in OrbitGroup, the settling staggers them along the path.
void SwingGroup(const uint8_t* b) {
    int16_t count = I(b), settle = I(b + 2);
    if (!GroupOk("SWING_GROUP", count, settle)) return;
    const Vec3 origin = GetLEVec3(b + 16), step = GetLEVec3(b + 28), offset = GetLEVec3(b + 40);
    for (int16_t i = 0; i < count; i++) {
        Platform* p = GroupPlatform(b + 4, "Sine_Plat");
        if (!p) return;
        Vec3 a{origin.x + i * step.x, origin.y + i * step.y, origin.z + i * step.z};
        AddPathPoint(p, a.x, a.y, a.z, 0);
        AddPathPoint(p, a.x + offset.x, a.y + offset.y, a.z + offset.z, 0);
        p->pathSpeed = F(b + 52);
        // AddPathPoint has to come first, since the acceleration lives in the path; the test
        // covers a path that could not be made.
        if (p->path) p->path->acceleration = F(b + 56);
        for (int32_t n = 0; n < settle * i; n++) UpdatePlatform(p);
    }
}

// For records that refine a spin, which have to follow the record that creates it. On null the
// caller skips the record, having warned, and still reports the tag as handled. NeedOrbit works
// the same way.
Plat_Spin* NeedSpin(Platform* p, int16_t tag) {
    if (!p->spin) DebugPrintf("WARNING!! Platform %d record %d needs a spin\n", Count(), tag);
    return p->spin;
}

Plat_Orbit* NeedOrbit(Platform* p, int16_t tag) {
    if (!p->orbit) DebugPrintf("WARNING!! Platform %d record %d needs an orbit\n", Count(), tag);
    return p->orbit;
}

// The MOVESPIN records all fill this one coupling, each its own fields, so they combine in any
// order. They store the tags of the platforms they act on and not pointers, so those platforms may
// come later in the file.
Plat_MvSpn* Coupling(Platform* p) {
    if (!p->coupling) p->coupling = static_cast<Plat_MvSpn*>(Jalloc(sizeof(Plat_MvSpn), 1, "Plat_MvSpn"));
    return p->coupling;
}

// Returns the component in the slot, making it on first use. A repeated record therefore
// overwrites fields in place and keeps the rest, unlike a spin record, which starts its spin
// afresh.
template <typename T>
T* Component(T** slot, const char* tag) {
    if (!*slot) *slot = static_cast<T*>(Jalloc(sizeof(T), 1, tag));
    return *slot;
}

// Sound payloads are three unsigned words: sample, volume and pitch. A loop also starts its
// handle's current volume at the full volume.
void ReadLoopSound(PlatLoopSound* sound, const uint8_t* b) {
    sound->sample = U(b);
    sound->volume = U(b + 2);
    sound->handle.currentVolume = sound->volume;
    sound->pitch = U(b + 4);
}

void ReadOneShot(PlatOneShot* sound, const uint8_t* b) {
    sound->sample = U(b);
    sound->volume = U(b + 2);
    sound->pitch = U(b + 4);
}

// Facing along the path: the first two points give the heading.
void FacePath(Platform* p, const uint8_t* b, int16_t tag) {
    const char* name = tag == kTagLookAtPoint ? "LOOKATPOINT" : "GOFORWARDS";
    if (!p->path || p->path->count < 2) {
        DebugPrintf("WARNING!! Platform %d cannot %s before two POINTS\n", Count(), name);
        return;
    }
    Plat_Spin* s = NewPlatformSpin(p);
    if (!s) return;
    s->damping = F(b);
    s->turnRate = F(b + 4);
    // LOOKATPOINT's payload ends after 8 bytes; only GOFORWARDS has the two floats read here.
    if (tag == kTagGoForwards) {
        p->actor.groundDrag = F(b + 8);
        s->rollFactor = F(b + 12);
        // The roll axis seeks only when there is a roll factor, while pitch seeks for any
        // GOFORWARDS platform.
        if (s->rollFactor != 0.0f) s->seek[2] = 1;
        s->seek[0] = 1;
        p->flags |= kPlatGoForwards;
    }
    p->flags |= kPlatLookAtPoint;
    s->seek[1] = 1;
    s->axes[1] = 1;
    const Vec3& p0 = p->path->points[0]->position;
    const Vec3& p1 = p->path->points[1]->position;
    // The angle and its target start equal, so the platform already faces along its path and has
    // no turn to make at the start.
    s->angles.y = s->targetAngles.y = HeadingTo(p1, p0);
}

// Joins a child to its parent's spin: it copies the axes, adds the parent's present angles and
// carries the child round the parent to match. The parent link, the parent's spin and the child's
// position must all be set by then; without a parent or its spin, the child keeps just the flag
// and a spin of its own.
void SpinWithParent(Platform* p) {
    p->flags |= kPlatSpinWithParent;
    Plat_Spin* s = Component(&p->spin, "Plat_Spin");
    if (!s) return;
    // Fills in a damping only where none is set, so an earlier spin record's value stays.
    if (s->damping == 0.0f) s->damping = 1.0f;
    Platform* parent = p->parent;
    if (!parent || !parent->spin) return;
    const Plat_Spin* ps = parent->spin;
    int axis = -1;
    for (int i = 0; i < 3; i++) {
        s->axes[i] = ps->axes[i];
        Ax(s->angles, i) += Ax(const_cast<Vec3&>(ps->angles), i);
        Ax(s->targetAngles, i) += Ax(const_cast<Vec3&>(ps->angles), i);
        // If the parent spins about several axes, the last one decides the plane the child is
        // turned in.
        if (ps->axes[i]) axis = i;
    }
    if (axis < 0) return;
    // Picks the two axes across the spin axis: y and z for x, x and z for y, x and y for z.
    const int ia = axis == 0 ? 1 : 0, ib = axis == 2 ? 1 : 2;
    Vec3 rel{p->actor.position.x - parent->actor.position.x, p->actor.position.y - parent->actor.position.y,
             p->actor.position.z - parent->actor.position.z};
    float a = Ax(rel, ia), b = Ax(rel, ib);
    float r = std::sqrt(a * a + b * b);
    float theta = std::atan2(b, a);
    float pa = Ax(const_cast<Vec3&>(ps->angles), axis);
    // About y the pair is x and z, in which a positive turn runs the other way, hence the minus.
    // With the parent at a quarter turn, a child 10 along x goes to y = 10 for a z spin, but to z
    // = -10 for a y spin. The distance r does not change.
    theta = WrapAngle(axis == 1 ? theta - pa : theta + pa);
    Ax(p->actor.position, ia) = Ax(parent->actor.position, ia) + r * std::cos(theta);
    Ax(p->actor.position, ib) = Ax(parent->actor.position, ib) + r * std::sin(theta);
}

// Sets up a free swing about one axis, runs it ahead by the settle count and, if the blur
// parameter is not zero, hangs a trail on it. The payload is the axis, base angle, divisor and
// blur parameter, then the settle count at 14.
void SwingWithBlur(Platform* p, const uint8_t* b) {
    int16_t axis = I(b);
    if (!AxisOk(axis, kTagSwingBlur)) return;
    Plat_Spin* s = NewPlatformSpin(p);
    if (!s) return;
    s->axes[axis] = 1;
    Ax(s->angles, axis) = s->baseAngle = F(b + 2);
    s->swingDivisor = F(b + 6);
    int16_t settle = I(b + 14);
    // The settling below divides by this value, so a zero divisor ends the record here, before any
    // trail is made.
    if (s->swingDivisor == 0.0f) {
        if (settle > 0) DebugPrintf("WARNING!! Platform %d cannot settle a swing without its divisor\n", Count());
        return;
    }
    for (int16_t n = 0; n < settle; n++) {
        for (int i = 0; i < 3; i++) {
            float& av = Ax(s->angularVelocity, i);
            float& angle = Ax(s->angles, i);
            // Each tick the velocity changes by the angle's distance from zero over the divisor,
            // so a larger divisor swings more slowly. Velocity is updated before the angle, and a
            // velocity under 0.0005 is cut to zero.
            av -= (float)AngleDiff(angle, 0.0) / s->swingDivisor;
            angle = WrapAngle(angle + av);
            if (std::fabs(av) < 0.0005f) av = 0.0f;
        }
    }
    const float blurParameter = F(b + 10);
    if (blurParameter == 0.0f) return;
    Blur* blur = static_cast<Blur*>(Jalloc(sizeof(Blur), 1, "Blur"));
    if (!blur) return;
    // The blade hangs from the pivot at the base angle; the trail runs from its tip inward.
    const Vec3 down = {0.0f, -p->halfExtents.y, 0.0f};
    Vec3 v;
    VecRotateAxis(&v, &down, s->baseAngle, (int8_t)axis);
    const Vec3& at = p->actor.position;
    const Vec3 tip = VecAdd(at, v);
    // The trail covers the outer 18% of the blade: with a half height of 50 and a base angle of
    // zero, the tip is 50 below the pivot and the inner end 41 below.
    const Vec3 inner = {at.x + 0.82f * v.x, at.y + 0.82f * v.y, at.z + 0.82f * v.z};
    blur->parameter = blurParameter;
    LinkBlur(blur);
    InitBlur(blur, &tip, &inner, 255, 0, 20, 20);
    blur->age = 255;  // a platform's trail
    p->blur = blur;
}

void Orbit(Platform* p, const uint8_t* b) {
    int16_t axis = I(b);
    if (!AxisOk(axis, kTagOrbit)) return;
    // The new orbit is allocated before the old one is released, so a failed allocation leaves the
    // platform with the orbit it had.
    Plat_Orbit* o = static_cast<Plat_Orbit*>(Jalloc(sizeof(Plat_Orbit), 1, "Plat_Orbit"));
    if (!o) return;
    if (p->orbit) {
        // The loop's handle is stored inside the orbit, so the sound is stopped before that memory
        // is freed. The new orbit starts without the old one's sounds, pause or flip; those
        // records have to follow ORBIT.
        StopLoopSfx(&p->orbit->sound.handle);
        Jfree(&p->orbit);
    }
    p->orbit = o;
    o->axes[axis] = 1;
    if (p->path && p->path->count > 1) {
        DebugPrintf("WARNING!! Platform %d cannot orbit - more than one point specified\n", Count());
    } else {
        o->centre = GetLEVec3(b + 2);
        o->speed = F(b + 14);
    }
    const int ia = axis == 0 ? 1 : 0, ib = axis == 2 ? 1 : 2;
    Vec3 rel = VecSub(p->actor.position, o->centre);
    // The starting angle comes from where the platform stands now, so its position must be set
    // before this record. About y, a platform 5 along z from the centre starts at atan2(5, 0), a
    // quarter turn.
    o->startAngle = o->angle = std::atan2(Ax(rel, ib), Ax(rel, ia));
}

void SpinRecord(Platform* p, int16_t tag, const uint8_t* b) {
    // Only these three payloads begin with an axis; the others begin with a float. The test comes
    // before NewPlatformSpin, which clears an existing spin, so a bad axis leaves that spin as it
    // was.
    if (tag == kTagAxisSpin || tag == kTagPendulum || tag == kTagOscillatingSpin)
        if (!AxisOk(I(b), tag)) return;
    Plat_Spin* s = NewPlatformSpin(p);
    if (!s) return;
    switch (tag) {
        case kTagAxisSpin: {
            int16_t axis = I(b);
            s->axes[axis] = 1;
            Ax(s->angles, axis) = s->baseAngle = F(b + 2);
            s->speed = F(b + 6);
            return;
        }
        case kTagPendulum:
        case kTagOscillatingSpin: {
            // The limited spin places its fields as the pendulum does; its angle field is the span.
            int16_t axis = I(b);
            s->axes[axis] = 1;
            s->turnRate = F(b + 2);
            s->limit = F(b + 6);
            if (tag == kTagPendulum) {
                Ax(s->targetAngles, axis) = s->baseAngle = Ax(s->angles, axis) = F(b + 10);
                s->maxAngularVelocity = F(b + 14);
                s->damping = F(b + 18);
                // The pendulum keeps its inertia as a 16-bit integer, the oscillating spin as a
                // float. That is why the payloads are 24 and 28 bytes long and part ways at offset
                // 22.
                s->inertia = (float)I(b + 22);
                s->limitFlags |= 3;
            } else {
                s->span = F(b + 10);
                s->maxAngularVelocity = F(b + 14);
                s->damping = F(b + 18);
                s->inertia = F(b + 22);
                // Going through uint16_t stops the sign from spreading into the upper bits: a
                // stored -1 becomes 65535.
                s->limitFlags = (uint32_t)(uint16_t)I(b + 26);
            }
            if (s->turnRate > 0.0f) s->seek[axis] = 1;
            p->flags |= kPlatTurnstile;
            return;
        }
        case kTagFreeSpin:
            s->damping = F(b);
            s->inertia = F(b + 4);
            s->turnRate = F(b + 8);
            s->limit = F(b + 12);
            p->actor.flags |= kPlatActorTilt;
            p->flags |= kPlatSelfRight;
            return;
        case kTagLookAtHand:
        case kTagLookAtBall:
            s->damping = F(b);
            s->turnRate = F(b + 4);
            s->axes[1] = 1;
            s->seek[1] = 1;
            p->flags |= tag == kTagLookAtHand ? kPlatLookAtHand : kPlatLookAtBall;
            return;
        default:
            return;
    }
}

// The records of the current platform; false for a tag that is not one.
bool CurrentPlatformRecord(Platform* p, int16_t tag, const uint8_t* b) {
    Actor* a = &p->actor;
    switch (tag) {
        case kTagPlatformSound:
            ReadLoopSound(&p->sound, b);
            return true;
        case kTagPathPointSound:
            if (!p->path || p->path->count == 0) {
                DebugPrintf("WARNING!! Platform %d has a POINT sound before its first point\n", Count());
            } else {
                // The sound goes to the latest point, so this record has to follow its PATH_POINT
                // directly, before another point is added.
                ReadOneShot(&p->path->points[p->path->count - 1]->sound, b);
            }
            return true;
        case kTagSpinSound:
        case kTagSpinSound2:
            if (Plat_Spin* s = NeedSpin(p, tag)) {
                if (tag == kTagSpinSound)
                    ReadLoopSound(&s->sound, b);
                else
                    ReadOneShot(&s->stop, b);
            }
            return true;
        case kTagOrbitSound:
        case kTagOrbitSound2:
            if (Plat_Orbit* o = NeedOrbit(p, tag)) {
                if (tag == kTagOrbitSound)
                    ReadLoopSound(&o->sound, b);
                else
                    ReadOneShot(&o->stop, b);
            }
            return true;
        case kTagPosition: {
            Vec3 at = GetLEVec3(b);
            SetPlatformPosition(p, &at, gPlacementOption);
            return true;
        }
        case kTagPathPoint: {
            Vec3 at = GetLEVec3(b + 2);
            AddPathPoint(p, at.x, at.y, at.z, I(b));
            return true;
        }
        // Puts the platform on a point already read, counting from 0. Points are relative to the
        // parent, whose position is added, and the previous position is kept equal so that the
        // jump does not appear as movement between the two. The point's wait is loaded as if the
        // platform had just arrived.
        case kTagStartPoint: {
            int16_t index = I(b);
            if (!p->path || index < 0 || index >= p->path->count) {
                DebugPrintf("WARNING!! Platform %d has no POINT %d to start at\n", Count(), index);
                return true;
            }
            const Path_Point* point = p->path->points[index];
            p->path->current = p->path->lastReached = (uint8_t)index;
            a->position = a->prevPosition = point->position;
            if (p->parent) {
                a->position.x += p->parent->actor.position.x;
                a->position.y += p->parent->actor.position.y;
                a->position.z += p->parent->actor.position.z;
                a->prevPosition = a->position;
            }
            p->path->wait = (int16_t)point->wait;
            return true;
        }
        case kTagPathSpeed:
            p->pathSpeed = F(b);
            return true;
        case kTagPathParameter:
            // This creates the path if there is none, which alone is enough to keep
            // MarkStaticPlatforms from marking the platform.
            if (Component(&p->path, "Plat_Path")) p->path->acceleration = F(b);
            return true;
        case kTagLookAtPoint:
        case kTagGoForwards:
            FacePath(p, b, tag);
            return true;
        case kTagMoveSpinLinkX:
            if (Plat_MvSpn* m = Coupling(p)) m->spinToVelocityTag = I(b), m->spinToVelocityFactor = F(b + 2);
            return true;
        case kTagMoveSpinLinkZ:
            if (Plat_MvSpn* m = Coupling(p)) m->spinToSpinTag = I(b), m->spinToSpinFactor = F(b + 2);
            return true;
        case kTagMoveSpinLinkY:
            if (Plat_MvSpn* m = Coupling(p)) m->velocityToSpinTag = I(b), m->velocityToSpinFactor = F(b + 2), m->weights = GetLEVec3(b + 6);
            return true;
        case kTagMoveSpinVector:
            if (Plat_MvSpn* m = Coupling(p)) m->word = U(b), m->direction = GetLEVec3(b + 2);
            return true;
        case kTagMoveSpinOffset:
            if (Plat_MvSpn* m = Coupling(p)) m->ownDirection = GetLEVec3(b);
            return true;
        // Tag 0 means no parent. The parent is looked up at once, so it must already exist with
        // its tag set, and the link has to be made before the first point, since points are
        // relative to the parent.
        case kTagParentTag: {
            int16_t parentTag = I(b);
            if (parentTag == 0) return true;
            if (p->path && p->path->count > 0) {
                DebugPrintf("WARNING!! Platform %d has parenttag after first point\n", Count());
                return true;
            }
            Platform* parent = FindPlatform(parentTag);
            if (!parent || parent == p)
                DebugPrintf("WARNING!! No such parent tag %d for platform %d\n", parentTag, Count());
            else
                p->parent = parent;
            return true;
        }
        case kTagSpinWithParent:
            SpinWithParent(p);
            return true;
        case kTagOrbit:
            Orbit(p, b);
            return true;
        // A pause and a flip share the pause field, so an orbit takes one or the other, whichever
        // comes first. A flip with angle 0 does not count as specified.
        case kTagOrbitPause:
            if (Plat_Orbit* o = NeedOrbit(p, tag)) {
                if (o->flipAngle != 0.0f) {
                    DebugPrintf("WARNING!! Platform %d cannot ORBITPAUSE - ORBITFLIP already specified\n", Count());
                } else {
                    o->pause = I(b);
                    int16_t stops = I(b + 2);
                    // The count is kept in a byte, so it is clamped: 300 becomes 255 and a
                    // negative count 0. The first stop aimed for is index 1 when there are two or
                    // more, else 0.
                    o->stops = (uint8_t)(stops < 0 ? 0 : stops > 255 ? 255 : stops);
                    o->stopIndex = (uint8_t)(o->stops >= 2 ? 1 : o->stops == 1 ? 0 : 0);
                }
            }
            return true;
        case kTagOrbitFlip:
            if (Plat_Orbit* o = NeedOrbit(p, tag)) {
                if (o->stops)
                    DebugPrintf("WARNING!! Platform %d cannot ORBITFLIP - ORBITPAUSE already specified\n", Count());
                else
                    o->pause = I(b), o->flipAngle = F(b + 2);
            }
            return true;
        case kTagSpinPause:
            if (Plat_Spin* s = NeedSpin(p, tag)) {
                if (s->flipAngle != 0.0f) {
                    DebugPrintf("WARNING!! Platform %d cannot SPINPAUSE - SPINFLIP already specified\n", Count());
                } else {
                    // The words are in the opposite order to ORBITPAUSE: here the stops come first
                    // and the pause second.
                    int16_t stops = I(b);
                    s->stops = (uint8_t)(stops < 0 ? 0 : stops > 255 ? 255 : stops);
                    s->pause = U(b + 2);
                }
            }
            return true;
        case kTagSpinFlip:
            if (Plat_Spin* s = NeedSpin(p, tag)) {
                if (s->stops)
                    DebugPrintf("WARNING!! Platform %d cannot SPINFLIP - SPINPAUSE already specified\n", Count());
                else
                    s->pause = U(b), s->flipAngle = F(b + 2);
            }
            return true;
        case kTagSpinWord:
            if (Plat_Spin* s = NeedSpin(p, tag)) s->notches = I(b);
            return true;
        case kTagSpinFloat:
            // Overwrites the limit a pendulum or similar record set, so it only has an effect
            // after that record.
            if (Plat_Spin* s = NeedSpin(p, tag)) s->limit = F(b);
            return true;
        case kTagAxisSpin:
        case kTagPendulum:
        case kTagOscillatingSpin:
        case kTagFreeSpin:
        case kTagLookAtHand:
        case kTagLookAtBall:
            SpinRecord(p, tag, b);
            return true;
        case kTagSwingBlur:
            SwingWithBlur(p, b);
            return true;
        case kTagNeverStatic:
            p->flags |= kPlatStatic;
            return true;
        case kTagCatapult: {
            Plat_Cat* c = ReadCatapult(b, Count());
            if (!c) return true;
            // The old catapult is released only once the new one has been read, so a failed read
            // changes nothing.
            Jfree(&p->catapult);
            p->catapult = c;
            // The arm swings about x; a spin the platform had is cleared and loses its axes.
            const bool hadSpin = p->spin != nullptr;
            if (Plat_Spin* s = NewPlatformSpin(p); s && !hadSpin) s->axes[0] = 1;
            return true;
        }
        case kTagLevelExit:
            // The code is sign-extended to 32 bits, so a stored -1 becomes 0xFFFFFFFF. A zero
            // second word makes the exit invisible and removes its collision.
            p->exitCode = (uint32_t)(int32_t)I(b);
            if (I(b + 2) == 0) Hide(p);
            return true;
        case kTagConveyor:
        case kTagConveyorPull:
            p->flags |= kPlatConveyor;
            p->conveyorDirection = GetLEVec3(b);
            // Only CONVEYOR_PULL carries a speed; a plain CONVEYOR's payload ends after the 12
            // bytes of direction, and its speed field is left as it is.
            if (tag == kTagConveyorPull) p->conveyorSpeed = F(b + 12);
            // A belt's texture runs along with it: its model gets texture coordinates of its own.
            else if (a->model && a->model->root) CopyFaceData(a->model->root);
            return true;
        case kTagCrumble:
            if (Plat_Crumb* c = Component(&p->crumble, "Plat_Crumb")) {
                c->delay = I(b);
                c->fallTime = I(b + 2);
                c->fallFactor = F(b + 4);
                // Home is the position at this moment, so the record has to come after those that
                // place the platform.
                c->home = a->position;
            }
            return true;
        case kTagCrumbleSound:
            if (!p->crumble)
                DebugPrintf("WARNING!! Platform %d record %d needs a crumble\n", Count(), tag);
            else
                ReadLoopSound(&p->crumble->sound, b);
            return true;
        case kTagBounce: {
            int16_t bits = I(b);
            // Bit i switches axis i, so a value of 5 bounces on x and z. PUSH reads its axes the
            // same way.
            for (int i = 0; i < 3; i++) p->bounceAxes[i] = (uint8_t)((bits >> i) & 1);
            p->bounceBoost = F(b + 2);
            return true;
        }
        case kTagDangerous:
            p->flags |= kPlatUnsafe;
            if (I(b) != 0) p->flags |= kPlatDeadly;
            return true;
        case kTagPush:
            if (Plat_Push* push = Component(&p->push, "Plat_Push")) {
                int16_t bits = I(b);
                for (int i = 0; i < 3; i++) push->axes[i] = (uint8_t)((bits >> i) & 1);
                push->factor = F(b + 2);
                a->groundDrag = F(b + 6);
                // PUSH and PATH_SPEED write the same field, so the later of the two records
                // decides the speed.
                p->pathSpeed = F(b + 10);
            }
            return true;
        case kTagTeleport: {
            int16_t targetTag = I(b + 2);
            // Target tag 0 leaves the target null and the teleport with just its destination
            // point. Any other tag has to belong to a platform that already exists, or the whole
            // record is dropped.
            Platform* target = targetTag ? FindPlatform(targetTag) : nullptr;
            if (targetTag != 0 && !target) {
                DebugPrintf("WARNING!! Platform %d cannot TELEPORT - no such target tag %d\n", Count(), targetTag);
                return true;
            }
            int16_t shrink = I(b + 4), grow = I(b + 6);
            if (shrink < 0 || grow < 0) {
                DebugPrintf("WARNING!! Platform %d TELEPORT ticks %d and %d: below 0 taken as 0\n", Count(), shrink, grow);
                shrink = shrink < 0 ? 0 : shrink;
                grow = grow < 0 ? 0 : grow;
            }
            if (Plat_Tele* t = Component(&p->teleport, "Plat_Tele")) {
                t->target = target;
                t->shrinkTicks = shrink;
                t->growTicks = grow;
                t->destination = GetLEVec3(b + 8);
                t->enabled = 1;
                t->flags = I(b);
            }
            return true;
        }
        case kTagFan:
        case kTagMagnet:
            // Fans and magnets share one slot and one layout, so a platform has one or the other
            // and a second record overwrites the first.
            if (Plat_Fan* f = Component(&p->fan, tag == kTagFan ? "Plat_Fan" : "Plat_Magnet")) {
                f->mode = I(b);
                f->axis = GetLEVec3(b + 2);
                f->strength = F(b + 14);
                f->cone = F(b + 18);
                f->blend = F(b + 22);
                f->apexOffset = F(b + 26);
                if (tag == kTagMagnet && f->mode != 0) a->flags |= 0x400;
            }
            return true;
        case kTagConfiningBox:
            if (Plat_Conf* c = Component(&p->confine, "Plat_Conf")) c->minimum = GetLEVec3(b), c->size = GetLEVec3(b + 12);
            return true;
        case kTagPlatformAnimation:
            if (a->model && a->model->defaultAnim) {
                // The component is added only where there is none yet; an exit post already has
                // one from MakePlatform.
                if (!a->anim) ActorAddComponents(a, kCompAnim);
                PlayAnim(a, 0, 1, 0, 1.0f);
            }
            return true;
        case kTagFloating:
            a->flags |= kPlatActorFloats;
            return true;
        case kTagHidePlatform:
            Hide(p);
            return true;
        case kTagDestructible: {
            Plat_Dest* d = Component(&p->destruction, "Plat_Dest");
            if (!d) return true;
            // The low three bits are independent flags: 5 makes the platform breakable with a
            // quiet break, but not breakable by bowling.
            int16_t bits = I(b);
            if (bits & 1) p->flags |= kPlatBreakable;
            if (bits & 2) p->flags |= kPlatBowlingBreaks;
            if (bits & 4) p->flags |= kPlatQuietBreak;
            d->word = GetLE32(b + 2);
            d->fragments = (int32_t)d->word;
            uint32_t hash = ModelRef(b + 6);
            FindObject(&d->model, hash, gObjectName, 1);
            return true;
        }
        case kTagDestructibleSound:
            if (!p->destruction) {
                DebugPrintf("WARNING!! Platform %d record %d needs a destruction\n", Count(), tag);
            } else {
                ReadOneShot(&p->destruction->sound, b);
            }
            return true;
        case kTagPlatformFlag2:
            a->flags |= kPlatActorGravity;
            return true;
        case kTagPlatformFlag:
            p->flags |= kPlatPingPong;
            return true;
        case kTagPlatformTag:
            p->tag = I(b);
            return true;
        case kTagScale:
            // Scale has to come before the first point. The collision was built at the earlier
            // scale, so it is built again after the change.
            if (p->path && p->path->count > 0) {
                DebugPrintf("WARNING!! Platform %d has scale after first point\n", Count());
                return true;
            }
            a->scale = GetLEVec3(b);
            BuildPlatformCollision(p, 0);
            return true;
        case kTagScaleAnimation:
            if (Plat_Str* s = Component(&p->scaleAnim, "Plat_Str")) {
                s->maximum = GetLEVec3(b);
                s->steps = I(b + 12);
                s->pause = I(b + 14);
                s->state = 1;
                // The animation's lower end is the scale in force now, so a SCALE record has to
                // come before this one to count.
                s->minimum = a->scale;
            }
            return true;
        default:
            return false;
    }
}

}  // namespace

// Takes the records that make platforms or act on the latest object, then hands the rest to the
// current platform. False tells the caller that the tag was not handled here, either because it is
// no platform record or because there is no current platform.
bool ParsePlatformRecord(int16_t tag, const uint8_t* b, int32_t) {
    switch (tag) {
        case kTagPlatform:
        case kTagPlatformNoModel: {
            uint32_t hash = 0;
            // Only a platform with a model resets the placement option and becomes the latest
            // object kind; PLATFORM_NO_MODEL leaves both as they were.
            if (tag == kTagPlatform) {
                gPlacementOption = 0;
                gLastObjectKind = kTagPlatform;
                hash = ModelRef(b);
            }
            // A failed creation stores null, so the records meant for this platform are not
            // applied to the one before it.
            gCurrentPlatform = MakePlatform(hash, tag == kTagPlatform, "Platform");
            return true;
        }
        case kTagRope:
            Rope(b);
            return true;
        case kTagOrbitGroup:
            OrbitGroup(b);
            return true;
        case kTagSwingGroup:
            SwingGroup(b);
            return true;
        case kTagPlacement:
            gPlacementOption = GetLE32(b);
            return true;
        case kTagObjectFlag:
            if (gLastObjectKind == kTagLandscapeActor && gCurrentScenery)
                gCurrentScenery->flags |= 0x20000000;
            else if (gLastObjectKind == kTagPlatform && gCurrentPlatform)
                gCurrentPlatform->actor.flags |= 0x20000000;
            return true;
        case kTagSurface:
            // SURFACE also occurs after other kinds of object, and false leaves it to the caller
            // then.
            if (gLastObjectKind != kTagPlatform) return false;
            if (gCurrentPlatform) SetPlatformSurface(gCurrentPlatform, (uint8_t)I(b));
            return true;
        case kTagPrivateUvs: {
            // The latest object's model gets texture coordinates of its own, to move them.
            Actor* owner = gLastObjectKind == kTagPlatform ? (gCurrentPlatform ? &gCurrentPlatform->actor : nullptr) : gCurrentScenery;
            if (!owner || !owner->model || !owner->model->root) {
                DebugPrintf("WARNING!! Cannot have PRIVATE_UVS without a model\n");
                return true;
            }
            owner->model->root->drawFlags |= 32;
            CopyFaceData(owner->model->root);
            return true;
        }
        case kTagCollisionByte:
            if (gLastObjectKind == kTagPlatform && gCurrentPlatform) gCurrentPlatform->refreshEveryTick = (uint8_t)I(b);
            else if (gLastObjectKind == kTagLandscapeActor && gCurrentScenery)
                gCurrentScenery->collisionRefresh = (uint8_t)I(b);
            return true;
        // Runs the platform ahead while the file is still being read, so only the records before
        // this one shape the movement.
        case kTagSettleCount:
            if (gLastObjectKind == kTagPlatform && gCurrentPlatform)
                for (int16_t n = 0; n < I(b); n++) UpdatePlatform(gCurrentPlatform);
            return true;
        default:
            break;
    }
    if (!gCurrentPlatform) return false;
    return CurrentPlatformRecord(gCurrentPlatform, tag, b);
}

// Resets what ropes build up over a level. Planks take their tags from 10000 upwards, so a
// platform tag in that range could match a plank.
void StartPlatformRecords() {
    memset(gRopeTable, 0, sizeof gRopeTable);
    gRopeCount = 0;
    gNextShapedTag = 10000;
}

void MarkStaticPlatforms() {
    // The list is a ring through its head, which is no platform and ends the walk.
    for (Platform* p = gPlatformList.head.next; p && p != &gPlatformList.head; p = p->next) {
        // Until this pass the flag means the opposite of its name: NEVER_STATIC sets it to opt a
        // platform out, and here it is cleared and the platform skipped. The pass must therefore
        // run only once per level, as a second run would clear the flag from the platforms the
        // first one marked.
        if (p->flags & kPlatStatic) {
            p->flags &= ~kPlatStatic;
            continue;
        }
        // Falling and floating platforms move too, though no component says so.
        bool still = !p->path && !p->spin && !p->orbit && !p->push && !p->scaleAnim && !p->coupling && !p->crumble && !p->parent &&
                     !(p->actor.flags & (kPlatActorGravity | kPlatActorFloats));
        // Components not tested above, such as a fan or a teleport, do not stop a platform from
        // being marked.
        if (still) p->flags |= kPlatStatic;
    }
}
