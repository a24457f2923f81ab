// The level-select and time-trial screens: lists of levels, each started as a fresh game in
// the scratch slot, the time trial's with its best times and their reset.
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/drawsync.h"
#include "core/keyboard.h"
#include "core/levels.h"
#include "core/pads.h"
#include "core/progress.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "level/level.h"
#include "player/camera.h"
#include "render/fonts.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "render/text.h"

// Runs two list screens, one call per frame. On the first frame, when gMenuFrameCount is 0, each
// drops its old line pointers, starts the fade-in and prints its fixed texts. After that the row
// under the cursor is drawn anew every frame, while its neighbours are kept TextItems, rebuilt
// when the cursor differs from the one last shown. Input then moves the cursor for the next frame
// or starts a fade-out. Once that has finished, the screen frees the scene and hands the chosen
// level to stnewlevel, or, from the time trial, may go back to the title page.
int32_t gLevelSelCursor = 0;
// 999 lies outside the cursor's range, so the first comparison after entry sees a move and builds
// the neighbouring rows.
int32_t gLevelSelShown = 999;
int32_t gLevelSelDelay = 0;
int32_t gTrialLevels[kLevelCount];
int32_t gTrialCount = 0;
int32_t gTrialCursor = 0;
int32_t gTrialShown = 999;
// Nonzero blocks input: a step sets 3, a start 200 and back -200. It only counts down, so its sign
// still tells the two exits apart when the fade ends.
int32_t gTrialDelay = 0;
uint32_t gTrialConfirm = 0;
uint32_t gTrialResetDone = 0;

namespace {
constexpr int32_t kSelectableLevels = 42;
constexpr int kLines = 7;
const char* const kTrialHeading[7] = {"TIME TRIAL", "CHRONO", "AUF ZEIT", "A TEMPO", "TIJDPROEF", "CRONO", "TIDST\xC4VLING"};
const char* const kResetHint[7] = {"\xAF RESET", "\xB2 REINITIALISER", "\xAF RESET", "\xB1 CANCELLA", "\xAF HERINSTELLEN", "\xAF RESETEAR", "\xAF \xC5TERST\xC4LL"};
const char* const kShortWorlds[6][7] = {
    {"ATLANTIS", "ATLANTIS", "ATLANTIS", "ATLANTIDE", "ATLANTIS", "ATL\xC1NTIDA", "ATLANTIS"},
    {"CARNIVAL", "CARNAVAL", "KARNEVAL", "CARNEVALE", "CARNAVAL", "CARNAVAL", "KARNEVAL"},
    {"PIRATES", "PIRATES", "PIRATEN!", "PIRATI", "PIRATEN", "PIRATAS", "PIRATER"},
    {"PREHISTORIC", "PREHIST.", "STEINZEIT", "PREISTORICO", "PREHISTORISCH", "PREHIST.", "F\xD6RHISTORISK"},
    {"FEAR", "MANOIR", "PURE ANGST", "PAURA", "VREES", "TERROR", "FRUKTAN"},
    {"SPACE", "ESPACE", "IM ALL", "SPAZIO", "RUIMTE", "OTRO MUNDO", "RYMD"},
};

TextItem* gLevelSelLines[kLines];
TextItem* gTrialLines[kLines][3];


// Both screens call this every frame. gCurrentSlot has to change first because CurrentSlot()
// follows it; otherwise the memset would wipe the slot that was current before.
void ScratchSlot(uint8_t difficulty) {
    gCurrentSlot = kScratchSlot;
    memset(CurrentSlot(), 0, sizeof(SaveSlot));
    CurrentSlot()->difficulty = difficulty;
}

// Skips null entries and nulls what it frees, so rows that were left blank need no special care
// and a second call does nothing.
void FreeLines(TextItem** lines, int count) {
    for (int i = 0; i < count; i++) {
        if (lines[i]) FreeText(lines[i]);
        lines[i] = nullptr;
    }
}

// Returns null for a level outside the table or one whose progress index is not below kBestTimes.
// The trial screen then shows 0:00 without initials, and a reset leaves the records alone.
BestTime* TrialBest(int32_t level) {
    uint32_t p = level >= 0 && level < kLevelCount ? gLevelTable[level].progress : kNoProgress;
    return p < (uint32_t)kBestTimes ? &gBestTimes[p] : nullptr;
}
}  // namespace

