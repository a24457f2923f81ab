// The save-slot page: six slots in a row, CONTINUE, NEW GAME and COPY SLOT, the erase and
// paste questions; it leads to the name entry, the continue page or back to the title.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/drawsync.h"
#include "core/jalloc.h"
#include "core/pads.h"
#include "core/progress.h"
#include "frontend/fgobjs.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "render/bitmaps.h"
#include "render/text.h"
#include "world/actors.h"
#include "world/anim.h"

// Runs the save-slot page as a small state machine. SaveSlotEnter builds the pictures and waves,
// SaveSlotRun draws and handles one frame, and SaveSlotLeave repeats that until the slide is over,
// then removes them. Picking a menu item stores it in gSlotAction and sets gSlotChoosing, which
// moves the cursor to the slot row, where a second select carries it out; overwriting a used slot
// first goes through gSlotConfirm. Copying takes two selects in the row, source then target, with
// gSlotCopyMode set between them. An exit sets gMenuNextPage and clears gSlotPageInput, so the
// outgoing slide takes no input.
uint32_t gSlotPageInput = 0;
uint32_t gSlotChoosing = 0;
uint32_t gSlotAction = 0;  // 1 continue, 2 new game, 3 copy
uint32_t gSlotCopyMode = 0;
// Outlives copy mode: the paste question opens after the mode has gone off and still needs the
// source.
int16_t gSlotCopySource = 0;
uint32_t gSlotConfirm = 0;  // 1 paste asked, 2 erase asked, 3 erase confirmed
uint32_t gSlotLeftByBack = 0;
int32_t gSlotRepeat = 8;

namespace {
enum { kActContinue = 1, kActNewGame = 2, kActCopy = 3 };
const char* const kContinue[7] = {"CONTINUE", "CONTINUER", "FORTSETZEN", "CONTINUA", "DOORGAAN", "CONTINUAR", "FORTS\xC4TT"};
const char* const kNewGame[7] = {"NEW GAME", "NOUVELLE PARTIE", "NEUES SPIEL", "NUOVO GIOCO", "NIEUW SPEL", "JUEGO NUEVO", "NYTT SPEL"};
const char* const kCopy[7] = {"COPY SLOT", "COPIER ESPACE", "SPEICHER KOPIEREN", "COPIA GIOCO", "HOKJE KOPIEREN", "COPIAR JUEGO", "KOPIERA PLATS"};
const char* const kPaste[7] = {"PASTE SLOT", "COLLER ESPACE", "SPEICHER EINSETZEN", "INCOLLA GIOCO", "HOKJE INPLAKKEN", "PEGAR JUEGO", "KLISTRA PLATS"};
const char* const kCancel[7] = {"CANCEL", "ANNULER", "ABBRUCH", "CANCELLA", "ANNULEREN", "CANCELAR", "AVBRYT"};
// The accented letter in VACIA is written in octal because a hex escape would take the A after it
// as one more digit.
const char* const kEmpty[7] = {"EMPTY", "ESPACE", "LEER", "VUOTO", "LEGE", "VAC\315A", "TOM"};
// Each translation must keep the score before the lives, since both are passed in that order.
const char* const kScore[7] = {"SCORE: %i - %i LIVES", "SCORE: %i - %i VIES", "PUNKTE: %i - %i LEBEN", "PUNTI: %i - %i VITE",
                               "SCORE: %i - %i LEVENS", "PUNTUACI\xD3N: %i - %i VIDAS", "PO\xC4NG: %i - %i LIV"};
const char* const kComplete[7] = {"%i%% COMPLETE", "%i%% TERMINE", "%i%% ERREICHT", "%i%% COMPLETATO", "%i%% COMPLEET", "%i%% COMPLETADO", "%i%% KLAR"};
const char* const kErase[7] = {"THIS WILL ERASE YOUR SLOT!", "CET ESPACE VA \xEATRE EFFAC\xC9!", "DADURCH WIRD DER SPEICHER GEL\xD6SCHT!",
                               "QUESTO CANCELLER\xC0 IL TUO GIOCO!", "HIERMEE WORDT UW HOKJE GEWIST!", "\xA1SE BORRAR\xC1 TU JUEGO!",
                               "DETTA RADERAR DIN PLATS!"};

ScreenBitmap* gSlotPictures[kStoredSlots];

float Off(int i) { return gFGSlide[i]; }
// An out-of-range gCurrentSlot is read as slot 0 but is not changed by this.
int16_t Slot() { return gCurrentSlot >= 0 && gCurrentSlot < kStoredSlots ? gCurrentSlot : 0; }

// The slots stand at 35, 85 and so on to 285 once the slides are 0. Until then the left three are
// shifted by the negative of what their mirror images on the right get, so the row opens and
// closes around its middle.
float SlotX(int k) {
    const float offs[kStoredSlots] = {-Off(2), -Off(1), -Off(0), Off(0), Off(1), Off(2)};
    return 35.0f + 50.0f * (float)k + offs[k];
}

// The caller sets gMenuNextPage and, where needed, page->current first; SaveSlotLeave later runs
// the action of that item.
void Leave(MenuPage*) {
    gSlotChoosing = 0;
    MenuSlideOut();
    MenuFGLeave(3);
    gSlotPageInput = 0;
}

// Returns 0 when all slots are empty too, so a caller that cares must still ask IsSlotEmpty.
int32_t HighestUsed() {
    for (int k = kStoredSlots - 1; k >= 0; k--)
        if (!IsSlotEmpty(k)) return k;
    return 0;
}

// Copies the whole slot, initials included, so the target takes over the source's used or empty
// state. The result is saved at once.
void CopySlot(int16_t from, int16_t to) {
    if (from < 0 || from >= kStoredSlots || to < 0 || to >= kStoredSlots) return;
    gSaveSlots[to] = gSaveSlots[from];
    SaveAll();
}

void Item(int16_t x, int16_t y, const char* text, bool current) {
    bool copying = gSlotCopyMode != 0;
    float s = current ? 1.0f : 0.8f;
    // While copying, both brightness levels are halved, so the menu steps back behind the slot
    // row.
    int32_t a = current ? MenuPulse() / (copying ? 2 : 1) : copying ? 128 : 255;
    PrintText(x, y, -1, -1, -1, MenuByte(a), s, s, 1, text, true, false);
}
}  // namespace

