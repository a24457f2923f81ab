// Hint figures: their bobbing, pulsing and sparkles, the opening test, the hint page that grows,
// turns its pages and shrinks away while the world waits, and the key labels over the pictures.
#include "level/tips.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/bytes.h"
#include "core/config.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "level/level.h"
#include "player/collision.h"
#include "render/bitmaps.h"
#include "render/fonts.h"
#include "render/texbank.h"
#include "render/text.h"
#include "world/actors.h"
#include "world/effects.h"

// Keeps the hint figures in a ring and runs the one text box they share. TipsUpdate animates the
// closed figures, opens one when TipOpensNow agrees and passes it to TipShow, which pauses the
// game and steps the page by the figure's openTicks. The pane, portrait, current line and alpha
// are shared by all figures, so only one page can be open at a time. At level load TipsReset must
// come before the records are read, and FinishTips after the floors exist.
TipList gTipList;
TipLine* gTipTexts = gTipTables[0];
void (*gTipClearsCheatEntry)() = nullptr;

namespace {
constexpr int16_t kTipOpenSample = 59;
constexpr int16_t kTipPageSample = 180;
constexpr int kTipSparkleKind = 7;

// The one text box: the pane and the portrait, the current line, the text's alpha and scale.
ScreenBitmap gTipPortrait;
ScreenBitmap gTipPane;
int32_t gTipLine = 0;
uint8_t gTipAlpha = 0;
float gTipScale = 1.0f;
int32_t gPaneW = 1600, gPaneH = 1250;

// The language is found by comparing table addresses, so the line count belongs to the table in
// use even if gLanguage has changed since. An unknown table falls back to the first.
int32_t TableLines() {
    for (int i = 0; i < kLanguages; i++)
        if (gTipTables[i] == gTipTexts) return gTipTableLines[i];
    return gTipTableLines[0];
}

const char* Caption() {
    for (int i = 0; i < kLanguages; i++)
        if (gTipTables[i] == gTipTexts) return gTipCaptions[i];
    return gTipCaptions[0];
}

// Without a valid active pad only Enter and Escape count, which also keeps the index inside gPads.
bool PagePressed() {
    if (gActivePad < 0 || gActivePad >= kPads) return gKeyEnterPressed || gKeyEscapePressed;
    const Pad& pad = gPads[gActivePad];
    return pad.pressed[kButA] || pad.pressed[kButB] || pad.pressed[kButZ] || pad.pressed[kButR] ||
           gKeyEnterPressed || gKeyEscapePressed;
}

bool OpenPressed() {
    if (gKeyEnterPressed) return true;
    return gActivePad >= 0 && gActivePad < kPads && gPads[gActivePad].pressed[kButB];
}

// Opens on a press within reach, or by itself for hint 0 at one exact frame in two levels. Those
// tests use equality, so a frame that passes without this check does not open the hint later.
bool TipOpensNow(const Tip* tip) {
    const Vec3 at{tip->position[0], tip->position[1], tip->position[2]};
    if (VecDist(&gHand.position, &at) < kTipReach && OpenPressed()) return true;
    if (gLevel == kLevelHub1 && tip->number == 0 && gFrameCount == 330 && gCameoRunning) return true;
    return gLevel == kLevelAssaultCourse && tip->number == 0 && gFrameCount == 67;
}

void AnimateFigure(Tip* tip) {
    Sprite& s = tip->sprite;
    if (!tip->seen) {
        const float w = SinWave(5.0f, (float)gFrameCount, 0);
        // Width and height move in opposite directions about 48: a wave value of 0.5 gives 53 by
        // 43.
        s.width = (uint16_t)(int32_t)(48.0f + 10.0f * w);
        s.height = (uint16_t)(int32_t)(48.0f - 10.0f * w);
        const float bob = SinWave(2.0f, (float)tip->ticks / 3.0f, 0);
        s.position[1] = tip->position[1] + 4.0f * bob + 10.0f;
        if (gFrameCount & 1) {
            const float x = s.position[0] + (float)Random(7) - 3.0f;
            const float z = s.position[2] + (float)Random(7) - 3.0f;
            const Vec3 at{x, s.position[1] - 5.0f, z};
            const Vec3 drift{1.0f, -0.5f, 0.0f};
            Vec3 v;
            // The frame count serves as the angle in radians, so successive sparkles drift off in
            // different directions.
            VecRotateY(&v, &drift, (float)gFrameCount);
            EffectSpawn(kTipSparkleKind, &at, &v, nullptr, nullptr);
        }
        // One value in twenty picks the second picture, giving a brief flicker at random moments.
        s.texture = Random(20) == 1 ? gLevelTextures[kTexHob2] : gLevelTextures[kTexHob];
        s.alpha = 240;
    } else {
        const float w = SinWave(10.0f, (float)gFrameCount, 0);
        s.width = (uint16_t)(int32_t)(48.0f + 10.0f * w);
        s.height = (uint16_t)(int32_t)(48.0f - 10.0f * w);
        // Figures already read are drawn faint: wave values from -1 to 1 give alphas from 60 to
        // 120.
        s.alpha = (uint8_t)(int32_t)((SinWave(5.0f, (float)tip->ticks / 3.0f, 0) + 1.0f) * 30.0f + 60.0f);
        s.texture = gLevelTextures[kTexHob2];
        tip->shadowAlpha = 140;
    }
}

void Print(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float scale, const char* text) {
    PrintText((int16_t)x, (int16_t)y, (int8_t)r, (int8_t)g, (int8_t)b, (int8_t)a, scale, scale, 1, text, true, true);
}

// The binding a button code names, and whether it shows the number form.
struct ButtonCode {
    uint8_t code;
    int binding;
    bool number;
};
// Each binding has two codes, one for the number form and one for the name form. The pairs differ
// by 0x10, but the number form is the lower code for A, B, Z and R and the higher one for the C
// buttons.
constexpr ButtonCode kButtonCodes[] = {
    {0xA3, kBindA, true},      {0xA4, kBindB, true},      {0xA5, kBindZ, true},      {0xA9, kBindR, true},
    {0xAA, kBindCLeft, false}, {0xAB, kBindCRight, false}, {0xAC, kBindCUp, false},  {0xAD, kBindCDown, false},
    {0xB3, kBindA, false},     {0xB4, kBindB, false},      {0xB5, kBindZ, false},     {0xB9, kBindR, false},
    {0xBA, kBindCLeft, true},  {0xBB, kBindCRight, true},  {0xBC, kBindCUp, true},    {0xBD, kBindCDown, true},
};
constexpr uint8_t kButtonDisc = 0xBE;

const ButtonCode* FindButtonCode(uint8_t c) {
    for (const ButtonCode& b : kButtonCodes)
        if (b.code == c) return &b;
    return nullptr;
}
}  // namespace

