// Finding and sampling keyframes, and the animation player's play, queue, speed and step.
#include "world/anim.h"

#include <cstdlib>

#include "core/log.h"
#include "core/maths.h"
#include "core/matrix.h"
#include "world/actors.h"

namespace {

// Plays an actor's animations by moving a frame number through the first-to-last range of the
// current one. InitAnimState comes first and gives the actor its own state, PlayAnim picks or
// queues an animation, and StepAnim advances it once per call, looping, holding at the end or
// taking the next from the queue. The finished word carries the result of a step to callers.
// SampleKeyframes stands apart from this player: it samples one node's rotation and writes it to
// the hand.
AnimState* Playable(Actor* actor) {
    if (!actor || !actor->anim || !actor->anim->ranges || actor->anim->animCount <= 0) return nullptr;
    return actor->anim;
}

// The frame an animation starts from at that speed.
float StartFrame(const AnimRange* r, float speed) { return speed < 0.0f ? (float)r->last : (float)r->first; }

}  // namespace

void InitAnimState(Actor* actor) {
    if (!actor || !actor->anim || !actor->model || !actor->model->defaultAnim) {
        DebugPrintf("InitAnimState: actor has no animation state or model\n");
        return;
    }
    AnimState* a = actor->anim;
    *a = *actor->model->defaultAnim;
    // These resets must follow the copy, which would overwrite them. The copy shares the ranges
    // table with the model, so the model has to outlive the actor's state. A current of -1 means
    // nothing is playing.
    a->current = -1;
    for (int i = 0; i < kAnimQueueLength; i++) a->queued[i] = kAnimQueueEmpty;
    a->loop = 0;
    a->queueCount = 0;
    a->frame = 0.0f;
    a->finished = 0;
}

void PlayAnim(Actor* actor, uint32_t n, int8_t loop, int8_t queue, float speed) {
    AnimState* a = Playable(actor);
    if (!a) return;
    const uint32_t loopWord = (uint32_t)(int32_t)loop;
    // Asking again for the running animation at the same speed only updates its loop setting, so a
    // caller may ask every tick without throwing it back to its first frame. One that has finished
    // is started afresh. The 64-bit comparison keeps 0xFFFFFFFF from matching a current of -1.
    if ((int64_t)n == a->current && !queue && a->finished == 0 && n < (uint32_t)a->animCount) {
        if ((speed == 0.0f && a->ranges[n].speed == a->speed) || speed == a->speed) {
            a->loop = loopWord;
            return;
        }
    }
    if (n >= (uint32_t)a->animCount) {
        DebugPrintf("PlayAnim: animation %u of %d does not exist, playing 0\n", n, a->animCount);
        // Animation 0 exists here, since Playable refuses a state with no animations.
        n = 0;
    }
    const AnimRange* r = &a->ranges[n];
    const float effective = speed == 0.0f ? r->speed : speed;
    if (!queue) {
        a->current = (int16_t)n;
        a->loop = loopWord;
        a->speed = effective;
        a->finished = 0;
        a->frame = StartFrame(r, effective);
        // Starting at once also drops whatever was queued behind the old animation.
        a->queueCount = 0;
        for (int i = 0; i < kAnimQueueLength; i++) a->queued[i] = kAnimQueueEmpty;
        return;
    }
    // With nothing playing there is no end to wait for, so the queued animation becomes current
    // straight away.
    if (a->current == -1) {
        a->current = (int16_t)n;
        a->loop = loopWord;
        a->speed = effective;
        return;
    }
    if (a->queueCount < 0 || a->queueCount >= kAnimQueueLength) return;  // full: dropped
    a->queued[a->queueCount] = (uint16_t)n;
    a->queuedLoop[a->queueCount] = loopWord;
    a->queuedSpeed[a->queueCount] = effective;
    a->queueCount++;
}

// Unlike in PlayAnim, 0 is taken literally here and holds the frame still.
void SetAnimSpeed(Actor* actor, float speed) {
    if (actor && actor->anim) actor->anim->speed = speed;
}

