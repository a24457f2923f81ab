// The game camera: the eye steered behind and above the followed point, the look-at point
// chasing it, zoom steps, swings behind a runner, walls and floors kept clear, and fly-tos.
#include "player/camera.h"

#include <algorithm>

#include <cmath>

#include "audio/sound.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/snapshot.h"
#include "core/vecops.h"
#include "core/view.h"
#include "player/collision.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actors.h"
#include "world/worldfx.h"

// Steers the view as two moving points: an eye, mostly pushed about through its velocity, and a
// look-at point whose position is moved directly. UpdateCameraLookAt chooses between hand and ball
// and chases the choice, UpdateCamera works the eye's distance, height, swings and wall avoidance
// against that point, and UpdateCameraSteer adds the player's turns. They share gCamera, which
// also carries requests such as autoTurn and faceToward; UpdateCamera normally clears these at its
// end, so a lasting request has to be renewed each tick. A fly-to parks the normal view in the
// same state until EndFlyTo restores it.
CameraBlock gCameraBlock;
CameraState gCamera;
Actor& gCameraLookAt = gCameraBlock.lookAt;
uint8_t gCameraAimEasing = 1;
// 1 runs the full camera. 0 stops the follow updates, as in look mode. With 2 the look-at point
// still chases, without its sideways lead, but UpdateCamera and the steering pushes are skipped.
uint8_t gCameraFollowOn = 1;
uint32_t gCameraFlyFrames = 0;
uint32_t gCameraFlyFlags = 0;
uint8_t gControlMode = 1;
Vec3 gCameraWantedEye;
uint32_t gCameraWantedEyeOn = 0;
float gCameraPrevYaw = 0;
int32_t gCameraHeight = -30;
int32_t gCameraDistance = 100;
int16_t gCameraZoom = 1;
uint8_t gCameraZoomLock = 0;
ColSphere gCameraEyeProbe;
ColSphere gCameraTargetProbe;

namespace {

constexpr float kPiF = (float)kPi;
constexpr float kModelScaleRatio = 1.0f;  // the model scale over its usual 0.05
constexpr uint8_t kLevelFastCamera = 40;
constexpr uint8_t kLevelNoFlyLock = 43;
// From this level on the follow updates return before they move the eye or the look-at point.
constexpr uint8_t kLevelFirstScripted = 46;
constexpr float kEyeRadius = 40.0f;
constexpr float kLookRadius = 5.0f;
constexpr float kFloorClearance = 30.0f;

ActBeh gEyeBeh;     // the eye's and the look-at point's motion rows, kept apart from the tables
ActBeh gLookAtBeh;
ActCol gEyeCol;
Act_Stats gEyeStats;
const Vec3 kStill = {0.0f, 0.0f, 0.0f};

// What is followed is told by the address alone; during a fly-to to some other point both this and
// FollowsBall are false.
bool FollowsHand() { return gCameraFollowPoint == &gHand.position; }
bool FollowsBall() { return gCameraFollowPoint == &gBall.position; }
const Vec3& Followed() { return gCameraFollowPoint ? *gCameraFollowPoint : gHand.position; }
// A null velocity pointer counts as standing still, so a fly-to may pass none.
const Vec3& FollowedVelocity() { return gCamera.followVelocity ? *gCamera.followVelocity : kStill; }

void SetEyeRadius(float r) {
    gEyeCol.spheres[0].radius = r;
    gEyeCol.spheres[0].targetRadius = r;
}

// (0, 0, amount) turned about y by yaw, added to the eye's velocity.
void PushEye(float amount, float yaw) {
    // Callers pass the camera's yaw less a quarter turn, which makes this a sideways push that
    // swings the eye round; a negative amount swings it the other way. Vertical velocity is left
    // alone.
    const Vec3 ahead = {0.0f, 0.0f, amount};
    Vec3 push;
    VecRotateY(&push, &ahead, yaw);
    gCameraEye.velocity.x += push.x;
    gCameraEye.velocity.z += push.z;
}

int EyeContacts() {
    int n = 0;
    for (int k = 0; k < kMaxContacts; k++)
        if (gEyeCol.contactTriangle[k]) n++;
    return n;
}

// The direction of v in x and z; false for a zero vector, which has none.
bool DirectionXZ(Vec3 v, Vec3* out) {
    v.y = 0.0f;
    const float len = VecLengthXZ(v);
    // Written as a negated test so that a NaN length is refused as well. On false, out is not
    // written.
    if (!(len > 0.0f)) return false;
    *out = {v.x / len, 0.0f, v.z / len};
    return true;
}

// The direction of v; false for a zero vector.
bool Direction(const Vec3& v, Vec3* out) {
    const float len = VecLength(v);
    if (!(len > 0.0f)) return false;
    *out = {v.x / len, v.y / len, v.z / len};
    return true;
}

float AngleBetween(const Vec3& a, const Vec3& b) {
    // Both vectors must have unit length. Rounding can still put their dot product just outside -1
    // to 1, where acosf would give NaN, hence the clamp.
    const float dot = VecDot(a, b);
    return acosf(fmaxf(-1.0f, fminf(1.0f, dot)));
}

void ClearCameraState() {
    gCamera = CameraState{};
    // The eye starts out far and closes in, as UpdateCamera moves this distance only a few units a
    // tick.
    gCamera.followDistance = 250.0f;
    gCamera.lookAtSpeed = 2.0f;
    gCameraAimEasing = 1;
}

}  // namespace