int32_t TipFirstLine(const TipLine* table, int32_t lines, int32_t number) {
    if (number < 0 || number >= kHints) return -1;
    int32_t line = 0;
    for (int32_t skipped = 0; skipped < number; line++) {
        if (line >= lines) return -1;
        if (table[line].kind == kTipHintEnd) skipped++;
    }
    return line < lines ? line : -1;
}

void TipsReset() {
    // Only empties the ring; the figures themselves are not freed here.
    gTipList.head.next = gTipList.head.prev = &gTipList.head;
    gTipList.count = 0;
    if (gLanguage >= 0 && gLanguage < kLanguages) gTipTexts = gTipTables[gLanguage];
}

void TipAdd(Tip* tip) {
    Tip* head = &gTipList.head;
    // Puts the new figure behind the first one rather than at either end: adding A, B, C gives the
    // order A, C, B.
    Tip* after = head->next != head ? head->next : head;
    tip->prev = after;
    tip->next = after->next;
    after->next->prev = tip;
    after->next = tip;
    gTipList.count++;
}

// Plays one tick of the open page. Ticks 0 to 5 grow the pane and 6 to 11 fade in the text; then
// the page waits for presses. Closing fades out over 1001 to 1006 and shrinks the pane over 1007
// to 1012.
void TipShow(Tip* tip) {
    // The opening steps use the count from before this tick's increment, the closing steps the
    // count after it.
    const int16_t t = tip->openTicks;
    if (t == 0) {
        int32_t first = TipFirstLine(gTipTexts, TableLines(), tip->number);
        if (first < 0) {
            // A figure cannot give a hint the table does not hold: it stays closed.
            DebugPrintf("TipShow: no hint %d in the table of %d hints\n", tip->number, kHints);
            tip->open = 0;
            return;
        }
        gPaused = 1;
        InitScreenBitmap(&gTipPortrait, "mrhobhi.bmp", 80, 60, 0);
        gTipPortrait.texture = gLevelTextures[kTexHobBitmap];
        gTipPortrait.scaleX = gTipPortrait.scaleY = 512;
        gTipPortrait.a = 0;
        InitScreenBitmap(&gTipPane, "tippane.bmp", 0, 0, 0);
        gTipPane.texture = gLevelTextures[kTexTipPane];
        gTipPane.scaleX = gTipPane.scaleY = 0;
        gTipPane.r = 255;
        gTipPane.g = 200;
        gTipPane.b = 255;
        gTipPane.a = 200;
        InsertScreenBitmap(&gTipPane);
        InsertScreenBitmap(&gTipPortrait);
        gTipScale = 1.0f;
        gTipAlpha = 0;
        gTipLine = first;
    }
    if (t < 6) {
        gTipPane.x += 26.0f;
        gTipPane.y += 20.0f;
        // Integer division loses a little: 6400 / 6 is 1066, and six steps make 6396. The fade-in
        // branch therefore sets the exact size and place.
        gTipPane.scaleX += gPaneW * 4 / 6;
        gTipPane.scaleY += gPaneH * 4 / 6;
    } else if (t <= 11) {
        // Six steps of 42 reach 252, just under the 255 an 8-bit alpha can hold. The six closing
        // steps bring it back to exactly 0.
        gTipAlpha = (uint8_t)(gTipAlpha + 42);
        gTipPortrait.a = (uint8_t)(gTipPortrait.a + 42);
        gTipPane.x = 160.0f;
        gTipPane.y = 120.0f;
        gTipPane.scaleX = gPaneW * 4;
        gTipPane.scaleY = gPaneH * 4;
    }
    const int32_t lines = TableLines();
    // Presses count only once the fade-in is over, and not while the page is closing.
    if (PagePressed() && t > 12 && t < kTipClosing) {
        PlaySfx(kTipPageSample, 140, 128, 128);
        int32_t last = gTipLine;
        while (last < lines - 1 && gTipTexts[last].kind == kTipLineMore) last++;
        // Here last is the page's final line. If it ends the hint or the table, closing begins;
        // otherwise the next page starts on the line after it.
        if (gTipTexts[last].kind == kTipHintEnd || last >= lines - 1) tip->openTicks = kTipClosing;
        else gTipLine = last + 1;
    }
    // The count stops at 100 while the page is being read and moves again only after a press has
    // set it to the closing value.
    if (tip->openTicks < 100 || tip->openTicks > 999) tip->openTicks++;
    const int16_t o = tip->openTicks;
    if (o >= 1001 && o <= 1006) {
        gTipAlpha = (uint8_t)(gTipAlpha - 42);
        gTipPortrait.a = (uint8_t)(gTipPortrait.a - 42);
    }
    if (o > 1006) {
        gTipAlpha = 0;
        gTipPane.x += 26.0f;
        gTipPane.y += 20.0f;
        gTipPane.scaleX -= gPaneW * 4 / 6;
        gTipPane.scaleY -= gPaneH * 4 / 6;
    }
    // The only place that ends the pause of an opened page. The mark 2 is turned into 0 by
    // TipsUpdate on the same tick, so the figure can be opened again.
    if (o == 1012) {
        tip->open = 2;
        gPaused = 0;
        if (gActivePad >= 0 && gActivePad < kPads) {
            Pad& pad = gPads[gActivePad];
            pad.latch[kButA] = pad.latch[kButB] = pad.latch[kButZ] = pad.latch[kButR] = 1;
        }
        RemoveScreenBitmap(&gTipPane);
        RemoveScreenBitmap(&gTipPortrait);
    }
    Print(160, 65, 170, 170, 255, gTipAlpha, gTipScale, Caption());
    // Draws one page, 15 units a line from 85 down, and stops after the first line that is not
    // marked as continued.
    for (int32_t n = 1, line = gTipLine; line < lines; n++, line++) {
        const int32_t y = 70 + 15 * n;
        DrawWrappedText(gTipTexts[line].text, gTipAlpha, 160, y);
        Print(160, y, 255, 255, 255, gTipAlpha, gTipScale, gTipTexts[line].text);
        if (gTipTexts[line].kind != kTipLineMore) break;
    }
}

