// The options page (the music and effects sliders, the ways to the credits and the records),
// the records page with its seven sheets, and the credits roll and fly-in.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/pads.h"
#include "frontend/credits.h"
#include "frontend/fgobjs.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "render/bitmaps.h"
#include "render/text.h"
#include "world/actors.h"
#include "world/anim.h"

// Runs the options sliders, the record sheets and the credits, both as a rolling list and as lines
// flying in one at a time. The enter phases set up pictures, objects and motion, the run phases
// move and draw them and start the slide out, and the leave phases keep drawing until gMenuReady
// is set and then clean up. The pictures and the records' motion live in variables shared by the
// three phases, so the enter phase must come first. The fly-in stands apart from the pages:
// StartFlyInCredits resets it and UpdateFlyInCredits takes one step per call.
int32_t gEffectsTestDelay = 0;
int32_t gCreditsTick = 0;
// The sheet on show: -1 the high scores, 0 to 5 the best times of one world.
int32_t gRecordsSheet = -1;
// The sheet to show next. It becomes gRecordsSheet only when the text has flown out, so the change
// happens out of sight.
int32_t gRecordsTarget = -1;
// How far the text is from its resting place: 0 at rest, beyond 250 the sheet is swapped.
float gRecordsFly = 250.0f;
float gRecordsFlySpeed = 0.0f;
// Touches of the resting place since the last launch; the third one stops the text.
float gRecordsBounces = 0.0f;
int32_t gRecordsFlipWait = 0;
uint32_t gRecordsLeaving = 0;
// The row whose name is flying. It starts at 1 because row 0 supplies the first heading.
int32_t gFlyCreditRow = 1;
int16_t gFlyCreditHeading = 0;
int32_t gFlyCreditTime = 0;
float gFlyCreditX = -300.0f;
float gFlyCreditY = 300.0f;

