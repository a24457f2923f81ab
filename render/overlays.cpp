// The shadows, decals, bolts and blur trails of the overlay pass, drawn from the render copy (render thread).
#include "render/overlays.h"

#include <cmath>

#include "core/maths.h"
#include "core/matrix.h"
#include "core/render_random.h"
#include "core/snapshot.h"
#include "core/vecops.h"
#include "render/device.h"
#include "render/mesh.h"
#include "core/vecset.h"
#include "render/quads.h"
#include "render/texbank.h"

namespace {
// Turns each effect into textured quads for DrawQuad3D or DrawShadowQuad. Shadows and decals are
// unit shapes that LaidFlat sizes, tilts to the floor and carries into view space, while bolts and
// blur trails have world-space corners and pass gViewMatrix itself, so the camera's view must be
// set before either kind is drawn. The decal, bolt and blur loops turn culling off, so their quads
// show from both sides, and set it back to D3DCULL_CW for whatever is drawn next.
constexpr uint32_t kShadowFlag = 0x100;
constexpr float kShadowDrawDistSq = 360000.0f;
const float kUp[3] = {0.0f, 1.0f, 0.0f};
}  // namespace

// Shrinks the shadow as the caster rises, from full size while drop is at most size towards an
// eighth of it. Size 10 and drop 40 give t = 5 and a result of (35 + 10) / 8 = 5.625. The drop
// must be above zero.
float ShadowHalfWidth(float size, float drop) {
    float t = size * sqrtf(size / drop);
    if (t > size) t = size;
    return (7.0f * t + size) / 8.0f;
}

// Scaled in x and z, turned so that its y axis is up, placed at p, then into view space.
static Matrix LaidFlat(float x, float y, float z, const Vec3& up, float scale) {
    Quat q;
    QuatFromUpToDir(&q, &up);
    Matrix turn, turned, placed, m;
    QuatToMatrix(&q, &turn);
    const Matrix sized = MakeScaleMatrix(scale, 1.0f, scale);
    const Matrix at = MakeTranslationMatrix(x, y, z);
    // The order matters: sizing comes first, while the quad still lies in its own x and z, and the
    // move comes after the turn so that it is not turned itself.
    MultiplyMatrix(&sized, &turn, &turned);
    MultiplyMatrix(&turned, &at, &placed);
    MultiplyMatrix(&placed, &gViewMatrix, &m);
    return m;
}

void DrawShadow(const float position[3], const float* normal, float size, float drop, uint8_t alpha,
                const float direction[3]) {
    // No normal means no floor to lie on. The negated test turns away NaN as well as zero and
    // negative drops, which ShadowHalfWidth could not divide by.
    if (!normal || !(drop > 0.0f)) return;
    // Moves from the caster to the floor and 1.5 back along direction, so the quad does not fight
    // the floor for depth. With direction straight up, height 100 and drop 40, it lands at 100 -
    // 38.5 + 0.1 = 61.6, over a floor at 60.
    const float lift = 1.5f - drop;
    const Matrix m = LaidFlat(position[0] + direction[0] * lift, position[1] + direction[1] * lift + 0.1f,
                              position[2] + direction[2] * lift, {normal[0], normal[1], normal[2]},
                              ShadowHalfWidth(size, drop));
    const QuadVertex corners[4] = {{1.0f, 0.0f, 1.0f, 1.0f, 1.0f, {}},
                                   {1.0f, 0.0f, -1.0f, 1.0f, 0.0f, {}},
                                   {-1.0f, 0.0f, -1.0f, 0.0f, 0.0f, {}},
                                   {-1.0f, 0.0f, 1.0f, 0.0f, 1.0f, {}}};
    QuadVertex view[4];
    D3DTLVERTEX screen[4];
    DrawShadowQuad(corners, view, screen, alpha, m);
}

