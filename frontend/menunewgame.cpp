// The pages that turn a choice of slot into a game: the name entry, the difficulty, the new
// game itself, the continue and the level-select starts.
#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/drawsync.h"
#include "frontend/video.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/progress.h"
#include "frontend/fgobjs.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "level/level.h"
#include "platform/plat_keys.h"
#include "platform/plat_window.h"
#include "render/text.h"
#include "world/actors.h"
#include "world/anim.h"

// Turns a typed name and a chosen difficulty into a running game, and starts a continue or level
// select once the menu has gone. A page's enter phase builds its objects and runs the page once,
// the run phase draws and reads input until it begins the slide out, and the leave phase keeps
// running it until gMenuReady is set, then frees the objects. gNameEntry carries the letters to
// StartNewGame or to the best times, and gDifficultyChosen tells DifficultyLeave whether to start
// a game or just go back.
char gNameEntry[4];
// Set once Enter is taken. NameEntryLeave goes on calling NameEntryRun, and without this a second
// Enter would start the slide out again.
uint32_t gNameDone = 0;
uint32_t gDifficultyChosen = 0;
int32_t gBonusNoteAlpha = 0;

namespace {
// Capital letters and digits have the same number as characters and as Windows virtual keys, so
// one table serves both to ask for keys and to give the text typed. kNameKeys must match its
// length: 26 + 10 = 36.
constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
constexpr int kNameKeys = 36;
// A new game begins with the castle's story, which hands over to the first part of the hub.
constexpr uint8_t kFirstLevel = kLevelIntro;

// The seven entries run English, French, German, Italian, Dutch, Spanish, Swedish. DifficultyRun
// counts on Dutch being 4 and Spanish 5.
const char* const kEnterName[7] = {"ENTER YOUR NAME", "ECRIS TON NOM", "DEIN NAME?", "INSERISCI IL TUO NOME",
                                   "VOER UW NAAM IN", "INTRODUCE TU NOMBRE", "SKRIV DITT NAMN"};
const char* const kNewBest[7] = {"NEW BEST TIME!", "NOUVEAU SCORE!", "NEUE BESTZEIT!", "NUOVO MIGLIOR TEMPO!",
                                 "NIEUWE BESTE TIJD!", "\xA1NUEVO MEJOR TIEMPO!", "NY TOPPTID!"};
const char* const kSelectDifficulty[7] = {"SELECT DIFFICULTY", "CHOIX DIFFICULTE", "SCHWIERIGKEITSGRAD", "SELEZIONA LA DIFFICOLT\xC0",
                                          "MOEILIJKHEIDSGRAAD SELECTEREN", "SELECCI\xD3N NIVEL DE DIFICULTAD", "V\xC4LJ SV\xC5RIGHET"};
// \301 is octal on purpose: a hex escape would take the C after it as one more digit.
const char* const kEasyText[7] = {"EASY", "FACILE", "EINFACH", "FACILE", "MAKKELIJK", "F\301CIL", "L\xC4TT"};
const char* const kNormalText[7] = {"NORMAL", "NORMAL", "NORMAL", "NORMALE", "NORMAAL", "NORMAL", "NORMAL"};
const char* const kBonusClosed[7] = {"BONUS LEVELS CLOSED", "FIN NIVEAUX BONUS", "BONUSLEVELS GESCHLOSSEN", "LIVELLI DI BONUS CHIUSI",
                                     "BONUSNIVEAUS GESLOTEN", "NIVEL EXTRA CERRADO", "BONUSNIV\305ER ST\xC4NGDA"};

// Key states of the previous call. A key types only when it goes from up to down, so holding it
// does not repeat.
uint8_t gLetterHeld[kNameKeys];
uint8_t gBackspaceHeld = 0;

bool KeyIsDown(int vk) { return (PlatGetAsyncKeyState(vk) & 0x8000) != 0; }
bool TrialSlot() { return CurrentSlot()->difficulty == kTimeTrial; }
void BackHint() {
    // The hint moves by a quarter of the slide: an offset of 110 puts it at 254, below the 240
    // units of the screen.
    PrintText(260, (int16_t)(227 + gFGSlide[0] / 4), -1, -1, -1, -1, 1.0f, 1.0f, 1, Lang(kMenuBack), true, true);
}

void TypeLetters() {
    int typed = (int)strlen(gNameEntry);
    bool backspace = KeyIsDown(VK_BACK);
    if (backspace && !gBackspaceHeld && gMenuReady && gMenuInputOn && typed > 0) {
        // The count drops along with the letter, so a key pressed in the same tick lands in the
        // place just freed.
        gNameEntry[--typed] = 0;
        PlaySfx(217, 100, 128, 128);
    }
    gBackspaceHeld = backspace ? 1 : 0;
    int first = -1;
    for (int i = 0; i < kNameKeys; i++) {
        bool down = KeyIsDown(kNameLetters[i]);
        // One letter is taken per call, the first in table order. With A and B pressed in the same
        // tick only A is typed; B is marked held as well and must be released before it can type.
        if (down && !gLetterHeld[i] && first < 0) first = i;
        gLetterHeld[i] = down ? 1 : 0;
    }
    // Three letters at most, which leaves the fourth byte for the closing zero.
    if (first >= 0 && typed < 3) {
        gNameEntry[typed] = kNameLetters[first];
        gNameEntry[typed + 1] = 0;
        PlaySfx(216, 100, 128, 128);
    }
}
}  // namespace