namespace {
// One bar for ten steps of volume, which runs from 0 to 160.
constexpr int kBars = 16;
const char* const kOptionsText[7] = {"OPTIONS", "OPTIONS", "OPTIONEN", "OPZIONI", "OPTIES", "OPCIONES", "ALTERNATIV"};
// \311 is octal because the D after it would count as a digit of a hex escape.
const char* const kCreditsText[7] = {"CREDITS", "GENERIQUE", "NACHSPANN", "AUTORI", "AFTITELING", "CR\311DITOS", "MEDVERKANDE"};
const char* const kHiScoresText[7] = {"HI SCORES", "MEILLEURS SCORES", "REKORDE", "RECORD", "HOGE SCORES", "M\xC1X. PUNT", "TOPPO\xC4NG"};
const char* const kBestTimesText[7] = {"BEST TIMES", "MEILLEURS TEMPS", "BESTZEITEN", "MIGLIORI TEMPI", "BESTE TIJDEN", "MEJORES TIEMPOS", "TOPPTIDER"};
const char* const kWorldNames[6][7] = {
    {"ATLANTIS", "ATLANTIS", "ATLANTIS", "ATLANTIDE", "ATLANTIS", "ATL\xC1NTIDA", "ATLANTIS"},
    {"CARNIVAL", "CARNAVAL", "KARNEVAL", "CARNEVALE", "CARNAVAL", "EL GRAN CARNAVAL", "KARNEVAL"},
    {"PIRATES", "PIRATES", "PIRATEN!", "PIRATI", "PIRATEN", "LOS PIRATAS", "PIRATER"},
    {"PREHISTORIC", "PREHISTOIRE", "VORGESCHICHTLICH", "PREISTORICO", "PREHISTORISCH", "\xC9POCA PREHIST\xD3RICA", "F\xD6RHISTORISK"},
    {"FORTRESS OF FEAR", "MANOIR HANTE", "FESTUNG DER ANGST", "FORTE PAURA", "FORT VAN VREES", "EL TERROR", "FRUKTANS FORT"},
    {"OUT OF THIS WORLD", "HYPER-ESPACE", "ANDERE WELTEN", "VIA DAL MONDO", "BUITEN DEZE WERELD", "ESPACIO EXTERIOR", "UTOMJORDISK"},
};
// Five rows to a world, in the order in which gBestTimes holds a world's times.
const char* const kRowLabels[5][7] = {
    {"LEVEL 1", "NIVEAU 1", "LEVEL 1", "LIVELLO 1", "NIVEAU 1", "NIVEL 1", "NIV\xC5 1"},
    {"LEVEL 2", "NIVEAU 2", "LEVEL 2", "LIVELLO 2", "NIVEAU 2", "NIVEL 2", "NIV\xC5 2"},
    {"LEVEL 3", "NIVEAU 3", "LEVEL 3", "LIVELLO 3", "NIVEAU 3", "NIVEL 3", "NIV\xC5 3"},
    {"BOSS   ", "BOSS   ", "ENDGEGNER", "BOSS   ", "BAAS   ", "JEFE   ", "BOSS   "},
    {"BONUS  ", "BONUS  ", "BONUS  ", "BONUS  ", "BONUS  ", "EXTRA  ", "BONUS  "},
};

ScreenBitmap* gMusicBars[kBars];
ScreenBitmap* gEffectBars[kBars];
ScreenBitmap* gNoteSign = nullptr;
ScreenBitmap* gHornSign = nullptr;
ScreenBitmap* gArrowRight = nullptr;
ScreenBitmap* gArrowLeft = nullptr;
float gArrowAlpha[2], gArrowAlphaTarget[2];  // left, right
float gArrowScale[2], gArrowScaleTarget[2];
float gHeadingAlpha[2], gHeadingTarget[2];  // hi scores, best times
float gBoxScale = 1.0f, gBoxScaleTarget = 1.0f;
float gRecordsTextAlpha = 0.0f;

float Off(int i) { return gFGSlide[i]; }
void BackHint() { PrintText(260, (int16_t)(227 + Off(0) / 4), -1, -1, -1, -1, 1.0f, 1.0f, 1, Lang(kMenuBack), true, true); }

// Gives null when the allocation fails; the pages test the pointer before they use a picture.
ScreenBitmap* Picture(const char* name, float x, float y, uint16_t priority) {
    ScreenBitmap* b = (ScreenBitmap*)Jalloc(sizeof(ScreenBitmap), 1, "MenuPic");
    if (b) CreateScreenBitmap(b, name, (int32_t)x, (int32_t)y, priority, 0);
    return b;
}
// Takes the pointer by reference and clears it, so a second call does nothing and the pages' null
// tests hold.
void Remove(ScreenBitmap*& b) {
    if (b) RemoveScreenBitmap(b);
    b = nullptr;
}
// The glove is the fifth object, behind the four waves. If one of them could not be added, the
// count is too short and this gives null.
Actor* Hand() { return gFGObjCount > 4 ? gFGObjs[4] : nullptr; }

void Wave(float x, float y, float sx, float sy, float speed) {
    Actor* w = MenuAddFGObj("newwave.ndo", x, y, 500, 0.1f, 0, 3.14f, sx, sy, 1.0f, 255);
    if (!w) return;
    ActorAddComponents(w, kCompAnim);
    PlayAnim(w, 0, 1, 1, speed);
    w->scale.x = 1.3f;
}

// Volume 5 lights bar 0, 100 lights bars 0 to 9 and 160 all sixteen. The second test is needed
// because (4 - 5) / 10 rounds to 0, which would light bar 0 on a nearly silent setting.
bool Lit(int k, int32_t volume) { return k <= (volume - 5) / 10 && volume >= 5; }

void Item(int16_t x, int16_t y, const char* text, bool current, int32_t a) {
    // The current item is full size and pulses. The pulse is scaled by the page's fade, so it
    // fades out with the rest: a pulse of 200 at a fade of 128 gives 100.
    float s = current ? 1.0f : 0.8f;
    PrintText(x, y, -1, -1, -1, MenuByte(current ? MenuPulse() * a / 255 : a), s, s, 1, text, true, false);
}

// One credits row on the roll; y in 320 x 240 units.
void RollRow(const CreditRow* row, int32_t y, int32_t alpha) {
    // A row may have a name, a heading or neither; an empty field is not printed.
    if (row->name[0]) PrintText(55, (int16_t)y, -1, -1, -1, MenuByte(alpha), 1.0f, 1.0f, 1, row->name, false, true);
    if (row->heading[0]) PrintText(36, (int16_t)y, -1, -101, -101, MenuByte(alpha), 1.0f, 1.0f, 1, row->heading, false, true);
}
}  // namespace

