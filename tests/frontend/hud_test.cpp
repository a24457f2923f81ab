// Tests of the HUD: what a frame draws from the snapshot's values (lives, energy, Gems, power-up
// bars, boss bars), and the elements' pops and easing through the snapshot and the hand-over.
#include "frontend/hud.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/progress.h"
#include "core/render_random.h"
#include "core/snapshot.h"
#include "render/text.h"

namespace {

// Stand-in pictures: only their addresses matter.
TextureRecord* const kFull = reinterpret_cast<TextureRecord*>(0x10);
TextureRecord* const kEmpty = reinterpret_cast<TextureRecord*>(0x20);
TextureRecord* const kBar = reinterpret_cast<TextureRecord*>(0x30);
TextureRecord* const kTube = reinterpret_cast<TextureRecord*>(0x40);
TextureRecord* const kGemIcon = reinterpret_cast<TextureRecord*>(0x50);

struct HudFrameTest : testing::Test {
    HudDraw hud{};
    HudFrame frame{};
    int32_t scale[kHudElements], alpha[kHudElements];
    void SetUp() override {
        hud.on = 1;
        hud.energyFull = kFull;
        hud.energyEmpty = kEmpty;
        hud.bar = kBar;
        hud.tube = kTube;
        hud.tubeAlpha = 180;
        hud.gemIcon = kGemIcon;
        for (int i = 0; i < kHudElements; i++) {
            scale[i] = 1024;
            alpha[i] = 255;
            hud.elements[i].textIndex = -1;
        }
        // The three texts of the HUD in the render copy: gems, score, lives.
        gRenderSnapshot.textCount = 3;
        for (int i = 0; i < 3; i++) gRenderSnapshot.texts[i] = TextDraw{};
        hud.elements[kHudGems].textIndex = 0;
        hud.elements[kHudScore].textIndex = 1;
        hud.elements[kHudLives].textIndex = 2;
        for (int i = 0; i < kBossBars; i++) hud.barColour[i][0] = hud.barColour[i][1] = hud.barColour[i][2] = (uint8_t)(10 * i);
        RenderSeedRandom(kRenderRandomSeed);
    }
    void TearDown() override { gRenderSnapshot.textCount = 0; }
    void Build() { BuildHudFrame(hud, scale, alpha, &frame); }
    std::string Text(int i) const { return gRenderSnapshot.texts[i].text; }
    int Count(TextureRecord* t) const {
        int n = 0;
        for (int i = 0; i < frame.pictureCount; i++) n += frame.pictures[i].texture == t;
        return n;
    }
};

TEST_F(HudFrameTest, LivesAndEnergyShowAsDesigned) {
    const struct {
        int32_t lives, energy;
        const char* livesText;
        int full;
    } cases[] = {
        {-1, 0, " 0*", 0},  // game over shows 0
        {0, 1, " 0*", 1},
        {5, 2, " 5*", 2},  // one digit padded to two columns
        {12, 3, "12*", 3},
        {99, 7, "99*", 3},  // more energy than icons
    };
    for (const auto& c : cases) {
        hud.lives = c.lives;
        hud.energy = c.energy;
        Build();
        EXPECT_EQ(Text(2), c.livesText) << c.lives;
        EXPECT_EQ(Count(kFull), c.full) << c.energy;
        EXPECT_EQ(Count(kEmpty), 3 - c.full) << c.energy;
        // The icons stand side by side from x 32, at the energy element's scale.
        EXPECT_EQ(frame.pictures[0].x, 32.0f);
        EXPECT_EQ(frame.pictures[2].x, 64.0f);
    }
}

TEST_F(HudFrameTest, TheScoreIsItsNumber) {
    hud.score = 123450;
    Build();
    EXPECT_EQ(Text(1), "123450");
}

TEST_F(HudFrameTest, GemsShowOnlyInALevelWithGems) {
    hud.gemTotal = 0;
    Build();
    EXPECT_EQ(Count(kGemIcon), 0);
    EXPECT_EQ(Text(0), "");
    hud.gemTotal = 12;
    hud.gems = 4;
    Build();
    EXPECT_EQ(Count(kGemIcon), 1);
    EXPECT_EQ(Text(0), "4/12");
    const TextDraw& t = gRenderSnapshot.texts[0];
    EXPECT_EQ(t.r, 255);
    EXPECT_EQ(t.g, 255);
    EXPECT_EQ(t.b, 0);
    // Every Gem in: a gold shimmer.
    hud.gems = 12;
    hud.frameCount = 5;
    Build();
    EXPECT_EQ(t.r, t.g);
    EXPECT_EQ(t.b, 128);
    EXPECT_GE(t.r, 127);
}

TEST_F(HudFrameTest, BossBarsPopAsTheyAreLost) {
    hud.bossLevel = 1;
    const struct {
        uint8_t energy;
        uint16_t hits;
        int bars;       // plain bars drawn
        bool pop;       // the bar just lost is drawn too
        int32_t scale;  // of the popping bar
        uint8_t alpha;
        bool white;
    } cases[] = {
        {2, 0, 2, false, 0, 0, false},
        {2, 20, 2, true, 1024, 255, true},  // just hit: white at 1.0
        {2, 10, 2, true, 1024 + 1280, 127, false},
        {2, 1, 2, true, 3456, 12, false},
        {0, 5, 0, true, 1024 + 1920, 63, false},
        {5, 20, 5, false, 0, 0, false},    // no sixth bar to pop
        {255, 20, 5, false, 0, 0, false},  // a wild energy byte stays within the five bars
    };
    for (const auto& c : cases) {
        hud.bossEnergy = c.energy;
        hud.bossHits = c.hits;
        Build();
        ASSERT_EQ(Count(kBar), c.bars + (c.pop ? 1 : 0)) << (int)c.energy << " " << c.hits;
        EXPECT_EQ(Count(kGemIcon), 0);
        EXPECT_EQ(frame.rectCount, 0);
        if (!c.pop) continue;
        const BitmapDraw& pop = frame.pictures[frame.pictureCount - 1];
        EXPECT_EQ(pop.x, (float)(34 + 32 * c.energy));
        EXPECT_EQ(pop.scaleX, c.scale);
        EXPECT_EQ(pop.a, c.alpha);
        EXPECT_EQ(pop.r, c.white ? 255 : hud.barColour[c.energy][0]);
    }
}

TEST_F(HudFrameTest, PowerUpBarsTakeFourSlotsShakeAndSparkle) {
    const struct {
        std::vector<std::pair<int, int32_t>> timers;  // kind, ticks
        int8_t ballLoss;
        std::vector<int> kinds;  // the slots' kinds
    } cases[] = {
        {{{3, 100}}, 0, {3}},
        {{{0, 2}, {1, 3}}, 0, {1}},  // a timer counts from 3
        {{{0, 50}, {2, 50}, {4, 50}, {5, 50}, {6, 50}}, 0, {0, 2, 4, 5}},  // the fifth waits
        {{{7, 50}, {12, 50}, {13, 50}}, 0, {7, 12, 13}},
        {{{7, 50}, {12, 50}, {13, 50}}, 5, {13}},  // the ball-loss reaction hides the ball's
    };
    for (const auto& c : cases) {
        memset(hud.powerUps, 0, sizeof hud.powerUps);
        for (auto [k, t] : c.timers) hud.powerUps[k] = t;
        hud.ballLossTimer = c.ballLoss;
        Build();
        ASSERT_EQ(frame.tubeCount, (int)c.kinds.size());
        std::vector<int> bars;
        for (int i = 0; i < frame.rectCount; i++)
            if (frame.rects[i].x1 - frame.rects[i].x0 == 8) bars.push_back(frame.rects[i].kind);
        EXPECT_EQ(bars, c.kinds);
    }
    // Slot 0 with 5 ticks left shakes 20 left; slot 1 with 300 stands still, 16 high, with its
    // four dots and up to four more.
    memset(hud.powerUps, 0, sizeof hud.powerUps);
    hud.ballLossTimer = 0;
    hud.powerUps[2] = 5;
    hud.powerUps[9] = 300;
    Build();
    ASSERT_GE(frame.rectCount, 2);
    EXPECT_EQ(frame.rects[0].x0, 29 - 20);
    EXPECT_EQ(frame.rects[0].y1, 109);
    EXPECT_EQ(frame.tubes[0].x, 34.0f - 20.0f);
    const HudRect& still = frame.rects[1];
    EXPECT_EQ(still.x0, 289);
    EXPECT_EQ(still.y0, 109 - 16);
    const int dots = frame.rectCount - 2;
    EXPECT_GE(dots, 4);
    EXPECT_LE(dots, 8);
    EXPECT_EQ(frame.tubes[1].x, 294.0f);
    EXPECT_EQ(frame.tubes[1].a, 180);
}

// The whole road: the game pops an element, publishes, drawing eases its copy and hands the
// eased values back, which the game applies unless it wrote the element again meanwhile.
struct HudRoad : testing::Test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1u << 20);
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        InitTextList();
        ResetSnapshots();
        ResetHudDrawing();
        gGameState = GS_PLAY;
        gLevel = kLevelAssaultCourse;
        gFrameCount = 5;
        gPauseMenuOpen = 0;
        gDemoMode = 0;
        SetupHud(kLevelAssaultCourse);
    }
    void TearDown() override {
        ForgetHud();
        InitTextList();
        ResetSnapshots();
        gGameState = GS_MENU;
        gLevel = 0;
        gFrameCount = 0;
    }
    // One tick and one frame.
    void Tick() {
        ApplyHudHandover(TakeRenderHandover());
        RenderSnapshot* S = OpenStage();
        PublishTexts(S);
        PublishHud(S);
        CommitStage(S);
        ASSERT_TRUE(TakeSnapshot());
        DrawHud();
        PostRenderHandover();
    }
};