bool NameEntryEnter(uint32_t* input, MenuPage* page) {
    gSlotPageInput = 1;
    MenuSlideIn();
    gNameDone = 0;
    MenuAddFGObj("titleboxb.ndo", 0, -38, 400, 0.1f, 0, 3.14f, 2.0f, 3.8f, 1.0f, 255);
    MenuAddFGObj("titleboxbf.ndo", 0, -38, 400, 0.1f, 0, 3.14f, 2.0f, 3.8f, 1.0f, 100);
    MenuFGEnter(2);
    memset(gNameEntry, 0, sizeof gNameEntry);
    // Keys already down when the page opens do not type.
    for (int i = 0; i < kNameKeys; i++) gLetterHeld[i] = KeyIsDown(kNameLetters[i]) ? 1 : 0;
    gBackspaceHeld = KeyIsDown(VK_BACK) ? 1 : 0;
    StartDrawing("initnamescr");
    // Draws the page on its opening tick. It has to follow the clearing of the name and the key
    // snapshot, because it already calls TypeLetters.
    NameEntryRun(input, page);
    gMenuPointerDX = 0.0f;
    if (gMenuPointer) gMenuPointer->x = -32.0f;
    return true;
}

bool NameEntryRun(uint32_t* input, MenuPage*) {
    MenuFGEnterStep(2);
    if (!TrialSlot()) BackHint();
    UpdatePauseMenu();
    if (gMenuPointer) gMenuPointer->x = -32.0f;
    int32_t a = MenuSlideAlpha();
    for (int i = 0; i < 2 && i < gFGObjCount; i++) {
        Actor* box = gFGObjs[i];
        if (gRenderMode == 0) {
            box->position.x = 0.0f;
            box->position.y = -38.0f;
            box->angles = {0.0f, 0.0f, 3.14f + 0.05f * sinf(gMenuTime / 7.0f)};
            // The two boxes never get fully opaque: with the fade at 255 the first has 100 and the
            // second 127 * 100 / 255 = 49.
            box->alpha = (uint16_t)((i == 0 ? a : a / 2) * 100 / 255);
        } else {
            // The other render modes do not show the boxes; they are put far out to the side.
            box->position.x = 10000.0f;
        }
    }
    MenuFGTurnAll();
    int typed = (int)strlen(gNameEntry);
    int16_t off = (int16_t)gFGSlide[0];
    // Three places 24 units apart: typed letters, then a pulsing dash where the next one goes,
    // then plain dashes. With three letters typed no dash is left.
    for (int i = 0; i < 3; i++) {
        int16_t x = (int16_t)(124 + 24 * i);
        if (i < typed) {
            char letter[2] = {gNameEntry[i], 0};
            PrintText(x, (int16_t)(100 + off), -1, -1, -1, -1, 1.0f, 1.0f, 1, letter, false, false);
        } else if (i == typed) {
            int32_t alpha = (int32_t)(159.0f + 96.0f * SinWave(5.0f, (float)gFrameCount, 0));
            float sy = gFrameCount % 2 == 0 ? 1.5f : 1.0f;
            PrintText(x, (int16_t)(116 + off), -1, -1, -1, MenuByte(alpha), 1.0f, sy, 1, "-", false, false);
        } else {
            PrintText(x, (int16_t)(116 + off), -1, -1, -1, -1, 1.0f, 1.0f, 1, "-", false, false);
        }
    }
    PrintText(160, (int16_t)(30 - gFGSlide[1] / 2), -1, -1, 55, -1, 0.8f, 0.8f, 1,
              TrialSlot() ? Lang(kNewBest) : Lang(kEnterName), true, false);
    TypeLetters();
    // Enter is accepted with fewer than three letters, even with none.
    if (gKeyEnterPressed && gMenuInputOn && !gNameDone) {
        PlaySfx(216, 100, 128, 128);
        MenuSlideOut();
        gMenuNextPage = kPageDifficulty;
        MenuFGLeave(2);
        gNameDone = 1;
        return true;
    }
    // Testing the pending page does for back what gNameDone does for Enter: the calls made while
    // the page slides out do not start the leaving again.
    if (*input == kInBack && gMenuNextPage != kPageSlots) {
        PlaySfx(217, 100, 128, 128);
        gMenuNextPage = kPageSlots;
        MenuSlideOut();
        MenuFGLeave(2);
        return true;
    }
    return false;
}

