// Sprites in the software modes: the projected rectangle handed to the image blitters with the
// sprite's square image, its depth and its see-through flag.
#include <cstring>

#include "core/matrix.h"
#include "core/snapshot.h"
#include "render/mesh.h"
#include "render/sprites.h"
#include "render/texture_fixture.h"
#include "swrender/swdraw.h"
#include "tools/lib/texwrite.h"

namespace {

struct SwSprite : TextureTest {
    void SetUp() override {
        TextureTest::SetUp();
        gRenderMode = 1;
        Display();
        MatrixIdentity(&gViewMatrix);
        gRenderSnapshot.screenDepth = -660.0f;
        gSwDisplayScale = 1.0;
        gSwRasterFlags = 0;
        memset(gSwFrameBuffer, 0, sizeof gSwFrameBuffer);
        memset(gSwDepthBuffer, 0, sizeof gSwDepthBuffer);
    }
    void TearDown() override {
        gSwDisplayScale = 0.4875;
        gSwRasterFlags = 0;
        TextureTest::TearDown();
    }
    static TexSource Coded(const char* name, int w, int h) {
        TexSource t = MakeSoftwareTexture(name, w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200), SoftwarePalette());
        for (int i = 0; i < w * h; i++) t.texels[i] = uint8_t(1 + i % 250);
        return t;
    }
};

TEST_F(SwSprite, TheProjectedRectangleShowsTheImageAtItsDepth) {
    WriteBank("generic.fla.sw", {Coded("spark.bmp", 16, 16), Coded("flat.bmp", 16, 8)});
    LoadTextureBank(2);
    SpriteDraw s{};
    s.texture = Find("spark.bmp");
    ASSERT_TRUE(s.texture);
    // 320 units ahead (10 more of view depth): a half width of 16 x 660 / 330 = 32 pixels.
    s.position[2] = 320.0f;
    s.width = s.height = 216;
    s.flags = 0x4;
    DrawSprite(&s, true);
    const uint8_t* texels = TextureTexels(s.texture);
    EXPECT_EQ(gSwFrameBuffer[208 * 640 + 289], texels[0]) << "the top-left pixel";
    EXPECT_EQ(gSwFrameBuffer[208 * 640 + 288], 0) << "the column left of the image";
    EXPECT_NE(gSwFrameBuffer[271 * 640 + 352], 0) << "the bottom-right pixel";
    EXPECT_EQ(gSwFrameBuffer[272 * 640 + 352], 0);
    EXPECT_EQ(gSwDepthBuffer[240 * 640 + 320], 1.0f / 330.0f);
    EXPECT_EQ(gSwRasterFlags & kSwRasterKey, kSwRasterKey) << "the see-through flag";

    // An image less high than wide is not read as a square.
    memset(gSwFrameBuffer, 0, sizeof gSwFrameBuffer);
    s.texture = Find("flat.bmp");
    DrawSprite(&s, true);
    for (uint8_t b : gSwFrameBuffer) ASSERT_EQ(b, 0);
}

}  // namespace