void InitCamera() {
    gCameraEye = Actor{};
    gCameraLookAt = Actor{};
    gEyeBeh = ActBeh{};
    gLookAtBeh = ActBeh{};
    gEyeCol = ActCol{};
    gEyeStats = Act_Stats{};
    gEyeStats.enemyIndex = -1;
    gEyeStats.squashAcross = gEyeStats.squashAlong = 1.0f;
    gEyeBeh.airDamp = 0.26666668f;
    gEyeBeh.spinDamp = 0.8f;
    gEyeBeh.bounce = -1.0f;
    gEyeBeh.speedCap = gLevel == kLevelFastCamera ? 200.0f : 20.0f;
    gEyeBeh.maxTurn = 0.05f;
    gEyeBeh.turnMode[0] = 1;
    gEyeBeh.waterLineDiv = 2.5f;
    gEyeCol.sphereCount = 1;
    gEyeCol.spheres[0].flags = 1;
    SetEyeRadius(kEyeRadius);
    gCameraEye.beh = &gEyeBeh;
    gCameraEye.col = &gEyeCol;
    gCameraEye.stats = &gEyeStats;
    gCameraEye.flags = kActHitsWorld;
    gCameraEye.lifeState = 1;
    gCameraEye.alpha = 100;
    gCameraEye.groundDrag = 0.26666668f;
    gCameraEye.scale = {1.0f, 1.0f, 1.0f};
    gCameraEye.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    gLookAtBeh.airDamp = 0.2f;
    gLookAtBeh.spinDamp = 0.8f;
    gLookAtBeh.speedCap = 30.0f;
    gLookAtBeh.waterLineDiv = 2.5f;
    gCameraLookAt.beh = &gLookAtBeh;
    gCameraLookAt.groundDrag = 0.2f;
    gCameraLookAt.lifeState = 1;
    gCameraLookAt.scale = {1.0f, 1.0f, 1.0f};
    gCameraLookAt.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    // Has to come after the eye and its rows are set up and before the lines below: it wipes
    // gCamera, and through LeaveCameraLook it also moves the look-at point, so both are given
    // their starting values afterwards.
    ResetCamera();
    gCameraLookAt.position = {33.0f, 30.0f, -48.0f};
    gCameraFollowPoint = &gHand.position;
    gCamera.wantedHeight = (float)gCameraHeight;
    gCamera.wantedDistance = (float)gCameraDistance * gCameraZoomFactors[gCameraZoom];
}

void ResetCamera() {
    ClearCameraState();
    gCameraHeight = -30;
    gCameraDistance = 100;
    gCameraZoom = 1;
    gCameraZoomLock = 0;
    gCameraFlyFrames = 0;
    gCameraFlyFlags = 0;
    gCameraFollowOn = 1;
    LeaveCameraLook();
    // The wipe at the top took this pointer too.
    gCamera.followVelocity = &gHand.velocity;
}

void SetCameraInLevel(uint32_t inLevel) { gCameraBlock.inLevel = inLevel; }

void CameraLookAngles() {
    gCameraPrevYaw = gCameraYaw;
    gCamera.prevPitch = gCameraEye.angles.x;
    const Vec3& e = gCameraEye.position;
    const Vec3& l = gCameraLookAt.position;
    const float dx = e.x - l.x, dz = e.z - l.z;
    // atan2f gives the heading from the look-at point to the eye, and the half turn reverses it.
    // An eye at z -100 looking at the origin gets pi + pi, a full turn, which is heading 0.
    gCameraYaw = WrapAngle(atan2f(dx, dz) + kPiF);
    gCameraEye.angles.y = gCameraYaw;
    // Level sight gives pitch 0 and an eye above its target a negative one: 100 up and 100 away
    // gives pi/4 - pi/2 = -pi/4.
    gCameraEye.angles.x = WrapAngle(atan2f(sqrtf(dx * dx + dz * dz), e.y - l.y) - kPiF / 2.0f);
}

