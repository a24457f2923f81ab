// The hand's transition table, the entry condition of every state, the search for the next
// state, and the ledge, slap and summon tests the conditions use.
#include <cmath>

#include "core/levels.h"
#include "core/maths.h"
#include "core/vecops.h"
#include "player/handlocal.h"
#include "player/movement.h"
#include "world/collisiontri.h"
#include "world/platforms.h"
#include "world/worldfx.h"
#include "core/view.h"

namespace {

// The allowed next states of each state; rows not listed allow none.
struct TableRow {
    // Rows are found by this number when the table is built, so their order in kRows does not
    // matter.
    int16_t from;
    // Room for 14 targets and the -1. Row 0 already fills it, so one more target there needs a
    // larger array.
    int16_t to[15];  // ended by -1
};

// The order inside a row gives no priority either, since SearchHandStates tries the targets by
// rising state number.
constexpr TableRow kRows[] = {
    {0, {1, 2, 3, 7, 8, 20, 22, 24, 25, 29, 31, 32, 34, 42, -1}},
    {1, {0, 2, 3, 7, 8, 20, 22, 24, 25, 29, 31, 32, 42, -1}},
    {2, {3, 17, 18, 20, 24, 25, 31, 32, 42, -1}},
    {3, {5, 9, 11, 14, 30, -1}},
    {4, {17, 20, -1}},
    {5, {6, -1}},
    {6, {1, 3, -1}},
    {7, {0, 1, 2, 3, 8, 13, 22, 24, 31, 42, -1}},
    {8, {10, 21, -1}},
    {9, {17, -1}},
    {10, {0, 1, -1}},
    {11, {4, -1}},
    {12, {3, -1}},
    {13, {0, 1, 7, 20, -1}},
    {14, {9, 11, 15, 16, -1}},
    {15, {3, -1}},
    {16, {17, -1}},
    {17, {0, 1, 2, 20, 25, -1}},
    {18, {2, 19, -1}},
    {19, {0, 1, 20, -1}},
    {20, {2, -1}},
    {21, {8, 10, -1}},
    {22, {0, 1, -1}},
    {23, {0, 1, -1}},
    {24, {23, 27, -1}},
    {25, {26, 27, -1}},
    {26, {0, 1, -1}},
    {27, {0, 1, 17, -1}},
    {28, {0, 1, 17, -1}},
    {29, {0, 1, 2, 3, 8, 20, 22, -1}},
    {30, {0, 1, -1}},
    {32, {0, 1, -1}},
    {34, {3, -1}},
    {35, {0, 1, 25, -1}},
    {37, {38, 39, 44, -1}},
    {38, {37, -1}},
    {39, {37, 38, -1}},
    {41, {0, 1, -1}},
    // Thinking of the ball: walking away, taking it when it comes, casting, or calling it back.
    {42, {1, 3, 32, 34, -1}},
};

// The array sits in a struct because a function cannot return a bare array.
struct Table {
    uint8_t t[kHandStates][kHandStates];
};

// Starts from all zeros, so a pair is allowed only if a row lists it.
constexpr Table BuildTable() {
    Table table{};
    for (const TableRow& row : kRows)
        for (int i = 0; row.to[i] >= 0; i++) table.t[row.from][row.to[i]] = 1;
    return table;
}

// Worked out while compiling, so a state number outside the table stops the build instead of
// writing past the array.
constexpr Table kTable = BuildTable();

// The surface must be steep, with an upward normal part below 0.5, and face the direction nearly
// head-on. For an upright wall, straight on gives -1 and passes; 60 degrees off gives -0.5 and
// fails.
bool Opposes(const CollisionTriangle* t, const Vec3* dir) {
    return t->normal.y < 0.5f && t->normal.x * dir->x + t->normal.z * dir->z < -0.7f;
}

// A wall contact pushing back against the wanted direction.
const CollisionTriangle* OpposingWall() {
    if (!gHand.col) return nullptr;
    // Normalizes a copy, so the -0.7 limit measures angle rather than strength and the stored
    // direction stays as it was.
    Vec3 dir = gPlayerBlock.wantedDir;
    VecNormalize(&dir);
    for (CollisionTriangle* t : gHand.col->contactTriangle)
        if (t && Opposes(t, &dir)) return t;
    return nullptr;
}

// Turns the pad's angle, which is relative to the camera, into a yaw in the world.
float StickDirection() { return WrapAngle(gCameraYaw - HandPad()->angle); }

// How far the stick points from the hand's yaw, 0..pi.
float StickOffYaw(float extra) { return (float)AngleDiffAbs(WrapAngle(StickDirection() + extra), gHand.angles.y); }

bool HandHeldBySomething() { return gHand.holder != nullptr; }

bool ShakeRunning() { return gCameraShake.ticksLeft > 0; }

// The early returns are ordered: the refusals for a held pose and a slam onto the ball come first,
// then a cast spell may end even with the stick moved, and only then do stick and control count.
bool Idle() {
    const int16_t cur = HandState();
    if (cur == HS_POSE && HandHeldBySomething()) return false;
    // Refused so that HS_ON_BALL, which asks the same question, can be chosen instead.
    if (cur == HS_SLAM_LAND && HandLandsOnBall()) return false;
    if (cur == HS_CAST_SPELL) return true;
    if (Stick() != 0.0f || !NormalControl()) return false;
    const bool grounded = OnGround() || InForceZone();
    const float d = HorizDisplacement();
    if (InWater() && !(gHand.flags & kActFloats) && grounded && d < 1.0f) return true;
    if (cur == HS_PUSH || cur == HS_SLAM_LAND) return true;
    // A slide may end at a higher speed than other states, and a running camera shake waives the
    // movement limit altogether.
    if (cur == HS_SLIDE && grounded && (d < 1.5f || ShakeRunning())) return true;
    const int16_t prev = PrevHandState();
    // After letting go of the ball from HS_ON_BALL or HS_RIDE the hand does not go idle by this
    // last rule.
    return (d < 0.3f || ShakeRunning()) && grounded && !(cur == HS_RELEASE_BALL && (prev == HS_ON_BALL || prev == HS_RIDE));
}

bool Skid() {
    if (Sticky() || !gHand.col) return false;
    const CollisionTriangle* floor = gHand.col->contactTriangle[0];
    const float speed = HorizSpeed(&gHand);
    // An idle hand skids only by slipping down a slope; the walking rules below do not apply to
    // it.
    if (HandState() == HS_IDLE) {
        if (Stick() >= 5.0f || !NormalControl() || !floor) return false;
        const float grip = gHand.beh ? gHand.beh->grip : 0.5f;
        // With grip 0.5 and a divisor of 1 the floor slips once its normal's y is 0.5 or less; a
        // divisor of 2 raises that to 0.75, so gentler slopes slip too.
        return floor->normal.y <= 1.0f - (1.0f - grip) / SurfaceRow(floor)[kSurfGripDiv] && speed > 0.6f;
    }
    if (Stick() < 5.0f && NormalControl() && OnGround()) {
        if (gPlayerBlock.lastGait == 2 && gPlayerBlock.ticksInState > 10) return true;
        if (floor && SurfaceRow(floor)[kSurfGlide] > 1.0f && speed > 1.5f) return true;
    }
    const Pad* pad = HandPad();
    // Catches a sharp turn of the stick: more than 2.5 radians, about 143 degrees, from an earlier
    // pad angle while walking fast.
    return OnGround() && NormalControl() && HandState() == HS_WALK && gPlayerBlock.ticksInState > 2 &&
           AngleDiffAbs(pad->angle, pad->prevAngles[2]) > 2.5 && speed > 3.0f;
}

// True when a slow or skidding hand has solid, nearly level floor under it and a deep drop at
// probeA. On success it has also turned the hand and stored the ledge, so it is more than a
// question.
bool LedgeBehind() {
    PlayerBlock& pb = gPlayerBlock;
    if (!OnGround() || Sticky() || !NormalControl()) return false;
    Platform* under = gHand.col->platformNow;
    if (under && (under->flags & kPlatConveyor)) return false;
    const float speed = HorizSpeed(&gHand);
    if (!(speed > 0.0f && ((speed < 3.0f && Stick() < 50.0f) || HandState() == HS_SKID))) return false;
    CollisionTriangle* floorA = nullptr;
    Platform* platA = nullptr;
    const float dropA = FindFloor(&pb.probeA.position, &floorA, &platA, nullptr);
    CollisionTriangle* shadowFloor = gHand.shad ? gHand.shad->floor : nullptr;
    if (!shadowFloor || shadowFloor->normal.y <= 0.92f) return false;
    const float shadowDrop = gHand.shad->drop;
    // A negative drop counts as no floor at all; otherwise probeA's floor must lie more than 30
    // further down than the hand's.
    if (!(dropA < 0.0f || dropA - shadowDrop > 30.0f)) return false;
    if (!FindLedgeEdge(&pb.probeA, shadowFloor)) return false;
    // FindLedgeEdge has just set the yaw, and the half turn reverses it. That is why the stick
    // tests for HS_LEDGE_HANG_BACK are the opposite of those for a grabbed ledge.
    gHand.angles.y = WrapAngle(gHand.angles.y + kPi);
    gHand.targetAngles.y = gHand.angles.y;
    pb.carrierPlatform = under;
    pb.ledgeTriangle = shadowFloor;
    return true;
}

// Looks for a ledge top just below probeB while the hand is in the air or touches an edge above
// it. Success leaves the yaw, grip point, triangle and platform ready for the grab.
bool LedgeAhead() {
    PlayerBlock& pb = gPlayerBlock;
    if (!(!OnGround() || (gHand.col && (gHand.col->contactFlags & kContactEdgeAbove)))) return false;
    if (Sticky()) return false;
    // With a floor 0 to 45 below, the hand is too low to hang; a negative drop passes.
    if (gHand.shad && !(gHand.shad->drop > 45.0f || gHand.shad->drop < 0.0f)) return false;
    CollisionTriangle* floorB = nullptr;
    Platform* platB = nullptr;
    pb.ledgeDrop = FindFloor(&pb.probeB.position, &floorB, &platB, nullptr);
    if (!floorB || (platB && (platB->flags & kPlatConveyor)) || floorB->normal.y <= 0.92f || pb.ledgeDrop <= 0.0f ||
        pb.ledgeDrop >= 12.0f) {
        // Overwrites the measured drop, so a refused ledge does not leave a usable value behind.
        pb.ledgeDrop = -1.0f;
        return false;
    }
    // Kept because FindLedgeEdge turns the hand at once, and the wall test below may still refuse
    // the ledge.
    const float oldYaw = gHand.angles.y, oldTarget = gHand.targetAngles.y;
    if (!FindLedgeEdge(&pb.probeB, floorB)) return false;
    // Nothing solid between the hand and the ledge's top.
    Vec3 ahead = {0.0f, 3.0f, 18.0f}, turned;
    // Uses the new yaw, so this has to come after FindLedgeEdge.
    VecRotateY(&turned, &ahead, gHand.angles.y);
    Vec3 end = VecAdd(gHand.position, turned);
    if (gHand.col) {
        for (CollisionTriangle* t : gHand.col->contactTriangle) {
            if (!t) continue;
            const float a = VecDot(t->normal, gHand.position) + t->d;
            const float b = VecDot(t->normal, end) + t->d;
            // Different signs mean a touched surface cuts the way to the top, so the hand's old
            // direction is put back.
            if (a * b < 0.0f) {
                gHand.angles.y = oldYaw;
                gHand.targetAngles.y = oldTarget;
                return false;
            }
        }
    }
    pb.ledgeTriangle = floorB;
    pb.ledgePlatform = platB;
    return true;
}

bool PushesWall() {
    PlayerBlock& pb = gPlayerBlock;
    if (Stick() == 0.0f || !NormalControl() || !OnGround() || Sticky()) return false;
    const CollisionTriangle* wall = OpposingWall();
    if (!wall) {
        pb.pushTicks = 0;
        return false;
    }
    // Tested before counting, so from a count of 0 the first three calls against a wall say no and
    // the fourth says yes.
    const bool enough = pb.pushTicks > 2;
    pb.pushTicks++;
    if (enough) {
        const float h = VecLengthXZ(wall->normal);
        // Tips the hand to match the wall's lean; an upright wall gives 0.
        gHand.targetAngles.x = std::atan2(wall->normal.y, h);
    }
    return enough;
}

// Touching is not enough: the height difference must also fit within the two radii together.
bool NearBallToTake() {
    if (gBall.holder) return false;
    return std::fabs(gHand.position.y - gBall.position.y) <= HandRadius() + BallRadius() && gPlayerBlock.touchedBall;
}

bool BallCanBeTaken() {
    if (gBallMode != 0 || gBallLossTimer != 0) return false;
    if (HandState() == HS_SLAM_LAND && HandLandsOnBall()) return false;
    // pickUpBlock keeps the ball from being taken until it is back at 0; UpdateRotor sets it to 19
    // on a pick-up.
    if (Sticky() || PowerUp(kPowVanish) || gPlayerBlock.pickUpBlock != 0) return false;
    if ((gBall.stats && gBall.stats->teleportCountdown >= 1) || (gHand.stats && gHand.stats->teleportCountdown >= 1)) return false;
    // A bounce being caught needs no touch or height test, unlike every other state here.
    if (HandState() == HS_CATCH_BOUNCE) return true;
    return NearBallToTake();
}

// Tells when a bouncing ball should be caught: falling close to the floor or in water with the
// hand low enough, or rising very slowly just above the floor. With radius 10, the first rule
// needs the hand less than 6 above the ball and a drop under 21.
bool BallBottomNear() {
    // The first ticks are refused, so a bounce cannot be caught the moment it starts.
    if (HandState() == HS_BOUNCE && gPlayerBlock.ticksInState < 2) return false;
    const float r = BallRadius();
    const float drop = gBall.shad ? gBall.shad->drop : -1.0f;
    const bool high = gHand.position.y - gBall.position.y < r - 4.0f;
    const bool ballInWater = gBall.stats && gBall.stats->waterState != 0;
    if (high && drop < r + 11.0f && gBall.velocity.y < 0.0f) return true;
    if (high && ballInWater && gBall.velocity.y < 0.0f) return true;
    return drop < 5.0f && gBall.velocity.y > 0.0f && gBall.velocity.y < 2.0f;
}

bool SpellReady() {
    if (gPlayerBlock.spellBlock != 0 || !Held(kButR) || !NormalControl()) return false;
    // Spell kind 15 also needs cheat bit 0 or the unlocked moves.
    if (!(gPlayerStats.spellKind != 15 || (gCheatMask & 1u) || gHandMovesUnlocked)) return false;
    // Stored as part of the test, before the casting state begins.
    gPlayerStats.castSpell = gPlayerStats.lastSpell = gPlayerStats.spellKind;
    return true;
}

bool ThinkOfBall() {
    const bool ballHere = gBallMode != 2 || gLevel == kLevelWayroom || gLevel == kLevelCave || gLevel <= kLevelHub7;
    // Gives way to summoning: when the ball could be called back, B is left to HS_SUMMON_BALL.
    if (!(ballHere && Held(kButB) && !CanSummonBall() && gHand.velocity.y > -9.0f)) return false;
    // Set here because EnterThoughtBubble chooses its picture by it.
    gPlayerBlock.hintMode = 0;
    return true;
}

}  // namespace