void levelselect() {
    ScratchSlot(kNormal);
    if (gMenuFrameCount == 0) {
        StopDrawing("levelselect");
        StartFadeIn();
        memset(gLevelSelLines, 0, sizeof gLevelSelLines);
        PrintText(160, 34, -1, -1, -1, -1, 1.0f, 1.0f, 0, "SELECT LEVEL", true, false);
        StartDrawing("levelselect");
        gLevelSelShown = 999;
    }
    MenuCameraOrbit();
    gMenuFrameCount++;
    const bool moved = gLevelSelCursor != gLevelSelShown;
    if (moved) FreeLines(gLevelSelLines, kLines);
    for (int k = 1; k <= kLines; k++) {
        // Row 4 is the cursor: with the cursor at 10, rows 1 to 7 hold levels 7 to 13. Near the
        // ends, numbers outside 0 to 41 leave their rows blank.
        int32_t id = gLevelSelCursor - 4 + k;
        if (id < 0 || id >= kSelectableLevels) continue;
        int8_t blue = id % 2 ? 0 : -1;
        int16_t y = (int16_t)(55 + 17 * k);
        if (k == 4) {
            // The opacity climbs by 40 a frame and wraps: 240 on frame 6, then 280 % 256 = 24 on
            // frame 7.
            PrintText(160, y, -1, -1, blue, MenuByte((int32_t)((gMenuFrameCount * 40) % 256)), 1.4f, 1.4f, 1,
                      gLevelTable[id].name, true, true);
        } else if (moved) {
            gLevelSelLines[k - 1] = PrintText(160, y, -1, -1, blue, -1, 1.0f, 1.0f, 0, gLevelTable[id].name, true, true);
        }
    }
    // Recorded before the stick is read, so a step taken in this frame counts as a move in the
    // next one and the rows are rebuilt then.
    gLevelSelShown = gLevelSelCursor;
    const Pad& pad = gPads[MenuPad()];
    // A step sets the delay to 1 and the next frame only counts it down, so a held stick moves one
    // level every second frame.
    if (gLevelSelDelay == 0) {
        if (pad.stickY > 50) gLevelSelCursor--, gLevelSelDelay = 1;
        else if (pad.stickY < -50) gLevelSelCursor++, gLevelSelDelay = 1;
    } else {
        gLevelSelDelay--;
    }
    // The stick may just have pushed the cursor to -1 or 42, and the clamp comes further down, so
    // the index is limited here as well.
    if (pad.pressed[kButZ]) SetMusicTrack(gLevelTable[gLevelSelCursor < 0 ? 0 : gLevelSelCursor > 41 ? 41 : gLevelSelCursor].song);
    MenuSlideStep();
    gLevelSelCursor = gLevelSelCursor < 0 ? 0 : gLevelSelCursor > kSelectableLevels - 1 ? kSelectableLevels - 1 : gLevelSelCursor;
    if (gLevelSelDelay == 0 && AnyButtonPressed(MenuPad())) {
        StartFadeOut();
        // Keeps the stick and further presses from changing the level while the screen fades.
        gLevelSelDelay = 200;
    }
    if (IsFadedOut()) {
        gLevelSelDelay = 0;
        gCameraFlyFrames = 0;
        ResetBackdrops();
        gTotalFrames = gFrameCount = 0;
        memset(gLevelSelLines, 0, sizeof gLevelSelLines);  // the texts go with the level
        FreeLevel();
        NewGameSlot();
        StopDrawing("levelselec");
        gBallLeftLevel = -1;
        stnewlevel((uint8_t)gLevelSelCursor);
    }
}

