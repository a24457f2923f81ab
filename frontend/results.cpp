// Around the end of a level: the result recorded into the slot and the best times, the
// end-of-level and end-of-world screens, the game over, the error screen and the exit slides.
#include "frontend/results.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/drawsync.h"
#include "core/exit.h"
#include "core/gamestate.h"
#include "core/install.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/mainwindow.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "frontend/debris.h"
#include "frontend/fgobjs.h"
#include "render/fonts.h"
#include "frontend/menu.h"
#include "frontend/pause.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "level/level.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/lights.h"
#include "render/pictures.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "render/text.h"
#include "world/banks.h"
#include "world/effects.h"
#include "world/gems.h"
#include "world/anim.h"
#include "world/bolts.h"
#include "world/platforms.h"
#include "level/cameos.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "frontend/sequences.h"

// Steps the screens and scripts that follow a level. eolscn and eowscn run once a tick: at
// gEndScreenFrame 0 they build their scene, then they move and print it, and once a fade out has
// finished they free it and enter gLevel, which already names the next level. While being built,
// both call RecordLevelResult, which puts the outcome into the slot and the best times and saves
// them. RunGameOver and errorscn work the same way toward the menu with their own frame counters.
// CaveSequence is a per-tick script inside a running level that carries the ball to a pillar and
// raises the slot's hubLevel.
uint32_t gLastGemTotal = 0;
EndScreen gEndScreen;
GameOver gGameOver;
uint32_t gErrorFrames = 0;
uint8_t gErrorLeaving = 0;

