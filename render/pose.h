// How a model is posed: keyframe tracks sampled at a frame.
// Drawing (render thread) and the game's animation and placement code both use them.
#pragma once
#include <cstdint>

#include "core/model.h"
#include "core/types.h"

// The index of the first key whose frame lies strictly after t, found by bisection; count when
// there is none.
int32_t FindTrackKey(const Keyframe* keys, int32_t count, float t);
// A track sampled at t: one key gives it; between two keys x, y and z blend linearly (scale and
// position) or the two quaternions are slerped (rotation); before the first key and at or past
// the last the last key holds. A track without keys leaves out as it is.
void SampleVecTrack(const Keyframe* keys, int32_t count, float t, Vec3* out);
void SampleRotTrack(const Keyframe* keys, int32_t count, float t, Quat* out);
