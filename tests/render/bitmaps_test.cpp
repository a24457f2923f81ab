// Screen bitmaps: the list's order, placement and clipping, the two passes around the texts,
// the rectangle, and the software modes' copy.
#include <cstring>

#include "render/twod_fixture.h"
#include "support/log_capture.h"

namespace {

std::vector<ScreenBitmap*> Listed() {
    std::vector<ScreenBitmap*> out;
    for (ScreenBitmap* b = gScreenBitmaps.head.next; b != &gScreenBitmaps.head; b = b->next) out.push_back(b);
    return out;
}

TEST_F(TwoDTest, BitmapsListHighestPriorityFirstAndEqualOnesInInsertionOrder) {
    ScreenBitmap a{}, b{}, c{}, d{}, e{};
    InitScreenBitmap(&a, "none.bmp", 0, 0, 10);
    InitScreenBitmap(&b, "none.bmp", 0, 0, 20);
    InitScreenBitmap(&c, "none.bmp", 0, 0, 10);
    InitScreenBitmap(&d, "none.bmp", 0, 0, 0x8000);  // negative as a signed priority
    InitScreenBitmap(&e, "none.bmp", 0, 0, 10);
    for (ScreenBitmap* s : {&a, &b, &c, &d}) InsertScreenBitmap(s);
    EXPECT_EQ(Listed(), (std::vector<ScreenBitmap*>{&b, &a, &c, &d}));
    EXPECT_EQ(InsertScreenBitmap(&a), &a);
    EXPECT_EQ(gScreenBitmaps.count, 4u) << "listing twice changes nothing";
    RemoveScreenBitmap(&e);
    EXPECT_EQ(gScreenBitmaps.count, 4u) << "removing an unlisted bitmap changes nothing";
    RemoveScreenBitmap(&a);
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(Listed(), (std::vector<ScreenBitmap*>{&b, &c, &d}));
    EXPECT_EQ(a.texture, nullptr) << "no bank holds the name";
    EXPECT_EQ(a.a, 255);
    EXPECT_EQ(a.layer, 1u);

    // A broken link stops the walk and leaves the newcomer unlisted.
    c.next = nullptr;
    LogCapture log;
    InsertScreenBitmap(&e);
    EXPECT_TRUE(log.Contains("oo la la"));
    EXPECT_EQ(e.next, nullptr);
    c.next = &d;
}

TEST_F(TwoDTest, FrameSetsStepAndWrap) {
    Start({Framed("f0.bmp", 8, 8, kRed, kRed), Framed("f1.bmp", 8, 8, kGreen, kGreen)});
    TextureRecord* frames[2] = {Find("f0.bmp"), Find("f1.bmp")};
    TextureSet set{frames, 2, 2, "anim"};
    ScreenBitmap b{};
    CreateScreenBitmap(&b, "f0.bmp", 10, 10, 1, 0);
    b.frameSet = &set;
    std::vector<TextureRecord*> seen;
    for (int i = 0; i < 3; i++) {
        StepScreenBitmapFrames();
        seen.push_back(b.texture);
    }
    EXPECT_EQ(seen, (std::vector<TextureRecord*>{frames[0], frames[1], frames[0]}));
    // A frame number outside the set starts it again instead of reading past it.
    b.frame = 7;
    StepBitmapFrame(&b);
    EXPECT_EQ(b.texture, frames[0]);
    // The HUD's bitmaps keep their frame while the world is paused, and step while it runs.
    b.frame = 1;
    DrawScreenBitmap(&b, false);
    EXPECT_EQ(b.frame, 1);
    DrawScreenBitmap(&b, true);
    EXPECT_EQ(b.frame, 0);
}

TEST_F(TwoDTest, BitmapPlacementAndClipBounds) {
    Start({Framed("w.bmp", 32, 16, kWhite, kWhite)});
    ScreenBitmap b{};
    CreateScreenBitmap(&b, "w.bmp", 160, 120, 1, 0);
    Publish();
    DrawBitmapsBelowText();
    // Doubled and centred: pixels 288..351 across and 224..255 down.
    EXPECT_EQ(Pixel(288, 224), 0xFFFFFFu);
    EXPECT_EQ(Pixel(351, 255), 0xFFFFFFu);
    EXPECT_EQ(Pixel(287, 224), 0u);
    EXPECT_EQ(Pixel(352, 240), 0u);
    EXPECT_EQ(Pixel(300, 256), 0u);

    // Cut against the clip bounds: the picture's inside keeps its place, what lies out goes.
    Clear(0);
    gClipLeft = 100, gClipRight = 300;
    b.x = 40;  // 48..111 across
    Publish();
    DrawBitmapsBelowText();
    EXPECT_EQ(Pixel(99, 240), 0u);
    EXPECT_EQ(Pixel(100, 240), 0xFFFFFFu);
    EXPECT_EQ(Pixel(111, 240), 0xFFFFFFu);
    // Right edge exactly on the clip line: drawn whole; beyond it: nothing.
    Clear(0);
    b.x = 134;  // 236..299
    Publish();
    DrawBitmapsBelowText();
    EXPECT_EQ(Pixel(236, 240), 0xFFFFFFu);
    EXPECT_EQ(Pixel(299, 240), 0xFFFFFFu);
    Clear(0);
    b.x = 170;  // left edge at 308
    Publish();
    DrawBitmapsBelowText();
    EXPECT_EQ(Pixel(310, 240), 0u);
    gClipLeft = 0, gClipRight = 640;
    // Alpha 0 is not drawn.
    Clear(0);
    b.x = 160, b.a = 0;
    Publish();
    DrawBitmapsBelowText();
    EXPECT_EQ(Pixel(300, 240), 0u);
}

TEST_F(TwoDTest, RectanglesRefuseCornersOffTheScreenAcross) {
    Start({});
    SetRectColour(255, 255, 0, 255);
    DrawRect(0, 0, 320, 10);
    EXPECT_EQ(Pixel(0, 0), 0xFFFF00u);
    EXPECT_EQ(Pixel(639, 19), 0xFFFF00u);
    Clear(0);
    DrawRect(0, 0, 321, 10);
    EXPECT_EQ(Pixel(10, 10), 0u);
    DrawRect(10, -5, 20, 5);  // y is not tested
    EXPECT_EQ(Pixel(30, 0), 0xFFFF00u);
}

TEST_F(TwoDTest, GoldenBitmapsAtSeveralPrioritiesAroundTheTexts) {
    Start({Framed("back.bmp", 64, 64, kBlue, kWhite), Framed("mid.bmp", 32, 32, kGreen, kWhite),
           Framed("front.bmp", 16, 16, kRed, kYellow)});
    ScreenBitmap back{}, mid{}, front{}, over{}, over2{};
    CreateScreenBitmap(&front, "front.bmp", 120, 110, 5, 0);  // lowest priority: drawn last, on top
    CreateScreenBitmap(&back, "back.bmp", 100, 100, 30, 0);
    CreateScreenBitmap(&mid, "mid.bmp", 112, 104, 20, 0);
    mid.scaleX = mid.scaleY = 1536;
    front.scaleX = front.scaleY = 2048;
    // Above the texts: drawn after them.
    CreateScreenBitmap(&over, "front.bmp", 200, 60, 9, 0);
    over.layer = 0;
    CreateScreenBitmap(&over2, "mid.bmp", 215, 70, 10, 0);
    over2.layer = 0;
    over2.a = 128;  // half see-through
    over2.scaleX = 3072;
    over.scaleX = over.scaleY = 2048;
    PrintText(150, 56, -1, -1, -1, -1, 1.0f, 1.0f, 1, "OVER", false, false);
    PrintText(60, 96, -1, -1, 0, -1, 1.0f, 1.0f, 1, "UNDER", false, true);
    Publish();
    DrawBitmapsBelowText();
    DrawTexts();
    DrawBitmapsAboveText();
    Golden("bitmap_layers");
}

TEST_F(TwoDTest, SoftwareCopySkipsTransparentTexelsAndLeavesTheLastRow) {
    gRenderMode = 1;
    gClipLeft = 1, gClipRight = 638, gClipTop = 1, gClipBottom = 478;
    Display();
    std::vector<uint8_t> texels(32 * 32, 40);
    for (int y = 0; y < 32; y++)
        for (int x = 12; x < 20; x++) texels[y * 32 + x] = 0xFF;
    TexSource t = MakeSoftwareTexture("sw.bmp", 32, 32, std::vector<uint8_t>(32 * 32 * 4, 200), SoftwarePalette());
    t.texels = texels;
    WriteBank("generic.fla.sw", {t});
    std::vector<uint8_t> pal = SoftwarePalette(), pixels(16, 9);
    WriteRaw("generic.fla.sw.bmp", WriteBmp(4, 4, 8, pixels, pal));
    WriteRaw("generic.fla.sw.bmp.tab", std::vector<uint8_t>(kSwLookupBytes));
    LoadTextureBank(2);
    ASSERT_TRUE(Find("sw.bmp"));
    const int32_t pitch = gBackBuffer->pitch;
    uint8_t* px = FillSoftwareScreen(7);
    ScreenBitmap b{};
    CreateScreenBitmap(&b, "sw.bmp", 100, 100, 1, 0);  // 168..231 across, 168..231 down
    Publish();
    DrawBitmapsBelowText();
    auto at = [&](int x, int y) { return px[y * pitch + x]; };
    EXPECT_EQ(at(168, 168), 40);
    EXPECT_EQ(at(231, 230), 40);
    EXPECT_EQ(at(231, 231), 7) << "63 rows: the last row of the rectangle is never written";
    EXPECT_EQ(at(167, 180), 7);
    EXPECT_EQ(at(200, 180), 7) << "texels 0xFF leave the background";
    // Half off the left clip edge: only the visible part is written, nothing left of the edge.
    FillSoftwareScreen(7);
    b.x = 10;  // -12..51 across
    Publish();
    DrawBitmapsBelowText();
    EXPECT_EQ(at(0, 180), 7);
    EXPECT_EQ(at(1, 180), 40);
    EXPECT_EQ(at(50, 180), 40);
    gClipLeft = 0, gClipRight = 640, gClipTop = 0, gClipBottom = 480;
}

}  // namespace