// Asks for the eye to stand on the far side of the hand from point, so that the hand is seen in
// front of it. With the point at +z of the hand, the eye goes wantedDistance towards -z. A point
// straight above or below the hand has no direction and falls back to -z.
void CameraFaceTowardPoint(const Vec3* point) {
    Vec3 away = {gHand.position.x - point->x, 0.0f, gHand.position.z - point->z};
    Vec3 dir;
    if (!DirectionXZ(away, &dir)) dir = {0.0f, 0.0f, -1.0f};
    gCamera.faceToward = 1;
    gCamera.facePoint = {gHand.position.x + dir.x * gCamera.wantedDistance,
                         gHand.position.y + (float)gCameraHeight,
                         gHand.position.z + dir.z * gCamera.wantedDistance};
}

void SetCameraFlyTo(float x, float y, float z, const Vec3* point, const Vec3* velocity, uint32_t ticks, uint32_t flags) {
    if (!point) {
        DebugPrintf("SetCameraFlyTo: no point to look at\n");
        return;
    }
    // Only the first of several overlapping fly-tos saves the view, so the last one to end returns
    // to the normal view and not to an earlier fly's. Both point and velocity are kept as pointers
    // and must outlive the fly. With 0 ticks nothing counts down, so EndFlyTo isn't reached.
    if (gCameraFlyFrames == 0) {
        gCamera.savedFollow = gCameraFollowPoint;
        gCamera.savedFollowVelocity = gCamera.followVelocity;
        gCamera.savedFaceToward = gCamera.faceToward;
        gCamera.savedFacePoint = gCamera.facePoint;
        gCamera.savedEye = gCameraEye.position;
        gCamera.savedLookAt = gCameraLookAt.position;
        gCamera.savedTargetHeight = gCamera.targetHeight;
    }
    gCameraEye.position = {x, y, z};
    gCameraEye.velocity = kStill;
    gCameraFollowPoint = point;
    gCamera.followVelocity = velocity;
    gCameraLookAt.position = *point;
    gCameraFlyFrames = ticks;
    // The lock outlasts the fly by 10 ticks, and the sum is done in 64 bits because a huge tick
    // count would wrap in 32. In the excepted level the flags keep their old value too.
    if (gLevel != kLevelNoFlyLock) {
        // A fly's length comes from level data: the lock is held to what it can count.
        LockPlayerControl((int16_t)std::min<int64_t>((int64_t)ticks + 10, INT16_MAX));
        gCameraFlyFlags = flags;
    }
}

