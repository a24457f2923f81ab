// The in-game HUD: made at level start and published by the game thread; eased and drawn by
// the render thread from the snapshot, which hands the eased elements back.
#include "frontend/hud.h"

#include <cstdio>
#include <cstring>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/render_random.h"
#include "enemies/enemies.h"
#include "frontend/debris.h"
#include "player/hand.h"
#include "render/bitmaps.h"
#include "render/fonts.h"
#include "render/text.h"
#include "world/effects.h"

// Shares the HUD between two threads without either writing the other's elements. The game thread
// sets values in gHud, and PublishHud copies them to the snapshot with a generation that rises at
// each game write. DrawHud eases its own copy, restarts it when the generation changes, builds the
// frame and hands the eased values back. ApplyHudHandover then stores them unless the game has
// written since. SetupHud comes first at a level start, as it makes the pictures and texts that
// the others read.
HudElement gHud[kHudElements];

// The hand's energy on the screen pops when it changes (a hit, a refill).
[[maybe_unused]] static const bool gEnergyPopInstalled = [] {
    gHandHooks.energyPop = [] { gHud[kHudEnergy].scale = 1024; };
    return true;
}();
uint8_t gHudHidden = 0;

// The hand hurt with energy left: the energy icons pop, and drawing eases them back.
[[maybe_unused]] const bool gHudEnergyPopInstalled = [] {
    gHandHooks.energyPop = [] { gHud[kHudEnergy].scale = 1024; };
    return true;
}();

namespace {

constexpr int kGemIconSet = 12;  // the turning Gem's effect frames

// Game thread: the pictures made at level start (drawn by DrawHud, never listed).
ScreenBitmap gHudEnergyFull, gHudEnergyEmpty, gHudLivesIcon, gHudGemIcon;
ScreenBitmap gHudTubes[kHudTubes];
ScreenBitmap gHudBars[kBossBars];
uint8_t gHudBossLevel = 0;
// Game thread: each element as last published or eased, and how often the game wrote it.
struct Seen {
    int32_t scale, targetScale, alpha, targetAlpha;
};
Seen gHudSeen[kHudElements];
uint32_t gHudGeneration[kHudElements];

// Render thread: the eased copy.
struct Eased {
    int32_t scale, alpha;
    uint32_t generation;
    bool valid;
};
Eased gHudEased[kHudElements];

struct BossColours {
    uint8_t level;
    uint8_t colours[kBossBars][3];
};
constexpr uint8_t W = 255;
// This table also decides which levels have boss bars: a new row gives its level the bars and
// takes away its Gem count and power-up tubes.
constexpr BossColours kBossColours[] = {
    {13, {{255, 111, 0}, {227, 43, 43}, {86, 167, 221}, {86, 167, 221}, {86, 167, 221}}},
    {18, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {W, W, W}, {W, W, W}}},
    {23, {{204, 96, 0}, {204, 96, 0}, {204, 96, 0}, {W, W, W}, {W, W, W}}},
    {28, {{0, 96, 200}, {0, 96, 200}, {0, 96, 200}, {W, W, W}, {W, W, W}}},
    {40, {{152, 0, 164}, {255, 139, 7}, {255, 139, 7}, {W, W, W}, {W, W, W}}},
};

constexpr uint8_t kPowerUpColours[kPowerUpKinds][3] = {
    {255, 0, 200}, {0, 0, 0},       {40, 255, 40}, {255, 100, 100}, {255, 0, 0},
    {255, 255, 0}, {0, 255, 255},   {32, 32, 32},  {255, 0, 200},   {128, 128, 128},
    {255, 200, 0}, {0, 0, 255},     {50, 255, 50}, {230, 0, 0},     {255, 255, 0},
};
// The software modes' palette index by kind; -1 keeps the index last set.
constexpr int16_t kPowerUpIndices[kPowerUpKinds] = {-1, 0, 22, 44, 40, 26, 12, -1, -1, -1, -1, -1, -1, 41, 25};

bool HudLevel(uint8_t level) {
    return level != kLevelSpaceBetween && level != kLevelPresent && level != kLevelFlyThrough && level != kLevelFlyThrough2;
}

// Null for -1, which marks an element with no text in this snapshot, and for an index past the
// list.
TextDraw* RenderText(int32_t index) {
    return index >= 0 && (uint32_t)index < gRenderTextCount ? &gRenderTexts[index] : nullptr;
}