bool AudioOptionsEnter(uint32_t* input, MenuPage* page) {
    MenuSlideIn();
    memset(gTitleWaveSpin, 0, sizeof gTitleWaveSpin);
    for (int k = 0; k < kBars; k++) {
        gMusicBars[k] = Picture("sliderbit.bmp", 155.0f + 6 * k, 74, 0);
        gEffectBars[k] = Picture("sliderbit.bmp", 155.0f + 6 * k, 108, 0);
        for (int which = 0; which < 2; which++) {
            ScreenBitmap* b = which ? gEffectBars[k] : gMusicBars[k];
            if (!b) continue;
            // Music bars are magenta and effect bars green.
            b->r = which ? 80 : 255, b->g = which ? 255 : 80, b->b = which ? 80 : 255;
            b->scaleX = 990;
            // Each bar is taller than the one before, from 490 up to 1390, so the row rises like a
            // ramp.
            b->scaleY = 490 + 60 * k;
            b->a = Lit(k, which ? gEffectsVolume : gMusicVolume) ? 255 : 90;
        }
    }
    // The order of adding matters: AudioOptionsRun turns objects 0 to 3 as waves, and Hand looks
    // for the glove at 4.
    Wave(-25, 18, 1.2f, 0.7f, 1.0f);
    Wave(-25, 70, 1.0f, 0.7f, 1.1f);
    Wave(-25, -125, 0.9f, 0.9f, 0.9f);
    Wave(-25, -70, 0.9f, 0.9f, 0.9f);
    if (Actor* hand = MenuAddFGObj("newglove.ndo", 340, 396, 550, 0, 3.5f, 0, 1, 1, 1, 255)) {
        ActorAddComponents(hand, kCompAnim);
        PlayAnim(hand, 0, 0, 0, 1.0f);
        PlayAnim(hand, 2, 1, 1, 1.0f);
    }
    if ((gNoteSign = Picture("note0001.bmp", 260, 70, 0))) gNoteSign->layer = 0;
    if ((gHornSign = Picture("horn0001.bmp", 270, 112, 0))) gHornSign->layer = 0;
    MenuFGEnter(4);
    const uint32_t dirs[kFGMoving] = {3, 0, 1, 2};
    // Copied after MenuFGEnter, so these directions stand whatever it sets.
    memcpy(gFGSlideDir, dirs, sizeof dirs);
    // Puts everything in its sliding position on the opening tick; the bars, made at 155, move to
    // 135 plus the slide.
    AudioOptionsRun(input, page);
    return true;
}

bool AudioOptionsStart(uint32_t*, MenuPage*) {
    // AudioOptionsRun leaves the waves' angles alone while this is set.
    gTitleWaveFreeze = 0;
    return true;
}