void UpdateCameraLookAt() {
    gCameraLookAt.prevPosition = gCameraLookAt.position;
    if (gLevel >= kLevelFirstScripted || gCameraFollowOn == 0) return;
    const int16_t state = HandState();
    // The point first takes over 40% of the followed velocity, so the chase further down has less
    // lag to make up. These hand states go without that lead.
    if (state != 14 && !(FollowsHand() && state == 11)) {
        const Vec3& v = FollowedVelocity();
        gCameraLookAt.position.x += v.x * 0.4f;
        gCameraLookAt.position.y += v.y * 0.4f;
        gCameraLookAt.position.z += v.z * 0.4f;
    }
    CameraLookAngles();
    Vec3 ahead = kStill;
    // A running fly-to keeps its own follow point and height; switching between hand and ball here
    // would pull the view off it.
    if (gCameraFlyFrames == 0) {
        if (FollowsHand() && CameraShouldFollowBall()) {
            gCameraFollowPoint = &gBall.position;
            gCamera.followVelocity = &gBall.velocity;
        } else if (FollowsBall() && (state == 11 || state == 16)) {
            gCameraFollowPoint = &gHand.position;
            gCamera.followVelocity = &gHand.velocity;
        }
        if (state == 14 && (FollowsHand() || FollowsBall()))
            gCamera.targetHeight = (gHand.position.y + gBall.position.y) * 0.5f;
        else gCamera.targetHeight = Followed().y + gCamera.heightOffset;
        gCamera.heightOffset = gCamera.followDistance / 11.0f;
        // Height closes a third of its gap per tick, held to half of lookAtSpeed: at speed 20 a
        // gap of 60 gives 20, cut to 10.
        float dy = (gCamera.targetHeight - gCameraLookAt.position.y) / 3.0f;
        const float most = gCamera.lookAtSpeed * 0.5f;
        if (dy > most) dy = most;
        if (dy < -most) dy = -most;
        gCameraLookAt.position.y += dy;
        gCameraEye.velocity.y *= 0.8f;
        if (gCameraAimEasing && gCameraFollowOn != 2) {
            const float handYaw = state == 20 ? gHand.angles.y : gHand.angles.y + kPiF;
            const float d = (float)AngleDiff(gCameraYaw, WrapAngle(handYaw));
            const float s = fabsf(kPiF - fabsf(d));
            // s is near 0 or pi when the hand faces along or against the view, and then the lead
            // goes to zero. From 0.5 rad off that line the point leads to one side by a tenth of
            // the follow distance, 25 at 250, and at most 40. In the band between 0.4 and 0.5 the
            // old target stays, so the lead doesn't flicker at the border.
            if (s < 0.4f || s > 2.7415926f) gCamera.lookAheadTarget = 0.0f;
            else if (s >= 0.5f && s <= 2.6415927f) {
                const float t = fminf(gCamera.followDistance / 10.0f, 40.0f);
                gCamera.lookAheadTarget = d > 0.0f ? t : -t;
            }
            // The lead is eased twice, by a capped step and a damped velocity. With the step at
            // its cap of 0.5 the velocity settles at (0.75 + 0.5) * 0.6 = 0.75 a tick.
            float step = (gCamera.lookAheadTarget - gCamera.lookAheadOffset) / 10.0f;
            step = fmaxf(-0.5f, fminf(0.5f, step));
            gCamera.lookAheadVelocity = (gCamera.lookAheadVelocity + step) * 0.6f;
            gCamera.lookAheadOffset += gCamera.lookAheadVelocity;
            const Vec3 side = {gCamera.lookAheadOffset, 0.0f, 0.0f};
            VecRotateY(&ahead, &side, gCameraYaw);
        }
    }
    const Vec3& f = Followed();
    Vec3 d = {f.x - gCameraLookAt.position.x + ahead.x, 0.0f, f.z - gCameraLookAt.position.z + ahead.z};
    // After a reset the chase starts slow and speeds up by 1 a tick until 12, then by an eighth of
    // what is left to 20. lookAtHold delays this speeding up, not the chase itself.
    if (gCamera.lookAtHold == 0) {
        if (gCamera.lookAtSpeed < 20.0f) gCamera.lookAtSpeed += fminf((20.0f - gCamera.lookAtSpeed) / 8.0f, 1.0f);
    } else {
        gCamera.lookAtHold--;
    }
    const float len = VecLengthXZ(d);
    if (len > gCamera.lookAtSpeed) {
        d.x *= gCamera.lookAtSpeed / len;
        d.z *= gCamera.lookAtSpeed / len;
    }
    gCameraLookAt.position.x += d.x;
    gCameraLookAt.position.z += d.z;
    // Set again here, so clearing it drops the sideways lead for one update only.
    gCameraAimEasing = 1;
}

// Pushes the eye off the walls it touches, or stops it dead. Returns 1 only when stopped;
// UpdateCamera keeps that in gCamera.avoid and holds back its distance, height and swing work
// while it is set.
uint32_t CameraAvoid() {
    const float r = gEyeCol.spheres[0].radius;
    Vec3 s = kStill;
    int n = 0;
    bool close = false;
    for (int k = 0; k < kMaxContacts; k++) {
        const CollisionTriangle* t = gEyeCol.contactTriangle[k];
        if (!t) continue;
        const float di = gEyeCol.contactDist[k];
        // Weight is 2 at the surface, 1 at half the radius and 0 at the full radius; with radius
        // 40, a wall 20 away counts once.
        const float w = 2.0f - di / (r / 2.0f);
        s.x += w * t->normal.x;
        s.y += w * t->normal.y;
        s.z += w * t->normal.z;
        if (di < r / 4.0f) close = true;
        n++;
    }
    if (n == 0) return 0;
    Vec3 a = kStill, b = kStill, c = kStill;
    const bool hasA = DirectionXZ(gCameraEye.velocity, &a);
    const bool hasB = DirectionXZ(s, &b);
    const Vec3 away = {gCameraEye.position.x - gCameraLookAt.position.x, 0.0f,
                       gCameraEye.position.z - gCameraLookAt.position.z};
    const bool hasC = DirectionXZ(away, &c);
    // 1e9 stands for an angle that can't be measured. It fails both limits below, and the ab <
    // 1e9f test keeps it from passing as movement into the wall.
    const float ab = hasA && hasB ? AngleBetween(a, b) : 1e9f;
    const float cb = hasC && hasB ? AngleBetween(c, b) : 1e9f;
    const float third = 2.0f * kPiF / 3.0f, half = kPiF / 2.0f;
    // The push applies unless the eye moves nearly head on into the wall, over 120 degrees from
    // the way out, while also lying on the wall's side of the look-at point. It is six times as
    // strong when the eye moves partly into the wall or already lies on the open side.
    if (ab <= third || cb <= half) {
        const float times = (ab >= half && ab < 1e9f) || cb <= half ? 6.0f : 1.0f;
        gCameraEye.velocity.x += s.x / (float)n * times;
        gCameraEye.velocity.y += s.y / (float)n * times;
        gCameraEye.velocity.z += s.z / (float)n * times;
        return 0;
    }
    if (close) {
        gCameraEye.velocity = kStill;
        return 1;
    }
    return 0;
}