TEST_F(HudRoad, ElementsEaseInAndPopsComeBack) {
    // From nothing at level start the elements grow and fade in by halves.
    Tick();
    Tick();
    EXPECT_EQ(gHud[kHudScore].scale, 512);  // the first frame's easing, back one tick later
    for (int i = 0; i < 20; i++) Tick();
    EXPECT_EQ(gHud[kHudScore].scale, 1023);
    EXPECT_EQ(gHud[kHudEnergy].scale, 511);
    EXPECT_EQ(gHud[kHudLives].alpha, 254);
    // A pick-up pops the Gem counter: drawing starts from the pop.
    gHud[kHudGems].scale = 4096;
    Tick();
    Tick();
    EXPECT_EQ(gHud[kHudGems].scale, 4096 - 1536);
    // A pop written after a frame is not undone by that frame's values.
    gHud[kHudGems].scale = 3000;
    ApplyHudHandover(TakeRenderHandover());
    EXPECT_EQ(gHud[kHudGems].scale, 3000);
    // The texts drawn carry the eased alpha; the live ones keep the game's.
    EXPECT_EQ(gRenderSnapshot.texts[gRenderSnapshot.hud.elements[kHudLives].textIndex].a, 254);
}

TEST_F(HudRoad, NotDrawnPausedHiddenOrInLevelsWithoutIt) {
    const struct {
        int8_t state;
        uint8_t level, pause, hidden;
        uint32_t frame;
        bool on;
    } cases[] = {
        {GS_PLAY, kLevelAssaultCourse, 0, 0, 5, true},  {GS_PLAY, kLevelAssaultCourse, 1, 0, 5, false},
        {GS_PLAY, kLevelAssaultCourse, 0, 1, 5, false}, {GS_PLAY, kLevelAssaultCourse, 0, 0, 0, false},
        {GS_PLAY_SKIPPABLE, kLevelIntro, 0, 0, 5, false}, {GS_PLAY, kLevelSpaceBetween, 0, 0, 5, false},
        {GS_PLAY, kLevelPresent, 0, 0, 5, false},      {GS_PLAY, kLevelFlyThrough2, 0, 0, 5, false},
    };
    for (const auto& c : cases) {
        gGameState = c.state;
        gLevel = c.level;
        gPauseMenuOpen = c.pause;
        gHudHidden = c.hidden;
        gFrameCount = c.frame;
        Tick();
        EXPECT_EQ(gRenderSnapshot.hud.on != 0, c.on) << (int)c.level;
    }
    gPauseMenuOpen = 0;
    gHudHidden = 0;
}

TEST_F(HudRoad, TheBossLevelsGetBarsTheOthersTubes) {
    for (uint8_t level : {13, 18, 23, 28, 40}) EXPECT_TRUE(IsBossBarLevel(level)) << (int)level;
    for (uint8_t level : {9, 33, 38, 14}) EXPECT_FALSE(IsBossBarLevel(level)) << (int)level;
}

}  // namespace