namespace {

// Falls back to language 0, so the text tables below are never indexed outside their kLanguages
// entries.
int Lang() { return gLanguage >= 0 && gLanguage < kLanguages ? gLanguage : 0; }

// True on the tick of an A press on the active pad, or of Enter or Escape. The range test comes
// first because gActivePad may name no pad at all.
bool Leave() {
    const bool a = gActivePad >= 0 && gActivePad < kPads && gPads[gActivePad].pressed[kButA];
    return a || gKeyEnterPressed || gKeyEscapePressed;
}

// Null when the level is outside the table or its progress number has no best time; callers must
// test for it. The pointer leads into the live table, so what it shows changes once
// RecordLevelResult has run.
const BestTime* BestOf(int8_t level) {
    uint32_t i = level >= 0 && level < kLevelCount ? gLevelTable[level].progress : kNoProgress;
    return i < (uint32_t)kBestTimes ? &gBestTimes[i] : nullptr;
}

// The end screens' banks, backdrop and effect frames, after the level they follow.
void LoadEndScreenScene(uint8_t world, uint8_t backdropWorld) {
    // FinishEndOfLevel and the end of eowscn set this back to 3; a new way out of these screens
    // has to do the same.
    gFieldsPerFrame = 2;
    gFogEnable = 0;
    LoadTextureBank(world >= 4 && world <= 6 ? 14 : 1);
    LoadObjectBank(70);
    // When the allocation fails the screen simply goes on without a backdrop. The fields are all
    // filled in before AddBackdrop gets it.
    Backdrop* b = static_cast<Backdrop*>(Jalloc(sizeof(Backdrop), 1, "Backdrop"));
    if (b) {
        b->r = b->g = b->b = b->a = 255;
        FindTexture(&b->texture, NameHash(WorldRow(backdropWorld)->endBitmap), 1);
        b->scaleX = b->scaleY = 1024;
        AddBackdrop(b);
    }
    EffectsLoadTextures();
    InitScreenDebris();
    SetMusicTrack(0);
    // Clears the pending bit alone and leaves the other transition flags as they were.
    gTransitionFlags &= (uint8_t)~kTransitionPending;
}

// Minutes and two-digit seconds: 125 gives 2:05. Negative times show as 0:00.
void TimeText(char* out, size_t size, int32_t seconds) {
    if (seconds < 0) seconds = 0;
    snprintf(out, size, "%d:%02d", (int)(seconds / 60), (int)(seconds % 60));
}

// ---- the end-of-level screen ----

struct Row {
    float x, y;     // its place
    float offset;   // from its place; 0 at rest
    float speed;
    int32_t delay;
    // moving stays false while the row speeds up toward its place and turns true at its first
    // bounce, after which StepRow adds no more speed. resting ends the stepping for good.
    bool moving, resting;
};
// Even entries place the pictures, odd ones drive the boxes behind the texts, so entries 2n and
// 2n+1 together make line n of the screen.
constexpr float kRowX[6] = {110, 0, 220, 210, 110, 120};
constexpr float kRowY[6] = {52, 52, 110, 118, 165, 158};
// In ticks, so the three lines set off one after another.
constexpr int32_t kRowDelay[6] = {1, 1, 15, 15, 30, 30};
Row gRows[6];
ScreenBitmap gRowPictures[3];  // clock, trophy, Gem
// Two boxes for each of the three lines, the second drawn half transparent over the first; the
// last two entries stay null.
Actor* gBoxes[8];

// Runs one tick of a row's slide. From -200 the speed grows by 0.6 a tick and the row passes its
// place on the 26th moving tick at 15.6. It is then put 4.68 back on the side it came from,
// returns at that speed on the next tick and, being under 5, rests.
void StepRow(Row* r) {
    if (r->resting) return;
    if (r->delay > 0) {
        r->delay--;
        return;
    }
    // Toward the place, faster each tick; past it, back at 0.3 of the speed until slow.
    const float dir = r->offset > 0 ? -1.0f : 1.0f;
    if (!r->moving) {
        r->speed += 0.6f;
        if (r->speed > 20.0f) r->speed = 20.0f;
    }
    float next = r->offset + dir * r->speed;
    // The sign test catches a step across the place. The test for 0 is needed as well, because a
    // row coming from the negative side can land exactly on it without a change of sign.
    if ((r->offset > 0) != (next > 0) || next == 0.0f) {
        next = 0.0f;
        if (r->speed < 5.0f) {
            r->resting = true;
        } else {
            r->speed *= 0.3f;
            r->moving = true;
            next = -dir * r->speed;
        }
    }
    r->offset = next;
}

// Turns the offsets into what is seen: an even row shifts its picture sideways, an odd row turns
// its two boxes by offset / 100 radians. At the starting 200 that would be 2.0, which is held to
// 1.5.
void PlaceRows() {
    for (int i = 0; i < 3; i++) {
        const Row& r = gRows[2 * i];
        gRowPictures[i].x = r.x + r.offset;
        gRowPictures[i].y = r.y;
    }
    for (int pair = 0; pair < 3; pair++) {
        const Row& r = gRows[2 * pair + 1];
        float angle = r.offset / 100.0f;
        if (angle < -1.64f) angle = -1.64f;
        if (angle > 1.5f) angle = 1.5f;
        for (int k = 0; k < 2; k++) {
            Actor* box = gBoxes[2 * pair + k];
            if (!box) continue;
            // These bounds lie just inside the limits above, so a box held at either limit is
            // invisible and appears only once it really turns.
            const bool shown = angle >= -1.63f && angle < 1.49f;
            box->alpha = shown ? (k ? 128 : 255) : 0;
            box->angles.y = angle;
            const int index = 2 * pair + k;
            // Both boxes of a line get the same phase and so stay together, while the lines, at 0,
            // 60 and 120, swing out of step.
            box->angles.z = 3.14f + SinWave(15.0f, (float)gEndScreenFrame, 60 * (index / 2)) / 9.0f;
        }
    }
    MenuFGTurnAll();
}

void BuildEndOfLevel() {
    EndScreen& e = gEndScreen;
    e = EndScreen{};
    // Must be read before RecordLevelResult, which may overwrite this very entry with the new
    // time.
    const BestTime* best = BestOf(gPrevLevel);
    // Without an entry the old best is the largest 16-bit value, so an ordinary completed time
    // counts as a match for it in eolscn.
    e.oldBest = best ? best->seconds : 0xFFFF;
    e.completed = (gTransitionFlags & kTransitionCompleted) != 0;
    // Call this once a visit: it moves gGemTotal into gLastGemTotal and zeroes it, so a second
    // call would leave 0 as the total to print.
    e.allGems = RecordLevelResult();
    e.gemsLeft = gPlayerStats.gems;
    e.exitCountdown = 0xFFFF;
    // In 1024ths, so the score starts at eight times its size.
    e.scoreScale = 8192;
    gFadeLevel = kFadeOut;
    gDrawDistance = 1000.0f;
    LoadEndScreenScene(gWorld, gWorld);
    StartFadeIn();
    static const char* const kPictures[3] = {"eolcl01.bmp", "trop0001.bmp", "eolgb01.bmp"};
    for (int i = 0; i < 3; i++) {
        // This x is provisional; PlaceRows below sets it again from the row's offset.
        InitScreenBitmap(&gRowPictures[i], kPictures[i], (int32_t)kRowX[2 * i] - 210, (int32_t)kRowY[2 * i], 1);
        InsertScreenBitmap(&gRowPictures[i]);
    }
    for (int i = 0; i < 8; i++) {
        const int pair = i / 2;
        // Puts the three lines' boxes at heights 60, -20 and -100.
        gBoxes[i] = pair < 3 ? MenuAddFGObj(i & 1 ? "titleboxbf.ndo" : "titleboxb.ndo", 0, 60.0f - 80.0f * pair, 400, 0.1f,
                                            0, 3.14f, 2.0f, 0.8f, 1.0f, i & 1 ? 128 : 255)
                             : nullptr;
    }
    for (int i = 0; i < 6; i++) {
        const bool fromRight = i == 1 || i == 2 || i == 5;
        gRows[i] = {kRowX[i], kRowY[i], fromRight ? 200.0f : -200.0f, 0.0f, kRowDelay[i], false, false};
    }
    // Needs the pictures, boxes and rows from above, and puts everything at its starting offset
    // before the first step.
    PlaceRows();
    StartDrawing("eolscn");
}

// Prints the texts anew each tick, with their x taken from the sliding pictures so that they
// travel along. The order is this visit's time, the best time and the gems, then the score.
void PrintEndOfLevel() {
    EndScreen& e = gEndScreen;
    char text[32];
    if (e.completed)
        TimeText(text, sizeof text, (int32_t)gLevelTime);
    else
        snprintf(text, sizeof text, "---");
    PrintText((int16_t)(gRowPictures[0].x + 30), (int16_t)(kRowY[0] - 10), -1, -1, -1, -1, 1.0f, 1.0f, 1, text, false, false);
    // Read from the live table, so a record set on this visit already shows here.
    const BestTime* best = BestOf(gPrevLevel);
    TimeText(text, sizeof text, best ? best->seconds : 0);
    PrintText((int16_t)(gRowPictures[1].x - 110), (int16_t)(kRowY[2] - 10), -1, -1, -1, -1, 1.0f, 1.0f, 1, text, false, false);
    snprintf(text, sizeof text, "%4d/%d", (int)e.gemsLeft, (int)gLastGemTotal);
    // Colours are passed as signed bytes, where -1 stands for 255. With all gems collected, red
    // and blue are 0 and green pulses around 191.
    const int8_t green = e.allGems ? (int8_t)(191 + 64 * SinWave(4.0f, (float)gEndScreenFrame, 0)) : -1;
    PrintText((int16_t)(gRowPictures[2].x + 30), (int16_t)(kRowY[4] - 10), e.allGems ? 0 : -1, green, e.allGems ? 0 : -1, -1, 1.0f,
              1.0f, 1, text, false, false);
    if (gEndScreenFrame > 60) {
        snprintf(text, sizeof text, "%6d", (int)gPlayerStats.score);
        const float s = (float)e.scoreScale / 1024.0f;
        PrintText(160, 210, -1, -1, -1, (int8_t)e.scoreAlpha, s, s, 1, text, true, false);
    }
}

// Frees the scene once the screen is dark and starts the next level. The box pointers are cleared
// together with the objects they point to.
void FinishEndOfLevel() {
    gFieldsPerFrame = 3;
    for (ScreenBitmap& b : gRowPictures) RemoveScreenBitmap(&b);
    for (Actor*& box : gBoxes) box = nullptr;
    MenuFreeFGObjs();
    freescn();
    // Gems not yet counted are paid at once, so leaving early costs nothing: with 7 left, 70
    // points are added.
    AddScore(gEndScreen.gemsLeft * 10);
    gEndScreen.gemsLeft = 0;
    gEndScreen.leaving = 0;
    gEndScreenFrame = 0;
    gPaused = 0;
    stnewlevel(gLevel);
}

// ---- the end-of-world screen ----

const char* const kWorldNames[6][kLanguages] = {
    {"ATLANTIS", "ATLANTIS", "ATLANTIS", "ATLANTIDE", "ATLANTIS", "ATL\xC1NTIDA", "ATLANTIS"},
    {"CARNIVAL", "CARNAVAL", "KARNEVAL", "CARNEVALE", "CARNAVAL", "EL GRAN CARNAVAL", "KARNEVAL"},
    {"PIRATES", "PIRATES", "PIRATEN!", "PIRATI", "PIRATEN", "LOS PIRATAS", "PIRATER"},
    {"PREHISTORIC", "PREHISTOIRE", "VORGESCHICHTLICH", "PREISTORICO", "PREHISTORISCH", "\xC9POCA PREHIST\xD3RICA",
     "F\xD6RHISTORISK"},
    {"FORTRESS OF FEAR", "MANOIR HANTE", "FESTUNG DER ANGST", "FORTE PAURA", "FORT VAN VREES", "EL TERROR", "FRUKTANS FORT"},
    {"OUT OF THIS WORLD", "HYPER-ESPACE", "ANDERE WELTEN", "VIA DAL MONDO", "BUITEN DEZE WERELD", "ESPACIO EXTERIOR",
     "UTOMJORDISK"},
};
// One text per language, picked through Lang(). Accented letters are single bytes, which matters
// for the world names, since PrintEndOfWorld prints those byte by byte.
const char* const kComplete[kLanguages] = {"COMPLETE", "ACHEVE", "ABGESCHLOSSEN", "COMPLETATO", "COMPLEET", "NIVEL COMPLETADO",
                                           "KLAR"};
const char* const kBonusOpen[kLanguages] = {"BONUS LEVEL OPEN!",   "NIVEAU BONUS OUVERT!",     "BONUS-LEVEL OFFEN!",
                                            "LIVELLO DI BONUS APERTO!", "BONUSNIVEAU OPEN!", "\xA1NIVEL EXTRA ABIERTO!",
                                            "BONUSNIV\xC5 \xD6PPEN!"};
// The German U umlaut is written in octal because the B and E after it would be read as further
// digits of a hex escape.
const char* const kMissedGems[kLanguages] = {
    "BUT YOU MISSED SOME GEMS!",      "MAIS IL TE MANQUE DES GEMS!",  "DU HAST EINIGE KARTEN \334BERSEHEN!",
    "MA HAI DIMENTICATO ALCUNI GEM!", "MAAR U HEEFT WAT GEMS GEMIST!", "\xA1PERO NO HAS RECOGIDO TODAS LAS CARTAS!",
    "MEN DU MISSADE N\xC5GRA KORT!"};

// A letter, a headline or the wave: it falls with gravity and bounces twice at half its speed.
struct Faller {
    // drop is the distance still to go in whatever direction the user gives it: PrintEndOfWorld
    // adds it to a letter's y and to the first headline's x, and subtracts it from the second's.
    float drop, speed;
    int bounces;
};
// The most letters of a world name that are animated and printed; anything beyond is cut off.
constexpr int kMaxLetters = 24;
Faller gLetters[kMaxLetters];
int gLetterCount = 0;
Faller gHeadlines[2];
Faller gWave;
Actor* gWaveModel = nullptr;
const char* gWorldName = nullptr;
Light gEndWorldLight;

// Positive speed brings the thing nearer its place. From 200 with gravity 1.3 the 18th call
// arrives at speed 23.4; the distance is then held at 0 and the speed becomes -11.7, which carries
// it away again.
void Fall(Faller* f, float gravity) {
    if (f->bounces >= 2 && f->drop == 0.0f) return;
    f->speed += gravity;
    f->drop -= f->speed;
    if (f->drop <= 0.0f) {
        f->drop = 0.0f;
        if (f->bounces < 2) {
            f->speed = -f->speed * 0.5f;
            f->bounces++;
        } else {
            f->speed = 0.0f;
        }
    }
}

// Records the result, chooses the name, sets the fallers to their starts and then loads the scene,
// with drawing stopped until all of it is in place.
void BuildEndOfWorld() {
    StopDrawing("eowscn");
    EndScreen& e = gEndScreen;
    e = EndScreen{};
    RecordLevelResult();
    // The world just finished names the screen; outside the six worlds there is no name.
    gWorldName = nullptr;
    if (gPrevWorld >= 1 && gPrevWorld <= 6)
        gWorldName = kWorldNames[gPrevWorld - 1][Lang()];
    else
        DebugPrintf("End of world %d: no such world, no name shown\n", gPrevWorld);
    gLetterCount = 0;
    // Each letter starts 10 farther off than the one before, so they arrive in reading order: the
    // first from 200, the fourth from 230. A null name leaves the count at 0.
    for (const char* c = gWorldName; c && *c && gLetterCount < kMaxLetters; c++, gLetterCount++)
        gLetters[gLetterCount] = {200.0f + 10.0f * gLetterCount, 0.0f, 0};
    gHeadlines[0] = gHeadlines[1] = {200.0f, 0.0f, 0};
    gWave = {200.0f, 0.0f, 0};
    // A negative world is turned into 0 before the cast, which would otherwise make 255 of -1. The
    // backdrop uses row 0 for any world outside 1 to 6.
    LoadEndScreenScene((uint8_t)(gPrevWorld < 0 ? 0 : gPrevWorld), (uint8_t)(gPrevWorld >= 1 && gPrevWorld <= 6 ? gPrevWorld : 0));
    MenuAddFGObj("titleboxb.ndo", 0, -38, 400, 0.1f, 0, 3.14f, 2.0f, 1.0f, 1.0f, 255);
    MenuAddFGObj("titleboxbf.ndo", 0, -38, 400, 0.1f, 0, 3.14f, 2.0f, 1.0f, 1.0f, 128);
    gWaveModel = MenuAddFGObj("newwave.ndo", 0, 60, 400, 0.1f, 0, 3.14f, 1, 1, 1, 255);
    gDrawDistance = 10000.0f;
    AddScreenLight(&gEndWorldLight, 255.0f, 130.0f, 255.0f, 1.0f, 1.0f);
    SetTint(0, 0, 0);
    StartFadeIn();
    StartDrawing("eowscn");
}

// Measures the name first and then prints it letter by letter from the x that centres it on 160; a
// name 100 wide starts at 110.
void PrintEndOfWorld() {
    if (gWorldName) {
        int32_t width = 0;
        for (int i = 0; i < gLetterCount; i++) width += CharWidth(gWorldName + i, 1.0f, gFontBig);
        int32_t x = 160 - width / 2;
        for (int i = 0; i < gLetterCount; i++) {
            const char letter[2] = {gWorldName[i], 0};
            // Once arrived, a letter swings 10 up and down around y 50, each a third of a radian
            // ahead of the one to its left, which makes a wave run through the name.
            const float y = sinf((float)gEndScreenFrame / 4.0f + (float)i / 3.0f) * 10.0f + gLetters[i].drop + 130.0f - 80.0f;
            PrintText((int16_t)x, (int16_t)y, -1, -1, -1, -1, 1.0f, 1.0f, 1, letter, false, false);
            x += CharWidth(gWorldName + i, 1.0f, gFontBig);
        }
    }
    // The first headline comes in from the right, starting at x 360, and the second from the left,
    // starting at -40.
    PrintText((int16_t)(160 + gHeadlines[0].drop), 180, -1, -1, -1, -1, 1.0f, 1.0f, 1, kComplete[Lang()], true, false);
    // An open bonus level takes the line first. Otherwise the missed gems are mentioned, except at
    // kEasy, where the line stays away.
    const char* second = IsBonusUnlocked() ? kBonusOpen[Lang()] : CurrentSlot()->difficulty != kEasy ? kMissedGems[Lang()] : nullptr;
    if (second) PrintText((int16_t)(160 - gHeadlines[1].drop), 210, -1, -1, -1, -1, 0.8f, 0.8f, 1, second, true, true);
}

}  // namespace