void timetrial() {
    ScratchSlot(kTimeTrial);
    UpdatePauseMenu();
    gTransitionFlags = 0;
    int32_t blink = (int32_t)((gMenuFrameCount * 40) % 256);
    // Without smooth fading the pulse becomes a two-state blink: 0 for values below 128, 1 from
    // 128 up.
    if (gRenderMode != 0 || !gAlphaTextures) blink = blink >= 128 ? 1 : 0;
    if (gMenuFrameCount == 0) {
        StopDrawing("timetrial");
        gTrialResetDone = 0;
        gTrialConfirm = 0;
        StartFadeIn();
        memset(gTrialLines, 0, sizeof gTrialLines);
        PrintText(160, 36, -1, -1, -1, -1, 1.0f, 1.0f, 0, Lang(kTrialHeading), true, false);
        gTrialDelay = 0;
        gTrialShown = 999;
        gTrialCount = 0;
        // The list is rebuilt on each entry in ascending level order, and it cannot overflow
        // because gTrialLevels has room for kLevelCount entries.
        for (int32_t id = 0; id < kLevelCount; id++)
            if (IsWorldMainLevel(id) && IsLevelReached(id)) gTrialLevels[gTrialCount++] = id;
        // The text is not printed centred here, so half its width is taken off to centre it on x
        // 260.
        int16_t w = gFontSmall ? TextWidth(Lang(kMenuBack), 1.0f, 1.0f, gFontSmall) : 0;
        PrintText((int16_t)(260 - w / 2), 202, -1, -1, -1, -1, 1.0f, 1.0f, 0, Lang(kMenuBack), false, true);
        PrintText(40, 202, -1, -1, -1, -1, 1.0f, 1.0f, 0, Lang(kResetHint), false, true);
        if (gRenderMode != 0) LoadTextureBank(0);
        StartDrawing("timetrial");
    }
    MenuCameraOrbit();
    gMenuFrameCount++;
    const bool moved = gTrialCursor != gTrialShown;
    if (moved) FreeLines(&gTrialLines[0][0], kLines * 3);
    // The smaller start wins, which keeps the end of the list on the last row. With 10 levels and
    // the cursor at 9, first is 3 and the cursor sits on row 7; at 0, first is -3 and it sits on
    // row 4. Three levels give -4, so they fill rows 5 to 7.
    int32_t first = gTrialCount - kLines < gTrialCursor - 3 ? gTrialCount - kLines : gTrialCursor - 3;
    for (int n = 1; n <= kLines; n++) {
        int32_t index = first + n - 1;
        if (index < 0) continue;
        if (index >= gTrialCount) break;
        int32_t level = gTrialLevels[index];
        int8_t blue = n % 2 ? 0 : -1;
        char a[40], b[16], c[4] = {0, 0, 0, 0};
        // Worlds take five numbers each, starting at 10: level 23 gives 13 / 5 = 2 and 13 % 5 + 1
        // = 4, shown as "PIRATES 4".
        int32_t world = (level - 10) / 5;
        snprintf(a, sizeof a, "%s %d", Lang(kShortWorlds[world >= 0 && world < 6 ? world : 0]), (level - 10) % 5 + 1);
        const BestTime* best = TrialBest(level);
        int32_t seconds = best ? best->seconds : 0;
        snprintf(b, sizeof b, "%d:%02d", seconds / 60, seconds % 60);
        // Only three bytes are copied, so the fourth stays zero and ends the string.
        if (best) memcpy(c, best->initials, 3);
        if (index == gTrialCursor) {
            int16_t y = (int16_t)(42 + 18 * n);
            // The reset question takes the place of the selected row; the kept rows around it are
            // untouched.
            if (gTrialConfirm) {
                PrintText(32, y, -1, -1, -1, MenuByte(blink), 1.0f, 1.3f, 1, Lang(kResetHint), false, true);
                PrintText(184, y, -1, -1, -1, MenuByte(blink), 1.0f, 1.3f, 1, Lang(kMenuBack), false, true);
            } else {
                PrintText(30, y, -1, -1, blue, MenuByte(blink), 1.0f, 1.3f, 1, a, false, true);
                PrintText(178, y, -1, -1, blue, MenuByte(blink), 1.0f, 1.3f, 1, b, false, true);
                PrintText(250, y, -1, -1, blue, MenuByte(blink), 1.0f, 1.3f, 1, c, false, true);
            }
        } else if (moved) {
            int16_t y = (int16_t)(45 + 18 * n);
            gTrialLines[n - 1][0] = PrintText(30, y, -1, -1, blue, -1, 1.0f, 1.0f, 0, a, false, true);
            gTrialLines[n - 1][1] = PrintText(178, y, -1, -1, blue, -1, 1.0f, 1.0f, 0, b, false, true);
            gTrialLines[n - 1][2] = PrintText(250, y, -1, -1, blue, -1, 1.0f, 1.0f, 0, c, false, true);
        }
    }
    gTrialShown = gTrialCursor;
    const Pad& pad = gPads[MenuPad()];
    if (gTrialDelay != 0) {
        gTrialDelay--;  // a screen left with back counts on down and never reads input again
    } else if (!gTrialConfirm) {
        if (pad.stickY > 50) {
            if (gTrialCursor > 0) PlaySfx(212, 100, 128, 128), gTrialCursor--;
            gTrialDelay = 3;
        } else if (pad.stickY < -50) {
            if (gTrialCursor < gTrialCount - 1) PlaySfx(212, 100, 128, 128), gTrialCursor++;
            gTrialDelay = 3;
        }
    }
    MenuSlideStep();
    // An empty list makes this -1, which the next line lifts back to 0.
    gTrialCursor = gTrialCursor > gTrialCount - 1 ? gTrialCount - 1 : gTrialCursor;
    if (gTrialCursor < 0) gTrialCursor = 0;
    // Tested again after the stick, so a frame that has just moved the cursor ignores the buttons
    // and keys.
    if (gTrialDelay == 0) {
        if (gKeyDeletePressed) {
            PlaySfx(216, 100, 128, 128);
            // The first Delete asks, the second resets. The default comes from the same index in
            // kDefaultBestTimes, and the selected row shows it in the next frame because it is
            // read and drawn anew each time.
            if (gTrialConfirm) {
                int32_t level = gTrialCount > 0 ? gTrialLevels[gTrialCursor] : -1;
                if (BestTime* best = TrialBest(level)) *best = kDefaultBestTimes[best - gBestTimes];
                gTrialResetDone = 1;
                gTrialConfirm = 0;
            } else {
                gTrialConfirm = 1;
            }
        }
        if (pad.pressed[kButA] || gKeyEnterPressed) {
            PlaySfx(216, 100, 128, 128);
            gPaused = 1;
            StartFadeOut();
            gTrialDelay = 200;
        } else if (pad.pressed[kButB] || gKeyEscapePressed) {
            PlaySfx(217, 100, 128, 128);
            if (gTrialConfirm) {
                gTrialConfirm = 0;
            } else {
                gPaused = 1;
                StartFadeOut();
                gTrialDelay = -200;
            }
        }
    }
    if (IsFadedOut()) {
        StopDrawing("timetrial");
        gCameraFlyFrames = 0;
        ResetBackdrops();
        gMenuFrameCount = gTotalFrames = gFrameCount = 0;
        memset(gTrialLines, 0, sizeof gTrialLines);  // the texts go with the screen
        if (gRenderMode != 0)
            freescn();
        else
            FreeLevel();
        // Resets change the records in memory only; they are saved once here, whichever way the
        // screen is left.
        if (gTrialResetDone) SaveAll();
        if (gTrialDelay < 1) {
            gGameState = GS_MENU;
            gMenuPage = kPageTitle;
            gMenuPhase = 0;
        } else {
            NewGameSlot();
            StopDrawing("timetrial");
            gBallLeftLevel = -1;
            gGameState = GS_PLAY;
            stnewlevel((uint8_t)gTrialLevels[gTrialCursor]);
        }
    }
}