// Out-of-range states are simply not allowed, so the table is not read outside its bounds.
int8_t HandStateAllowed(int16_t from, int16_t to) {
    if (from < 0 || from >= kHandStates || to < 0 || to >= kHandStates) return 0;
    return (int8_t)kTable.t[from][to];
}

// Finds the first edge whose line, seen from above, runs between the probe and the hand. On
// success it turns the hand square to that edge and sets gGripPoint and gLedgeEdge; on failure it
// changes nothing.
int32_t FindLedgeEdge(Actor* probe, CollisionTriangle* t) {
    if (!probe || !t) return 0;
    for (int i = 0; i < 3; i++) {
        if (t->edgeLen[i] == kIgnoredEdge) continue;
        const int j = (i + 1) % 3;
        const Vec3& a = t->vertices[i];
        const Vec3& b = t->vertices[j];
        // A horizontal vector at right angles to the edge. For an edge from x 0 to x 10 along z 0
        // it is (0, -10); a hand at z 3 scores -30 and a probe at z -2 scores 20, so the edge lies
        // between them.
        const float px = b.z - a.z, pz = a.x - b.x;
        const float sProbe = (probe->position.x - b.x) * px + (probe->position.z - b.z) * pz;
        const float sHand = (gHand.position.x - b.x) * px + (gHand.position.z - b.z) * pz;
        if (sProbe * sHand >= 0.0f) continue;
        gHand.angles.y = gHand.targetAngles.y = WrapAngle(std::atan2(px, pz));
        const float di = VecDistXZ(&gHand.position, &a), dj = VecDistXZ(&gHand.position, &b);
        const float sum = di + dj;
        if (sum > 0.0f) {
            // The corner nearer the hand weighs more: distances 3 and 9 put the grip a quarter of
            // the way from a to b.
            gGripPoint = {a.x * dj / sum + b.x * di / sum, a.y * dj / sum + b.y * di / sum, a.z * dj / sum + b.z * di / sum};
        } else {
            // Both corners are straight above or below the hand, so there is no distance to divide
            // by.
            gGripPoint = a;
        }
        gLedgeEdge = i;
        return 1;
    }
    return 0;
}