// Works on gPrevLevel, since gLevel has already moved on. Only a completed level changes the best
// times and the slot's masks, but the score and the files are stored in either case.
bool RecordLevelResult() {
    const int8_t level = gPrevLevel;
    const uint32_t i = level >= 0 && level < kLevelCount ? gLevelTable[level].progress : kNoProgress;
    SaveSlot* slot = CurrentSlot();
    const bool completed = (gTransitionFlags & kTransitionCompleted) != 0;
    bool allGems = false;
    // The entry holds whole seconds and the fraction is dropped: 83.7 beats 84 and is stored as
    // 83, which a later 83.2 does not beat.
    if (completed && i < (uint32_t)kBestTimes && (float)gBestTimes[i].seconds > gLevelTime) {
        gBestTimes[i].seconds = (uint16_t)(gLevelTime < 0.0f ? 0.0f : gLevelTime);
        memcpy(gBestTimes[i].initials, gPlayerInitials, 3);
    }
    // The masks have 32 bits, and shifting by 32 or more would be undefined.
    if (completed && i < 32) {
        slot->completed |= 1u << i;
        // A level without gems never counts as having all of them.
        if (gGemTotal >= 1 && gPlayerStats.gems >= (int32_t)gGemTotal) {
            slot->allGems |= 1u << i;
            allGems = true;
        }
    }
    gLastGemTotal = gGemTotal;
    gGemTotal = 0;
    slot->score = gPlayerStats.gems * 10 + gPlayerStats.score;
    // Works the score out again within the loader's limits, adds lives and initials and writes all
    // the files, so the masks and the best time have to be set before it.
    StoreSlotProgress();
    return allGems;
}

