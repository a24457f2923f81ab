// The in-game HUD: the nine elements the game pops and drawing eases, the pictures and texts
// made at level start, their copy into the snapshot, and the drawing (render thread).
#pragma once
#include <cstdint>

#include "core/snapshot.h"
#include "level/gems.h"

struct TextItem;

// Element 0 the Gem counter (kHudGems), 1 the score, 2 the energy icons (kHudEnergy), 3 the lives
// (kHudLives), as the collectibles name them; 4-8 serve others.
constexpr int kHudScore = 1;

struct HudElement {
    int32_t scale;  // 1024 = 1.0
    int32_t targetScale;
    int32_t alpha;  // 0-255
    int32_t targetAlpha;
    int32_t spare;
    TextItem* text;  // or null
};

extern HudElement gHud[kHudElements];
extern uint8_t gHudHidden;  // set while a demo plays back: no HUD

// The level start: the pictures, the texts, the elements' targets and the boss bars' colours.
void SetupHud(uint8_t level);
// The level free: the texts went with the pool.
void ForgetHud();
bool IsBossBarLevel(uint8_t level);
// Writes the alpha of the HUD's texts (the pause menu hides and shows them).
void SetHudTextAlpha(uint8_t alpha);
// A pick-up pops an element (1024 = normal size; drawing eases it back).
void PopHudElement(int32_t element, int32_t scale);
// A gem taken throws a ring of sparkles from the HUD's gem card.
void SparkleFromGemCard();

// Game thread: the HUD's inputs into the stage (after the texts), and the eased elements
// drawing handed back.
void PublishHud(RenderSnapshot* stage);
void ApplyHudHandover(const RenderHandover* handover);

// Render thread: one frame of the HUD from the render copy (the 2D pass, after the lower
// bitmaps and before the texts); writes the HUD's texts in the render copy.
void DrawHud();
// What one frame of the HUD draws: the pictures below the power-up bars, the bars and their
// sparkle dots (by power-up kind), then the tubes over them.
constexpr int kHudPictures = 10, kHudRects = 4 * 9;
struct HudRect {
    int32_t x0, y0, x1, y1;
    uint8_t kind;
};
struct HudFrame {
    int pictureCount, rectCount, tubeCount;
    BitmapDraw pictures[kHudPictures];
    HudRect rects[kHudRects];
    BitmapDraw tubes[kHudTubes];
};
// Render thread: the frame from the render copy and the eased elements; writes the HUD's texts
// in the render copy.
void BuildHudFrame(const HudDraw& hud, const int32_t* scale, const int32_t* alpha, HudFrame* frame);
// Render thread: forgets its eased copy (a new level, or a test).
void ResetHudDrawing();