// Right-aligns a text of the HUD at a column.
void SetRightText(TextDraw* t, const char* text, int32_t right) {
    if (!t) return;
    UpperCaseCopy(t->text, text, kTextChars);
    t->x = right - TextWidth(t->text, 1.0f, 0, t->font);
}

// Appends to one of two lists, and drops the picture when that list is full. The afterBars list is
// drawn over the rectangles, which is how a tube covers its fill.
void AddPicture(HudFrame* f, TextureRecord* texture, float x, float y, int32_t scale, uint8_t r, uint8_t g, uint8_t b,
                int32_t alpha, bool afterBars) {
    int& n = afterBars ? f->tubeCount : f->pictureCount;
    BitmapDraw* list = afterBars ? f->tubes : f->pictures;
    if (n >= (afterBars ? kHudTubes : kHudPictures)) return;
    BitmapDraw& d = list[n++];
    d = BitmapDraw{};
    d.texture = texture;
    d.x = x;
    d.y = y;
    d.scaleX = d.scaleY = scale;
    d.r = r, d.g = g, d.b = b;
    d.a = (uint8_t)(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
}

void AddRect(HudFrame* f, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int kind) {
    if (f->rectCount >= kHudRects) return;
    f->rects[f->rectCount++] = {x0, y0, x1, y1, (uint8_t)kind};
}

void PowerUpBars(const HudDraw& h, HudFrame* f) {
    int32_t kinds[kHudTubes], timers[kHudTubes];
    int slots = 0;
    for (int k = 0; k < kPowerUpKinds && slots < kHudTubes; k++) {
        int32_t t = h.powerUps[k];
        // Slots are packed in order of kind, so when one power-up ends the later ones move up.
        // Kinds 7 to 12 give up their slots while the ball loss timer runs.
        if (t <= 2 || (k >= 7 && k <= 12 && h.ballLossTimer)) continue;
        kinds[slots] = k;
        timers[slots++] = t;
    }
    auto shake = [&](int s) {
        // In its last ticks a tube slides outwards, even slots to the left and odd ones to the
        // right: 4 pixels at timer 9, 28 at timer 3.
        int32_t t = timers[s], d = t < 10 ? -4 * (10 - t) : 0;
        return (s & 1) ? -d : d;
    };
    for (int s = 0; s < slots; s++) {
        const int k = kinds[s];
        const int32_t t = timers[s], d = shake(s);
        const int32_t x = d + 29 + 260 * (s % 2), y = 109 + 80 * (s / 2);
        // One pixel for each 18 ticks: 900 gives 50, and from 1008 on the tube stays full at 56.
        const int32_t height = t / 18 < 56 ? t / 18 : 56;
        AddRect(f, x, y - height, x + 8, y, k);
        // Eight single-pixel dots flicker over the surface: four on the row just above the fill,
        // the others one row higher about half the time.
        if (t > 9) {
            for (int dot = 0; dot < 8; dot++) {
                const int32_t dx = x + d + (int32_t)RenderRandom(8);
                if (dot < 4)
                    AddRect(f, dx, y - 1 - height, dx + 1, y - height, k);
                else if (RenderRandom(2))
                    AddRect(f, dx, y - 2 - height, dx + 1, y - 1 - height, k);
            }
        }
    }
    // The shake is worked out again from the same timer, so each tube moves with its fill.
    for (int s = 0; s < slots; s++)
        AddPicture(f, h.tube, (float)(shake(s) + 34 + 260 * (s % 2)), (float)(80 + 80 * (s / 2)), 1024, 255, 255, 255,
                   h.tubeAlpha, true);
}

void BossBars(const HudDraw& h, HudFrame* f) {
    // The boss's energy byte can hold anything: the bars are five.
    const int n = h.bossEnergy > kBossBars ? kBossBars : h.bossEnergy;
    for (int i = 0; i < n; i++)
        AddPicture(f, h.bar, (float)(34 + 32 * i), 32.0f, 1024, h.barColour[i][0], h.barColour[i][1], h.barColour[i][2],
                   255, false);
    const int32_t c = h.bossHits;
    // The bar after the remaining ones grows and fades with the hit counter: at 20 it is white,
    // normal size and opaque; at 10 it has its own colour, scale 2304 and alpha 127. With all five
    // bars present there is no colour for a next one, hence the return.
    if (c == 0 || n >= kBossBars) return;
    const bool white = c >= 20;
    const uint8_t* colour = h.barColour[n];
    AddPicture(f, h.bar, (float)(34 + 32 * n), 32.0f, 1024 + 128 * (20 - c), white ? 255 : colour[0],
               white ? 255 : colour[1], white ? 255 : colour[2], c * 255 / 20, false);
}

}  // namespace

