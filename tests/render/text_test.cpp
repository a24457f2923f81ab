// The fonts and the text queue: glyph tables as loaded, widths and centring, Windows-1252
// upper-casing, expiry and order across ticks, and a golden of both fonts.
#include <cstring>

#include "render/twod_fixture.h"
#include "support/log_capture.h"

namespace {

TEST(UpperCase, FollowsTheWindows1252CodePage) {
    struct Case {
        uint8_t in, out;
    };
    const Case cases[] = {
        {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'0', '0'}, {'{', '{'},
        {0xE0, 0xC0}, {0xE9, 0xC9}, {0xF1, 0xD1}, {0xFC, 0xDC}, {0xFE, 0xDE},  // accented small letters
        {0xF7, 0xF7},                                                          // the division sign
        {0xDF, 0xDF}, {0xB5, 0xB5},                                            // sharp s and micro: no capital
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F},                // s and z caron, oe, y diaeresis
        {0xAA, 0xAA}, {0xBA, 0xBA}, {0xC9, 0xC9}, {0x80, 0x80},
    };
    for (const Case& c : cases) EXPECT_EQ(UpperCase1252(c.in), c.out) << int(c.in);
    char out[8];
    UpperCaseCopy(out, "caf\xe9s-long", 6);
    EXPECT_STREQ(out, "CAF\xc9S") << "cut to the buffer, terminated";
}

struct TextTest : TwoDTest {
    void SetUp() override {
        TwoDTest::SetUp();
        InitTextList();
    }
    static std::vector<std::string> Queue() {
        std::vector<std::string> out;
        for (TextItem* t = gTextList.head.next; t != &gTextList.head; t = t->next) out.push_back(t->text);
        return out;
    }
};

TEST_F(TextTest, FontsLoadEveryGlyphAndMapEachCode) {
    Start({});
    struct Case {
        const Font* font;
        uint8_t code;
        int advance;
    };
    // The space has no picture and its preset width; a code no glyph has maps to glyph 0.
    for (const Case& c : {Case{gFontBig, ' ', 26}, Case{gFontSmall, ' ', 12}, Case{gFontSmall, 0xA3, 32}}) {
        const FontGlyph* g = GlyphOf(c.font, c.code);
        EXPECT_EQ(g->code, c.code);
        EXPECT_EQ(g->width + g->advance, c.advance) << int(c.code);
        EXPECT_EQ(g->handle, 0u);
    }
    EXPECT_EQ(GlyphOf(gFontBig, 'a'), &gFontBig->glyphs[0]) << "lower case draws the digit 0";
    EXPECT_EQ(GlyphOf(gFontBig, 'a')->code, '0');
    // Every picture glyph of both fonts, the accented capitals among them, has a texture.
    for (const Font* f : {gFontBig, gFontSmall})
        for (int i = 0; i < f->glyphCount; i++)
            if (f->glyphs[i].file[0]) {
                EXPECT_NE(f->glyphs[i].handle, 0u) << f->name << " " << f->glyphs[i].file;
                EXPECT_GT(f->glyphs[i].height, 0);
            }
    const FontGlyph* apostrophe = GlyphOf(gFontSmall, '\'');
    const FontGlyph* comma = GlyphOf(gFontSmall, ',');
    EXPECT_EQ(apostrophe->width, comma->width) << "the apostrophe is the comma's picture";
    EXPECT_EQ(apostrophe->yAdjust, 0);
    EXPECT_EQ(comma->yAdjust, 18);
}

TEST_F(TextTest, AMissingGlyphFileStopsTheLoadWithItsName) {
    Display();
    std::filesystem::remove(dir / "data/fonts/BriskoSmall/key.bmp");
    PlatFlushPathCache();
    LogCapture log;
    EXPECT_STREQ(LoadFonts(), "Could not open the file.");
    EXPECT_TRUE(log.Contains("filename: ")) << log.Text();
    EXPECT_TRUE(log.Contains("BriskoSmall\\key.bmp"));
}

TEST_F(TextTest, WidthsAndCentringInDesignUnits) {
    Start({});
    const FontGlyph* A = GlyphOf(gFontBig, 'A');
    const FontGlyph* B = GlyphOf(gFontBig, 'B');
    // "A B" steps by A's advance, then 26 for the space, then B.
    int expected = ((A->width + A->advance) + 26 + (B->width + B->advance)) / 2;
    EXPECT_EQ(TextWidth("A B", 1.0f, 0, gFontBig), expected);
    EXPECT_EQ(CharWidth("A", 1.0f, gFontBig), (A->width + A->advance) / 2);
    const FontGlyph* a = GlyphOf(gFontSmall, 'A');
    const FontGlyph* b = GlyphOf(gFontSmall, 'B');
    TextItem* t = PrintText(160, 100, -1, -1, -1, -1, 1.0f, 1.0f, 1, "ab", true, true);
    ASSERT_TRUE(t);
    EXPECT_STREQ(t->text, "AB");
    EXPECT_EQ(t->font, gFontSmall);
    int sum = (a->width + a->advance) + (b->width + b->advance);
    EXPECT_EQ(t->x, 160 - (sum / 2) / 2) << "a quarter of the summed advances";
    EXPECT_EQ(t->y, 100 - 12);
    // A text longer than the item holds is cut, never written past it.
    std::string longText(200, 'x');
    TextItem* cut = PrintText(0, 0, 0, 0, 0, -1, 1.0f, 1.0f, 1, longText.c_str(), false, false);
    ASSERT_TRUE(cut);
    EXPECT_EQ(strlen(cut->text), 63u);
    EXPECT_EQ(cut->font, gFontBig);
}

