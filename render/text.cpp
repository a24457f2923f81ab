#include "render/text.h"

#include "core/jalloc.h"
#include "core/log.h"

TextList gTextList;  // empty until its init links the head to itself
TextItem* gLastText = nullptr;

void InitTextList() {
    gTextList.head.next = gTextList.head.prev = &gTextList.head;
    gTextList.count = 0;
    gTextList.busy = 0;
}

void UpperCaseCopy(char* dest, const char* src, int destSize) {
    int i = 0;
    for (; src && src[i] && i < destSize - 1; i++) {
        char c = src[i];
        dest[i] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
    }
    dest[i] = 0;
}

TextItem* PrintText(int16_t x, int16_t y, int8_t r, int8_t g, int8_t b, int8_t a, float scaleX, float scaleY,
                    int8_t life, const char* text, bool centre, bool small) {
    auto* item = static_cast<TextItem*>(Jalloc(sizeof(TextItem), 0, "Text"));
    if (!item) return nullptr;
    item->next = item->prev = nullptr;
    item->x = x;
    item->y = y;
    item->r = (uint8_t)r;
    item->g = (uint8_t)g;
    item->b = (uint8_t)b;
    item->a = (uint8_t)a;
    item->scaleX = scaleX;
    item->scaleY = scaleY;
    item->life = life;
    item->font = nullptr;  // the fonts choose "BriskoSmall" or "BriskoBig"
    (void)small;
    UpperCaseCopy(item->text, text, kTextChars);
    LinkText(item, centre);
    gLastText = item;
    return item;
}

void LinkText(TextItem* item, bool centre) {
    if (!item || item->next) return;
    (void)centre;  // centring needs the glyph widths of the fonts
    if (!gTextList.head.next) InitTextList();
    gTextList.busy = 1;
    TextItem* head = &gTextList.head;
    TextItem* after = head->next == head ? head : head->next;
    item->next = after->next;
    item->prev = after;
    after->next->prev = item;
    after->next = item;
    gTextList.busy = 0;
    gTextList.count++;
}

void ExpireTexts() {}

void DrawTexts() {}