bool CanSlapBall() {
    if (gBall.holder && gBall.holder != &gHand) return false;
    if (gBallLossTimer != 0 || gBallState == 1 || gBallState == 5 || Sticky()) return false;
    const bool ballFloats = (gBall.flags & kActFloats) != 0;
    const bool ballInWater = gBall.stats && gBall.stats->waterState != 0;
    // A floating ball can be slapped only when it is out of the water and the hand's waterState is
    // not 3.
    if (ballFloats && !(!ballInWater && !(gHand.stats && gHand.stats->waterState == 3))) return false;
    const bool loose = HandState() == HS_SLAP_LOOSE;
    // A loose slap reaches further sideways and only needs the ball above the hand; otherwise it
    // must be more than 20 higher.
    const float r = loose ? 30.0f : 20.0f, h = loose ? 0.0f : 20.0f;
    // A returning ball counts from any side, falling or not, within 50 plus both radii, or 75 plus
    // radii for a loose slap.
    if (gBallBoomerReturn > 49 && VecDist(&gHand.position, &gBall.position) < 2.5f * r + HandRadius() + BallRadius()) return true;
    const bool ballInAir = !(gBall.col && gBall.col->onGround);
    return ballInAir && gBall.velocity.y < 0.0f && gBall.position.y - gHand.position.y > h &&
           VecDistXZ(&gHand.position, &gBall.position) < r;
}