TEST_F(TextTest, QueueOrderAndLivesAcrossTicks) {
    Start({});
    PrintText(0, 0, 0, 0, 0, -1, 1, 1, 1, "A", false, false);
    PrintText(0, 0, 0, 0, 0, -1, 1, 1, 1, "B", false, false);
    TextItem* lasting = PrintText(0, 0, 0, 0, 0, -1, 1, 1, 0, "C", false, false);
    EXPECT_EQ(Queue(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(gLastText, lasting);
    Publish();
    ASSERT_EQ(gRenderTextCount, 3u);
    EXPECT_STREQ(gRenderTexts[1].text, "C") << "drawn in the same order";
    // The next tick starts by letting the one-tick texts go; the lasting one stays.
    ExpireTexts();
    EXPECT_EQ(Queue(), (std::vector<std::string>{"C"}));
    Publish();
    EXPECT_EQ(gRenderTextCount, 1u);
    // While an item is being linked the expiry waits.
    PrintText(0, 0, 0, 0, 0, -1, 1, 1, 1, "D", false, false);
    gTextList.busy = 1;
    ExpireTexts();
    EXPECT_EQ(gTextList.count, 2u);
    gTextList.busy = 0;
    FreeText(lasting);
    FreeText(lasting);  // unlinked now: nothing
    EXPECT_EQ(Queue(), (std::vector<std::string>{"D"}));
    ClearTexts();
    EXPECT_EQ(gTextList.count, 0u);
}

TEST_F(TextTest, SoftwareModesCopyTheVisiblePartOfAGlyph) {
    gRenderMode = 1;
    gClipLeft = 1, gClipRight = 638, gClipTop = 1, gClipBottom = 478;
    Display();
    ASSERT_EQ(LoadFonts(), nullptr);
    const FontGlyph* h = GlyphOf(gFontBig, 'H');
    const SwGlyph& sw = gFontBig->sw[h - gFontBig->glyphs];
    ASSERT_TRUE(sw.pixels);
    EXPECT_EQ(sw.width, h->width);
    const int32_t pitch = gBackBuffer->pitch;
    uint8_t* px = FillSoftwareScreen(7);
    // "H" with its left stroke (font pixels 1 and 2 of its box) left of the screen.
    EXPECT_EQ(DrawString(-8, 100, "H", gBackBuffer, gFontBig, 255, 1.0f, 1.0f, 0xFFFFFFFF), nullptr);
    auto ink = [&](int x, int y) { return px[y * pitch + x] != 7; };
    EXPECT_FALSE(ink(0, 100 + 14 + 8)) << "column 0 lies outside the clip";
    bool right = false;
    for (int x = 1; x < 40; x++) right = right || ink(x, 100 + 14 + 14);
    EXPECT_TRUE(right) << "the rest of the glyph is drawn";
    gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
}

TEST_F(TextTest, GoldenTextInBothFonts) {
    Start({});
    // Accented capitals come from their small letters; 0xAA and 0xBA are key and button pictures.
    PrintText(160, 40, -1, -1, -1, -1, 1.0f, 1.0f, 1, "brisko 0123!", true, false);
    PrintText(160, 80, -1, -128, 0, -1, 1.0f, 1.0f, 1, "\xc4\xc5\xc1\xc0 \xe9\xe8\xea \xf1\xd6?", true, false);
    PrintText(20, 130, -1, -1, -1, -1, 1.0f, 1.0f, 1, "SMALL: 45% A-Z, \xfc\xf3 'OK'", false, true);
    PrintText(20, 160, 0, -1, -1, -1, 1.0f, 1.0f, 1, "PRESS \xaa OR \xba \xa6 \xae", false, true);
    PrintText(20, 190, -1, -1, -1, -1, 0.5f, 2.0f, 1, "SCALED", false, false);
    PrintText(20, 220, -1, -1, -1, 0, 1.0f, 1.0f, 1, "INVISIBLE", false, false);
    Publish();
    DrawTexts();
    Golden("text_fonts");
}

}  // namespace