bool AudioOptionsRun(uint32_t* input, MenuPage* page) {
    const float t = gMenuTime;
    const int32_t a = MenuSlideAlpha();
    BackHint();
    if (!gTitleWaveFreeze) {
        // Waves and items are crossed in pairs: item 0 spins wave 1, item 1 wave 0, item 2 wave 3
        // and item 3 wave 2.
        const int spinOf[4] = {1, 0, 3, 2};
        const float yaw[4] = {0.2f, 0.3f, 0.15f, 0.19f}, roll[4] = {0.15f, 0.15f, 0.2f, 0.2f};
        for (int k = 0; k < 4 && k < gFGObjCount; k++) {
            Actor* w = gFGObjs[k];
            w->angles.x = gTitleWaveSpin[spinOf[k]];
            w->angles.y = 3.14f + 0.1f * sinf(yaw[k] * t);
            w->angles.z = 0.1f * sinf(roll[k] * t);
        }
    }
    const int32_t stick = gPads[MenuPad()].stickX;
    // Whole-number division gives the stick a dead zone: up to 29 either way changes nothing,
    // while 90 adds 3 a tick. The sum may leave the range here and is brought back to 0..160
    // before the bars are drawn.
    if (page->current == 0) gMusicVolume += stick / 30;
    if (page->current == 1) {
        gEffectsVolume += stick / 30;
        if (stick != 0) {
            // A sample sound lets the player hear the effects volume. While the stick is held it
            // plays on every sixth tick: once, then five ticks of counting down. The count stands
            // still when the stick is centred.
            if (gEffectsTestDelay == 0) {
                PlaySfx(131, 100, 128, 128);
                gEffectsTestDelay = 5;
            } else {
                gEffectsTestDelay--;
            }
        }
    }
    if (gNoteSign) gNoteSign->x = 260 + 2 * Off(2);
    if (gHornSign) gHornSign->x = 270 - Off(1);
    gMusicVolume = gMusicVolume < 0 ? 0 : gMusicVolume > 160 ? 160 : gMusicVolume;
    gEffectsVolume = gEffectsVolume < 0 ? 0 : gEffectsVolume > 160 ? 160 : gEffectsVolume;
    // Unlit bars show at half strength where alpha can be drawn; elsewhere they get 0.
    const bool dim = gRenderMode == 0 && gAlphaTextures;
    for (int k = 0; k < kBars; k++) {
        if (ScreenBitmap* b = gMusicBars[k]) {
            b->x = 135 + 6 * k + Off(2);
            b->a = (uint8_t)(Lit(k, gMusicVolume) ? a : dim ? a / 2 : 0);
        }
        if (ScreenBitmap* b = gEffectBars[k]) {
            b->x = 135 + 6 * k - 2 * Off(1);
            b->a = (uint8_t)(Lit(k, gEffectsVolume) ? a : dim ? a / 2 : 0);
        }
    }
    UpdatePauseMenu();
    MenuFGTurnAll();
    if (gHornSign) gHornSign->a = (uint8_t)(page->current == 1 ? MenuPulse() * a / 255 : a);
    if (gNoteSign) gNoteSign->a = (uint8_t)(page->current == 0 ? MenuPulse() * a / 255 : a);
    Item((int16_t)(175 + Off(0)), 167, Lang(kCreditsText), page->current == 2, a);
    Item(175, (int16_t)(203 + Off(1)), Lang(kHiScoresText), page->current == 3, a);
    PrintText(160, 30, -1, -1, -1, MenuByte(a), 0.8f, 0.8f, 1, Lang(kOptionsText), true, false);
    TitleCameraDrift();
    MenuMoveCursor(input, page);
    if ((*input == kInUp || *input == kInDown) && page->current >= 0 && page->current < 4) gTitleWaveSpin[page->current] = 6.28f;
    for (float& spin : gTitleWaveSpin) spin *= 0.9f;
    // Select leaves only from the credits and high-score items; on the two sliders it does
    // nothing.
    bool leave = *input == kInBack || (*input == kInSelect && (page->current == 2 || page->current == 3));
    // AudioOptionsLeave calls this method only while gMenuReady is clear, so the leaving cannot be
    // started twice.
    if (leave && gMenuReady) {
        MenuSlideOut();
        MenuFGLeave(4);
        if (Actor* hand = Hand(); hand && hand->anim) {
            // The idle animation loops; the loop is ended before the leaving one is played.
            hand->anim->loop = 0;
            PlayAnim(hand, 1, 0, 0, 0.7f);
        }
        return true;
    }
    MenuFGEnterStep(4);
    return false;
}

bool AudioOptionsLeave(uint32_t* input, MenuPage* page) {
    // The pictures must outlive the slide, since AudioOptionsRun still moves and draws them.
    if (!gMenuReady) {
        AudioOptionsRun(input, page);
        MenuFGLeaveStep(4);
        return false;
    }
    MenuFreeFGObjs();
    for (int k = 0; k < kBars; k++) {
        Remove(gMusicBars[k]);
        Remove(gEffectBars[k]);
    }
    Remove(gNoteSign);
    Remove(gHornSign);
    return true;
}