static void EndFlyTo() {
    gCameraFlyFlags = 0;
    gCameraFollowPoint = gCamera.savedFollow;
    gCamera.followVelocity = gCamera.savedFollowVelocity;
    gCamera.faceToward = gCamera.savedFaceToward;
    if (gCamera.faceToward == 1) gCamera.facePoint = gCamera.savedFacePoint;
    gCameraEye.position = gCamera.savedEye;
    gCameraLookAt.position.x = gCamera.savedLookAt.x;
    gCameraLookAt.position.z = gCamera.savedLookAt.z;
    // The height comes from the saved target and not from the saved point, so no vertical easing
    // is left over from before the fly.
    gCameraLookAt.position.y = gCamera.savedTargetHeight;
    // The hand may have let go of the ball during the fly; the view then returns to the hand.
    if (FollowsBall() && gBall.holder != &gHand) {
        gCameraFollowPoint = &gHand.position;
        gCamera.followVelocity = &gHand.velocity;
    }
}

static void ZoomButton() {
    if (gActivePad < 0 || gActivePad >= kPads || !gPads[gActivePad].pressed[kButCDown]) return;
    if (gCameraZoomLock) {
        PlaySfx(kRefuseSample, 100, 128, 100);
        return;
    }
    gCameraZoom = (int16_t)((gCameraZoom + 1) % 3);
    PlaySfx(kZoomSample, 100, 128, 100);
}

static void GroundTilt() {
    Actor* ref = &gHand;
    const int16_t state = HandState();
    if (state == 3 || state == 5 || state == 20) ref = &gBall;
    if (gCamera.tiltOn == 0) {
        gCamera.tilt = 0.0f;
    } else if (ref->col && ref->col->contactTriangle[0] && ref->shad && ref->shad->floor) {
        // A newer contact leaves the last tilt standing, so brief touches don't jerk the height.
        if (ref->col->contactAge[0] >= 2) {
            const Vec3& n = ref->shad->floor->normal;
            const Vec3 up = VecAdd(ref->position, n);
            const Vec3 flat = {ref->position.x, ref->position.y + 1.0f, ref->position.z};
            // Compares the eye's distance to the tips of the floor's normal and of a vertical one.
            // Flat ground gives 0; ground falling away from the eye leans the normal away, gives a
            // positive tilt and so raises the eye, while ground rising away lowers it.
            const float t = 15.0f * (VecDist(&gCameraEye.position, &up) - VecDist(&gCameraEye.position, &flat));
            gCamera.tilt = fmaxf(-6.0f, fminf(9.0f, t));
        }
    } else {
        gCamera.tilt = 0.0f;
    }
}