// The current animation plays on; it just has no successor.
void ClearAnimQueue(Actor* actor) {
    if (!actor || !actor->anim) return;
    actor->anim->queueCount = 0;
    for (int i = 0; i < kAnimQueueLength; i++) actor->anim->queued[i] = kAnimQueueEmpty;
}

void StepAnim(Actor* actor) {
    AnimState* a = Playable(actor);
    if (!a || a->current == -1) return;
    if (a->current < 0 || a->current >= a->animCount) {
        DebugPrintf("StepAnim: animation %d of %d does not exist, stopped\n", a->current, a->animCount);
        a->current = -1;
        return;
    }
    // Cleared at each step and set again below while a non-looping animation keeps running into
    // its end.
    a->finished = 0;
    a->frame += a->speed;
    const AnimRange* r = &a->ranges[a->current];
    const float first = (float)r->first, last = (float)r->last;
    if (a->frame >= first && a->frame <= last) return;
    if (a->loop) {
        // The overshoot is dropped: with range 10 to 20 and speed 3, frame 19 goes to 22 and then
        // to 10, not 12. Played backwards, 11 goes to 8 and then to 20.
        a->frame = a->frame > last ? first : last;
        return;
    }
    a->frame = a->frame < first ? first : last;
    // Stored before current is replaced, so it names the animation that ended. The added 1 keeps
    // animation 0 distinct from "none ended".
    a->finished = (uint32_t)(a->current + 1);
    if (a->queued[0] == kAnimQueueEmpty) return;  // held at its end
    uint16_t next = a->queued[0];
    if (next >= a->animCount) {
        DebugPrintf("StepAnim: queued animation %u of %d does not exist, playing 0\n", next, a->animCount);
        next = 0;
    }
    a->current = (int16_t)next;
    a->loop = a->queuedLoop[0];
    a->speed = a->queuedSpeed[0];
    a->frame = StartFrame(&a->ranges[next], a->speed);
    // The three arrays describe the same entries and must shift together.
    for (int i = 0; i < kAnimQueueLength - 1; i++) {
        a->queued[i] = a->queued[i + 1];
        a->queuedLoop[i] = a->queuedLoop[i + 1];
        a->queuedSpeed[i] = a->queuedSpeed[i + 1];
    }
    a->queued[kAnimQueueLength - 1] = kAnimQueueEmpty;
    a->queuedLoop[kAnimQueueLength - 1] = 0xFFFFFFFFu;
    a->queuedSpeed[kAnimQueueLength - 1] = -1.0f;
    if (a->queueCount > 0) a->queueCount--;
}

bool AnimPassedFrame(const Actor* actor, float frame) {
    if (!actor || !actor->anim) return false;
    const AnimState* a = actor->anim;
    // With speed 2 and frame 12, a current frame of 13 passes and the next, 15, does not. A speed
    // of 0 or below can't pass, as the interval is empty.
    return frame <= a->frame && a->frame < frame + a->speed;
}

void SampleKeyframes(const ModelNode* node, float frame, int16_t first, int16_t last, float speed) {
    if (!node || !node->rotKeys || node->rotKeyCount < 1) {
        DebugPrintf("SampleKeyframes: node has no rotation keys\n");
        return;
    }
    float t = frame + speed;
    // A step past the end samples the first frame, as a loop would.
    if (t > (float)last) t = (float)first;
    Quat q = {0.0f, 0.0f, 0.0f, 1.0f};
    SampleRotTrack(node->rotKeys, node->rotKeyCount, t, &q);
    Matrix r, half, turned;
    QuatToMatrix(&q, &r);
    MatrixIdentity(&half);
    // A half turn about y, which is its own inverse. Applied on both sides it leaves turns about y
    // alone and reverses those about x and z.
    half.m[0] = -1.0f;
    half.m[10] = -1.0f;
    MultiplyMatrix(&half, &r, &turned);
    MultiplyMatrix(&turned, &half, &r);
    MatrixToQuat(&r, &gHand.rotation);
}

uint32_t AnimFinishedWord(const AnimState* anim) { return anim ? anim->finished : 0; }