void eolscn() {
    EndScreen& e = gEndScreen;
    gScreenDepth = -760.0f;
    UpdatePauseMenu();
    if (gEndScreenFrame == 0) BuildEndOfLevel();
    // Counted after the build, so the first tick is 1 and 0 can only mean that the scene is not
    // built yet.
    const uint32_t frame = ++gEndScreenFrame;
    for (Row& r : gRows) StepRow(&r);
    PlaceRows();
    if (frame > 60) {
        // Takes off a third of what is above 1024 each tick: 8192, then 5803, and so on. Integer
        // division ends it at 1026, as a third of 2 is 0.
        e.scoreScale -= (e.scoreScale - 1024) / 3;
        e.scoreAlpha = e.scoreAlpha + 10 > 255 ? 255 : e.scoreAlpha + 10;
    }
    // One gem on each odd tick from 151 on, at 10 points a gem. With 30 gems the last is counted
    // on tick 209.
    if (frame > 150 && (frame & 1) && e.gemsLeft > 0) {
        e.gemsLeft--;
        PlaySfx(140, 100, 128, 128);
        AddScore(10);
    }
    // Starts when no gems are left to count. The next line already takes one off in the same tick,
    // so 0 is reached on the 60th tick, this one included.
    if (e.gemsLeft <= 0 && e.exitCountdown == 0xFFFF) e.exitCountdown = 60;
    if (e.exitCountdown != 0xFFFF && e.exitCountdown > 0) e.exitCountdown--;
    // Compared with the best time saved before the recording, as the table may already hold this
    // very time. Equalling it is enough for the sparkles.
    if (e.completed && gLevelTime <= (float)e.oldBest && (frame & 1))
        AddScreenDebrisRing((int32_t)gRowPictures[0].x, (int32_t)kRowY[0], 3 + (int32_t)Random(3), kDebrisSparkle);
    UpdateScreenDebris();
    PrintEndOfLevel();
    // leaving lets this happen once; the countdown stays at 0, so without it the fade would be
    // started again on every tick.
    if (!e.leaving && (Leave() || e.exitCountdown == 0)) {
        StartFadeOut();
        gPaused = 1;
        e.leaving = 1;
    }
    // The test of leaving is needed because the screen itself begins from the faded-out level.
    if (e.leaving && IsFadedOut()) FinishEndOfLevel();
}