void UpdateCamera() {
    if (gLevel >= kLevelFirstScripted || gCameraFollowOn != 1) return;
    // The tick that brings the count to 0 restores the saved view and then goes on as a normal
    // tick, since flying is read only afterwards.
    if (gCameraFlyFrames > 0 && --gCameraFlyFrames == 0) EndFlyTo();
    ZoomButton();
    if (gCamera.forcedTurn > 0) {
        const float d = (float)AngleDiff(gCamera.forcedYaw, gCameraYaw);
        if (fabsf(d) < 0.05f) gCamera.forcedTurn = 0;
        else {
            gCamera.forcedTurn--;
            PushEye(5.0f * d, gCameraYaw - kPiF / 2.0f);
        }
    }
    const bool flying = gCameraFlyFrames != 0;
    const bool stuck = gCamera.avoid != 0;
    if (!gCamera.faceToward && !flying && !stuck) {
        GroundTilt();
        // On flat ground with the usual wantedHeight of -30 this comes to 30 - 30 = 0. The tilt
        // limits of -6 and 9 move it between -30 and 120 more than wantedHeight.
        gCamera.extraHeight = (gCamera.tilt + 3.0f) * 10.0f * kModelScaleRatio + gCamera.wantedHeight;
        const float most = gLevel == kLevelFastCamera ? 50.0f : 5.0f;
        const float gap = gCamera.wantedDistance - gCamera.followDistance;
        if (fabsf(gap) > 1.0f) gCamera.followDistance += fmaxf(-most, fminf(most, gap));
    }
    gCameraPrevYaw = gCameraYaw;
    gCameraYaw = WrapAngle(atan2f(gCameraEye.position.x - gCameraLookAt.position.x,
                                  gCameraEye.position.z - gCameraLookAt.position.z) + kPiF);
    gCameraEye.angles.y = gCameraYaw;
    if (gCamera.faceToward) {
        gCamera.extraHeight = 0.0f;
        // This mode moves the position directly, by a quarter of the way across and half of it in
        // height, at most 20 units a tick, and bypasses the distance and wall handling below.
        Vec3 step = {(gCamera.facePoint.x - gCameraEye.position.x) / 4.0f,
                     (gCamera.facePoint.y - gCameraEye.position.y) / 2.0f,
                     (gCamera.facePoint.z - gCameraEye.position.z) / 4.0f};
        const float len = VecLength(step);
        if (len > 20.0f) step = {step.x * 20.0f / len, step.y * 20.0f / len, step.z * 20.0f / len};
        gCameraEye.position.x += step.x;
        gCameraEye.position.y += step.y;
        gCameraEye.position.z += step.z;
    } else if (!flying) {
        if (gCamera.autoTurn) {
            const float toHand = HeadingTo(gCameraEye.position, gHand.position);
            const float d = (float)AngleDiff(gCamera.autoTurnYaw, toHand);
            if (fabsf(d) > 0.01f) {
                // The push shrinks as the heading nears autoTurnYaw: 0.1 rad off gives 3, unless
                // autoTurnSpeed caps it lower.
                const float push = 10.0f * fminf(3.0f * fabsf(d), gCamera.autoTurnSpeed);
                PushEye(d > 0.0f ? push : -push, gCameraYaw - kPiF / 2.0f);
            }
        }
        const bool fast = gLevel == kLevelFastCamera && gCameraFollowOn != 2;
        gEyeBeh.speedCap = fast ? 200.0f : 20.0f;
        const float cap = fast ? 100.0f : 10.0f;
        const Vec3 off = {gCameraEye.position.x - gCameraLookAt.position.x, 0.0f,
                          gCameraEye.position.z - gCameraLookAt.position.z};
        const float h = VecLengthXZ(off), u = 10.0f * kModelScaleRatio, fd = gCamera.followDistance;
        // Within 10 units of followDistance the eye is left alone, which stops it hunting back and
        // forth. Beyond that, half the excess is applied: 126 away for a wanted 100 gives 8.
        if (h > fd + u) AccelerateActor(&gCameraEye, fminf((h - fd - u) / 2.0f, cap), gEyeBeh.speedCap);
        else if (h < fd - u) AccelerateActor(&gCameraEye, -fminf((fd - u - h) / 2.0f, cap), gEyeBeh.speedCap);
        if (!gCamera.rotation) {
            const Vec3& f = Followed();
            gCamera.bearing = HeadingTo(gCameraEye.position, f);
            const float run = VecLengthXZ(gHand.velocity);
            if (!gCamera.autoTurn && !stuck && !gPaused && run > 0.6f && HandState() != 29) {
                const float d = (float)AngleDiff(gCameraYaw, gHand.angles.y);
                const float ad = fabsf(d);
                // The swing is strongest when the hand runs straight across the view and fades
                // towards running along or against it: 45 degrees gives half. Within 0.3 rad of
                // either line there is none, where the better side would keep changing.
                if (ad > 0.3f && ad < kPiF - 0.3f) {
                    float f2 = ad < kPiF / 2.0f ? ad / (kPiF / 2.0f) : (kPiF - ad) / (kPiF / 2.0f);
                    f2 *= gCameraZoomFactors[gCameraZoom];
                    // Toward the side that brings the eye round behind the runner.
                    PushEye(d > 0.0f ? -run * f2 : run * f2, gCameraYaw - kPiF / 2.0f);
                }
            }
        }
        // Comes after the pushes above because it judges the direction of the velocity they
        // produce.
        gCamera.avoid = CameraAvoid();
    }
    // Pulls the eye's height above the look-at point to a third of followDistance plus
    // extraHeight, by an eighth of the error: at distance 120 and no extra height the goal is 40,
    // so an eye 56 above gains -2.
    if (!flying && gCamera.avoid == 0 && !gCamera.faceToward)
        gCameraEye.velocity.y -= (gCameraEye.position.y - gCameraLookAt.position.y -
                                  (gCamera.followDistance / 3.0f + gCamera.extraHeight)) / 8.0f;
    const float wanted = (float)gCameraDistance * gCameraZoomFactors[gCameraZoom];
    if (gCamera.pullUp == 0) {
        gCamera.wantedHeight = (float)gCameraHeight;
        gCamera.wantedDistance = wanted;
    } else {
        gCamera.pullUp++;
        // At a drop of -1 the view climbs over the hand: the wanted distance halves each tick down
        // to 10, while the height starts from at least 100 and grows by 30% a tick up to 500.
        // These values take effect on the next tick.
        if (gHand.shad && gHand.shad->drop == -1.0f) {
            gCamera.wantedDistance = fmaxf(gCamera.wantedDistance * 0.5f, 10.0f);
            gCamera.wantedHeight = fminf(fmaxf(gCamera.wantedHeight, 100.0f) * 1.3f, 500.0f);
            if (gCameraEye.velocity.y < 0.0f) gCameraEye.velocity.y = 0.0f;
        } else {
            gCamera.wantedHeight = fmaxf(10.0f, fminf(gCamera.wantedHeight * 1.05f, 500.0f));
        }
    }
    // A forced turn in progress keeps the requests alive; otherwise they last one tick.
    if (gCamera.forcedTurn == 0) {
        gCamera.prevRotation = gCamera.rotation;
        gCamera.rotation = gCamera.autoTurn = gCamera.faceToward = 0;
    }
    gCamera.tiltOn = 1;
}

