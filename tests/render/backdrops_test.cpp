// Backdrops: their order, the panorama's scroll with the camera, children, the strip and the
// full-screen picture.
#include "render/twod_fixture.h"
#include "core/view.h"
#include <cmath>

#include "core/maths.h"
#include "player/camera.h"

namespace {

// 256 x 256, sixteen upright bands of colour over the top quarter, grey below.
TexSource Panorama(const std::string& name) {
    // Texels are colour indices packed two to a byte, so the buffer is half of 256 x 256 bytes. It
    // must start zeroed because each index is ORed into its half.
    TexSource t;
    t.name = name;
    t.width = t.height = 256;
    t.texelSize = 0;
    t.texels.assign(256 * 256 / 2, 0);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            uint8_t v = y < 64 ? uint8_t(x / 16) : 15;
            // Every other group of eight rows gets a two-texel grey mark at the left of each band,
            // so the bands are not uniform from top to bottom.
            if (y < 64 && (y / 8) % 2 && x % 16 < 2) v = 15;
            size_t i = size_t(y * 256 + x);
            // Even texels take the high half of the byte and odd ones the low half: x 17, y 0 is
            // index 1 in the low half of byte 8.
            t.texels[i / 2] |= uint8_t((i & 1) ? v : v << 4);
        }
    for (int i = 0; i < 16; i++)
        t.palette.push_back(Pack5551(uint8_t(i * 16), uint8_t(255 - i * 12), uint8_t((i * 97) & 255), true));
    // Index 15 also paints the lower three quarters and the marks, so the colour the loop gave it
    // is replaced by grey.
    t.palette[15] = Pack5551(128, 128, 128, true);
    return t;
}

struct BackdropTest : TwoDTest {
    // The backdrop list links to these elements by address, so the pool is sized once and must not
    // grow while a test runs.
    std::vector<Backdrop> pool = std::vector<Backdrop>(8);
    // Resets the pool slot and fills it without listing it; AddBackdrop does that. The texture is
    // looked up by name, so Start has to load the pictures first.
    Backdrop* Make(int i, const char* texture, int32_t key, int16_t scale, int16_t repeats) {
        Backdrop* b = &pool[size_t(i)];
        *b = Backdrop{};
        FindTexture(&b->texture, NameHash(texture), 0);
        b->key = key;
        b->scaleX = b->scaleY = scale;
        b->repeats = repeats;
        b->r = b->g = b->b = b->a = 255;
        return b;
    }
    // The eye at the origin looking along the heading, level unless pitched.
    static void Look(float heading, float pitch = 0) {
        // Heading 0 looks along +x and a quarter turn along +z. Pitch goes only into the eye's
        // angle; the look-at point stays level.
        gCameraEye.position = {0, 0, 0};
        gCameraEye.angles.x = pitch;
        gCameraLookAt.position = {100 * cosf(heading), 0, 100 * sinf(heading)};
    }
    // Published copies follow the list's order, highest key first. Read them after Publish, and
    // read offsets after ScrollBackdrops as well.
    static BackdropDraw& Copy(int i) { return gRenderSnapshot.backdrops[i]; }
};

TEST_F(BackdropTest, HigherKeysFirstAndEqualPicturesTogether) {
    Start({Framed("a.bmp", 16, 16, kRed, kRed), Framed("b.bmp", 16, 16, kBlue, kBlue)});
    Backdrop* a1 = Make(0, "a.bmp", 5, 1024, 0);
    Backdrop* b1 = Make(1, "b.bmp", 5, 1024, 0);
    Backdrop* a2 = Make(2, "a.bmp", 5, 1024, 0);
    Backdrop* high = Make(3, "b.bmp", 9, 1024, 0);
    // a2 ties with a1 and b1 on key 5 but shares a1's picture, so it goes in directly ahead of a1
    // instead of behind b1. The second a1 must not be listed again.
    for (Backdrop* b : {a1, b1, a2, high, a1}) AddBackdrop(b);
    std::vector<Backdrop*> order;
    for (Backdrop* b = gBackdrops.head.next; b != &gBackdrops.head; b = b->next) order.push_back(b);
    EXPECT_EQ(order, (std::vector<Backdrop*>{high, a2, a1, b1}));
    EXPECT_EQ(gBackdrops.count, 4u);
    EXPECT_EQ(a1->visible, 1);
}