bool RecordsEnter(uint32_t* input, MenuPage* page) {
    gHeadingAlpha[0] = gHeadingTarget[0] = 255.0f;
    gHeadingAlpha[1] = gHeadingTarget[1] = 0.0f;
    gArrowAlphaTarget[0] = 0.0f;
    gArrowAlphaTarget[1] = 255.0f;
    // The left arrow starts hidden, because nothing comes before the high scores.
    gArrowAlpha[0] = 0.0f;
    gArrowAlpha[1] = 255.0f;
    gArrowScale[0] = gArrowScale[1] = gArrowScaleTarget[0] = gArrowScaleTarget[1] = 1024.0f;
    gRecordsBounces = 0.0f;
    gRecordsFlySpeed = 0.0f;
    // Outside render mode 0 the boxes stay out at the side; RecordsRun moves them only in that
    // mode.
    float boxX = gRenderMode != 0 ? -1000.0f : 0.0f;
    MenuAddFGObj("titleboxb.ndo", boxX, -48, 400, 0.1f, 0, 3.14f, 1.6f, 3.5f, 1.0f, 255);
    MenuAddFGObj("titleboxbf.ndo", boxX, -48, 400, 0.1f, 0, 3.14f, 1.6f, 3.5f, 1.0f, 100);
    gArrowRight = Picture("arrow.bmp", 205, 210, 4);
    gArrowLeft = Picture("arrowrev.bmp", 125, 210, 4);
    if (gArrowLeft) gArrowLeft->a = 0;
    gRecordsTextAlpha = 0.0f;
    // Both are set, since RecordsRun copies the target into the sheet once the text is out.
    gRecordsSheet = gRecordsTarget = -1;
    gBoxScale = gBoxScaleTarget = 1.0f;
    gRecordsFlipWait = 0;
    MenuSlideIn();
    MenuFGEnter(2);
    gRecordsLeaving = 0;
    // The text starts away from its place with no speed and falls in. Exactly 250 does not yet
    // count as out, so no swap takes place.
    gRecordsFly = 250.0f;
    RecordsRun(input, page);
    return true;
}

void DrawWorldTimes(const char* name, int32_t first) {
    const float f = gRecordsFly;
    PrintText((int16_t)(40 - f), 60, -1, -1, -128, -1, 0.7f, 0.7f, 1, name, false, false);
    for (int r = 0; r < 5; r++) {
        // Rows without a place in the table are skipped, not read.
        int32_t index = first + r;
        if (index < 0 || index >= kBestTimes) continue;
        const BestTime& best = gBestTimes[index];
        // Even rows come in from the right and odd ones from the left.
        const float side = r % 2 == 0 ? f : -f;
        const int16_t y = (int16_t)(80 + 20 * r);
        char text[32];
        snprintf(text, sizeof text, "%6s", Lang(kRowLabels[r]));
        PrintText((int16_t)(55 + side), y, -1, -101, -101, -1, 1.0f, 1.0f, 1, text, false, true);
        // The stored initials have no closing zero, so they are copied into a string that has one.
        char initials[4] = {best.initials[0], best.initials[1], best.initials[2], 0};
        snprintf(text, sizeof text, "%3s", initials);
        PrintText((int16_t)(170 + side), y, -1, -101, -101, -1, 1.0f, 1.0f, 1, text, false, true);
        // Minutes and two-digit seconds: 125 prints as 2:05.
        snprintf(text, sizeof text, "%i:%02i", best.seconds / 60, best.seconds % 60);
        PrintText((int16_t)(235 + side), y, -1, -101, -101, -1, 1.0f, 1.0f, 1, text, false, true);
    }
}