void UpdateCameraSteer() {
    const bool flying = gCameraFlyFrames != 0;
    if (flying && (gCameraFlyFlags & 1)) {
        gHand.velocity = kStill;
        gBall.velocity = kStill;
    }
    if (gActivePad < 0 || gActivePad >= kPads) return;
    Pad& pad = gPads[gActivePad];
    static const int kButtons[2] = {kButCLeft, kButCRight};
    if (!gCamera.autoTurn && !gCamera.faceToward && gCameraFollowOn != 0 && !flying) {
        for (int k = 0; k < 2; k++) {
            // While the hold counts down the button is latched again each tick, so a press that
            // ran into a wall stays without effect.
            if (gCamera.wallHold[k] <= 0) continue;
            gCamera.wallHold[k]--;
            pad.latch[kButtons[k]] = 1;
        }
    }
    if (gCameraFollowOn != 1 || gLevel >= kLevelFirstScripted) return;
    const Vec3& f = Followed();
    if (gCamera.rotation && (pad.held[kButCLeft] || pad.held[kButCRight])) {
        const float now = HeadingTo(gCameraEye.position, f);
        // With rotation set and a button held, the eye is pushed in proportion to the change of
        // heading since the stored bearing: 0.05 rad gives 2.
        if (!gCamera.autoTurn) PushEye(40.0f * (float)AngleDiff(now, gCamera.bearing), gCameraYaw - kPiF / 2.0f);
        gCamera.bearing = now;
    }
    Vec3 push = kStill;
    if (gCamera.pullUp == 0) {
        const bool right = pad.held[kButCRight] && !pad.latch[kButCRight];
        const bool left = pad.held[kButCLeft] && !pad.latch[kButCLeft];
        // Pushes 16 units to the side, a quarter turn from the view. With both buttons down the
        // left one wins, being tested last.
        if (right) push = {16.0f * sinf(gCameraYaw - kPiF / 2.0f), 0.0f, 16.0f * cosf(gCameraYaw - kPiF / 2.0f)};
        if (left) push = {16.0f * sinf(gCameraYaw + kPiF / 2.0f), 0.0f, 16.0f * cosf(gCameraYaw + kPiF / 2.0f)};
    }
    const int contacts = EyeContacts();
    Vec3 pushDir;
    if (contacts > 0 && DirectionXZ(push, &pushDir)) {
        // The way out of what the eye touches, floors and slopes included: a push along a floor
        // lifts the eye as it goes round.
        Vec3 m = kStill;
        for (int k = 0; k < kMaxContacts; k++)
            if (const CollisionTriangle* t = gEyeCol.contactTriangle[k]) {
                m.x += t->normal.x;
                m.y += t->normal.y;
                m.z += t->normal.z;
            }
        Vec3 mDir;
        if (Direction(m, &mDir)) {
            const Vec3 n = {-mDir.x, -mDir.y, -mDir.z};
            const float angle = AngleBetween(n, pushDir);
            // Steering within 1 rad of straight into the surface stops the eye, and the held
            // button is put out of action for 20 ticks so the eye doesn't tremble against it.
            if (angle <= 1.0f) {
                gCameraEye.velocity = kStill;
                if (angle > 0.0f)
                    for (int k = 0; k < 2; k++)
                        if (pad.held[kButtons[k]]) {
                            gCamera.wallHold[k] = 20;
                            pad.latch[kButtons[k]] = 1;
                        }
                return;
            }
            const float len = VecLength(push);
            // A glancing push is bent outwards and then cut back to its old length, so contact
            // doesn't add speed: 16 along a wall plus 20.8 outwards becomes about 9.8 along and
            // 12.7 out.
            push.x += 1.3f * len * mDir.x;
            push.y += 1.3f * len * mDir.y;
            push.z += 1.3f * len * mDir.z;
            const float now = VecLength(push);
            if (now > 0.0f) push = {push.x * len / now, push.y * len / now, push.z * len / now};
        }
    }
    gCameraEye.velocity.x += push.x;
    gCameraEye.velocity.y += push.y;
    gCameraEye.velocity.z += push.z;
    if (contacts > 0) {
        CollisionTriangle* floor = nullptr;
        Platform* platform = nullptr;
        const float drop = FindFloor(&gCameraEye.position, &floor, &platform, nullptr);
        // Keeps a touching eye 30 above the floor: with 22 below it, it is lifted by 8. A negative
        // drop is left alone.
        if (drop >= 0.0f && drop < kFloorClearance) {
            gCameraEye.position.y += kFloorClearance - drop;
            gCameraEye.velocity.y *= 0.5f;
        }
    }
}