// Runs the end-of-world screen in the same pattern as eolscn, but counts no gems. It goes on at
// any button of the active pad, at Escape or by itself at tick 501.
void eowscn() {
    EndScreen& e = gEndScreen;
    if (gEndScreenFrame == 0) BuildEndOfWorld();
    const uint32_t frame = ++gEndScreenFrame;
    UpdatePauseMenu();
    if (frame > 70 && (frame & 1))
        AddScreenDebrisRing((int32_t)(160 + 40 * SinWave(5.0f, (float)frame, 0)), 52 + (int32_t)Random(11),
                            3 + (int32_t)Random(3), kDebrisSparkle);
    UpdateScreenDebris();
    for (int i = 0; i < gLetterCount; i++) Fall(&gLetters[i], 1.3f);
    Fall(&gHeadlines[0], 1.3f);
    Fall(&gHeadlines[1], 1.3f);
    Fall(&gWave, 1.1f);
    // The wave model starts at 260 and settles at 60; it is tested because the menu may not have
    // supplied it.
    if (gWaveModel) gWaveModel->position.y = 60.0f + gWave.drop;
    PrintEndOfWorld();
    if (!e.leaving && (frame >= 501 || AnyButtonPressed(gActivePad) || gKeyEscapePressed)) {
        StartFadeOut();
        gPaused = 1;
        e.leaving = 1;
    }
    if (e.leaving && IsFadedOut()) {
        gFieldsPerFrame = 3;
        gWaveModel = nullptr;
        MenuFreeFGObjs();
        freescn();
        e.leaving = 0;
        gEndScreenFrame = 0;
        gPaused = 0;
        stnewlevel(gLevel);
    }
}