bool RecordsRun(uint32_t* input, MenuPage* page) {
    const int32_t a = MenuSlideAlpha();
    BackHint();
    // No arrow points past the ends, -1 on the left and 5 on the right.
    gArrowAlphaTarget[0] = gRecordsSheet == -1 ? 0.0f : 255.0f;
    gArrowAlphaTarget[1] = gRecordsSheet == 5 ? 0.0f : 255.0f;
    for (int i = 0; i < 2; i++) {
        gArrowAlpha[i] += (gArrowAlphaTarget[i] - gArrowAlpha[i]) / 6.0f;
        // Steps of a sixth of the gap get ever smaller, so the last bit is jumped.
        if (fabsf(gArrowAlphaTarget[i] - gArrowAlpha[i]) < 6.0f) gArrowAlpha[i] = gArrowAlphaTarget[i];
        gArrowScaleTarget[i] = 1024.0f;
    }
    MenuFGEnterStep(2);
    for (int i = 0; i < 2 && i < gFGObjCount && gRenderMode == 0; i++) {
        Actor* box = gFGObjs[i];
        box->position.x = 0.0f;
        box->position.y = -48.0f;
        box->angles = {0.0f, 0.0f, 3.14f + 0.05f * sinf(gMenuTime / 7.0f)};
        box->alpha = (uint16_t)((i == 0 ? a : a / 2) * 100 / 255);
    }
    gBoxScale += (gBoxScaleTarget - gBoxScale) / 3.0f;
    for (int i = 0; i < 2 && i < gFGObjCount; i++) {
        gFGObjs[i]->scale.x = 1.6f * gBoxScale;
        gFGObjs[i]->scale.y = 3.5f * gBoxScale;
    }
    const int32_t stick = gPads[MenuPad()].stickX;
    if (gMenuInputOn && (stick > 20 || stick < -20)) {
        bool left = stick < 0;
        bool can = left ? gRecordsSheet > -1 : gRecordsSheet < 5;
        if (can) {
            if (gMenuPointer) gMenuPointer->x = left ? 110.0f : 210.0f;
            gArrowScaleTarget[left ? 0 : 1] = 600.0f;
            // A held stick turns one sheet per 40 ticks. The wait also keeps a new turn from
            // starting while gRecordsSheet still holds the old sheet.
            if (gRecordsFlipWait == 0) {
                gBoxScaleTarget = 1.2f;
                gRecordsTarget = gRecordsSheet + (left ? -1 : 1);
                PlaySfx(212, 100, 128, 128);
                gRecordsFlipWait = 40;
                // Throws the text outward. From rest it is at 53, 105, 156, 206 and then 255,
                // where the sheet changes, and it comes back at 0.4 of its speed. The bounce count
                // must go to 0 as well, or the test for rest below would stop the text at once.
                gRecordsFlySpeed = 53.0f;
                gRecordsBounces = 0.0f;
                gRecordsTextAlpha = 0.0f;
            }
        }
    }
    // The box swells briefly on a turn. Moving a third of the way to 1.2 each tick, it is at
    // 1.067, 1.111 and 1.141, and then heads back to 1. The limit has to lie below 1.2, which the
    // easing only approaches.
    if (gBoxScale > 1.14f) gBoxScaleTarget = 1.0f;
    gRecordsFly += gRecordsFlySpeed;
    if (gRecordsFly < 0.0f) {
        // Below 0 the text has passed its place: it rebounds with a fifth of its speed.
        gRecordsFlySpeed = -0.2f * gRecordsFlySpeed;
        gRecordsBounces += 1.0f;
    }
    if (gRecordsBounces > 2.0f) gRecordsFlySpeed = gRecordsFly = 0.0f;
    // When the page is leaving, the text just flies on out; turning it round here would bring it
    // back into view.
    if (!gRecordsLeaving && gRecordsFly > 250.0f) {
        gRecordsSheet = gRecordsTarget;
        gRecordsFlySpeed = -0.4f * gRecordsFlySpeed;
    }
    if (gRecordsFly < 0.0f) gRecordsFly = 0.0f;
    // A steady pull back towards the resting place, which ends once the text has settled.
    if (gRecordsBounces <= 2.0f) gRecordsFlySpeed -= 1.0f;
    for (int i = 0; i < 2; i++) gArrowScale[i] += (gArrowScaleTarget[i] - gArrowScale[i]) / 3.0f;
    if (gArrowRight) {
        gArrowRight->x = 205 + Off(0);
        gArrowRight->a = (uint8_t)gArrowAlpha[1];
        gArrowRight->scaleX = gArrowRight->scaleY = (int32_t)gArrowScale[1];
    }
    if (gArrowLeft) {
        gArrowLeft->x = 125 - Off(0);
        gArrowLeft->a = (uint8_t)gArrowAlpha[0];
        gArrowLeft->scaleX = gArrowLeft->scaleY = (int32_t)gArrowScale[0];
    }
    if (gRecordsTextAlpha < 255.0f) gRecordsTextAlpha = fminf(255.0f, gRecordsTextAlpha + (255.0f - gRecordsTextAlpha) / 3.0f);
    if (gRecordsFlipWait) gRecordsFlipWait--;
    MenuFGTurnAll();
    bool scores = gRecordsSheet == -1;
    gHeadingTarget[0] = scores ? 255.0f : 0.0f;
    gHeadingTarget[1] = scores ? 0.0f : 255.0f;
    // Both headings are printed at the same spot and cross-fade by a fifth of the gap a tick.
    // Without alpha they switch at once.
    for (int i = 0; i < 2; i++)
        gHeadingAlpha[i] = gRenderMode == 0 && gAlphaTextures ? gHeadingAlpha[i] + (gHeadingTarget[i] - gHeadingAlpha[i]) / 5.0f
                                                               : gHeadingTarget[i];
    const int16_t hy = (int16_t)(30 - Off(0) / 4);
    PrintText(160, hy, -1, -1, -1, MenuByte((int32_t)gHeadingAlpha[0]), 1.0f, 1.0f, 1, Lang(kHiScoresText), true, false);
    PrintText(160, hy, -1, -1, -1, MenuByte((int32_t)gHeadingAlpha[1]), 1.0f, 1.0f, 1, Lang(kBestTimesText), true, false);
    if (gRecordsSheet >= 0 && gRecordsSheet < 6) {
        // Five times to a world: sheet 2 shows entries 10 to 14.
        DrawWorldTimes(Lang(kWorldNames[gRecordsSheet]), 5 * gRecordsSheet);
    } else {
        for (int k = 0; k < kHiScores; k++) {
            char initials[4] = {gHiScores[k].initials[0], gHiScores[k].initials[1], gHiScores[k].initials[2], 0};
            char score[16];
            snprintf(score, sizeof score, "%lu", (unsigned long)(uint32_t)gHiScores[k].score);
            const int16_t y = (int16_t)(80 + 20 * k);
            PrintText((int16_t)(120 - gRecordsFly), y, -1, -101, -101, -1, 1.0f, 1.0f, 1, initials, true, true);
            PrintText((int16_t)(200 + gRecordsFly), y, -1, -101, -101, -1, 1.0f, 1.0f, 1, score, true, true);
        }
    }
    MenuMoveCursor(input, page);
    if (*input == kInBack && gMenuReady) {
        MenuSlideOut();
        // The same throw as for a turn, but with gRecordsLeaving set the text does not come back.
        gRecordsFlySpeed = 53.0f;
        gRecordsBounces = 0.0f;
        gRecordsTextAlpha = 0.0f;
        MenuFGLeave(2);
        gRecordsLeaving = 1;
        gMenuNextPage = kPageAudio;
        return true;
    }
    return false;
}

