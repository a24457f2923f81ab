// What the per-type behaviours share inside the enemies floor: reading an enemy's animation,
// frame cues, landings, looping sounds that keep running or fade, and the log line for a body
// part a behaviour needs and the enemy lacks.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/components.h"
#include "core/model.h"
#include "enemies/enemies.h"

namespace behave {

// Actor flag bits the behaviours switch.
constexpr uint32_t kActSmashes = 0x200;          // runs through smashable platforms
constexpr uint32_t kActDeadlyTouch = 0x80000;    // the hand is knocked out on contact
constexpr uint32_t kActTouchedBall = 0x4000000;  // the ball touched it this tick
constexpr uint32_t kActKnocksBall = 0x8000000;   // knocks the ball out of the hand
constexpr uint32_t kActCrushes = 0x80000000u;    // crushes a hand on the ground it falls onto

inline void Sfx(const NmeRecord* e, int16_t sample, int16_t volume, int16_t pitch = 128) {
    PlaySfxAt(sample, &e->actor.position, volume, pitch);
}
inline int32_t Anim(const NmeRecord* e) { return e->actor.anim ? e->actor.anim->current : -1; }
inline float Frame(const NmeRecord* e) { return e->actor.anim ? e->actor.anim->frame : 0.0f; }
inline bool At(const NmeRecord* e, float frame) { return AnimAtFrame(frame, &e->actor); }
inline bool Landed(const NmeRecord* e) { return e->actor.col && e->actor.col->onGround && !e->wasOnGround; }
inline bool Ground(const NmeRecord* e) { return e->actor.col && e->actor.col->onGround; }
inline bool Doing(const NmeRecord* e, int16_t kind) { return e->current.kind == kind; }
// The first tick of the running instruction (the script counted it before the behaviour runs).
inline bool FirstTick(const NmeRecord* e) { return e->framesInInstruction == 1; }
// True on the tick animation n was seen to end.
bool AnimJustEnded(const NmeRecord* e, int32_t n);
// The range of an animation of the actor's model; null when it has none by that number.
const AnimRange* AnimRangeOf(const Actor* a, int32_t n);
inline const AnimRange* AnimRangeOf(const NmeRecord* e, int32_t n) { return AnimRangeOf(&e->actor, n); }
// The default speed of an animation (0 when the model lacks it).
float AnimDefaultSpeed(const Actor* a, int32_t n);
inline float AnimDefaultSpeed(const NmeRecord* e, int32_t n) { return AnimDefaultSpeed(&e->actor, n); }

// Starts the loop when it is silent.
void LoopKeep(NmeRecord* e, LoopSfx* l, int16_t sample, int16_t volume, int16_t pitch);
// Takes step off the loop's volume; stopped once nothing is left.
void LoopFade(LoopSfx* l, int32_t step);

// The world centre of one of the enemy's collision spheres; its position without one.
Vec3 NmeSphereCentre(const NmeRecord* e, int32_t sphere);
// False, with one log line per enemy, when the enemy lacks a component the behaviour needs.
constexpr uint8_t kNeedCol = 1, kNeedAnim = 2, kNeedBeh = 4, kNeedStats = 8, kNeedShad = 16, kNeedModel = 32;
bool NmeHasParts(NmeRecord* e, uint8_t needs, const char* who);

// The big stompers' dressing: footfall and roar cues, dust and a slow drag in the attack, and a
// shake while the roar peaks; the drag is slow through the whole attack or only its dusty end.
void StomperDress(NmeRecord* e, const Vec3* shakeAt, bool slowWholeAttack);

}  // namespace behave
