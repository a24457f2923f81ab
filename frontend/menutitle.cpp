// The title page (four swaying waves, the waving hand, the quit question), the boot page that
// leads to it, and the attract page with the fly-through of the attract level.
#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/drawsync.h"
#include "core/exit.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/model.h"
#include "core/pads.h"
#include "core/progress.h"
#include "frontend/cheats.h"
#include "frontend/fgobjs.h"
#include "frontend/levelflow.h"
#include "frontend/menu.h"
#include "frontend/states.h"
#include "level/level.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/text.h"
#include "world/actorlist.h"
#include "world/actors.h"
#include "world/anim.h"

// Runs the title page from entry to exit, the boot step before it, and the attract shows that
// start when nobody plays. TitleReset and inittitlewait set the page up, TitleFirstRun and
// TitleRun drive it tick by tick, and donttitleweair keeps it moving after a choice until
// gMenuReady is set. The waves must fill the first kWaves places of gFGObjs and the hand the next
// one, because SwayWaves and Hand find them by index. While gQuitConfirm is not 0, TitleRun
// returns early, so the cursor and the idle countdown stand still.
ScreenBitmap* gTitlePicture = nullptr;
// Opacity of the quit question, 0 to 255. It outlives gQuitConfirm, so the text can fade out after
// NO.
uint32_t gQuitTextAlpha = 0;
uint32_t gFirstTitle = 1;
// Index into kAttractLevels where the next search starts; StartAttractDemo leaves it one past the
// show it started.
uint32_t gAttractIndex = 0;
int32_t gTitleIdle = 0;