bool RecordsLeave(uint32_t* input, MenuPage* page) {
    if (!gMenuReady) {
        MenuFGLeaveStep(2);
        RecordsRun(input, page);
        return false;
    }
    Remove(gArrowRight);
    Remove(gArrowLeft);
    MenuFreeFGObjs();
    return true;
}

bool CreditsEnter(uint32_t*, MenuPage*) {
    gCreditsTick = 0;
    // The roll has its own frame pace; CreditsLeave puts it back to 2.
    gFieldsPerFrame = 3;
    gMenuInputOn = 1;
    MenuSlideIn();
    // Roll takes the panels' alpha as the opacity of its rows, so it starts in full view.
    gMenuPanels.alpha = 255;
    return true;
}

namespace {
// The roll at this tick; true once the last row has gone off the top.
bool Roll(bool endTest) {
    for (int i = 0; i <= kCreditRows && !IsCreditEnd(&gCredits[i]); i++) {
        // Rows are 20 units apart and climb one unit a tick. Row 10 appears at tick 201, at 259,
        // and is gone at tick 480, at -20.
        int32_t y = 20 * i - gCreditsTick + 260;
        if (y > -20 && y < 260) RollRow(&gCredits[i], y, gMenuPanels.alpha);
        // Ends the roll when the row just before the closing one has passed the top.
        if (endTest && y <= -20 && i >= 1 && IsCreditEnd(&gCredits[i + 1])) return true;
    }
    return false;
}
}  // namespace

