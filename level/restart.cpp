// Restart points: arming a post as the ball drops through it, and the restart sequence: 30 ticks
// hidden under the post, the jump out at 35, a returning ball at 10, control back at 0.
#include "level/restart.h"

#include <cmath>

#include "audio/sound.h"
#include "core/bytes.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "level/levelfile.h"
#include "level/powerups.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/actors.h"
#include "world/platforms.h"
#include "world/worldfx.h"

// Runs each restart as a countdown kept in the point's Plat_Rest. PlatRestartPoint eases a post's
// scale and makes the post active when the ball falls through it. Whoever wants a restart just
// sets the countdown to 65. UpdateRestart then does the set-up tick through BeginRestart and steps
// the active point through RunRestart until it reaches 0. Points come from level records, the
// first of which becomes active with its countdown already set. The hooks tie all this to the
// platform and hand code and drop the active pointer when its platform is forgotten.
int8_t (*gPrevWorldHook)() = nullptr;

namespace {
constexpr int16_t kArmSample = 280;
constexpr int16_t kBallBackSample = 93;
constexpr float kHandSphereRadius = 13.0f;
constexpr float kCameraLookAtRaise = 250.0f / 11.0f;
constexpr uint32_t kHandQuatOrientation = 0x4000;

// Six puffs round the post, each turned a further radian.
void PuffsAtPost(const Platform* p, float size) {
    // The ring starts from the post's own heading, taken from the spin data where the platform has
    // it. Six steps of one radian cover 6 of the 6.283 in a full turn, so the puffs spread almost
    // evenly.
    float angle = p->spin ? p->spin->angles.y : p->actor.angles.y;
    const Vec3 out{8.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; i++) {
        angle += 1.0f;
        Vec3 v;
        VecRotateY(&v, &out, angle);
        SpawnPuff(&p->actor.position, &v, size);
    }
}

// How far under the post the hand waits, in proportion to the model scale: a scale of 0.05 gives
// 12 units.
float HandHide() { return gModelScale * 12.0f / 0.05f; }

void SetFirstSphere(Actor* a, float r) {
    if (a->col) a->col->spheres[0].radius = r;
}

// Puts the ball well above and beside the post, without speed and with a zero first sphere.
// RunRestart repeats this on each tick before the ball pops up, so movement picked up in between
// is undone.
void ParkBall(const Vec3* post) {
    SetFirstSphere(&gBall, 0.0f);
    gBall.position = {post->x + 100.0f, post->y + 1000.0f, post->z};
    gBall.velocity = {0.0f, 0.0f, 0.0f};
}

// Runs the camera steps many times within one tick, so that the view can settle at the new place
// before play is seen from there.
void SettleCamera(int rounds) {
    for (int i = 0; i < rounds; i++) {
        UpdateActor(&gCameraEye);
        UpdatePlayerLinks();
        UpdateCamera();
    }
}

void FollowHand() {
    gCameraFollowPoint = &gHand.position;
    gCamera.followVelocity = &gHand.velocity;
}

// The first tick: the hand, the ball, the camera and the enemies are put back.
bool BeginRestart(Platform* p, Plat_Rest* r) {
    const Vec3& post = p->actor.position;
    if (gWorld != 0 && gLevel != kLevelWayroom) gPlayerStats.blinkTicks = 90;
    gCheatMask &= ~(1u << 5);
    FocusHand();
    StopLoopSfx(&gPlayerBlock.fallSound);
    StopLoopSfx(&gPlayerBlock.rotorSound);
    SetHandState(HS_IDLE);
    SetFirstSphere(&gHand, kHandSphereRadius);
    // The follow point is an address, not a copy. The camera stays on the post until RunRestart
    // points it at the ball or the hand.
    gCameraFollowPoint = &p->actor.position;
    gCameraLookAt.position = post;
    gCamera.followVelocity = &gHand.velocity;
    gCameraFlyFrames = 0;
    gHandInvulnerable = 0;
    gHand.holder = nullptr;
    // In these boss levels the enemies keep their state through a restart; in other levels they
    // are put back.
    switch (gLevel) {
        case kLevelAtlantisBoss: case kLevelCarnivalBoss: case kLevelPiratesBoss: case kLevelPrehistBoss:
        case kLevelFearBoss: case kLevelSpaceBoss1: case kLevelSpaceBoss2:
            break;
        default:
            NmeRestartAll();
    }
    gPlayerStats.spellKind = gPlayerStats.castSpell = kNoSpell;
    // This level has no jump sequence. The hand is put on the post at half scale, facing half a
    // turn from the stored yaw, the countdown is cleared, and false tells UpdateRestart to skip
    // RunRestart.
    if (gLevel == kLevelSpaceBoss2) {
        gHand.position = post;
        r->countdown = 0;
        gHand.angles.y = gHand.targetAngles.y = WrapAngle(r->yaw + (float)kPi);
        gHand.scale = {0.5f, 0.5f, 0.5f};
        p->actor.alpha = 0;
        SettleCamera(30);
        return false;
    }
    RemovePlayerProjectiles();
    for (int i = 0; i < 3; i++) {
        if (gPlayerBlock.hitEffectTicks[i] == 0) continue;
        EndHitEffect(i);
        gPlayerBlock.hitEffectTicks[i] = 0;
    }
    if (gBallReturnsToHand) ReleaseBall(10);
    if (gBallOverride) gBallOverride = 1;
    gHand.flags &= ~kHandQuatOrientation;
    if (gBallReturnsToHand) gBall.scale = {0.0f, 0.0f, 0.0f};
    gHand.scale = {0.0f, 0.0f, 0.0f};
    gBallState = 0;
    if (gBallReturnsToHand) {
        SetFirstSphere(&gBall, 0.0f);
        gBall.position = {post.x, post.y + 1000.0f, post.z};
        gPlayerControlLock = 75;
    } else {
        gPlayerControlLock = 45;
    }
    gHand.position = {post.x, post.y - HandHide(), post.z};
    LockPlayerControl(kRestartTicks);
    gCameraEye.position = r->cameraPosition;
    gCameraEye.velocity = {0.0f, 0.0f, 0.0f};
    gCameraLookAt.position = {gHand.position.x, gHand.position.y + kCameraLookAtRaise, gHand.position.z};
    // The post grows towards this through PlatRestartPoint's easing. A model scale of 0.05 gives a
    // target of 0.8.
    r->targetScale = gModelScale / 0.05f * 0.8f;
    gHand.angles.y = gHand.targetAngles.y = r->yaw;
    // This has to follow the placing of the hand, the eye and the look-at point, since the rounds
    // work from those positions.
    SettleCamera(20);
    InitHand(0);
    return true;
}

// Plays one tick of the sequence. It also runs on the tick of BeginRestart, so the tests above the
// decrement see 65 down to 1 and those below it see 64 down to 0.
void RunRestart(Platform* p, Plat_Rest* r) {
    const Vec3& post = p->actor.position;
    // A reference, so the decrement further down changes the stored countdown itself.
    int16_t& c = r->countdown;
    const bool ballBack = gBallReturnsToHand != 0;
    // Small puffs come on odd frames, with a burst around the main event. Without a returning
    // ball, size 1 comes at 36 and size 2 at 35; with one, they come at 11 and 10.
    float size = 0.5f;
    if (c == (ballBack ? kRestartBallTick : kRestartJumpTick)) size = 2.0f;
    else if (c == (ballBack ? kRestartBallTick + 1 : kRestartJumpTick + 1)) size = 1.0f;
    if (size >= 1.0f || (gFrameCount & 1)) PuffsAtPost(p, size);
    if (c == kRestartJumpTick) {
        // With a returning ball the camera waits for tick 10 and follows the ball instead. A
        // running cameo keeps its own camera, except in the Atlantis bonus level.
        if (!ballBack && (!gCameoRunning || gLevel == kLevelAtlantisBonus)) {
            FollowHand();
            gCamera.lookAtSpeed = 5.0f;
        }
        SetHandState(HS_JUMP);
        gHand.velocity.y = gGravity * 5.0f + 3.0f;
        gHand.angles.z = gHand.targetAngles.z = 0.0f;
        gHand.angularVelocity.z = 1.257f;
    }
    // Until the jump tick the hand is forced back under the post at zero scale on every tick, so
    // nothing that moves it in between can show it early.
    if (c > kRestartJumpTick) {
        gHandStateHold = 2;
        if (ballBack) ParkBall(&post);
        gHand.scale = {0.0f, 0.0f, 0.0f};
        gHand.position = {post.x, post.y - HandHide(), post.z};
        gHand.velocity = {0.0f, 0.0f, 0.0f};
    } else {
        EndAllPowerUps();
        gHand.scale = {gModelScale, gModelScale, gModelScale};
        if (ballBack) {
            if (c == kRestartBallTick) {
                // InitBall comes first, so that the position, spin and velocity set after it are
                // the ones that stand.
                InitBall();
                gBall.position = post;
                RandomizeSpinAxis(&gBall);
                gBall.spin.angle = 1.2f;
                gBall.velocity = {0.0f, gGravity * 6.0f + 2.0f, 0.0f};
                PlaySfxAt(kBallBackSample, &gBall.position, 100, 100);
                if (!gCameoRunning) {
                    gCameraFollowPoint = &gBall.position;
                    gCamera.followVelocity = &gBall.velocity;
                    gCamera.lookAtSpeed = 5.0f;
                }
            } else if (c > kRestartBallTick) {
                ParkBall(&post);
                gBall.spin.angle = 0.0f;
            }
            if (c <= kRestartBallTick) SetFirstSphere(&gBall, gModelScale * 9.0f / 0.05f);
        }
    }
    c--;
    // The last tick hands everything back: the camera goes to the hand, which matters after a
    // returning ball was followed, and the first spheres get their full radii again.
    if (c == 0) {
        if (!gCameoRunning) FollowHand();
        if (ballBack) SetFirstSphere(&gBall, gModelScale * 9.0f / 0.05f);
        r->targetScale = 0.0f;
        r->armed = 0;
        gHand.scale = {gModelScale, gModelScale, gModelScale};
        SetFirstSphere(&gHand, kHandSphereRadius);
        if (gHand.shad) gHand.shad->size = kHandSphereRadius * 0.6f;
        InitHand(0);
    }
    // Tested after the decrement, so the post begins to shrink one tick before a returning ball
    // pops out of it, and does so without a ball too.
    if (c == kRestartBallTick) r->targetScale = 0.0f;
}
}  // namespace

