// The ball's kind changes: its model, the crossfade of its texture from the old kind's colours to
// the new kind's, and what drawing needs to know of its look, handed over in the snapshot.
#include <cstring>

#include "core/gamestate.h"
#include "core/log.h"
#include "core/namehash.h"
#include "core/progress.h"
#include "core/snapshot.h"
#include "player/ball.h"
#include "player/ballfx.h"
#include "render/texbank.h"
#include "render/texfx.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/banks.h"

// Switches the ball between kinds and fades its texture from the old look to the new by rewriting
// a palette instead of texels. PrepareBallTextureBlend packs the old and new colour index into
// each texel, and BlendBallTextures fills the palette with the mix for each such pair. Prepare
// takes gBallKind as the old kind, so it has to run before SetBallKind overwrites it.
// PublishBallLook puts the resulting meshes and texture keys into the snapshot for drawing.
TextureRecord* gBallTextureRecords[7];
TextureRecord* gBallSpriteTextures[7];
TextureRecord* gHandShineTexture = nullptr;

namespace {

const char* const kSpriteBallNames[7] = {"redball.bmp", "blackball.bmp", "pwrball.bmp", "greyball.bmp",
                                         "yellowb.bmp", "snwball.bmp",   "crystalb.bmp"};
ObjectModel* sPlainBallModel = nullptr;  // the ball's own model while the crystal one is worn

// Only a 16 x 16 texture of 8-bit texels with a full palette can be blended in place.
bool Blendable(const TextureRecord* r) {
    return r && r->texelSize == 1 && r->width == 16 && r->height == 16 && r->paletteAt != 0;
}

uint8_t* Palette(TextureRecord* r) { return const_cast<uint8_t*>(TexturePalette(r)); }

uint16_t Entry(const uint8_t* palette, int i) { return uint16_t(palette[2 * i] << 8 | palette[2 * i + 1]); }

}  // namespace

void FindBallTextures() {
    for (int k = 0; k < kBallKinds; k++) {
        FindTexture(&gBallTextureRecords[k], NameHash(kBallTextureNames[k]), 0);
        FindTexture(&gBallSpriteTextures[k], NameHash(kSpriteBallNames[k]), 0);
    }
    FindTexture(&gHandShineTexture, NameHash("shine.bmp"), 0);
    // A model remembered from the level before must not be put back on the ball.
    sPlainBallModel = nullptr;
}

void ForgetBallTextures() {
    for (int k = 0; k < kBallKinds; k++) gBallTextureRecords[k] = gBallSpriteTextures[k] = nullptr;
    gHandShineTexture = nullptr;
    sPlainBallModel = nullptr;  // its bank goes with the textures' level
}

void SetBallKind(int32_t kind) {
    if (kind < 0 || kind >= kBallKinds) {
        DebugPrintf("SetBallKind: no ball kind %d\n", kind);
        return;
    }
    if (!gSpriteBall) {
        const bool toCrystal = kind == kBallCrystal, fromCrystal = gBallKind == kBallCrystal;
        if (toCrystal != fromCrystal) {
            if (toCrystal && gStandardModels[kModelCrystalBall]) {
                sPlainBallModel = gBall.model;
                gBall.model = gStandardModels[kModelCrystalBall];
            } else if (fromCrystal && sPlainBallModel) {
                gBall.model = sPlainBallModel;
            }
            // Opaque and see-through balls sit in different places of the lists.
            RemoveActor(&gBall);
            AddActor(&gBall);
        }
    } else {
        ModelNode* root = gBall.model ? gBall.model->root : nullptr;
        if (root && root->spriteCount > 0 && root->sprites) root->sprites[0].texture = gBallSpriteTextures[kind];
        gBall.alpha = 100;
    }
    // Timers 7 to 12 belong to kinds 1 to 6: kind 5 keeps timer 11 and clears the other five,
    // while kind 0 clears all six.
    for (int p = 7; p <= 12; p++)
        if (p - 6 != kind) gPlayerStats.powerUpTimers[p] = 0;
    gBallBlendCounter = 0;
    gBallPrevKind = gBallKind;
    gBallKind = int8_t(kind);
    // Weight 0 starts the fade on the old kind's colours.
    BlendBallTextures(kind, gBallPrevKind, 0.0f);
}