bool IsBossBarLevel(uint8_t level) {
    for (const BossColours& b : kBossColours)
        if (b.level == level) return true;
    return false;
}

void SetupHud(uint8_t level) {
    gHudHidden = gDemoMode == 2 ? 1 : 0;
    gHudBossLevel = IsBossBarLevel(level) ? 1 : 0;
    InitScreenBitmap(&gHudEnergyFull, "health01.bmp", 40, 210, 1);
    InitScreenBitmap(&gHudEnergyEmpty, "health02.bmp", 40, 210, 1);
    // Both sets are cleared because PublishHud reads the first bar and the first tube on every
    // level; the set not in use must not keep an earlier level's picture.
    for (ScreenBitmap& b : gHudBars) b = ScreenBitmap{};
    for (ScreenBitmap& b : gHudTubes) b = ScreenBitmap{};
    if (gHudBossLevel) {
        for (const BossColours& c : kBossColours) {
            if (c.level != level) continue;
            for (int i = 0; i < kBossBars; i++) {
                InitScreenBitmap(&gHudBars[i], "hitbar2.bmp", 120, 32, 1);
                gHudBars[i].r = c.colours[i][0];
                gHudBars[i].g = c.colours[i][1];
                gHudBars[i].b = c.colours[i][2];
            }
        }
    } else {
        for (int i = 0; i < kHudTubes; i++) {
            // Only the texture and alpha of the first tube reach drawing. PowerUpBars works out
            // the places itself, so moving a tube means changing it there.
            InitScreenBitmap(&gHudTubes[i], "testube.bmp", 34 + 260 * (i % 2), 80 + 80 * (i / 2), 1);
            gHudTubes[i].a = 180;
        }
    }
    InitScreenBitmap(&gHudLivesIcon, "numlives01.bmp", 270, 210, 1);
    // This position is where SparkleFromGemCard starts its ring; BuildHudFrame has its own copy of
    // the numbers, so keep the two alike.
    InitScreenBitmap(&gHudGemIcon, "acard0001.bmp", 25, 27, 5);
    gHudGemIcon.frameSet = &gEffectTextureSets[kGemIconSet];
    gHudGemIcon.frame = 0;
    // Every element grows and fades in from nothing at the start of a level.
    for (int i = 0; i < kHudElements; i++) {
        gHud[i] = HudElement{};
        // Energy icons rest at half size, so a pop to 1024 shows them at twice their normal size.
        gHud[i].targetScale = i == kHudEnergy ? 512 : 1024;
        gHud[i].targetAlpha = 255;
        // Makes drawing drop what it had eased in the previous level. Seen is brought up to date
        // with it, so PublishHud does not count the same write again.
        gHudGeneration[i]++;
        gHudSeen[i] = {gHud[i].scale, gHud[i].targetScale, gHud[i].alpha, gHud[i].targetAlpha};
    }
    // The texts start empty; BuildHudFrame fills in the render thread's copies for each frame.
    gHud[kHudScore].text = PrintText(210, 18, -1, -1, -1, -1, 1.0f, 1.0f, 0, "", false, false);
    gHud[kHudLives].text = PrintText(220, 199, -1, -1, -1, -1, 1.0f, 1.0f, 0, "", false, false);
    gHud[kHudGems].text = PrintText(44, 18, -1, -1, -1, -1, 1.0f, 1.0f, 0, "", false, false);
}

// Drops the pointers without freeing the texts. Elements then publish a text index of -1, and
// drawing leaves their text out.
void ForgetHud() {
    for (HudElement& e : gHud) e.text = nullptr;
}

void SetHudTextAlpha(uint8_t alpha) {
    // Only texts still queued: a screen may have cleared them.
    TextItem* head = &gTextList.head;
    // The stored pointers are compared with queued items, not followed.
    for (TextItem* t = head->next; t && t != head; t = t->next)
        for (const HudElement& e : gHud)
            if (e.text == t) t->a = alpha;
}

// Writing the scale is enough: PublishHud sees that it differs from the last seen value and raises
// the generation.
void PopHudElement(int32_t element, int32_t scale) {
    if (element >= 0 && element < kHudElements) gHud[element].scale = scale;
}

void SparkleFromGemCard() { AddScreenDebrisRing((int32_t)gHudGemIcon.x, (int32_t)gHudGemIcon.y, 6, kDebrisSparkle); }