Platform* RestartPlatform() { return gPlayerBlock.gRestartPlatform; }

int16_t RestartCountdown() {
    Platform* p = RestartPlatform();
    return p && p->restart ? p->restart->countdown : 0;
}

// Only sets the countdown; the work begins at the next UpdateRestart.
bool StartRestartSequence() {
    Platform* p = RestartPlatform();
    if (!p || !p->restart) return false;
    p->restart->countdown = kRestartTicks;
    return true;
}

void PlatRestartPoint(Platform* p) {
    Plat_Rest* r = p->restart;
    if (!r) return;
    const float s = p->actor.scale.x;
    // Closes an eighth of the gap each tick: from 1.0 towards 0 the scale goes 0.875, then about
    // 0.766. This runs before the armed test, so used posts can still shrink away and grow again
    // for a restart.
    const float eased = s - (s - r->targetScale) / 8.0f;
    p->actor.scale = {eased, eased, eased};
    if (!r->armed) return;
    const Vec3& at = p->actor.position;
    if (!(VecDistXZ(&gBall.position, &at) < p->actor.radius)) return;
    // Only a downward crossing counts. With the post at height 50, a ball going from 53 to 48
    // triggers it and one going from 48 to 53 does not.
    if (!(gBall.position.y <= at.y && gBall.prevPosition.y > at.y)) return;
    PuffsAtPost(p, 2.0f);
    r->armed = 0;
    r->targetScale = 0.0f;
    gPlayerBlock.gRestartPlatform = p;
    // The eye's place at this moment is where BeginRestart will put the camera back.
    r->cameraPosition = gCameraEye.position;
    PlaySfxAt(kArmSample, &gBall.position, 100, 128);
}