// The first initial doubles as the empty mark, and a number out of range counts as empty. The cast
// compares it as a plain byte whether or not char is signed.
bool IsSlotEmpty(int32_t slot) {
    if (slot < 0 || slot >= kSaveSlots) return true;
    return (uint8_t)gSaveSlots[slot].initials[0] == kEmptySlotMark;
}

// Completed levels count 2 (a boss 3), all Gems of a level 1; 90 is everything.
int32_t SlotCompletion(const SaveSlot* slot) {
    // Six worlds of five levels, the fourth being the boss, which has no Gem point. A world gives
    // 4 * 2 + 3 + 4 = 15, so six give 90; one finished world shows 1500 / 90 = 16 percent.
    int32_t sum = 0;
    for (int n = 0; n < 30; n++) {
        int k = n % 5;
        if (slot->completed >> n & 1u) sum += k == 3 ? 3 : 2;
        if (k != 3 && (slot->allGems >> n & 1u)) sum += 1;
    }
    return sum * 100 / 90;
}

bool SaveSlotEnter(uint32_t* input, MenuPage* page) {
    MenuSlideIn();
    gCurrentSlot = 0;
    page->current = 1;
    struct WaveRow { float y, roll, scaleX, speed; };
    const WaveRow waves[3] = {{-125, 0, 3.3f, 0.8f}, {-70, 3.14f, 3.3f, 1.1f}, {-15, 0, 3.6f, 1.0f}};
    for (const WaveRow& w : waves) {
        Actor* a = MenuAddFGObj("newwave.ndo", 0, w.y, 500, 3.14f, 0, w.roll, w.scaleX, 1.2f, 1.0f, 255);
        if (!a) continue;
        ActorAddComponents(a, kCompAnim);
        PlayAnim(a, 0, 1, 1, w.speed);
        a->scale.x = 1.5f;
    }
    for (int k = 0; k < kStoredSlots; k++) {
        gSlotPictures[k] = (ScreenBitmap*)Jalloc(sizeof(ScreenBitmap), 1, "SlotPic");
        // These positions do not last: the SaveSlotRun call below sets each x from SlotX before
        // this function returns.
        if (gSlotPictures[k]) CreateScreenBitmap(gSlotPictures[k], "saveslot.bmp", 60 + 40 * k, 40, 0, 0);
    }
    MenuFGEnter(3);
    const uint32_t dirs[kFGMoving] = {1, 2, 3, 0};
    memcpy(gFGSlideDir, dirs, sizeof dirs);
    SaveSlotRun(input, page);
    gSlotLeftByBack = 0;
    return true;
}