// Hand and ball must both stand on ground, no more than 40 apart, with no touched surface between
// them. ThinkOfBall relies on the same test, so B leads to one of the two states.
bool CanSummonBall() {
    if (gBall.holder || gBallState == 2) return false;
    if (!OnGround() || !(gBall.col && gBall.col->onGround)) return false;
    if (gHand.col) {
        for (CollisionTriangle* t : gHand.col->contactTriangle) {
            if (!t) continue;
            const float a = VecDot(t->normal, gHand.position) + t->d;
            const float b = VecDot(t->normal, gBall.position) + t->d;
            if (a * b < 0.0f) return false;
        }
    }
    return VecDistSq(&gHand.position, &gBall.position) < 1600.0f;
}

// Several cases change things while they test: they store a spell, turn the hand, play a sound or
// arm a bounce. Ask only about a state that HandStateAllowed permits.
int32_t HandStateCondition(int16_t next) {
    const int16_t cur = HandState();
    const PlayerBlock& pb = gPlayerBlock;
    const bool nc = NormalControl();
    switch (next) {
        case HS_IDLE: return Idle();
        case HS_WALK:
            if (!(Stick() > 5.0f && nc && (InForceZone() || OnGround()))) return 0;
            if (cur == HS_POSE && HandHeldBySomething()) return 0;
            // A pushing hand walks again only when no wall opposes it; otherwise it would drop out
            // of the push while still leaning on the wall.
            return cur != HS_PUSH || !OpposingWall();
        case HS_JUMP:
            // A slam that comes down on the ball jumps without A being pressed.
            if (cur == HS_SLAM_DIVE && HandLandsOnBall()) return 1;
            return Held(kButA) && nc && (OnGround() || cur == HS_ON_BALL) && !Sticky() && cur != HS_SLAM_DIVE;
        case HS_HOLD_BALL: return BallCanBeTaken();
        case HS_THROW: return PrevHandState() != HS_SLAP_LOOSE && !Held(kButB) && nc;
        case HS_SLAP_WINDUP: return Held(kButA) && nc && FramesHeld(kButA) > 2;
        case HS_SLAP: return !Held(kButA) && nc;
        case HS_SKID: return Skid();
        case HS_DUCK:
            // Exactly the fourth frame of holding Z ducks. Letting go sooner leaves the press to
            // HS_CARTWHEEL.
            if (OnGround() && Held(kButZ) && nc && !Sticky() && FramesHeld(kButZ) == 4 && cur != HS_CRAWL) return 1;
            return cur == HS_CRAWL && Stick() == 0.0f && nc;
        case HS_RELEASE_BALL:
            if (!(Pressed(kButZ) && nc)) return 0;
            // Runs before the state changes, so the hand starts its release level with the ball.
            if ((PowerUp(kPowPower) || PowerUp(kPowBearing)) && !PowerUp(kPowHercules)) gHand.position.y = gBall.position.y;
            HandSample(168, 100, 128);
            return 1;
        case HS_STAND_UP:
            // A ducking hand that loses the ground stands up even with Z still held.
            return (!Held(kButZ) && nc && gPlayerControlLock == 0) || (!OnGround() && cur == HS_DUCK);
        case HS_THROW_WINDUP:
            return Held(kButB) && FramesHeld(kButB) > 4 && nc && std::fabs(gHand.position.y - gBall.position.y) < 5.0f * BallRadius();
        case HS_UNUSED_12: return Pressed(kButZ) && nc;
        case HS_SKID_FALL: return pb.fallTicks > 2;
        case HS_BOUNCE: {
            if (gPlayerControlLock != 0) return 0;
            // Wants a quick tap: the button is already up, but was pressed fewer than 6 frames
            // ago.
            const bool ok = (gControlMode == 2 && !Held(kButA) && SincePress(kButA) < 6) ||
                            (!Held(kButB) && gControlMode != 0 && SincePress(kButB) < 6);
            if (ok) gPlayerBlock.bounceArmed = 1;
            return ok;
        }
        case HS_CATCH_BOUNCE: return BallBottomNear();
        case HS_SLAP_BOUNCE: return Held(kButA) && nc && gHand.position.y - gBall.position.y < 1.5f * BallRadius();
        // Ground contact in the first ticks is ignored, so the take-off itself is not taken for a
        // landing.
        case HS_LAND: return (OnGroundByte() == 1 || InForceZone()) && pb.ticksInState > 1 && !pb.catapult;
        case HS_SLAM_DIVE: return Pressed(kButZ) && nc && gHand.velocity.y > -9.0f;
        case HS_SLAM_LAND: return OnGroundByte() == 1 || InForceZone() || HandLandsOnBall();
        case HS_ON_BALL: return HandLandsOnBall();
        case HS_CRAWL: return Stick() != 0.0f && nc && pb.ticksInState > 4;
        case HS_CARTWHEEL:
            return OnGround() && !Held(kButZ) && nc && SincePress(kButZ) >= 1 && SincePress(kButZ) <= 5 && !Sticky();
        case HS_LEDGE_CLIMB_BACK:
            if (Pressed(kButA) && nc) return 1;
            // The hand faces away from the ledge here, so a stick pointing more than a quarter
            // turn from its yaw means climbing back.
            return Stick() != 0.0f && nc && cur == HS_LEDGE_HANG_BACK && StickOffYaw(0.0f) > kPi / 2;
        case HS_LEDGE_HANG_BACK: return LedgeBehind();
        case HS_LEDGE_GRAB: return LedgeAhead();
        case HS_LEDGE_CLIMB:
            if (Pressed(kButA) && nc) return 1;
            // Here the hand faces the ledge; the added half turn makes a stick along its yaw mean
            // climbing.
            return Stick() != 0.0f && nc && StickOffYaw(kPi) > kPi / 2;
        case HS_LEDGE_DROP:
            if (Pressed(kButZ)) return 1;
            if (Stick() == 0.0f || !nc) return 0;
            if (cur == HS_LEDGE_HANG_BACK) return StickOffYaw(0.0f) < kPi / 2;
            return StickOffYaw(kPi) < kPi / 2;
        case HS_PUSH: return PushesWall();
        case HS_LOB: return !Held(kButA) && nc && SincePress(kButA) < 4;
        case HS_SLAP_LOOSE: return CanSlapBall();
        case HS_CAST_SPELL: return SpellReady();
        case HS_SUMMON_BALL:
            // B may also stay held while thinking of the ball, so it is called as soon as it comes
            // within reach, without a new press.
            return (Pressed(kButB) || (Held(kButB) && cur == HS_BALL_LOST && pb.hintMode == 0)) && nc && !Sticky() && CanSummonBall();
        case HS_FROG:
            // An upward-facing floor contact also counts, even when OnGround says no.
            if (!(OnGround() || (gHand.col && gHand.col->contactTriangle[0] && gHand.col->contactTriangle[0]->normal.y > 0.0f))) return 0;
            return cur != HS_FROG_B || pb.bounceCount > 1;
        case HS_FROG_A:
            // The frog must have nearly finished turning, to within 0.1 radians, before it acts.
            return Held(kButA) && nc && OnGround() && AngleDiffAbs(gHand.angles.y, gHand.targetAngles.y) <= 0.1;
        case HS_FROG_B:
            return nc && Held(kButB) && OnGround() && AngleDiffAbs(gHand.angles.y, gHand.targetAngles.y) <= 0.1;
        case HS_BALL_LOST: return ThinkOfBall();
        case HS_FROG_Z: return Held(kButZ);
        default: return 0;  // entered only by request or by a state's own behaviour
    }
}

// Tries states by rising number, so a lower number wins when several conditions hold: from state
// 2, state 3 is asked before 17. At most one change is made per call.
void SearchHandStates() {
    const int16_t cur = HandState();
    for (int16_t next = 0; next < kHandStates; next++) {
        if (!HandStateAllowed(cur, next)) continue;
        // The condition runs (with its side effects) even while the hand is frozen.
        if (HandStateCondition(next) && gHandTransitionsFrozen == 0) {
            SetHandState(next);
            return;
        }
    }
}