bool NameEntryLeave(uint32_t* input, MenuPage* page) {
    if (!gMenuReady) {
        MenuFGLeaveStep(2);
        NameEntryRun(input, page);
        return false;
    }
    MenuFreeFGObjs();
    if (TrialSlot()) {
        // The level is checked before it indexes the table. One outside it gets kNoProgress, and
        // the test against kBestTimes below decides whether there is a place to write to.
        uint32_t progress = gPrevLevel >= 0 && gPrevLevel < kLevelCount ? gLevelTable[gPrevLevel].progress : kNoProgress;
        if (progress < (uint32_t)kBestTimes) {
            // Just three bytes, with no closing zero; the records page adds its own when it prints
            // them. A shorter name leaves zeros in the rest, since the entry was cleared on
            // opening.
            memcpy(gBestTimes[progress].initials, gNameEntry, 3);
            SaveAll();
        } else {
            DebugPrintf("Best time of level %d has no place: initials not kept\n", gPrevLevel);
        }
        SettleBlack();
        CheatStart(GS_TIME_TRIAL);
    }
    return true;
}

bool DifficultyEnter(uint32_t* input, MenuPage* page) {
    gMenuInputOn = 0;
    MenuSlideIn();
    memset(gTitleWaveSpin, 0, sizeof gTitleWaveSpin);
    const float ys[2] = {-30.0f, 25.0f}, speeds[2] = {1.0f, 0.9f};
    for (int i = 0; i < 2; i++) {
        Actor* w = MenuAddFGObj("newwave.ndo", 0, ys[i], 400, 0.1f, 0, 3.14f, 1, 1, 1, 255);
        if (!w) continue;
        SetModelRootFlag(w, 2);
        ActorAddComponents(w, kCompAnim);
        PlayAnim(w, 0, 1, 1, speeds[i]);
    }
    // The cursor starts on item 1, normal.
    page->current = 1;
    gDifficultyChosen = 0;
    MenuFGEnter(2);
    const uint32_t dirs[kFGMoving] = {1, 3, 0, 2};
    memcpy(gFGSlideDir, dirs, sizeof dirs);
    *input = kInNone;
    DifficultyRun(input, page);
    return true;
}