void DrawActorShadows() {
    const RenderSnapshot& R = gRenderSnapshot;
    for (uint32_t i = 0; i < R.actorCount; i++) {
        const ActorRenderRecord& r = R.actors[i];
        const Act_Shad& s = r.shadow;
        if (!(r.flags & kShadowFlag) || !(r.cameraDistSq < kShadowDrawDistSq) || s.drop == -1.0f || s.alpha == 0)
            continue;
        // The hand's published shadow replaces the one in its record and brings its own direction,
        // but the record must still pass the tests above.
        if (r.actor == R.handActor && R.handShadowSticky) {
            const ShadowDraw& h = R.handShadow;
            DrawShadow(h.position, h.normal, h.size, h.drop, h.alpha, h.direction);
            continue;
        }
        const float normal[3] = {s.floorNormal.x, s.floorNormal.y, s.floorNormal.z};
        DrawShadow(s.sphere ? r.shadowPoint : r.position, s.floor ? normal : nullptr, s.size, s.drop, s.alpha, kUp);
    }
    // The casters that are not drawn actors: each was published with its floor.
    for (uint32_t i = 0; i < R.shadowCount; i++) {
        const ShadowDraw& d = R.shadows[i];
        DrawShadow(d.position, d.normal, d.size, d.drop, d.alpha, d.direction);
    }
}

void DrawDecal(const DecalDraw* d) {
    const Matrix m = LaidFlat(d->position[0], d->position[1], d->position[2],
                              {d->normal[0], d->normal[1], d->normal[2]}, d->size);
    // Corners at 10 make a decal of size 1 twenty units wide.
    const QuadVertex corners[4] = {{10.0f, 0.0f, 10.0f, 1.0f, 1.0f, {}},
                                   {10.0f, 0.0f, -10.0f, 1.0f, 0.0f, {}},
                                   {-10.0f, 0.0f, -10.0f, 0.0f, 0.0f, {}},
                                   {-10.0f, 0.0f, 10.0f, 0.0f, 1.0f, {}}};
    QuadVertex view[4];
    D3DTLVERTEX screen[4];
    // A made texture keeps its handle in the record's palette word.
    DrawQuad3D(corners, view, screen, m, d->r, d->g, d->b, d->alpha, d->texture->palette);
}

void DrawDecals() {
    const RenderSnapshot& R = gRenderSnapshot;
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    for (uint32_t i = 0; i < R.decalCount; i++)
        if (R.decals[i].texture && R.decals[i].alpha) DrawDecal(&R.decals[i]);
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
}

namespace {
// An offset of up to j along one axis, from the render thread's generator, so that the
// flicker never touches the game's sequence.
float Jitter(float j, uint16_t flags) {
    if (!(j > 0.0f)) return 0.0f;  // a negative or NaN amplitude draws no jitter
    // Capped at the largest float below 2^32, because casting a larger one to uint32_t is
    // undefined.
    const uint32_t n = j < 4294967040.0f ? (uint32_t)j : 4294967040u;
    if (flags & 0x4) return (float)RenderRandom(n) - j / 2.0f;
    if (flags & 0x8) return -(float)RenderRandom(n);
    return (float)RenderRandom(n);
}
}  // namespace

