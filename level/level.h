// A level's life: starting it, loading its banks and file, freeing it, and the textures its start looks up.
#pragma once
#include <cstdint>
#include "core/actor.h"
#include "core/gamestate.h"
#include "core/levels.h"
#include "core/progress.h"


void ResetWorld();
// The level life cycle: start a level, load its banks and file, free it.
void stnewlevel(uint8_t level);
void loadlevel(uint8_t level);
void FreeLevel();
void InitLevel(uint8_t level);
// Points the world floor's hooks at the floors above: the effects' movement, the shake and the
// blast; the platforms' fans and magnets and the floor under a falling platform.
void InstallWorldFxHooks();
// The front end answers whether the bonus level is open; the way room's fourth door asks.
extern bool (*gBonusUnlockedHook)();
// The front end's part of a level's start (the screen debris, the HUD, the cheat message) and
// of its free; installed by the front end.
extern void (*gLevelStartFrontEndHook)(uint8_t level);
extern void (*gLevelFreeFrontEndHook)();

// The textures the level start looks up by name, for the effects that draw with them.
enum LevelTexture {
    kTexRipple,     // "ai_ripple.bmp" ("airipple.bmp" in the software modes)
    kTexWake,       // the ripple's twin; the ripple itself without alpha textures
    kTexBlastRing,  // "blastring.bmp"
    kTexHob,        // "mrhob.bmp"
    kTexHob2,       // "mrhob2.bmp"
    kTexFootprint,  // "palvoprnt.bmp"
    kTexHobBitmap,  // the screen bitmap "mrhobhi.bmp"
    kTexTipPane,    // the screen bitmap "tippane.bmp"
    kLevelTextureCount
};
struct TextureRecord;
extern TextureRecord* gLevelTextures[kLevelTextureCount];