namespace {
constexpr uint32_t kCheatLevelSelect = 23;
constexpr int kWaves = 4;
constexpr int kHand = 4;  // the foreground object after the waves
constexpr int32_t kAttractAfter = 600;  // ticks without input on the title (20 seconds)
constexpr int kAttractShows = 5;
const uint8_t kAttractLevels[kAttractShows] = {kLevelAtlantis1, kLevelPirates1, kLevelFear1, kLevelSpace1, kLevelFlyThrough};

// The next attract show whose level the install holds, from the current index; -1 none.
int32_t NextAttractShow() {
    // Tries each show once, wrapping round: from index 3 the order is 3, 4, 0, 1, 2.
    for (uint32_t n = 0; n < kAttractShows; n++) {
        uint32_t index = (gAttractIndex + n) % kAttractShows;
        if (gRenderMode != 0 && index == 4) continue;  // no fly-through in the software modes
        if (LevelFilePresent(kAttractLevels[index])) return (int32_t)index;
    }
    return -1;
}
bool AttractLevelPresent() { return NextAttractShow() >= 0; }

const char* const kStart[7] = {"START", "COMMENCER", "START", "INIZIO", "STARTEN", "COMENZAR", "START"};
// The octal escape is needed here: a hex escape would take the B and E that follow as further
// digits.
const char* const kPractice[7] = {"PRACTICE", "ENTRAINEMENT", "\334BEN", "PRATICA", "OEFENEN", "ENTRENAR", "\xD6VNING"};
const char* const kOptions[7] = {"OPTIONS", "OPTIONS", "OPTIONEN", "OPZIONI", "OPTIES", "OPCIONES", "ALTERNATIV"};
const char* const kTimeTrial[7] = {"TIME TRIAL", "CHRONO", "AUF ZEIT", "A TEMPO", "TIJDPROEF", "CRONO", "TIDST\xC4VLING"};
const char* const kQuitHint[7] = {"\xAE QUIT", "\xB0 QUITTER", "\xAE BEENDEN", "\xAE FINE", "\xAE VERLATEN", "\xAE ABANDONAR", "\xAE KLAR"};
const char* const kPressAnyKey[7] = {"PRESS ANY KEY",  "APPUIE SUR UNE TOUCHE",     "DR\334CKE EINE TASTE",
                                     "PREMI UN TASTO", "DRUK OP WILLEKEURIGE TOETS", "PULSA CUALQUIER BOT\xD3N",
                                     "TRYCK P\xC5 EN TANGENT"};


// Null until the list holds more than kWaves objects, so every user has to test it.
Actor* Hand() { return gFGObjCount > kHand ? gFGObjs[kHand] : nullptr; }
bool CheatIsOn(uint32_t bit) { return (gCheatMask >> bit) & 1u; }

void HandSpeed(float speed) {
    if (Actor* h = Hand(); h && h->anim) h->anim->speed = speed;
}

// A wave: its own record, not a menu object's, but listed with them.
Actor* AddWave(float x, float y, float z, float pitch, float speed) {
    // Tested before the allocation, so a full list or an absent model costs no memory. Callers
    // must accept null.
    if (gFGObjCount >= kMaxFGObjs || !MenuModelLoaded("newwave.ndo")) return nullptr;
    Actor* a = (Actor*)Jalloc(sizeof(Actor), 1, "TitA1");
    if (!a) return nullptr;
    ActorInit(a, "newwave.ndo", x, y, z, 0);
    // These angles last only until SwayWaves first runs unfrozen, as it writes all three.
    a->angles = {pitch, 0.0f, 3.14f};
    a->alpha = 100;
    SetModelRootFlag(a, 2);
    ActorAddComponents(a, kCompAnim);
    PlayAnim(a, 0, 1, 1, speed);
    gFGObjs[gFGObjCount++] = a;
    return a;
}

// gQuitConfirm is 0 with no question up, 1 with YES chosen and 2 with NO. The text is drawn
// whenever any opacity is left, so after NO it fades with neither answer highlighted.
void QuitQuestion() {
    Pad& pad = gPads[MenuPad()];
    if (gQuitConfirm) {
        HandSpeed(0.0f);
        // Clamped at 255: a fade from 0 takes 13 calls, the last going from 240 to 255.
        gQuitTextAlpha = gQuitTextAlpha + 20 > 255 ? 255 : gQuitTextAlpha + 20;
        if (pad.stickX < -10) gQuitConfirm = 1;
        if (pad.stickX > 10) gQuitConfirm = 2;
        if (pad.pressed[kButA] || gKeyEnterPressed) {
            if (gQuitConfirm == 1) {
                RequestQuit();
            } else {
                gQuitConfirm = 0;
                // The press that said NO must not also choose an item.
                pad.pressed[kButA] = pad.held[kButA] = 0;
                pad.latch[kButA] = 1;
                gKeyEnterHeld = gKeyEnterPressed = 0;
                gEnterLock = 1;
            }
        }
    } else {
        // Tested before subtracting because the value is unsigned and would wrap below 0. From 255
        // it reaches 0 in 7 calls.
        gQuitTextAlpha = gQuitTextAlpha < 40 ? 0 : gQuitTextAlpha - 40;
        HandSpeed(1.0f);
    }
    if (gQuitTextAlpha) {
        int8_t a = MenuByte((int32_t)gQuitTextAlpha);
        PrintText(160, 120, -1, -1, -1, a, 1.0f, 1.0f, 1, Lang(kMenuSure), true, true);
        bool yes = gQuitConfirm == 1, no = gQuitConfirm == 2;
        PrintText(120, 140, -1, -1, yes ? 0 : -1, a, yes ? 1.2f : 1.0f, yes ? 1.2f : 1.0f, 1, Lang(kMenuYes), true, true);
        PrintText(200, 140, -1, -1, no ? 0 : -1, a, no ? 1.2f : 1.0f, no ? 1.2f : 1.0f, 1, Lang(kMenuNo), true, true);
    }
}

void TitleItems(const MenuPage* page) {
    const char* texts[4] = {Lang(kStart), Lang(kPractice), Lang(kOptions), Lang(kTimeTrial)};
    const int16_t ys[4] = {47, 95, 145, 194};
    const float s0 = gFGSlide[0];
    const float xs[4] = {203 + gFGSlide[1], 203 - s0, 203 + gFGSlide[2], 203 + gFGSlide[2]};
    int32_t base = MenuSlideAlpha();
    for (int i = 0; i < 4; i++) {
        // Items count from 1 in page->current, so 0 highlights none of the four. An open quit
        // question also takes the highlight away.
        bool current = page->current == i + 1 && gQuitConfirm == 0;
        float scale = current ? 1.0f : 0.8f;
        // The pulse is scaled by the slide's opacity, so the current item fades with the page: a
        // pulse of 128 at a base of 100 gives 50.
        int32_t alpha = current ? MenuPulse() * base / 255 : base;
        PrintText((int16_t)xs[i], ys[i], -1, -1, -1, MenuByte(alpha), scale, scale, 1, texts[i], true, false);
    }
}

void SwayWaves() {
    if (gTitleWaveFreeze) return;
    const float speeds[kWaves] = {0.2f, 0.3f, 0.1f, 0.18f};
    // Pairs each wave with an item's spin. By falling y the waves are 2, 1, 0, 3 (95, 35, -30,
    // -90), which matches START, PRACTICE, OPTIONS, TIME TRIAL.
    const int spinOf[kWaves] = {2, 1, 0, 3};
    for (int k = 0; k < kWaves && k < gFGObjCount; k++) {
        Actor* w = gFGObjs[k];
        w->angles.x = gTitleWaveSpin[spinOf[k]];
        w->angles.y = 3.14f + 0.1f * sinf(gMenuTime * speeds[k]);
        w->angles.z = 0.1f * sinf(0.15f * gMenuTime);
    }
}
}  // namespace