bool CreditsRun(uint32_t* input, MenuPage* page) {
    // Eases the pointer out past the left edge, a quarter of the remaining way a tick.
    if (gMenuPointer) gMenuPointer->x += (-32.0f - gMenuPointer->x) / 4.0f;
    gCreditsTick++;
    // A roll that has run out goes on to the title, while select or back returns to the options
    // page.
    if (Roll(true)) {
        gMenuNextPage = kPageTitle;
        MenuSlideOut();
        return true;
    }
    TitleCameraDrift();
    MenuMoveCursor(input, page);
    if ((*input == kInSelect || *input == kInBack) && gMenuReady) {
        MenuSlideOut();
        gMenuNextPage = kPageAudio;
        return true;
    }
    return false;
}

bool CreditsLeave(uint32_t*, MenuPage*) {
    // The count goes on here because this phase calls Roll directly, not CreditsRun; the rows keep
    // climbing while the page slides out.
    gCreditsTick++;
    if (!gMenuReady) {
        Roll(false);
        return false;
    }
    gFieldsPerFrame = 2;
    return true;
}

void StartFlyInCredits() {
    gFlyCreditRow = 1;
    gFlyCreditTime = 0;
    gFlyCreditX = -300.0f;
    gFlyCreditY = 300.0f;
    gFlyCreditHeading = 0;
}

TextItem* UpdateFlyInCredits() {
    // The closing row ends the list: the fly-in stays on the last pair rather than run past it.
    auto last = [] { return gFlyCreditRow >= kCreditRows || IsCreditEnd(&gCredits[gFlyCreditRow + 1]); };
    if (gFlyCreditX >= 500.0f && !last()) {
        gFlyCreditRow++;
        gFlyCreditTime = 0;
        gFlyCreditX = -300.0f;
        gFlyCreditY = 300.0f;
        const CreditRow& row = gCredits[gFlyCreditRow];
        // A row without a name is a heading: it is remembered, and the row after it gives the
        // first name to fly under it. A row with neither text makes a pass with nothing on screen.
        if (!row.name[0]) {
            gFlyCreditHeading = (int16_t)gFlyCreditRow;
            if (row.heading[0] && !last()) gFlyCreditRow++;
        }
    }
    float& X = gFlyCreditX;
    float& Y = gFlyCreditY;
    // X runs from -300 to 0, waits there for 50 ticks and then speeds away to 500. On the way in
    // it loses a third each tick and is set to 0 on the fifteenth. Y changes by the opposite
    // amount, from 300 down to about 0.
    if (X >= -1.0f) {
        gFlyCreditTime++;
        if (gFlyCreditTime > 50) {
            // A third of X would be nothing at X = 0, so the start is made in steps of 1; from 2
            // on it grows by a third each tick. Y now grows along with X.
            if (X / 2.0f >= 1.0f) {
                Y += X / 3.0f;
                X += X / 3.0f;
            } else {
                Y += 1.0f;
                X += 1.0f;
            }
        }
    } else {
        Y += X / 3.0f;
        X -= X / 3.0f;
        if (X >= -1.0f) X = 0.0f;
    }
    // The name fades twice as fast as the heading: at X = -100 the heading has 155 and the name
    // 55.
    int32_t a1 = (int32_t)fmaxf(0.0f, 255.0f - fabsf(X));
    int32_t a2 = (int32_t)fmaxf(0.0f, 255.0f - fabsf(2.0f * X));
    const CreditRow& heading = gCredits[gFlyCreditHeading];
    const CreditRow& next = gCredits[gFlyCreditRow + 1 <= kCreditRows ? gFlyCreditRow + 1 : kCreditRows];
    bool settled = gFlyCreditTime > 50;
    // The heading slides in with the first name under it and out with the last, when the next row
    // has no name. For the names in between it stands still at full strength.
    bool moving = (gFlyCreditRow - 1 == gFlyCreditHeading && !settled) || (!next.name[0] && settled);
    if (moving)
        PrintText((int16_t)(160 + X), 180, -1, -1, 0, MenuByte(a1), 1.0f, 1.0f, 1, heading.heading, true, true);
    else
        PrintText(160, 180, -1, -1, 0, -1, 1.0f, 1.0f, 1, heading.heading, true, true);
    return PrintText(160, (int16_t)(200 + (int32_t)Y / 3), -1, -1, -1, MenuByte(a2), 1.0f, 1.0f, 1, gCredits[gFlyCreditRow].name, true, true);
}
