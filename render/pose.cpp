// Keyframe tracks and rotations from angles, for drawing and for the game's own posing.
#include "render/pose.h"

#include <cstdlib>

#include "core/maths.h"

int32_t FindTrackKey(const Keyframe* keys, int32_t count, float t) {
    int32_t low = 0, high = count - 1;
    while (low <= high) {
        int32_t middle = (low + high) >> 1;
        float f = (float)keys[middle].frame;
        if (f == t) break;
        if (f < t)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // Every key below low lies before t; one step back covers a stop on an equal key.
    if (low > 0) low--;
    while (low < count && (float)keys[low].frame <= t) low++;
    return low;
}

namespace {

// The pair of keys t lies between and how far along; false when a single key holds.
bool KeyPair(const Keyframe* keys, int32_t count, float t, int32_t* k, float* f) {
    if (count < 2) {
        *k = 0;
        return false;
    }
    *k = FindTrackKey(keys, count, t);
    if (*k >= count || *k == 0) {
        *k = count - 1;
        return false;
    }
    *f = (t - (float)keys[*k - 1].frame) / (float)std::abs(keys[*k].frame - keys[*k - 1].frame);
    return true;
}

float Lerp(float a, float b, float f) { return (b - a) * f + a; }

}  // namespace

void SampleVecTrack(const Keyframe* keys, int32_t count, float t, Vec3* out) {
    if (!keys || count < 1) return;
    int32_t k;
    float f;
    if (!KeyPair(keys, count, t, &k, &f)) {
        *out = {keys[k].x, keys[k].y, keys[k].z};
        return;
    }
    const Keyframe& a = keys[k - 1];
    const Keyframe& b = keys[k];
    *out = {Lerp(a.x, b.x, f), Lerp(a.y, b.y, f), Lerp(a.z, b.z, f)};
}

void SampleRotTrack(const Keyframe* keys, int32_t count, float t, Quat* out) {
    if (!keys || count < 1) return;
    int32_t k;
    float f;
    if (!KeyPair(keys, count, t, &k, &f)) {
        *out = {keys[k].x, keys[k].y, keys[k].z, keys[k].w};
        return;
    }
    Quat a = {keys[k - 1].x, keys[k - 1].y, keys[k - 1].z, keys[k - 1].w};
    Quat b = {keys[k].x, keys[k].y, keys[k].z, keys[k].w};
    QuatSlerp(&a, &b, f, out);
}
