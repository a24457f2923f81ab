// What the ball does on its own each tick (hiss, rolling sound, snow, shimmer, lumps, recall), its
// kind changes with the crossfade of its texture, and the crack pieces shown on it.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/actor.h"
#include "core/model.h"
#include "core/types.h"

struct RenderSnapshot;
struct TextureRecord;

extern uint8_t gBallCracks;  // cracks on the ball; each shows a crack piece
extern float gBallCrackOffset;  // extra scale of the crack pieces, by the camera's distance
extern AxisAngle gBallCrackTurns[4];
extern int32_t gBallBlendCounter;  // ticks since the last kind change; the crossfade runs to 20
extern LoopSfx gBallHiss, gBallRolling;
extern int32_t gBallRollingVolume;
extern int32_t gBallOverride;  // ticks left of the lumps
extern float gBallLumpFactor;
extern Vec3 gBallLumpCentres[3];
extern int16_t gBallRecall;  // 1-49 counting, 50 the ball flies back to the hand
// The icon of a running ball power-up; its type is 1000 + the power-up's kind while it is set
// (the power-up code sets it up), any other type while none is.
extern Actor gBallPowerUpIcon;
extern int8_t gBallUpgrade[7];  // the spell upgrade's power-up kind by ball kind, -1 none
// The kinds' textures (by kind) and their sprite-ball textures.
extern TextureRecord* gBallTextureRecords[7];
extern TextureRecord* gBallSpriteTextures[7];
extern TextureRecord* gHandShineTexture;
// The level's ball placement, handed over by the level code at each level start: the mode (0 the
// ball is in play), the start point and whether the ball goes back to the hand.
extern const int16_t* gBallPlayMode;
extern const Vec3* gBallStartPoint;
extern const uint8_t* gBallReturnsWord;

void FindBallTextures();
// Drops what FindBallTextures found, as the banks it points into are released: until the next
// level finds them again, the published ball look reaches into nothing freed.
void ForgetBallTextures();
// The ball's two loops join the sound code's walk over looping sounds.
void RegisterBallLoops();
void SetBallKind(int32_t kind);
void PrepareBallTextureBlend(int32_t kind);
// Palette of kind to as the blend of its colours (weight f) with from's; 0.99 or more shows to's.
void BlendBallTextures(int32_t to, int32_t from, float f);
// The palette entry (row, column) of the blend, as the 16-bit big-endian value it stores.
uint16_t BlendBallColour(uint16_t to, uint16_t from, float f);
void SetBallOverride(int32_t ticks);
void SpawnDebrisRing(Actor* actor, ObjectModel* model, int32_t count, float scale);
// The snow comes off the ball in a ring of bits, and the ball is put back over the hand.
void KnockSnowOffBall();
void ShedSnow(float scale, float targetLoss, float radiusLoss);
void CastBallUpgrade();
// Puts the crack pieces on the ball for this tick's snapshot.
void PlaceBallCrackPieces();
void SetBallVisible(int32_t flag);
// Game thread: which meshes take the ball's texture and which texture, and the hand's shine.
void PublishBallLook(RenderSnapshot* stage);