// Returns true only when the page is being left. It may rewrite *input on the way, to swallow a
// press or to pass a confirmed erase on to the select handling below.
bool SaveSlotRun(uint32_t* input, MenuPage* page) {
    if (!gSlotPageInput) *input = kInNone;
    const bool on = gSlotPageInput != 0;
    PrintText(260, (int16_t)(227 + Off(0) / 4), -1, -1, -1, -1, 1.0f, 1.0f, 1, Lang(kMenuBack), true, true);
    for (int k = 0; k < kStoredSlots; k++)
        if (gSlotPictures[k]) gSlotPictures[k]->x = SlotX(k);
    // Item 0 is the slot row; starting at 1 keeps it out of the normal cursor path, so it is
    // reached by choosing an action.
    gMenuFirstItem = 1;
    int16_t slot = Slot();
    if (gSlotChoosing && !IsSlotEmpty(slot)) {
        char line[64];
        const SaveSlot* s = &gSaveSlots[slot];
        snprintf(line, sizeof line, Lang(kScore), s->score, s->lives < 3 ? 3 : (int)s->lives);
        PrintText(160, 80, -1, -1, 0, -1, 0.8f, 0.8f, 1, line, true, true);
        snprintf(line, sizeof line, Lang(kComplete), SlotCompletion(s));
        PrintText(160, 90, -1, -1, 0, -1, 0.8f, 0.8f, 1, line, true, true);
    }
    if (gSlotConfirm) {
        gMenuFirstItem = 2;
        gMenuItemLimit = 3;
    }
    for (int k = 0; k < kStoredSlots; k++) {
        ScreenBitmap* b = gSlotPictures[k];
        if (!b) continue;
        // Tested before the copy source, so the source shows its red tint only after the cursor
        // has moved off it.
        if (k == slot && (gSlotChoosing || gSlotCopyMode)) {
            b->r = b->g = b->b = 255;
            b->a = (uint8_t)(page->current == 0 ? MenuPulse() : 255);
            b->scaleX = b->scaleY = 1500;
        } else if (gSlotCopyMode && k == gSlotCopySource) {
            b->r = 255, b->g = 100, b->b = 100, b->a = 255;
            b->scaleX = b->scaleY = 1400;
        } else {
            b->r = b->g = b->b = 155, b->a = 255;
            b->scaleX = b->scaleY = 1024;
        }
    }
    if (page->current == 0 || gSlotCopyMode) {
        int32_t x = gPads[MenuPad()].stickX;
        // A held stick steps every 8 frames: the count is set to 8, drops to 7 in the same frame
        // and reaches 0 seven frames later. The row stays still during a question, so the answer
        // applies to the slot that was asked about.
        if (on && !gSlotConfirm && gMenuReady && (x > 20 || x < -20) && gSlotRepeat == 0) {
            int16_t to = (int16_t)(slot + (x < 0 ? -1 : 1));
            if (to >= 0 && to < kStoredSlots) {
                gCurrentSlot = slot = to;
                PlaySfx(212, 100, 128, 128);
            }
            gSlotRepeat = 8;
        }
        if (gSlotRepeat > 0) gSlotRepeat--;
    } else {
        // Reloaded while the row is inactive, so a stick still held when the row opens has to wait
        // before it moves the slot.
        gSlotRepeat = 8;
    }
    for (int k = 0; k < kStoredSlots; k++) {
        bool empty = IsSlotEmpty(k);
        char initials[4] = {gSaveSlots[k].initials[0], gSaveSlots[k].initials[1], gSaveSlots[k].initials[2], 0};
        PrintText((int16_t)SlotX(k), 65, -1, -1, empty ? 0 : -1, -1, 0.8f, 0.8f, 1, empty ? Lang(kEmpty) : initials, true, true);
    }
    TitleCameraDrift();
    const float speeds[3] = {0.2f, 0.3f, 0.1f};
    // The objects run opposite to the items: object 0 takes the spin of item 3, object 2 that of
    // item 1.
    const int spinOf[3] = {2, 1, 0};
    for (int k = 0; k < 3 && k < gFGObjCount; k++) {
        Actor* w = gFGObjs[k];
        w->angles.x = gTitleWaveSpin[spinOf[k]];
        w->angles.y = 3.14f + 0.1f * sinf(gMenuTime * speeds[k]);
        w->angles.z = 0.1f * sinf(0.15f * gMenuTime);
        // A question hides the wave behind the third item.
        w->scale.x = !gSlotConfirm ? 1.5f : k < 2 ? 0.9f : 0.0f;
        // Objects 0 and 1, tied to items 3 and 2, stay beside No and Yes, only narrower. Object 2
        // is scaled to zero, as a question has no third answer.
        if (k == 2) w->scale.y = w->scale.z = gSlotConfirm ? 0.0f : 1.0f;
    }
    MenuFGTurnAll();
    if (!gSlotCopyMode) {
        // Shifts the pointer from item 0's own x to the chosen slot: 35 for slot 0, 185 for slot
        // 3.
        if (page->current == 0 && gMenuPointer) gMenuPointerDX = (float)(35 + 50 * slot - page->items[0].x);
        if (on) MenuMoveCursor(input, page);
        // These two lines keep the flag and the cursor in step: item 0 is current exactly while a
        // slot is being chosen.
        if (page->current == 0 && !gSlotChoosing) page->current = 1;
        if (gSlotChoosing) page->current = 0;
    } else if (gMenuPointer) {
        // Copy mode skips MenuMoveCursor, so the pointer is moved here, covering a third of the
        // remaining distance each frame.
        gMenuPointer->x += ((float)(35 + 50 * slot) - gMenuPointer->x) / 3.0f;
        gMenuPointer->y += (60.0f - gMenuPointer->y) / 3.0f;
    }
    // During choosing the cursor is on the slot row, so the action being carried out is lit
    // instead.
    int32_t shown = gSlotChoosing ? (int32_t)gSlotAction : page->current;
    if (!gSlotConfirm) {
        Item((int16_t)(160 + Off(0)), 132, Lang(kContinue), shown == 1);
        Item((int16_t)(160 - Off(1)), 167, Lang(kNewGame), shown == 2);
        const char* third = !gSlotCopyMode ? Lang(kCopy) : slot == gSlotCopySource ? Lang(kCancel) : Lang(kPaste);
        Item((int16_t)(160 + Off(2)), 202, third, shown == 3);
    } else {
        Item((int16_t)(160 + Off(0)), 167, Lang(kMenuYes), page->current == 2);
        Item((int16_t)(160 - Off(0)), 203, Lang(kMenuNo), page->current == 3);
        PrintText((int16_t)(160 + Off(0)), 113, -1, 50, 50, -1, 1.0f, 1.0f, 1, Lang(kMenuSure), true, true);
        PrintText((int16_t)(160 - Off(0)), 128, -1, 50, 50, -1, gLanguage == 2 ? 0.8f : 1.0f, 1.0f, 1, Lang(kErase), true, true);
        // A question uses items 2 and 3 as Yes and No, so the cursor is held between them. An
        // erase opens on Yes and a paste on No, from the item each left current.
        if (page->current < 2) page->current = 2;
        if (page->current > 3) page->current = 3;
        if (*input == kInSelect) {
            bool yes = page->current == 2;
            uint32_t asked = gSlotConfirm;
            *input = kInNone;
            gSlotConfirm = 0;
            // Yes to an erase is passed on as a select on item 1 with gSlotConfirm at 3; the
            // switch below takes that as the way to the name entry. The slot itself is not cleared
            // here.
            if (yes && asked == 2) {
                *input = kInSelect;
                page->current = 1;
                gSlotConfirm = 3;
                gSlotPageInput = 0;
            } else if (yes && asked == 1) {
                CopySlot(gSlotCopySource, slot);
                gSlotCopyMode = 0;
                page->current = 3;
            } else if (asked == 2) {
                page->current = 2;
            }
        }
    }
    if (on && gPads[MenuPad()].pressed[kButB]) {
        if (!gSlotCopyMode && gSlotChoosing) {
            gSlotChoosing = 0;
            page->current = (int32_t)gSlotAction;
            *input = kInNone;  // B ends the choosing; it does not also leave the page
        } else if (gSlotCopyMode) {
            gCurrentSlot = gSlotCopySource;
            *input = kInNone;
        }
    }
    if (gSlotChoosing) gMenuItemLimit = 0;
    // A full turn is loaded and shrinks by a tenth per frame, so the wave behind the new item
    // spins and settles at 0. The range test keeps the index between 0 and 2.
    if ((*input == kInUp || *input == kInDown) && page->current > 0 && page->current <= 3)
        gTitleWaveSpin[page->current - 1] = 6.28f;
    for (float& spin : gTitleWaveSpin) spin *= 0.9f;
    if (*input == kInBack) {
        // With a question open, back only closes it and the page stays; otherwise it leaves for
        // the title.
        if (!gSlotConfirm) {
            gMenuNextPage = kPageTitle;
            gSlotChoosing = gSlotCopyMode = gSlotConfirm = 0;
            MenuSlideOut();
            MenuFGLeave(3);
            gSlotLeftByBack = 1;
            gSlotPageInput = 0;
            return true;
        }
        gSlotConfirm = 0;
        gSlotChoosing = 0;
    }
    gMenuPointerDX = gSlotConfirm ? 40.0f : page->current == 0 ? gMenuPointerDX : 0.0f;
    if (*input == kInSelect) {
        if (gSlotCopyMode) PlaySfx(216, 100, 128, 128);
        switch (page->current) {
            case 0:
                if (gSlotAction == kActContinue) {
                    // CONTINUE on an empty slot turns into a new game: current becomes 2, so
                    // SaveSlotLeave runs the NEW GAME item's action.
                    if (IsSlotEmpty(slot)) {
                        page->current = 2;
                        gMenuNextPage = kPageName;
                    } else {
                        gMenuFadeWithSlide = 1;
                        page->current = 1;
                        gMenuNextPage = kPageContinue;
                    }
                    Leave(page);
                    return true;
                }
                if (gSlotAction == kActNewGame) {
                    page->current = 2;
                    if (IsSlotEmpty(slot)) {
                        gMenuNextPage = kPageName;
                        Leave(page);
                        return true;
                    }
                    gSlotConfirm = 2;
                    gSlotChoosing = 0;
                    break;
                }
                // The first select marks the source and turns copy mode on. The second turns it
                // off: on a used slot through SlotCopyToggle, which asks unless it is the source
                // itself, on an empty one by copying at once.
                if (!IsSlotEmpty(slot) || !gSlotCopyMode) {
                    SlotCopyToggle();
                    if (!gSlotCopyMode) {
                        page->current = 3;
                        gSlotChoosing = 0;
                    }
                } else {
                    CopySlot(gSlotCopySource, slot);
                    gSlotCopyMode = 0;
                    page->current = 3;
                    gSlotChoosing = 0;
                }
                break;
            case 1:
                if (gSlotConfirm == 3) {
                    gSlotConfirm = 0;
                    gMenuNextPage = kPageName;
                    Leave(page);
                    return true;
                }
                gCurrentSlot = (int16_t)HighestUsed();
                page->current = 0;
                gSlotAction = kActContinue;
                gSlotChoosing = 1;
                break;
            case 2:
                // Offers the first empty slot. If none is free the current slot stays selected,
                // and choosing a used one leads to the erase question.
                for (int k = 0; k < kStoredSlots; k++)
                    if (IsSlotEmpty(k)) {
                        gCurrentSlot = (int16_t)k;
                        break;
                    }
                page->current = 0;
                gSlotAction = kActNewGame;
                gSlotChoosing = 1;
                break;
            default:
                gCurrentSlot = (int16_t)HighestUsed();
                page->current = 0;
                gSlotAction = kActCopy;
                gSlotChoosing = 1;
                break;
        }
        return false;
    }
    MenuFGEnterStep(3);
    return false;
}

