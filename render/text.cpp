// The text queue (game thread), its copy into the stage and the drawing of the snapshot's
// texts (render thread).
#include "render/text.h"

#include <cstring>

#include "core/jalloc.h"
#include "core/log.h"
#include "core/snapshot.h"
#include "render/display.h"
#include "render/fonts.h"

// Keeps printed lines in a circular, doubly linked list whose head is a sentinel and never a text.
// PrintText builds an item and LinkText puts it in the list; PublishTexts copies the list into the
// stage, and DrawTexts draws from the snapshot's copies without touching the list. ExpireTexts
// removes one-tick lines, so it must run after the snapshot that carries them was published.
TextList gTextList;  // empty until its init links the head to itself
TextItem* gLastText = nullptr;

void InitTextList() {
    gTextList.head.next = gTextList.head.prev = &gTextList.head;
    gTextList.count = 0;
    gTextList.busy = 0;
}

uint8_t UpperCase1252(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    // The accented small letters sit 32 above their capitals, except the division sign; the
    // y with diaeresis has no capital in that row, and s, z and oe with carons or ligature
    // have theirs 16 below.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
    if (c == 0x9A || c == 0x9C || c == 0x9E) return uint8_t(c - 16);
    if (c == 0xFF) return 0x9F;
    return c;
}

void UpperCaseCopy(char* dest, const char* src, int destSize) {
    if (!dest || destSize <= 0) return;
    int i = 0;
    // A null source gives an empty string, and the last byte is kept for the terminator.
    for (; src && src[i] && i < destSize - 1; i++) dest[i] = (char)UpperCase1252((uint8_t)src[i]);
    dest[i] = 0;
}

TextItem* PrintText(int16_t x, int16_t y, int8_t r, int8_t g, int8_t b, int8_t a, float scaleX, float scaleY,
                    int8_t life, const char* text, bool centre, bool small) {
    auto* item = static_cast<TextItem*>(Jalloc(sizeof(TextItem), 0, "Text"));
    if (!item) return nullptr;
    item->next = item->prev = nullptr;
    item->x = x;
    item->y = y;
    // The colour arguments are signed bytes, so 255 arrives as -1 and the cast restores it.
    item->r = (uint8_t)r;
    item->g = (uint8_t)g;
    item->b = (uint8_t)b;
    item->a = (uint8_t)a;
    item->scaleX = scaleX;
    item->scaleY = scaleY;
    item->life = life;
    item->font = small ? gFontSmall : gFontBig;
    UpperCaseCopy(item->text, text, kTextChars);
    LinkText(item, centre);
    gLastText = item;
    return item;
}

void LinkText(TextItem* item, bool centre) {
    if (!item || item->next) return;
    if (centre) {
        item->x = (int32_t)((float)item->x - (float)TextWidth(item->text, item->scaleX, 0, item->font) / 2);
        item->y = (int32_t)((float)item->y - 12.0f * item->scaleY);
    }
    if (!gTextList.head.next) InitTextList();
    gTextList.busy = 1;
    TextItem* head = &gTextList.head;
    // Printing A, B, C gives the order A, C, B.
    TextItem* after = head->next == head ? head : head->next;
    item->next = after->next;
    item->prev = after;
    after->next->prev = item;
    after->next = item;
    gTextList.busy = 0;
    gTextList.count++;
}

void FreeText(TextItem* item) {
    // A null next marks an item that is not in the list, so only linked items are freed.
    if (!item || !item->next) return;
    item->prev->next = item->next;
    item->next->prev = item->prev;
    item->next = item->prev = nullptr;
    if (gTextList.count) gTextList.count--;
    // Otherwise gLastText would point at freed memory.
    if (gLastText == item) gLastText = nullptr;
    Jfree(&item);
}

void ClearTexts() {
    TextItem* head = &gTextList.head;
    if (!head->next) return;
    while (head->next != head) FreeText(head->next);
}

void ExpireTexts() {
    TextItem* head = &gTextList.head;
    if (gTextList.busy || !head->next) return;
    for (TextItem* t = head->next; t != head;) {
        // Taken first, because FreeText clears the links and releases the item.
        TextItem* following = t->next;
        // A one-tick text is marked and freed in the same pass.
        if (t->life == 1) t->life = 2;
        if (t->life == 2) FreeText(t);
        t = following;
    }
}

void PublishTexts(RenderSnapshot* stage) {
    TextItem* head = &gTextList.head;
    for (TextItem* t = head->next; t && t != head; t = t->next) {
        // A text that gets no place in the stage is left out of this snapshot but stays queued.
        TextDraw* d = StageText(stage);
        if (!d) continue;
        memcpy(d->text, t->text, sizeof d->text);
        d->x = t->x;
        d->y = t->y;
        d->scaleX = t->scaleX;
        d->scaleY = t->scaleY;
        d->r = t->r;
        d->g = t->g;
        d->b = t->b;
        d->a = t->a;
        d->life = t->life;
        d->font = t->font;
    }
}

void DrawTexts() {
    for (uint32_t i = 0; i < gRenderTextCount; i++) {
        const TextDraw& t = gRenderTexts[i];
        if (t.life == 2) continue;
        uint32_t colour = (uint32_t)t.a << 24 | (uint32_t)t.r << 16 | (uint32_t)t.g << 8 | t.b;
        // Positions are doubled from 320 x 240 units to 640 x 480 pixels.
        DrawString(2 * t.x, 2 * t.y, t.text, gBackBuffer, t.font, t.a, t.scaleX, t.scaleY, colour);
    }
}