void EnterCameraLook() {
    if (gHand.stats && gHand.stats->handState == 1) SetHandState(0);
    gControlMode = 0;
    gCameraFollowOn = 0;
    gCameraPrevYaw = gCameraYaw;
    // The turn target starts at the present yaw, so look mode begins without a swing.
    gCameraEye.targetAngles.y = gCameraYaw;
    gEyeBeh.turnMode[1] = 1;
    SetEyeRadius(kLookRadius);
}

// Also run by ResetCamera. It sets the look-at point 50 to 100 units ahead along the present line
// of sight, so following resumes facing the same way, and the low lookAtSpeed then lets the point
// glide back to what is followed.
void LeaveCameraLook() {
    gHand.alpha = 100;
    gBall.alpha = 100;
    const float third = fmaxf(0.5f, fminf(1.0f, gCameraZoomFactors[2]));
    const Vec3 ahead = {0.0f, 0.0f, 100.0f * third};
    Vec3 pitched, turned;
    VecRotateAxis(&pitched, &ahead, -gCameraEye.angles.x, 0);
    VecRotateY(&turned, &pitched, gCameraYaw);
    gCameraLookAt.position = {gCameraEye.position.x + turned.x, gCameraEye.position.y + turned.y,
                              gCameraEye.position.z + turned.z};
    gControlMode = 1;
    gCameraFollowOn = 1;
    gEyeBeh.turnMode[1] = 0;
    gEyeBeh.maxTurn = 0.05f;
    gCamera.lookAheadOffset = 0.0f;
    gCamera.lookAtSpeed = 1.0f;
    SetEyeRadius(kEyeRadius);
}

void UpdateZoomFactors(int16_t fov) {
    if (fov <= 0) return;
    const int cube = fov * fov * fov;
    // The factor is 1 at a fov of 45, as 45 cubed is 91125 with root 301.87. A wider view brings
    // the eye closer: 60 gives about 0.65. The lower limits keep the two nearer steps from closing
    // in too far.
    const float k = 301.87f / sqrtf((float)cube);
    gCameraZoomFactors[0] = gCameraZoomBase[0] * k;
    gCameraZoomFactors[1] = fmaxf(gCameraZoomBase[1] * k, 0.3f);
    gCameraZoomFactors[2] = fmaxf(gCameraZoomBase[2] * k, 0.5f);
}

void PublishCamera(RenderSnapshot* stage) {
    stage->camera = gCameraEye;
    stage->lookAt = gCameraLookAt.position;
    stage->eyeProbe = gCameraEyeProbe.centre;
    stage->targetProbe = gCameraTargetProbe.centre;
    // The centres above are copied, but the spheres go by address and so follow later changes.
    stage->eyeProbeSphere = &gCameraEyeProbe;
    stage->targetProbeSphere = &gCameraTargetProbe;
}

void ApplyCameraPin(const RenderHandover* h) {
    // Without a pin the eye and look-at point stay as the updates left them; with one, only the
    // positions are replaced, not velocity or angles.
    if (!h->cameraPin) return;
    gCameraEye.position = h->eye;
    gCameraLookAt.position = h->lookAt;
}