TEST_F(BackdropTest, PanoramaScrollsWithHeadingAndPitch) {
    Start({Panorama("sky.bmp"), Framed("cloud.bmp", 32, 32, kWhite, kWhite)});
    gGameState = 4;
    Backdrop* sky = Make(0, "sky.bmp", 10, 5120, 1);  // W 1280, H 320
    Backdrop* cloud = Make(1, "cloud.bmp", 5, 1024, 0);
    cloud->parent = sky;
    cloud->x = -200, cloud->y = 20;
    AddBackdrop(sky);
    AddBackdrop(cloud);
    Look(0);
    Publish();
    ScrollBackdrops();
    EXPECT_EQ(Copy(0).offsetY, -70) << "level camera: y 250 against H 320";
    // Kept as the heading 0 reference for the quarter turn below.
    int32_t before = Copy(0).offsetX;
    EXPECT_EQ(Copy(1).parent, 0);
    EXPECT_EQ(Copy(1).visible, 1);
    EXPECT_EQ(Copy(0).scrollX, 1280);
    // The child's x of -200 counts four times over, as -800, and its y of 20 as 80. The results
    // are 416 across and -54 down.
    EXPECT_EQ(Copy(1).offsetX, -800 + 1280 - 64) << "its place on the parent's scroll, less half its width";
    EXPECT_EQ(Copy(1).offsetY, 80 - 70 - 64);
    Look(1.5707963f);
    Publish();
    ScrollBackdrops();
    // The offset may be negative and % keeps the sign, so the difference is brought into 0..1279
    // first. A quarter of 1280 to the left reads as 960.
    EXPECT_EQ(((Copy(0).offsetX - before) % 1280 + 1280) % 1280, 1280 - 320) << "a quarter turn moves 320";
    // Tilted, the strip moves down the screen, never below its own height.
    Look(0, -0.5f);
    Publish();
    ScrollBackdrops();
    // About -79.9 + 250 - 320 = -149.9, which the cast cuts towards zero to -149.
    EXPECT_EQ(Copy(0).offsetY, (int32_t)((500 * sinf(-0.5f)) / 3.0f + 250 - 320));
    Look(0, 0.5f);
    Publish();
    ScrollBackdrops();
    // Here the sum is about 329.9, over H, so it is held at 320 and the offset is 0.
    EXPECT_EQ(Copy(0).offsetY, 0) << "at most H";
    // A child far off the virtual backdrop is hidden.
    cloud->x = 200;
    Publish();
    ScrollBackdrops();
    EXPECT_EQ(Copy(1).visible, 0);
}

TEST_F(BackdropTest, ScaleZeroAndStripsAboveTheScreenAreNotDrawn) {
    Start({Panorama("sky.bmp")});
    gGameState = 4;
    // A scale of 0 gives the panorama no width, the amount by which scrolling wraps.
    Backdrop* flat = Make(0, "sky.bmp", 10, 0, 1);
    AddBackdrop(flat);
    Look(0);
    Publish();
    ScrollBackdrops();  // must come back: nothing to wrap by
    DrawBackdrops();
    EXPECT_EQ(Copy(0).visible, 0);
    EXPECT_EQ(Pixel(320, 10), 0u);
    // y = (-750 + 0) / 3 + 250 = 0: the strip's top lies its whole height above the screen.
    flat->scaleX = flat->scaleY = 5120;
    flat->verticalOffset = -750;
    // Changes to the live backdrop reach scrolling and drawing only through a new Publish.
    Publish();
    ScrollBackdrops();
    EXPECT_EQ(Copy(0).offsetY, -320);
    DrawBackdrops();
    EXPECT_EQ(Pixel(320, 10), 0u);
}

TEST_F(BackdropTest, GoldenPanoramaAtTwoCameraYaws) {
    Start({Panorama("sky.bmp")});
    gGameState = 4;
    AddBackdrop(Make(0, "sky.bmp", 10, 5120, 2));
    std::vector<uint32_t> both;
    for (float heading : {0.3f, 2.0f}) {
        // Both yaws draw on the same screen, so the first must be wiped before the second.
        Clear(0);
        Look(heading);
        Publish();
        ScrollBackdrops();
        DrawBackdrops();
        std::vector<uint32_t> s = Screen();
        // A level strip covers rows 0 to 249, so the 240 rows kept from each yaw lie wholly inside
        // it, and two halves make one 640 x 480 picture.
        both.insert(both.end(), s.begin(), s.begin() + 640 * 240);  // the upper halves, one over the other
    }
    ExpectGolden("panorama_yaws", 640, 480, both);
}

TEST_F(BackdropTest, MenusShowTheFullScreenPicture) {
    Start({Panorama("sky.bmp")});
    gGameState = 1;
    AddBackdrop(Make(0, "sky.bmp", 10, 5120, 1));
    Publish();
    DrawBackdrops();
    // Row 470 lies far below row 249, where a level strip of this scale would end.
    EXPECT_NE(Pixel(320, 470), 0u) << "the picture reaches the bottom: not a strip";
    EXPECT_EQ(gBackdropTexture, Find("sky.bmp")->palette);
}

}  // namespace