bool BootPage(uint32_t*, MenuPage*) {
    // The software modes go straight to the menu state; otherwise the language state comes first.
    gGameState = gRenderMode != 0 ? GS_MENU : GS_LANGUAGE;
    // The boot scene has no title banks: the title builds its own, from the next tick.
    gMenuFrameCount = 0;
    gMenuNextPage = kPageTitle;
    gMenuPhase = kMenuPhases - 1;
    return true;
}

bool TitleReset(uint32_t*, MenuPage*) {
    gDemoMode = 0;
    InitSpriteList();
    // A title entered again from its pages keeps one pointer.
    if (gMenuPointer) RemoveScreenBitmap(gMenuPointer);
    gMenuPointer = (ScreenBitmap*)Jalloc(sizeof(ScreenBitmap), 1, "Pointer");
    if (gMenuPointer) {
        CreateScreenBitmap(gMenuPointer, "glob01.bmp", 100, 100, 0, 0);
        gMenuPointer->layer = 0;
    }
    gSlotPageInput = 1;
    // Only the first title starts silent. EaseVolumeLevels, reached through UpdatePauseMenu, then
    // raises the levels step by step.
    if (gFirstTitle) {
        gMusicLevel = gSfxLevel = 0;
        SetVolumeLevel(3, 0);
        gFirstTitle = 0;
    }
    return true;
}

bool inittitlewait(uint32_t* input, MenuPage* page) {
    MenuSlideIn();
    page->current = 1;
    gMenuFirstItem = 1;
    const uint32_t dirs[kFGMoving] = {1, 2, 0, 3};
    memcpy(gFGSlideDir, dirs, sizeof dirs);
    memset(gTitleWaveSpin, 0, sizeof gTitleWaveSpin);
    // The old objects must go before the waves are added, or the new ones would not start at index
    // 0.
    MenuFreeFGObjs();
    struct WaveRow { float x, y, z, pitch, scaleY, speed; };
    const WaveRow waves[kWaves] = {{-15, -30, 400, -0.2f, 1.0f, 1.0f}, {-15, 35, 400, -0.2f, 0.6f, 0.8f},
                                   {-15, 95, 400, 0.0f, 1.0f, 1.1f},   {-15, -90, 400, 0.0f, 1.0f, 1.1f}};
    for (const WaveRow& w : waves)
        if (Actor* a = AddWave(w.x, w.y, w.z, w.pitch, w.speed)) a->scale.y = w.scaleY;
    if (gFGObjCount != kWaves) {
        // The hand keeps its place after the waves, whatever the bank holds.
        DebugPrintf("The title has %d of its %d waves\n", gFGObjCount, kWaves);
        while (gFGObjCount < kWaves) {
            Actor* spare = (Actor*)Jalloc(sizeof(Actor), 1, "TitA1");
            if (!spare) break;
            // A spare only holds a place in the list; SwayWaves writes angles to it like to any
            // other wave.
            spare->scale = {1.0f, 1.0f, 1.0f};
            gFGObjs[gFGObjCount++] = spare;
        }
    }
    // Done before the hand is added, so only the waves are shifted.
    for (int k = 0; k < gFGObjCount; k++) gFGObjs[k]->position.x -= 40.0f;
    float handX = gRenderMode != 0 ? -1325.0f : 325.0f;
    if (Actor* hand = MenuAddFGObj("newglove.ndo", handX, 396, 550, 0, 3.5f, 0, 1, 1, 1, 255)) {
        ActorAddComponents(hand, kCompAnim);
        PlayAnim(hand, 0, 0, 0, 1.0f);
        PlayAnim(hand, 3, 0, 1, 1.0f);
        PlayAnim(hand, 2, 1, 1, 1.0f);
    }
    // Only the software modes use this picture, and the null test keeps a second entry from making
    // another while one exists.
    if (gRenderMode != 0 && !gTitlePicture) {
        gTitlePicture = (ScreenBitmap*)Jalloc(sizeof(ScreenBitmap), 1, "TitlePic");
        if (gTitlePicture) {
            CreateScreenBitmap(gTitlePicture, "swttlhi-res.bmp", 40, 126, 0, 0);
            gTitlePicture->scaleX = gTitlePicture->scaleY = 512;
            gTitlePicture->layer = 0;
        }
    }
    MenuFGEnter(kWaves);
    gMenuPointerDX = 0.0f;
    gTitleIdle = kAttractAfter;
    TitleRun(input, page);
    // Called again because a select handled inside TitleRun may have begun a slide out, and this
    // entry ignores TitleRun's result.
    MenuSlideIn();
    StartDrawing("inittitlewait");
    gPaused = 0;
    return true;
}