void PrepareBallTextureBlend(int32_t kind) {
    if (gRenderMode != 0 || kind < 0 || kind >= kBallKinds) return;
    TextureRecord* to = gBallTextureRecords[kind];
    TextureRecord* from = gBallTextureRecords[gBallKind >= 0 && gBallKind < kBallKinds ? gBallKind : 0];
    if (!Blendable(to) || !Blendable(from)) return;
    uint8_t* t = TextureTexels(to);
    const uint8_t* f = TextureTexels(from);
    // Each texel gets the old index + 1 in its high four bits and keeps the new index in the low
    // four: old 3 with new 5 gives 0x45. Old index 15 would need row 16, which a byte can't hold,
    // so it shares row 15 with index 14. As the low bits survive, the texture can be prepared
    // again later.
    for (int i = 0; i < 256; i++) {
        int old = (f[i] & 15) + 1;
        if (old > 15) old = 15;
        t[i] = uint8_t(old << 4 | (t[i] & 15));
    }
}

uint16_t BlendBallColour(uint16_t to, uint16_t from, float f) {
    if (f >= 0.99f) return to;
    // The lowest bit lies outside the three 5-bit channels and is set in each mixed value; from
    // 0.99 on, to's entry comes back whole, its own low bit included. Channels truncate: 31
    // against 0 at half weight gives 15.
    uint16_t out = 1;
    for (int shift : {11, 6, 1}) {
        const float a = float((to >> shift) & 31), b = float((from >> shift) & 31);
        out = uint16_t(out | (uint16_t(int32_t(f * a + (1.0f - f) * b)) & 31) << shift);
    }
    return out;
}

void BlendBallTextures(int32_t to, int32_t from, float f) {
    if (gRenderMode != 0 || to < 0 || to >= kBallKinds || from < 0 || from >= kBallKinds) return;
    TextureRecord* tr = gBallTextureRecords[to];
    TextureRecord* fr = gBallTextureRecords[from];
    if (!Blendable(tr) || !Blendable(fr)) return;
    uint8_t* tp = Palette(tr);
    const uint8_t* fp = TexturePalette(fr);
    // Row 0 holds the new kind's own 16 colours and is the source for each later step, so it is
    // never written; otherwise mixes would be mixed again. Entry 0x45 gets to's colour 5 mixed
    // with from's colour 3.
    for (int j = 1; j < 16; j++)
        for (int i = 0; i < 16; i++) {
            const uint16_t c = BlendBallColour(Entry(tp, i), Entry(fp, j - 1), f);
            tp[2 * (j * 16 + i)] = uint8_t(c >> 8);
            tp[2 * (j * 16 + i) + 1] = uint8_t(c);
        }
    const RememberedTexture& r = gBallTextures[to];
    if (r.record == tr && r.node) UploadPalettedTexture(r.upload, r.node->surface, tp, tr);
}

void PublishBallLook(RenderSnapshot* S) {
    SceneDraw& sc = S->scene;
    sc.ballMesh = sc.ballBitMesh = nullptr;
    sc.ballTexture = 0;
    sc.handShineTexture = 0;
    if (!IsInGame()) return;
    const ObjectModel* bit = gStandardModels[kModelBallBit];
    if (bit && bit->root && gGameState != GS_END_OF_WORLD) sc.ballBitMesh = bit->root->mesh;
    if (!(gCheatMask & 1u << 7) && gBall.model && gBall.model->root) sc.ballMesh = gBall.model->root->mesh;
    // The lumps win over snow, and snow over the kind's own texture.
    const TextureRecord* t = gBallOverride ? gRestartTexture.record
                             : gBallSnow == 0.0f ? gBallTextureRecords[gBallKind >= 0 && gBallKind < 7 ? gBallKind : 0]
                                                 : gBallTextureRecords[kBallSnow];
    sc.ballTexture = t ? t->palette : 0;
    if (gPlayerStats.powerUpTimers[3] > 0 && gHandShineTexture) sc.handShineTexture = gHandShineTexture->palette;
}