// Must run after the texts have been staged, because it looks up their places by S->textCount.
void PublishHud(RenderSnapshot* S) {
    HudDraw& h = S->hud;
    // While this is false DrawHud returns at once, so nothing is eased or handed back and the
    // elements keep their values.
    h.on = gGameState == GS_PLAY && HudLevel(gLevel) && !gHudHidden && gFrameCount > 0 && !gPauseMenuOpen;
    h.bossLevel = gHudBossLevel;
    h.framesRun = !gPaused;
    h.score = gPlayerStats.score;
    h.gems = gPlayerStats.gems;
    h.gemTotal = (int32_t)gGemTotal;
    h.lives = gPlayerStats.lives;
    h.energy = gPlayerStats.energy;
    memcpy(h.powerUps, gPlayerStats.powerUpTimers, sizeof h.powerUps);
    h.ballLossTimer = gBallLossTimer;
    h.frameCount = gFrameCount;
    // Cleared first, so a level without boss bars, or a boss without stats, publishes no energy.
    h.bossEnergy = 0;
    h.bossHits = 0;
    if (gHudBossLevel) {
        Actor* boss = NmeActor(0);
        if (boss && boss->stats) h.bossEnergy = (uint8_t)boss->stats->health;
        h.bossHits = NmeHitCounter(0);
    }
    // The Gem icon turns while it shows.
    if (h.on && gGemTotal != 0 && !gPaused && !gHudBossLevel) StepBitmapFrame(&gHudGemIcon);
    h.energyFull = gHudEnergyFull.texture;
    h.energyEmpty = gHudEnergyEmpty.texture;
    h.tube = gHudTubes[0].texture;
    h.tubeAlpha = gHudTubes[0].a;
    h.bar = gHudBars[0].texture;
    for (int i = 0; i < kBossBars; i++) {
        h.barColour[i][0] = gHudBars[i].r;
        h.barColour[i][1] = gHudBars[i].g;
        h.barColour[i][2] = gHudBars[i].b;
    }
    h.livesIcon = gHudLivesIcon.texture;
    h.gemIcon = gHudGemIcon.texture;
    for (int i = 0; i < kHudElements; i++) {
        const HudElement& e = gHud[i];
        Seen& seen = gHudSeen[i];
        // A write since the last look is a pop: drawing takes it over its own easing.
        if (e.scale != seen.scale || e.alpha != seen.alpha || e.targetScale != seen.targetScale ||
            e.targetAlpha != seen.targetAlpha) {
            gHudGeneration[i]++;
            // Remembering the values here makes each write count once, however many ticks it
            // stands.
            seen = {e.scale, e.targetScale, e.alpha, e.targetAlpha};
        }
        h.elements[i] = {e.scale, e.targetScale, e.alpha, e.targetAlpha, gHudGeneration[i], -1};
    }
    // The texts went into the stage in the queue's order, so the position is the index.
    TextItem* head = &gTextList.head;
    // Stops at the number of texts staged; an item beyond it keeps -1.
    int32_t index = 0;
    for (TextItem* t = head->next; t && t != head && index < (int32_t)S->textCount; t = t->next, index++)
        for (int i = 0; i < kHudElements; i++)
            if (gHud[i].text == t) h.elements[i].textIndex = index;
}

// A pop to 1024 with target 512 is drawn at 768, and 768 comes back with the same generation. It
// goes into both gHud and Seen, so the next PublishHud finds no change and the easing runs on
// without a restart.
void ApplyHudHandover(const RenderHandover* H) {
    if (!H->hudEased) return;
    for (int i = 0; i < kHudElements; i++) {
        HudElement& e = gHud[i];
        Seen& seen = gHudSeen[i];
        // Eased from an older write, or the game wrote the element since: the game's value stands.
        if (H->hudGeneration[i] != gHudGeneration[i]) continue;
        // Catches a write made after the last publish, which has not raised the generation yet.
        if (e.scale != seen.scale || e.alpha != seen.alpha) continue;
        e.scale = H->hudScale[i];
        e.alpha = H->hudAlpha[i];
        seen.scale = e.scale;
        seen.alpha = e.alpha;
    }
}