namespace {

// The last space boss's game over opens on the hand shaken where it stands, then gone.
bool SpaceBossLeadIn() {
    // Returning true keeps RunGameOver waiting. This function counts gGameOverFrame itself up to
    // 40, and that is the frame on which RunGameOver then sets up its texts for this level.
    if (gLevel != kLevelSpaceBoss2 || gGameOverFrame >= 40) return false;
    const uint32_t f = gGameOverFrame++;
    if (f == 1) {
        MenuFreeFGObjs();
        gPaused = 0;
        TriggerCameo(2);
        gHand.alpha = 100;
        // The robot rises away and holds its script while the hand goes.
        if (gNmeCount > 0) gNmeArray[0].state = 200;
    } else if (f < 20) {
        gHand.position = {(float)Random(21) - 10.0f, 240.0f + (float)Random(21), (float)Random(21) - 10.0f};
    } else if (f == 20) {
        // The hand goes up in the boss's shot, which starts where the hand was.
        gHand.alpha = 0;
        // The rotation is set to the identity, so the shot starts unturned.
        if (Projectile* shot = LaunchProjectile(15, &gHand.position, nullptr)) shot->body.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    return true;
}

}  // namespace

void RunGameOver() {
    GameOver& g = gGameOver;
    if (SpaceBossLeadIn()) return;
    // The setup runs on one exact frame: 40 after the boss's lead-in and 1 everywhere else.
    if (gGameOverFrame == (gLevel == kLevelSpaceBoss2 ? 40u : 1u)) {
        g = GameOver{};
        SetMusicTrack(30 + 4 * gWorld + (int32_t)Random(2));
        static const char* const kGame[kLanguages] = {"GAME", "GAME", "SPIEL", "PARTITA", "SPEL", "JUEGO", "SPEL"};
        static const char* const kOver[kLanguages] = {"OVER", "OVER", "ENDE", "FINITA", "VOORBIJ", "TERMINADO", "SLUT"};
        // These texts are kept by pointer and moved each tick, unlike those of the end screens,
        // which are printed again every tick.
        g.top = PrintText(160, -32, -1, -1, -1, -1, 1.0f, 1.0f, 0, kGame[Lang()], true, false);
        g.bottom = PrintText(160, 288, -1, -1, -1, -1, 1.0f, 1.0f, 0, kOver[Lang()], true, false);
        g.topY = -32.0f;
        g.bottomY = 288.0f;
        // This also writes the save files when the score enters the table, so it belongs in the
        // setup and not in the ticks.
        InsertHiScore(gPlayerStats.score);
    }
    // Comes before the code that uses the text pointers, which may no longer be valid once the
    // level has gone.
    if (g.leaving && IsFadedOut()) {
        // The level went with the fade; the texts with it.
        g = GameOver{};
        gGameOverFrame = 0;
        gPaused = 0;
        gGameState = GS_MENU;
        return;
    }
    gGameOverFrame++;
    // The upper word falls from -32 with 1.5 more speed each tick. On the 13th it would pass 104
    // at speed 19.5, so it is set to 104 and sent back at -13.65.
    g.speed += 1.5f;
    if (g.speed != 0.0f && g.topY + g.speed >= 104.0f) {
        g.topY = 104.0f;
        g.bottomY = 120.0f;
        // An arrival below 5 ends the bouncing. After that the 1.5 added each tick arrives at once
        // and is set back to 0, so the words stay still.
        g.speed = g.speed < 5.0f ? 0.0f : -g.speed * 0.7f;
    } else {
        g.topY += g.speed;
        g.bottomY -= g.speed;
    }
    if (g.top) g.top->y = (int32_t)g.topY - 12;
    if (g.bottom) g.bottom->y = (int32_t)g.bottomY - 12;
    // Presses in the first ticks are ignored. After the boss's lead-in the frame is already past
    // 20, so there a press counts at once.
    if (!g.leaving && ((gGameOverFrame >= 20 && Leave()) || gGameOverFrame >= 100)) {
        g.leaving = 1;
        RequestState(TR_TO_MENU, 1, 0);
    }
}

// Clears both pointers so that a tick of RunGameOver after the level is freed skips moving the
// texts.
void ForgetResultTexts() {
    gGameOver.top = gGameOver.bottom = nullptr;
}

void errorscn() {
    if (gErrorFrames++ == 0) {
        ClearTexts();
        FreeLevel();
        StartFadeIn();
        StartDrawing("errorscn");
        PrintText(160, 60, -1, -1, (int8_t)155, -1, 1.0f, 1.0f, 0, gErrorText, true, false);
        PrintText(160, 100, -1, -1, -1, -1, 1.0f, 1.0f, 0, "PRESS A TO CONTINUE", true, false);
    }
    // Escape does not count here, unlike in Leave().
    const bool a = gActivePad >= 0 && gActivePad < kPads && gPads[gActivePad].pressed[kButA];
    if (gErrorLeaving == 0 && (a || gKeyEnterPressed)) {
        // Any value but 0 would do: it only keeps the fade from being started again.
        gErrorLeaving = 200;
        StartFadeOut();
    }
    if (IsFadedOut()) {
        gGameState = GS_MENU;
        // Back to 0 so that the next error builds its screen anew.
        gErrorFrames = 0;
        FreeLevel();
        gErrorLeaving = 0;
    }
}

// Shows slide0001.bmp, slide0002.bmp and so on until one cannot be found or shown, then exits the
// game. A gap in the numbers therefore ends the show.
void SLIDES() {
    StopDrawing("SLIDES");
    if (gRenderMode != 0) LoadTextureBank(18);
    for (int n = 1;; n++) {
        char name[40], path[320];
        snprintf(name, sizeof name, "data\\textures\\slide%04d.bmp", n);
        if (!InstallPath(path, sizeof path, name) || !ShowScreenPicture(path, sizeof path, 0)) break;
        // The window answers and can be closed while a slide shows.
        WaitPumping(5000);
    }
    // The slides ran out: the player's quit ends the game normally.
    GameExit(kExitQuit);
}

namespace {

// The cave: the pillars the hub's parts light, and the ball carried to the next one.
int32_t gCaveLit = 0;
// 0 not carrying, 1 on the way to a point above the pillar, 2 going down into it.
int32_t gCavePhase = 0;
LoopSfx gCaveCrackle;
// The frame on which the finale began; 0 until then.
uint32_t gCaveFinaleStart = 0;

// Lowers the loop by 5 a call and stops it at the end. Once it is silent, further calls do
// nothing, so it can be called every tick.
void FadeCrackle() {
    if (gCaveCrackle.baseVolume <= 0) return;
    gCaveCrackle.baseVolume -= 5;
    if (gCaveCrackle.baseVolume <= 0) StopLoopSfx(&gCaveCrackle);
}

// A pillar the sequence needs and the level does not hold is reported once a load.
Platform* Pillar(int32_t tag) {
    Platform* p = FindPlatform(tag);
    static uint32_t sReported = 0;
    if (!p && !(sReported & 1u << (tag & 31))) {
        DebugPrintf("Cave: no pillar tagged %d\n", (int)tag);
        sReported |= 1u << (tag & 31);
    }
    if (gFrameCount == 1) sReported = 0;
    return p;
}

// Sends the seven pillars off one by one: each rises to height 30, is drawn toward the far end
// with growing speed and coasts on until it is past z 1200.
void CaveFinale() {
    if (gCaveFinaleStart == 0) {
        gCaveFinaleStart = gFrameCount;
        TriggerCameo(0);
        gCameraDistance = 150;
    }
    gSequenceCounter++;
    LockPlayerControl(2);
    const int32_t elapsed = (int32_t)(gFrameCount - gCaveFinaleStart);
    for (int32_t t = 1; t <= 7; t++) {
        Platform* p = Pillar(t);
        // Pillars start 10 ticks apart, the first at once and the seventh after 60. A missing
        // pillar is passed over.
        if (!p || elapsed < 10 * (t - 1)) continue;
        Actor& a = p->actor;
        // The turn per tick grows with the time: 0.5 radians at 100 ticks.
        a.angles.y += (float)elapsed / 200.0f;
        if (a.position.z > 1200.0f) {
            a.velocity = {0.0f, 0.0f, 0.0f};
            // The seventh starts last, so its arrival is what calls the outro.
            if (t == 7) RequestState(TR_OUTRO, 1, 1);
            continue;
        }
        // The test for no speed keeps a pillar that is already under way from going back to the
        // rise.
        if (a.position.y < 30.0f && a.velocity.x == 0.0f && a.velocity.z == 0.0f) {
            a.position.y += 1.0f;
        } else if (a.position.z < 925.0f) {
            // Off toward the far end, faster each tick.
            const Vec3 far = {0.0f, 70.0f, 925.0f};
            const Vec3 to = VecSub(far, a.position);
            const float d = VecDist(&far, &a.position);
            if (d > 0.0f) {
                a.velocity.x += 0.5f * to.x / d;
                a.velocity.y += 0.5f * to.y / d;
                a.velocity.z += 0.5f * to.z / d;
            }
            p->pathSpeed = 20.0f;
        }
        a.position.x += a.velocity.x;
        a.position.y += a.velocity.y;
        a.position.z += a.velocity.z;
        // A pillar's polygons are refreshed after every change of its position in this sequence.
        RefreshPlatformPolys(p);
    }
}

// One tick of bringing the ball to the pillar that hubProgress names. The first call only takes
// the ball over; later ones move it 7 a tick, above the pillar and then down, and the last puts it
// away and raises hubLevel.
void CarryBall(SaveSlot* slot) {
    if (gCavePhase == 0) {
        gBall.flags &= ~0x19u;
        if (gBall.col) {
            gBall.col->contactFlags = 0;
            gBall.col->contactResting[0] = 0;
        }
        if (gBall.holder == &gHand) SetHandState(HS_RELEASE_BALL);
        // Set again straight after the release, so the ball stays held by the hand until the carry
        // is over.
        gBall.holder = &gHand;
        gCavePhase = 1;
        return;
    }
    LockPlayerControl(2000);
    Platform* target = Pillar(slot->hubProgress);
    if (!target) return;
    // Bolts fly from the pillar tagged 10 on about eight ticks in ten; on the others the crackle
    // fades a little.
    if (slot->hubLevel < slot->hubProgress && Random(10) < 8) {
        if (Platform* source = Pillar(10)) {
            for (int i = 0; i < 2; i++)
                AddBolt(&gBall.position, &source->actor.position, (uint8_t)Random(256), (uint8_t)Random(256),
                        (uint8_t)Random(256), 8, 2, 0, 6.0f, 2.0f);
        }
        if (gCaveCrackle.baseVolume == 0) StartLoopSfx(&gCaveCrackle, 60, 100, &gBall.position, 128);
    } else {
        FadeCrackle();
    }
    // Over the pillar's place at a fixed height: the pillar itself may still be out of the way.
    const Vec3 goal = {target->actor.position.x, gCavePhase == 1 ? 50.0f : -30.0f, target->actor.position.z};
    const Vec3 to = VecSub(goal, gBall.position);
    const float d = VecDist(&goal, &gBall.position);
    // Moves in steps of 7 and, when no farther away than that, lands exactly, which also avoids
    // dividing by a distance of 0. The way down from 50 to -30 takes 11 steps and a landing.
    if (d > 7.0f) {
        gBall.position.x += 7.0f * to.x / d;
        gBall.position.y += 7.0f * to.y / d;
        gBall.position.z += 7.0f * to.z / d;
        return;
    }
    gBall.position = goal;
    if (gCavePhase == 1) {
        PlaySfxAt(269 + (int32_t)Random(4), &gHand.position, 100, 128);
        if (gHand.anim) PlayAnim(&gHand, 23, 0, 0, 1.0f);
        // The turn itself is done by CaveSequence, for as long as animation 23 is the current one.
        gHand.targetAngles.y = WrapAngle(gCameraYaw - (float)kPi / 2.0f);
        if (gHand.stats) gHand.stats->handState = 41;
        gHandStateHold = 1023;
        LockPlayerControl(20);
        PlaySfxAt(97, &gBall.position, 100, 128);
        ApplyPowerUp(12, 2);
        SetFade(0, 200, 0, 280);
        gBall.flags &= ~0x19u;
        gCavePhase = 2;
        return;
    }
    gCavePhase = 0;
    // One level for each carry; CaveSequence asks for carries as long as this is below
    // hubProgress.
    slot->hubLevel++;
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    if (gBall.col) gBall.col->spheres[0].radius *= 2.0f;
    gBall.position = {0.0f, -5000.0f, 300.0f};
    gBall.holder = nullptr;
    if (Platform* sunk = Pillar(slot->hubLevel)) {
        sunk->actor.position.y = -30.0f;
        RefreshPlatformPolys(sunk);
    }
    // Not 0, so CaveSequence starts no new carry while the ball is away.
    gBallAway = 2;
    gBallLeftPos = gBall.position;
    // Kept in step with hubLevel, so CaveSequence lights the new pillar from the next tick.
    gCaveLit++;
    // The carry's long lock ends here: set, not raised, so the player walks on at once.
    gPlayerControlLock = 1;
}

}  // namespace

void CaveSequence() {
    SaveSlot* slot = CurrentSlot();
    // These variables outlive a level, so each visit sets them afresh on its first frame. A carry
    // cut short by leaving starts over.
    if (gFrameCount == 1) {
        gHand.angles.y = gHand.targetAngles.y = (float)kPi;
        gSequenceCounter = 0;
        gCaveFinaleStart = 0;
        gCaveLit = slot->hubLevel;
        gCaveCrackle = LoopSfx{};
        gCavePhase = 0;
    }
    if (gHand.anim && gHand.anim->current == 23) TurnActorAngle(&gHand, 1);
    if (slot->hubLevel == kLevelHub8) {
        CaveFinale();
        return;
    }
    // Held at 0 until the finale, so that CaveFinale counts from there.
    gSequenceCounter = 0;
    // Renewed each tick so that it does not run out here.
    gPlayerStats.powerUpTimers[12] = 2;
    UpdateLoopSfx(&gCaveCrackle);
    for (int32_t t = 1; t <= gCaveLit && t <= 7; t++)
        if (Platform* p = Pillar(t))
            p->actor.alpha = (uint16_t)(gRenderMode == 0 ? 110 + 30 * SinWave(5.0f, 10.0f * (float)(t - 1), (int32_t)gFrameCount)
                                                          : 100);
    if (slot->hubLevel >= slot->hubProgress) {
        FadeCrackle();
        return;
    }
    // The carry waits until the ball is far enough along or 70 frames have passed.
    if ((gBall.position.z >= 500.0f || gFrameCount > 70) && gBallAway == 0) CarryBall(slot);
}