// The waves stay frozen through this one run, since the flag is cleared after it; SwayWaves moves
// them from the next.
bool TitleFirstRun(uint32_t* input, MenuPage* page) {
    TitleRun(input, page);
    gTitleWaveFreeze = 0;
    return true;
}

// Returns true once the page has begun to leave, either for the attract show or for a chosen item.
// The drawing at the top happens on every call, including those donttitleweair makes during the
// slide out.
bool TitleRun(uint32_t* input, MenuPage* page) {
    QuitQuestion();
    PrintText(260, (int16_t)(227 + gFGSlide[0] / 4), -1, -1, -1, -1, 1.0f, 1.0f, 1, Lang(kQuitHint), true, true);
    // Needed here for its volume easing, which runs even when no pause menu is open.
    UpdatePauseMenu();
    gPracticeMode = 0;
    // The light list is a ring closed by its head, so a head that points to itself means there is
    // no light to turn.
    TurnLight(gLights.head.next != &gLights.head ? gLights.head.next : nullptr);
    TitleItems(page);
    SwayWaves();
    if (gQuitConfirm == 0) MenuFGTurnAll();
    if (gQuitConfirm) return false;
    TitleCameraDrift();
    Actor* hand = Hand();
    // Needs animation 2 current and looping. Clearing loop keeps the interlude from being asked
    // for again before 2 loops anew.
    if (hand && hand->anim && Random(200) == 15 && hand->anim->current == 2 && hand->anim->loop) {
        hand->anim->loop = 0;
        PlayAnim(hand, 3, 0, 1, 1.0f);
        PlayAnim(hand, 2, 1, 1, 1.0f);
    }
    gMenuFirstItem = 1;
    // Left alone, the title shows the attract demo.
    if (*input != kInNone || gQuitConfirm) {
        // Any input restarts the 600 ticks. The branch below can pass only on the tick the count
        // goes from 1 to 0; after that it rests at 0 until the next input.
        gTitleIdle = kAttractAfter;
    } else if (gTitleIdle > 0 && --gTitleIdle == 0 && gMenuReady && AttractLevelPresent()) {
        gMenuNextPage = kPageAttract;
        gMenuFadeWithSlide = 1;
        MenuSlideOut();
        MenuFGLeave(kWaves);
        return true;
    }
    MenuMoveCursor(input, page);
    // Place 0 can be reached only with the level select cheat, so otherwise the cursor is pushed
    // back to the first item.
    if (page->current == 0 && !CheatIsOn(kCheatLevelSelect)) page->current = 1;
    // Gives the newly chosen item's wave about one full turn, which the next line shrinks by a
    // tenth per tick. SwayWaves has already run, so it first shows 5.65. The test for current
    // above 0 keeps the index from being -1.
    if ((*input == kInUp || *input == kInDown) && page->current > 0) gTitleWaveSpin[page->current - 1] = 6.28f;
    for (float& spin : gTitleWaveSpin) spin *= 0.9f;
    if (*input == kInSelect || *input == kInBack) {
        if (!gMenuReady) return false;
        // A pending transition makes EaseVolumeLevels fade the sound out instead of raising it.
        if (gMenuNextPage == kPageLevelSelect || gMenuNextPage == kPageTimeTrial) gTransitionFlags |= kTransitionPending;
        // Item 3, OPTIONS, slides away without the fade.
        gMenuFadeWithSlide = page->current != 3 ? 1 : 0;
        MenuSlideOut();
        MenuFGLeave(kWaves);
        if (hand && hand->anim) {
            hand->anim->loop = 0;
            PlayAnim(hand, 1, 0, 0, 0.7f);
        }
        return true;
    }
    MenuFGEnterStep(kWaves);
    return false;
}