void TipsUpdate() {
    if (gRenderMode != 0) {
        gPaneW = 200;
        gPaneH = 150;
    }
    gTipOpen = 0;
    Tip* head = &gTipList.head;
    for (Tip* tip = head->next; tip && tip != head; tip = tip->next) {
        tip->ticks++;
        // Closed figures stand still while the game is paused, and none can open while another's
        // page is showing.
        if (!gPaused && tip->open == 0) {
            AnimateFigure(tip);
            if (TipOpensNow(tip)) {
                const Vec3 at{tip->position[0], tip->position[1], tip->position[2]};
                PlaySfxAt(kTipOpenSample, &at, 140, 190);
                tip->open = 1;
                tip->seen = 1;
                // Zero makes TipShow do its set-up, which happens further down on this same tick.
                tip->openTicks = 0;
                if (gTipClearsCheatEntry) gTipClearsCheatEntry();
            }
        }
        if (tip->open == 1) {
            gTipOpen = 1;
            TipShow(tip);
        }
        if (tip->open == 2) tip->open = 0;
    }
}

// Rewrites the button codes in all language tables so that joystick bindings show numbers and keys
// show names. A, B, Z and R start in the number form and change for keys; the C buttons start as
// names and change for joysticks. No new code is itself a source, so a second pass leaves changed
// characters alone.
void TipsFixGlyphs() {
    struct Rewrite {
        uint8_t from, to;
        int binding;
        bool whenJoystick;
    };
    static const Rewrite kRewrites[] = {
        {0xA3, 0xB3, kBindA, false},     {0xA4, 0xB4, kBindB, false},      {0xA5, 0xB5, kBindZ, false},
        {0xA9, 0xB9, kBindR, false},     {0xAA, 0xBA, kBindCLeft, true},   {0xAB, 0xBB, kBindCRight, true},
        {0xAC, 0xBC, kBindCUp, true},    {0xAD, 0xBD, kBindCDown, true},
    };
    for (int lang = 0; lang < kLanguages; lang++) {
        for (int32_t l = 0; l < gTipTableLines[lang]; l++) {
            for (char* c = gTipTables[lang][l].text; *c; c++) {
                for (const Rewrite& r : kRewrites) {
                    if ((uint8_t)*c != r.from) continue;
                    if ((gKeyBindings[r.binding].isJoystick != 0) == r.whenJoystick) *c = (char)r.to;
                    break;
                }
            }
        }
    }
}