// Fills n + 1 points along each edge, so both arrays need room for 14. P runs from one end to the
// other with its inner points shaken, and Q is the same line moved sideways.
void BoltStrip(const BoltDraw* b, float yaw, Vec3 P[], Vec3 Q[]) {
    const int n = b->segments < 1 ? 1 : b->segments > 13 ? 13 : b->segments;
    const Vec3 step = {(b->to[0] - b->from[0]) / (float)n, (b->to[1] - b->from[1]) / (float)n,
                       (b->to[2] - b->from[2]) / (float)n};
    P[0] = {b->from[0], b->from[1], b->from[2]};
    for (int i = 1; i <= n; i++) P[i] = VecAdd(P[i - 1], step);
    // Jitter grows with the segment length: a step of 10 and a jitter of 0.5 give 10 * 0.5 * 1.4 =
    // 7.
    const float J = VecLength(step) * b->jitter * 1.4f;
    // The first and last points are left out, so the bolt stays attached at both ends.
    for (int i = 1; i < n; i++) {
        Vec3 o;
        o.x = Jitter(J, b->flags);
        o.y = Jitter(J, b->flags);
        o.z = Jitter(J, b->flags);
        // The points next to the ends move half as far.
        const float k = (i == 1 || i == n - 1) ? 0.5f : 1.0f;
        P[i].x += o.x * k, P[i].y += o.y * k, P[i].z += o.z * k;
    }
    for (int i = 0; i <= n; i++) {
        float w;
        // Flag 0x1 widens the bolt from 3 at the start to 8 at the end. Flag 0x2 is widest in the
        // middle: with 10 segments, point 5 gets 5 * 10 / 10 + 3 = 8 and the ends get 3.
        if (b->flags & 0x1)
            w = (float)i * 5.0f / (float)n + 3.0f;
        else if (b->flags & 0x2)
            w = (float)(i < n / 2 ? i : n - i) * 10.0f / (float)n + 3.0f;
        else
            w = 8.0f;
        w *= b->width;
        // The width is laid along x and turned by the camera's yaw, so the strip stays broad to
        // the viewer as the camera turns.
        const Vec3 side = {w, 0.0f, 0.0f};
        Vec3 turned;
        VecRotateY(&turned, &side, yaw);
        Q[i] = VecAdd(P[i], turned);
    }
}

void DrawBolt(const BoltDraw* b, float yaw, uint32_t texture) {
    Vec3 P[14], Q[14];
    BoltStrip(b, yaw, P, Q);
    // Must match the clamp in BoltStrip, or the loop would read points that were not filled in.
    const int n = b->segments < 1 ? 1 : b->segments > 13 ? 13 : b->segments;
    QuadVertex view[4];
    D3DTLVERTEX screen[4];
    for (int i = 1; i <= n; i++) {
        const QuadVertex q[4] = {{P[i].x, P[i].y, P[i].z, 1.0f, 1.0f, {}},
                                 {P[i - 1].x, P[i - 1].y, P[i - 1].z, 1.0f, 0.0f, {}},
                                 {Q[i - 1].x, Q[i - 1].y, Q[i - 1].z, 0.0f, 0.0f, {}},
                                 {Q[i].x, Q[i].y, Q[i].z, 0.0f, 1.0f, {}}};
        DrawQuad3D(q, view, screen, gViewMatrix, b->r, b->g, b->b, 255, texture);
    }
}

void DrawBolts() {
    const RenderSnapshot& R = gRenderSnapshot;
    if (!R.boltCount) return;
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    for (uint32_t i = 0; i < R.boltCount; i++) DrawBolt(&R.bolts[i], R.cameraYaw, R.boltTexture);
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
}

void DrawBlur(const BlurDraw* d) {
    QuadVertex view[4];
    D3DTLVERTEX screen[4];
    for (int k = 0; k + 1 < d->count && k + 1 < kSnapBlurSegments; k++) {
        // One alpha serves the whole quad, the mean of its four corners: 200, 100, 100 and 0 give
        // 100.
        const int alpha = (d->a[k] + d->b[k] + d->a[k + 1] + d->b[k + 1]) / 4;
        if (alpha == 0) continue;
        const QuadVertex q[4] = {{d->start[k][0], d->start[k][1], d->start[k][2], 0.0f, 0.0f, {}},
                                 {d->end[k][0], d->end[k][1], d->end[k][2], 1.0f, 0.0f, {}},
                                 {d->end[k + 1][0], d->end[k + 1][1], d->end[k + 1][2], 1.0f, 1.0f, {}},
                                 {d->start[k + 1][0], d->start[k + 1][1], d->start[k + 1][2], 0.0f, 1.0f, {}}};
        DrawQuad3D(q, view, screen, gViewMatrix, 255, 255, 255, (uint8_t)alpha, 0);
    }
}

void DrawBlurs() {
    const RenderSnapshot& R = gRenderSnapshot;
    if (!R.blurCount) return;
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    for (uint32_t i = 0; i < R.blurCount; i++) DrawBlur(&R.blurs[i]);
    SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
}
