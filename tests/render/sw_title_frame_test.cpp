// The front end in a software mode: the title over its full-screen backdrop through the real tick
// and frame, and the end screens' backdrops of every world at the size the frame end copies.
#include "core/levels.h"
#include "frontend/menu_fixture.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"
#include "core/namehash.h"
#include "render/texbank.h"

namespace {

struct SwMenus : Menus {
    SwMenus() { renderMode = 1; }
};

TEST_F(SwMenus, TheTitleOverItsBackdrop) {
    ASSERT_EQ(LoadFonts(), nullptr);
    RunUntilPage(kPageTitle);
    Run(30);
    EXPECT_FALSE(log.Contains("not drawn")) << log.Text();
    EXPECT_FALSE(log.Contains("Whoops, texture")) << log.Text();
    ExpectPresentedGolden("sw_menu_title");
    FreeFonts();
}

TEST_F(SwMenus, EveryWorldsEndScreenBackdropFillsTheScreen) {
    for (int world = 0; world < kWorldCount; world++) {
        SCOPED_TRACE(world);
        LoadTextureBank(world >= 4 && world <= 6 ? 14 : 1);
        TextureRecord* t = nullptr;
        FindTexture(&t, NameHash(WorldRow(world)->endBitmap), 1);
        ASSERT_NE(t, nullptr);
        const TextureNode* node = TextureNodeOfHandle(t->palette);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->width, 640u);
        EXPECT_EQ(node->height, 480u);
        FreeTextureBanks();
    }
}

}  // namespace