bool donttitleweair(uint32_t* input, MenuPage* page) {
    if (!gMenuReady) {
        MenuFGLeaveStep(kWaves);
        if (gMenuNextPage == kPageLevelSelect || gMenuNextPage == kPageTimeTrial || gMenuNextPage == kPageSlots)
            gMenuFadeWithSlide = 1;
        // Keeps the page drawn while it leaves. With gMenuReady at 0 TitleRun can start no second
        // exit, so its result is dropped.
        TitleRun(input, page);
        return false;
    }
    // The slots, audio and records pages follow without drawing being stopped.
    if (gMenuNextPage != kPageSlots && gMenuNextPage != kPageAudio && gMenuNextPage != kPageRecords)
        StopDrawing("donttitleweair");
    MenuFreeFGObjs();
    gSlotPageInput = 1;
    return true;
}

// Returns true only to go back to the title when no show can run; once a show is started it
// returns false.
bool StartAttractDemo(uint32_t*, MenuPage*) {
    if (!AttractLevelPresent()) {
        DebugPrintf("No attract level in the install: the title again\n");
        gMenuNextPage = kPageTitle;
        return true;
    }
    StopDrawing("dkr");
    KillTitle();
    StopDrawing("dkr");
    gMenuFadeWithSlide = 1;
    gCurrentSlot = kScratchSlot;
    CurrentSlot()->difficulty = kNormal;
    ApplyCheat(22, false);  // every cheat off, quietly
    gCheatTextRest = 1;
    NewGameSlot();
    gDemoMode = 2;
    // The rotation skips the shows whose level the install lacks.
    int32_t show = NextAttractShow();
    if (show < 0) show = 0;
    gAttractIndex = (uint32_t)show;
    // Index 4 is the fly-through, which is no played demo, so it clears gDemoMode. The 4 here and
    // the 5 below must follow kAttractLevels if the table changes.
    if (gAttractIndex < 4) {
        stnewlevel(kAttractLevels[gAttractIndex]);
    } else {
        gDemoMode = 0;
        setflythru();
    }
    // Steps past the show just started. If 1 was due but its level is absent, show 2 runs and 3 is
    // next; after 4 comes 0.
    gAttractIndex = (gAttractIndex + 1) % 5;
    return false;
}

// Starts the fly-through: the world is reset before the level is set, then the logo and a prompt
// are laid over it.
void setflythru() {
    StopDrawing("setflythru");
    gTransitionFlags = 0;
    gTotalFrames = gFrameCount = 0;
    ResetWorld();
    gCurrentSlot = kScratchSlot;
    ScaleCarrierMotion(2.0f);
    stnewlevel(kLevelFlyThrough);
    if (ScreenBitmap* logo = (ScreenBitmap*)Jalloc(sizeof(ScreenBitmap), 1, "Logo")) {
        CreateScreenBitmap(logo, "brisko.bmp", 165, 40, 2, 0);
        logo->scaleY = 768;
    }
    if (gControllerConnected == 1) {
        // Longer prompts are printed smaller to fit: languages 1 and 5 at 0.8, and 4, the longest,
        // at 0.7.
        float s = gLanguage == 1 || gLanguage == 5 ? 0.8f : gLanguage == 4 ? 0.7f : 1.0f;
        PrintText(160, 200, -1, -1, -1, -1, s, s, 0, Lang(kPressAnyKey), true, false);
    } else {
        PrintText(160, 200, -1, -1, -1, -1, 0.6f, 1.0f, 0, "CONTROLLER IS NOT CONNECTED", true, false);
    }
    StartFadeIn();
    gFlyThrough = 1;
}
