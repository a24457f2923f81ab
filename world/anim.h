// The animation player of actors; the keyframe tracks it plays are sampled by render/pose.
#pragma once
#include <cstdint>

#include "core/actor.h"
#include "core/model.h"
#include "render/pose.h"  // the keyframe tracks the player samples

constexpr uint16_t kAnimQueueEmpty = 0xFFFF;
constexpr int kAnimQueueLength = 5;

// Gives the actor's animation state a fresh copy of its model's default, with nothing playing.
void InitAnimState(Actor* actor);
// Starts (queue 0) or queues (queue set) an animation; speed 0.0 takes its default speed.
void PlayAnim(Actor* actor, uint32_t anim, int8_t loop, int8_t queue, float speed);
void SetAnimSpeed(Actor* actor, float speed);
void ClearAnimQueue(Actor* actor);
// One tick of the actor's animation.
void StepAnim(Actor* actor);
// True in the tick in which a forward-playing animation reaches frame:
// frame <= current frame < frame + speed.
bool AnimPassedFrame(const Actor* actor, float frame);
// Turns the hand to a node's rotation track one speed step on, seen half a turn about y.
void SampleKeyframes(const ModelNode* node, float frame, int16_t first, int16_t last, float speed);

// The finished word of an animation state (animation N ended: N + 1); 0 without one.
uint32_t AnimFinishedWord(const AnimState* anim);
// The finished word as the enemy and flow code name it.
inline uint32_t AnimEnded(const AnimState* anim) { return AnimFinishedWord(anim); }
