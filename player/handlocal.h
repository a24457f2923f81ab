// Small readings of the hand's situation that its state code shares: the pad, the ground, the
// power-ups and the animation playing.
#pragma once
#include <cstdint>

#include "core/components.h"
#include "core/gamestate.h"
#include "core/model.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/view.h"
#include "player/ball.h"
#include "player/camera.h"
#include "player/collision.h"
#include "player/hand.h"

// Power-up kinds, indexing the power-up timers.
enum : int {
    kPowSticky = 3, kPowHercules = 4, kPowFast = 5, kPowBlades = 6, kPowBowling = 7, kPowPower = 8,
    kPowBearing = 9, kPowBeach = 10, kPowBoomer = 13, kPowVanish = 14
};

inline Pad* HandPad() {
    static Pad sNone{};
    return gActivePad >= 0 && gActivePad < kPads ? &gPads[gActivePad] : &sNone;
}
inline bool Held(int b) { return HandPad()->held[b] != 0; }
inline bool Pressed(int b) { return HandPad()->pressed[b] != 0; }
inline uint32_t FramesHeld(int b) { return HandPad()->stateTicks[b]; }
inline uint32_t SincePress(int b) { return HandPad()->ticksSincePress[b]; }
inline float Stick() { return HandPad()->magnitude; }
inline bool NormalControl() { return gControlMode == 1; }
inline int16_t PrevHandState() { return gHand.stats ? gHand.stats->prevHandState : 0; }
inline void WriteHandState(int16_t s) {
    if (gHand.stats) gHand.stats->handState = s;
}
inline uint8_t OnGroundByte() { return gHand.col ? gHand.col->onGround : 0; }
inline bool OnGround() { return OnGroundByte() != 0; }
inline bool InForceZone() { return (gHand.flags & kActInForceZone) != 0; }
inline bool Sticky() { return (gHand.flags & kActSticky) != 0; }
inline bool InWater() { return gHand.stats && gHand.stats->waterState != 0; }
inline bool PowerUp(int k) { return gPlayerStats.powerUpTimers[k] > 0; }
inline int16_t CurrentAnim() { return gHand.anim ? gHand.anim->current : -1; }
inline bool AnimPlays(int n) { return CurrentAnim() == n; }
// An animation ran out this tick (its number + 1), 0 none.
inline uint32_t AnimEndedWord() { return gHand.anim ? gHand.anim->finished : 0; }
inline bool AnimEndedNow(int n) { return AnimEndedWord() == (uint32_t)(n + 1); }
inline float HorizDisplacement() {
    float dx = gHand.position.x - gHand.prevPosition.x, dz = gHand.position.z - gHand.prevPosition.z;
    return __builtin_sqrtf(dx * dx + dz * dz);
}
inline float HorizSpeed(const Actor* a) {
    return __builtin_sqrtf(a->velocity.x * a->velocity.x + a->velocity.z * a->velocity.z);
}
inline float HandRadius() { return gHand.col ? gHand.col->spheres[0].radius : 13.0f; }
// The size factor of the hand's constants: 1, or 0.5 in the small level.
inline float HandSizeFactor() { return gModelScale / 0.05f; }
void SetHandRadiusNow(float r);
void SetHandTargetRadius(float r);
void HandSample(int16_t sample, int16_t volume, int16_t pitch);
// The camera follows the hand (its position and velocity) again.
void CameraFollowsHand();
void HandShadowFree();
void HandShadowHeld(uint8_t second);

// The longer states' ticks.
void UpdateRotor();
void UpdateSummon();
void UpdateRide();
void UpdateCreature();
void EnterThoughtBubble();
void UpdateThoughtBubble();
void UpdateTongue();
extern int16_t gTongueReach;  // ticks the tongue reaches out; shortened by a catch