// Fills the frame's lists and also rewrites the render thread's texts. A boss level returns before
// the Gem count and the power-ups.
void BuildHudFrame(const HudDraw& h, const int32_t* scale, const int32_t* alpha, HudFrame* f) {
    // The caller's frame is not initialised, and the add helpers append at these counts.
    f->pictureCount = f->rectCount = f->tubeCount = 0;
    char line[32];
    snprintf(line, sizeof line, "%d", h.score);
    SetRightText(RenderText(h.elements[kHudScore].textIndex), line, 300);
    // Three icons 16 pixels apart: an energy of 2 shows two full and one empty.
    for (int i = 0; i < 3; i++)
        AddPicture(f, i < h.energy ? h.energyFull : h.energyEmpty, (float)(32 + 16 * i), 210.0f, scale[kHudEnergy], 255,
                   255, 255, alpha[kHudEnergy], false);
    AddPicture(f, h.livesIcon, 290.0f, 210.0f, scale[kHudLives], 255, 255, 255, alpha[kHudLives], false);
    snprintf(line, sizeof line, "%2d*", h.lives > 0 ? h.lives : 0);
    SetRightText(RenderText(h.elements[kHudLives].textIndex), line, 270);
    if (h.bossLevel) {
        BossBars(h, f);
        return;
    }
    if (h.gemTotal != 0) {
        AddPicture(f, h.gemIcon, 25.0f, 27.0f, scale[kHudGems], 255, 255, 255, alpha[kHudGems], false);
        if (TextDraw* t = RenderText(h.elements[kHudGems].textIndex)) {
            snprintf(line, sizeof line, "%d/%d", h.gems, h.gemTotal);
            UpperCaseCopy(t->text, line, kTextChars);
            if (h.gems < h.gemTotal || h.gemTotal < 1) {
                t->r = 255, t->g = 255, t->b = 0;
            } else {
                // A gold shimmer once every Gem is in.
                const uint8_t gold = (uint8_t)(191.0f + 64.0f * SinWave(3.0f, (float)h.frameCount, 0));
                t->r = t->g = gold;
                t->b = 128;
            }
        }
    }
    PowerUpBars(h, f);
}

// Without this an element whose generation had not changed would go on from its old eased value.
void ResetHudDrawing() {
    for (Eased& e : gHudEased) e = Eased{};
}

void DrawHud() {
    const HudDraw& h = gRenderSnapshot.hud;
    if (!h.on) return;
    int32_t scale[kHudElements], alpha[kHudElements];
    uint32_t generation[kHudElements];
    for (int i = 0; i < kHudElements; i++) {
        const HudElementDraw& g = h.elements[i];
        Eased& e = gHudEased[i];
        // A new game value is taken and then eased in the same frame, so a pop first shows halfway
        // back to its target.
        if (!e.valid || e.generation != g.generation) {
            e.scale = g.scale;
            e.alpha = g.alpha;
            e.generation = g.generation;
            e.valid = true;
        }
        // Half the gap per drawn frame, not per tick. Whole-number division stops one short: 0
        // towards 1024 goes 512, 768, 896 and rests at 1023, and alpha rests at 254.
        if (e.scale != g.targetScale) e.scale += (g.targetScale - e.scale) / 2;
        if (e.alpha != g.targetAlpha) e.alpha += (g.targetAlpha - e.alpha) / 2;
        if (TextDraw* t = RenderText(g.textIndex)) t->a = (uint8_t)(e.alpha < 0 ? 0 : e.alpha > 255 ? 255 : e.alpha);
        scale[i] = e.scale;
        alpha[i] = e.alpha;
        generation[i] = e.generation;
    }
    HudFrame frame;
    BuildHudFrame(h, scale, alpha, &frame);
    // The order sets the layering: icons and boss bars, then the power-up fills, then the tubes
    // over them.
    for (int i = 0; i < frame.pictureCount; i++) DrawBitmapRecord(&frame.pictures[i]);
    const bool software = gRenderSnapshot.renderMode != 0;
    for (int i = 0; i < frame.rectCount; i++) {
        const HudRect& r = frame.rects[i];
        SetRectColour(kPowerUpColours[r.kind][0], kPowerUpColours[r.kind][1], kPowerUpColours[r.kind][2], 200);
        // Set after SetRectColour, so the table's index has the last word.
        if (software && kPowerUpIndices[r.kind] >= 0) gRectColourIndex = (uint8_t)kPowerUpIndices[r.kind];
        DrawRect(r.x0, r.y0, r.x1, r.y1);
    }
    for (int i = 0; i < frame.tubeCount; i++) DrawBitmapRecord(&frame.tubes[i]);
    // The generations go back with the values, so ApplyHudHandover can refuse any eased from an
    // older write.
    HandoverHud(scale, alpha, generation);
}