// Despite its name it wraps nothing: it draws the binding labels over the button codes in a line,
// while the line's own text is printed by the caller.
void DrawWrappedText(const char* text, uint8_t alpha, int32_t centreX, int32_t y) {
    if (!gFontSmall) return;
    // The left edge of the centred line. Text and scale must match the caller's Print, or the
    // labels slide off their pictures.
    const int32_t x0 = centreX - TextWidth(text, 1.0f, 1.0f, gFontSmall) / 2;
    char prefix[kTextChars];
    const size_t length = strlen(text);
    // The second test keeps room in prefix for the copied characters and the closing zero.
    for (size_t i = 0; i < length && i + 1 < sizeof prefix; i++) {
        const ButtonCode* code = FindButtonCode((uint8_t)text[i]);
        if (!code) continue;
        memcpy(prefix, text, i);
        prefix[i] = 0;
        // The width of the text before the code gives the picture's left edge; half the code's own
        // width then centres the label.
        const int32_t gx = x0 + TextWidth(prefix, 1.0f, 1.0f, gFontSmall);
        const int32_t c = CharWidth(&text[i], 1.0f, gFontSmall) / 2;
        const KeyBinding& b = gKeyBindings[code->binding];
        if (code->number) {
            char label[8];
            // Buttons are stored from 0 and shown from 1, so key 0 reads as 1.
            snprintf(label, sizeof label, "%d", b.key + 1);
            Print(gx + c - 2, y - 1, 255, 255, 0, alpha, 0.7f, label);
            const char disc[2] = {(char)kButtonDisc, 0};
            Print(gx + c - 1, y, 255, 255, 255, alpha, 1.0f, disc);
        } else {
            char name[sizeof b.name + 1];
            // The stored name may fill its whole field without a closing zero, so it is copied
            // into a buffer one longer and ended there.
            memcpy(name, b.name, sizeof b.name);
            name[sizeof b.name] = 0;
            const size_t n = strlen(name);
            // Longer names are drawn smaller to fit the picture: 9 letters at 0.7, 12 at 0.5, 16
            // at 0.4.
            const float scale = n == 10 || n == 11 ? 0.6f : n == 12 || n == 13 ? 0.5f : n >= 14 && n <= 16 ? 0.4f : 0.7f;
            Print(gx + c - 2, y - 2, 255, 255, 0, alpha, scale, name);
        }
    }
}