void UpdateRestart() {
    if (gGameState == GS_MENU) return;
    Platform* p = RestartPlatform();
    if (!p || !p->restart) return;
    Plat_Rest* r = p->restart;
    // BeginRestart does the whole restart in this level, so only the starting tick is let through.
    if (r->countdown != kRestartTicks && gLevel == kLevelSpaceBoss2) return;
    if (r->countdown == kRestartTicks && !BeginRestart(p, r)) return;
    if (r->countdown > 0) RunRestart(p, r);
}

void ReadRestartPointRecord(Platform* p, const uint8_t* payload) {
    // The yaw is checked before anything is allocated, so a refused record leaves the platform as
    // it was.
    const float yaw = GetLEF32(payload + 2);
    if (!std::isfinite(yaw)) {
        DebugPrintf("WARNING!! Platform %d has a restart yaw that is not finite\n", PlatformNumber(p));
        return;
    }
    Plat_Rest* r = static_cast<Plat_Rest*>(Jalloc(sizeof(Plat_Rest), 1, "Plat_Rest"));
    if (!r) return;
    // The old data goes only once the new block exists; a failed allocation keeps it.
    Jfree(&p->restart);
    p->restart = r;
    r->number = (uint8_t)GetLEI16(payload);
    r->yaw = yaw;
    const bool first = gRestartPointCount == 0;
    // In time trial the later points stay unarmed, so dropping the ball through them does not move
    // the restart place.
    if (first || CurrentSlot()->difficulty != kTimeTrial) {
        r->armed = 1;
        r->targetScale = 1.0f;
    }
    gRestartPointCount++;
    if (!first) return;
    if (gLevel <= kLevelHub8) {
        struct Entry { Vec3 at; float yaw; };
        static const Entry kFromWorld[6] = {
            {{0.0f, 0.0f, 1253.0f}, 3.1415927f},    {{-1086.0f, 0.0f, 630.0f}, 8.341593f},
            {{1117.0f, 0.0f, 636.0f}, 4.2715926f},  {{-1092.0f, 0.0f, -623.0f}, 7.341593f},
            {{1110.0f, 0.0f, -631.0f}, 5.2315927f}, {{-10.0f, 0.0f, -1250.0f}, 6.301593f},
        };
        // The hub's first point moves to suit the world just left: 3 picks the third entry, at x
        // 1117 and z 636. Values outside 1 to 6 keep the record's place. Some yaws exceed a full
        // turn, hence the wrap.
        int8_t from = gPrevWorldHook ? gPrevWorldHook() : 0;
        if (from >= 1 && from <= 6) {
            p->actor.position = p->actor.prevPosition = kFromWorld[from - 1].at;
            r->yaw = WrapAngle(kFromWorld[from - 1].yaw);
        }
    }
    gPlayerBlock.gRestartPlatform = p;
    // The eye starts behind and above the post, turned with the yaw. This must come after the hub
    // table, which can change both the yaw and the position.
    const Vec3 offset{0.0f, gLevel == kLevelSpaceBonus ? 0.0f : 195.0f, 169.0f};
    Vec3 turned;
    VecRotateY(&turned, &offset, r->yaw);
    r->cameraPosition = VecAdd(turned, p->actor.position);
    r->countdown = kRestartTicks;
    gCameraEye.position = r->cameraPosition;
    // Undoes the arming above: the first point is already active, so the ball need not drop
    // through it.
    r->armed = 0;
}