bool DifficultyRun(uint32_t* input, MenuPage* page) {
    BackHint();
    bool easy = page->current == 0;
    // The note belongs to easy alone. It changes by 30 a tick and is held within 0 to 255, so a
    // full fade takes nine ticks: 240 after eight, then 240 + 30 is cut to 255.
    gBonusNoteAlpha = easy ? (gBonusNoteAlpha + 30 > 255 ? 255 : gBonusNoteAlpha + 30)
                           : (gBonusNoteAlpha < 30 ? 0 : gBonusNoteAlpha - 30);
    PrintText((int16_t)(160 + gFGSlide[0]), 190, -1, -1, -1, MenuByte(gBonusNoteAlpha), 1.0f, 1.0f, 1, Lang(kBonusClosed), true, true);
    // Dutch and Spanish have the longest headings and get smaller letters.
    float hs = gLanguage == 4 || gLanguage == 5 ? 0.6f : 0.8f;
    PrintText(160, (int16_t)(30 - gFGSlide[0]), -1, -1, 55, -1, hs, hs, 1, Lang(kSelectDifficulty), true, false);
    PrintText((int16_t)(160 + gFGSlide[1]), 102, -1, -1, -1, MenuByte(easy ? MenuPulse() : 255), easy ? 1.0f : 0.8f,
              easy ? 1.0f : 0.8f, 1, Lang(kEasyText), true, false);
    PrintText((int16_t)(160 - gFGSlide[0]), 145, -1, -1, -1, MenuByte(!easy ? MenuPulse() : 255), !easy ? 1.0f : 0.8f,
              !easy ? 1.0f : 0.8f, 1, Lang(kNormalText), true, false);
    MenuMoveCursor(input, page);
    const float speeds[2] = {0.2f, 0.3f};
    for (int k = 0; k < 2 && k < gFGObjCount; k++) {
        Actor* w = gFGObjs[k];
        // The spins are crossed: wave 0 follows item 1 and wave 1 follows item 0.
        w->angles.x = gTitleWaveSpin[1 - k];
        w->angles.y = 3.14f + 0.1f * sinf(speeds[k] * gMenuTime);
        w->angles.z = 0.1f * sinf(0.15f * gMenuTime);
    }
    MenuFGTurnAll();
    // The cursor has already moved, so the spin goes to the item it arrived at. 6.28 is about one
    // full turn, and the factor 0.9 below winds it down to a tenth in some 22 ticks. The range
    // test keeps the index within the four spins.
    if ((*input == kInUp || *input == kInDown) && page->current >= 0 && page->current < 4)
        gTitleWaveSpin[page->current] = 6.28f;
    for (float& spin : gTitleWaveSpin) spin *= 0.9f;
    if (*input == kInBack) {
        gMenuNextPage = kPageName;
        gDifficultyChosen = 0;
        MenuSlideOut();
        MenuFGLeave(2);
        return true;
    }
    if (*input == kInSelect) {
        // Besides holding back an early choice, this makes the calls from DifficultyLeave, which
        // come while the menu is not ready, ignore select.
        if (!gMenuReady) return false;
        SaveSlot* slot = CurrentSlot();
        // The whole slot is wiped first and the difficulty written after; the other order would
        // lose it. From here on the slot's former contents are gone.
        memset(slot, 0, sizeof *slot);
        slot->difficulty = page->current == 0 ? kEasy : kNormal;
        gDifficultyChosen = 1;
        gMenuFadeWithSlide = 1;
        MenuFGLeave(2);
        MenuSlideOut();
        return true;
    }
    MenuFGEnterStep(2);
    return false;
}

bool DifficultyLeave(uint32_t* input, MenuPage* page) {
    if (!gMenuReady) {
        DifficultyRun(input, page);
        MenuFGLeaveStep(2);
        if (gDifficultyChosen) gMenuFadeWithSlide = 1;
        return false;
    }
    MenuFreeFGObjs();
    // After back the flag is 0: the objects are freed and no game starts.
    if (gDifficultyChosen) {
        SettleBlack();
        StartNewGame();
    }
    return true;
}

bool ContinueStart(uint32_t*, MenuPage*) {
    // The game must not start while the menu is still sliding out, so the phase idles until
    // gMenuReady is set.
    if (!gMenuReady) {
        MenuIdleStep();
        return false;
    }
    gFlipOnly = 0;
    SettleBlack();
    ContinueGame();
    return true;
}

bool LevelSelectStart(uint32_t*, MenuPage*) {
    if (!gMenuReady) {
        MenuIdleStep();
        return false;
    }
    SettleBlack();
    CheatStart(GS_LEVEL_SELECT);
    return true;
}

void StartNewGame() {
    StopDrawing("actstng");
    SmackerPlay("intro.smk");
    KillTitle();
    NewGameSlot();
    SaveSlot* slot = CurrentSlot();
    // The initials are written after NewGameSlot, so they stand whatever it resets, and before
    // StoreSlotProgress and the level start. The slot keeps three bytes; only gPlayerInitials gets
    // a closing zero.
    for (int i = 0; i < 3; i++) {
        gPlayerInitials[i] = gNameEntry[i];
        slot->initials[i] = gNameEntry[i];
    }
    gPlayerInitials[3] = 0;
    StoreSlotProgress();
    stnewlevel(kFirstLevel);
}
