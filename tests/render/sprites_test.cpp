// Sprites: linking, the animation's frames, lives, alpha and size, and their drawing.
#include "render/twod_fixture.h"
#include "core/view.h"
#include "core/matrix.h"
#include "render/mesh.h"

namespace {

TextureRecord gFrameRecords[4];

struct SpriteAnimTest : testing::Test {
    TextureRecord* frames[4] = {&gFrameRecords[0], &gFrameRecords[1], &gFrameRecords[2], &gFrameRecords[3]};
    TextureSet set{frames, 4, 4, "fx"};
    void SetUp() override { InitSpriteList(); }
    // The frame shown on each of n ticks (-1 once the sprite has gone).
    std::vector<int> Run(Sprite* s, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; i++) {
            UpdateSprite(s);
            int f = -1;
            for (int k = 0; k < 4; k++)
                if (s->texture == frames[k]) f = k;
            out.push_back(f);
        }
        return out;
    }
};

TEST_F(SpriteAnimTest, FrameModes) {
    struct Case {
        uint8_t mode, period;
        int ticks;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {2, 0, 6, {0, 1, 2, 3, -1, -1}},                   // once, then gone
        {1, 0, 6, {0, 1, 2, 3, 0, 1}},                     // loop
        {3, 0, 10, {0, 1, 2, 3, 3, 2, 1, 0, 1, 2}},        // back and forth
        {6, 0, 5, {3, 2, 1, -1, -1}},                      // once backwards; frame 0 ends it
        {5, 0, 3, {0, 0, 0}},                              // still
        {7, 0, 3, {0, 0, 0}},                              // frozen
        {1, 32, 6, {0, 1, 1, 2, 2, 3}},                    // then a new frame every second tick
        {1, 64, 7, {0, 1, 1, 1, 2, 2, 2}},                 // then every third
    };
    for (const Case& c : cases) {
        Sprite s{};
        SpriteAnim anim{&set, c.period, c.mode, 200, 200, 10, 10, 0, 0, 0};
        StartSpriteAnim(&s, &anim, 0);
        EXPECT_EQ(Run(&s, c.ticks), c.frames) << "mode " << int(c.mode) << " period " << int(c.period);
    }
}

TEST_F(SpriteAnimTest, LivesAlphaAndSize) {
    Sprite s{};
    SpriteAnim anim{&set, 0, 1, 255, 0, 40, 20, 0, 0, 0};
    StartSpriteAnim(&s, &anim, 100);
    EXPECT_EQ(s.width, 40);
    for (int i = 0; i < 50; i++) UpdateSprite(&s);
    EXPECT_EQ(s.alpha, 127) << "(255 - 0) x 50 / 100, truncated";
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.height, 30);

    // A life of 10 shows for 9 updates and is gone from the 10th on, still listed.
    Sprite timed{};
    StartSpriteAnim(&timed, &anim, 10);
    AddSprite(&timed, nullptr);
    for (int i = 0; i < 9; i++) {
        UpdateSprite(&timed);
        EXPECT_NE(timed.texture, nullptr) << i;
    }
    UpdateSprite(&timed);
    EXPECT_EQ(timed.texture, nullptr);
    EXPECT_EQ(timed.anim.mode, 0);
    EXPECT_NE(timed.next, nullptr);

    // Over the frames without a life: the last frame has the end value.
    Sprite framed{};
    SpriteAnim fade{&set, 0, 2, 200, 50, 10, 10, 0, 0, 0};
    StartSpriteAnim(&framed, &fade, 0);
    std::vector<int> alphas;
    for (int i = 0; i < 4; i++) {
        UpdateSprite(&framed);
        alphas.push_back(framed.alpha);
    }
    EXPECT_EQ(alphas, (std::vector<int>{200, 150, 100, 50}));

    // One frame and no life: nothing to divide by, the start value stays.
    TextureSet one{frames, 1, 1, "one"};
    Sprite single{};
    SpriteAnim still{&one, 0, 1, 220, 20, 30, 60, 0, 0, 0};
    StartSpriteAnim(&single, &still, 0);
    UpdateSprite(&single);
    EXPECT_EQ(single.alpha, 220);
    EXPECT_EQ(single.width, 30);
}

TEST_F(SpriteAnimTest, OnTopSpritesStayAtTheEnd) {
    Sprite a{}, b{}, top{}, c{}, after{};
    top.flags = kSpriteOnTop;
    AddSprite(&a, nullptr);
    AddSprite(&top, nullptr);
    AddSprite(&b, nullptr);
    AddSprite(&c, nullptr);
    AddSprite(&after, &a);
    AddSprite(&b, nullptr);
    std::vector<Sprite*> order;
    for (Sprite* s = gSprites.head.next; s != &gSprites.head; s = s->next) order.push_back(s);
    EXPECT_EQ(order, (std::vector<Sprite*>{&a, &after, &b, &c, &top}));
    EXPECT_EQ(gSprites.count, 5u);
    RemoveSprite(&b);
    EXPECT_EQ(b.next, nullptr);
    EXPECT_EQ(gSprites.count, 4u);
}

struct SpriteDrawTest : TwoDTest {
    void SetUp() override {
        TwoDTest::SetUp();
        MatrixIdentity(&gViewMatrix);
        gScreenDepth = -660.0f;
        gFogStartZ = 0, gFogEndZ = 3000;
    }
    void Place(Sprite* s, const char* texture, float x, float y, float z, uint8_t alpha, uint8_t flags) {
        FindTexture(&s->texture, NameHash(texture), 0);
        s->position[0] = x, s->position[1] = y, s->position[2] = z;
        s->width = s->height = 216;  // one texel of size per 216
        s->r = s->g = s->b = 255;
        s->alpha = alpha;
        s->flags = flags;
        AddSprite(s, nullptr);
    }
};

TEST_F(SpriteDrawTest, GoldenSpritePairOpaqueThenOnTop) {
    Start({Framed("spark.bmp", 16, 16, kRed, kYellow), Framed("ring.bmp", 16, 16, kGreen, kWhite)});
    ColourFill(gZBuffer, DDBLT_DEPTHFILL, 0);
    Sprite far{}, near{};
    Place(&far, "spark.bmp", 20, 10, 190, 90, 0);  // drawn opaque whatever its alpha
    Place(&near, "ring.bmp", 0, 0, 140, 128, kSpriteOnTop);
    Publish();
    DrawSprites();
    DrawOnTopSprites();
    Golden("sprite_pair");
}

TEST_F(SpriteDrawTest, NearPlaneAndEmptySprites) {
    Start({Framed("spark.bmp", 16, 16, kWhite, kWhite)});
    struct Case {
        float z;  // the view depth is 10 further
        uint16_t size;
        bool drawn;
    };
    for (const Case& c : {Case{20.0f, 216, true}, Case{19.9f, 216, false}, Case{100.0f, 0, false}}) {
        Clear(0);
        ColourFill(gZBuffer, DDBLT_DEPTHFILL, 0);
        InitSpriteList();
        Sprite s{};
        Place(&s, "spark.bmp", 0, 0, c.z, 255, 0);
        s.width = s.height = c.size;
        Publish();
        DrawSprites();
        EXPECT_EQ(Pixel(320, 240) != 0, c.drawn) << c.z;
    }
}

}  // namespace