void ForgetRestartPlatform() { gPlayerBlock.gRestartPlatform = nullptr; }

void InstallRestartHooks() {
    gPlatformRestartHook = PlatRestartPoint;
    gRestartRunningHook = [] { return RestartCountdown() != 0; };
    // A lost life brings the hand back at the active point.
    gHandHooks.startRestart = [](Platform* p) {
        if (p && p->restart) p->restart->countdown = kRestartTicks;
    };
    // The other hooks are plain assignments and can be repeated, but this one is added to a list,
    // so the flag keeps a second call from adding it twice.
    static bool forgetting = false;
    if (!forgetting) {
        forgetting = true;
        AddPlatformForgetHook([](const Platform* p) {
            if (gPlayerBlock.gRestartPlatform == p) ForgetRestartPlatform();
        });
    }
}

bool RestartPointArmed(const Platform* point) { return point && point->restart && point->restart->armed; }

void StartRestartAt(Platform* point) {
    if (!point || !point->restart) return;
    Plat_Rest* r = point->restart;
    // An armed point has not yet recorded a camera place from the ball's drop, so one is made up
    // here.
    if (r->armed) r->cameraPosition = {point->actor.position.x, point->actor.position.y, point->actor.position.z + 100.0f};
    gPlayerBlock.gRestartPlatform = point;
    r->countdown = kRestartTicks;
}