// The mode goes off even when the paste question opens, because Yes and No need the normal cursor
// movement that copy mode suspends.
void SlotCopyToggle() {
    int16_t slot = Slot();
    if (!gSlotCopyMode)
        gSlotCopySource = slot;
    else if (slot != gSlotCopySource)
        gSlotConfirm = 1;
    gSlotCopyMode ^= 1u;
}

bool SaveSlotLeave(uint32_t* input, MenuPage* page) {
    // While the page slides out it is still drawn by SaveSlotRun, whose input is dead because
    // gSlotPageInput is 0.
    if (!gMenuReady) {
        SaveSlotRun(input, page);
        MenuFGLeaveStep(3);
        return false;
    }
    if (gMenuNextPage != kPageContinue) gFlipOnly = 1;
    StopDrawing("slotseldone");
    // Drawing has been stopped before the pictures are removed, and the pointers are nulled so
    // that later null checks skip them.
    for (ScreenBitmap*& b : gSlotPictures) {
        if (b) RemoveScreenBitmap(b);
        b = nullptr;
    }
    gSlotConfirm = 0;
    MenuFreeFGObjs();
    // Back runs no item action and returns true. Otherwise the current item's action is called, if
    // it has one, and the result is false.
    if (gSlotLeftByBack) {
        gSlotLeftByBack = 0;
    } else if (page->items[page->current].action) {
        page->items[page->current].action();
        return false;
    }
    gSlotPageInput = 0;
    return true;
}