void ReadTipRecord(const uint8_t* p) {
    const float x = GetLEF32(p), y = GetLEF32(p + 4), z = GetLEF32(p + 8);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        DebugPrintf("WARNING!! Hint figure at a place that is not finite, refused\n");
        return;
    }
    Tip* tip = static_cast<Tip*>(Jalloc(sizeof(Tip), 1, "tip"));
    if (!tip) return;
    const bool easy = CurrentSlot()->difficulty == kEasy;
    tip->number = GetLEI16(p + 12);
    // On easy, hint 14 is replaced by hint 32, and hint 31 gets no figure at all.
    if (easy && tip->number == 14) tip->number = 32;
    tip->position[0] = x;
    tip->position[1] = y;
    tip->position[2] = z;
    tip->ticks = (uint16_t)Random(100);
    tip->sprite.flags |= kSpriteOnTop;
    tip->shadowAlpha = 255;
    if (easy && tip->number == 31) {
        // Freed before TipAdd and AddSprite, so no list ever points at the dropped figure.
        Jfree(&tip);
        return;
    }
    TipAdd(tip);
    Sprite& s = tip->sprite;
    s.texture = gLevelTextures[kTexHob];
    s.position[0] = x;
    s.position[1] = y;
    s.position[2] = z;
    s.width = s.height = 44;
    s.r = s.g = s.b = s.alpha = 255;
    // Half the texture size to the left and up centres the sprite on its position: a width of 64
    // gives -32.
    s.offsetX = s.texture ? (int8_t)-(int32_t)(s.texture->width / 2) : 0;
    s.offsetY = s.texture ? (int8_t)-(int32_t)(s.texture->height / 2) : 0;
    AddSprite(&s, nullptr);
}

void FinishTips() {
    Tip* head = &gTipList.head;
    for (Tip* tip = head->next; tip && tip != head; tip = tip->next) {
        const Vec3 at{tip->position[0], tip->position[1], tip->position[2]};
        Platform* platform = nullptr;
        // Measured once, from the figure's fixed place and not its bobbing sprite; the shadow walk
        // reuses the result on each tick.
        tip->floorDrop = FindFloor(&at, &tip->floor, &platform, nullptr);
    }
}

// Takes the sprites and any page still open off their drawing lists before the ring is emptied, as
// the sprites live inside the figures. A null next link means the item is not on a list and must
// not be removed.
void FreeTips() {
    Tip* head = &gTipList.head;
    for (Tip* tip = head->next; tip && tip != head; tip = tip->next)
        if (tip->sprite.next) RemoveSprite(&tip->sprite);
    if (gTipPane.next) RemoveScreenBitmap(&gTipPane);
    if (gTipPortrait.next) RemoveScreenBitmap(&gTipPortrait);
    TipsReset();
    gTipOpen = 0;
}
