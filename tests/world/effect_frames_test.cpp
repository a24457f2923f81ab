// The effect frame sets found in a loaded texture bank: each set is as long as its run of
// numbered frames, fixed sets keep their length, and the software modes' splash name.
#include <gtest/gtest.h>

#include "core/gamestate.h"
#include "render/texture_fixture.h"
#include "world/effects.h"

namespace {

struct EffectFramesTest : TextureTest {
    void TearDown() override {
        for (TextureSet& s : gEffectTextureSets) s.frames = nullptr;
        TextureTest::TearDown();
    }
    static const TextureSet& Set(int i) { return gEffectTextureSets[i]; }
    // The pool tag of the block the first set's table starts.
    static std::string TagOfFrames() {
        for (const JallocBlock& b : gJallocBlocks.blocks)
            if (b.status && b.address == (void*)gEffectTextureSets[0].frames)
                return std::string(b.tag, strnlen(b.tag, kJallocTagLen));
        return "";
    }
};

TEST_F(EffectFramesTest, ASetIsAsLongAsItsRunOfNumberedFrames) {
    Display();
    WriteBank("generic.fla", {Pal4("smoke01.bmp", 8, 8, 1), Pal4("smoke02.bmp", 8, 8, 2), Pal4("smoke03.bmp", 8, 8, 3),
                              Pal4("smoke05.bmp", 8, 8, 5), Pal4("fardus01.bmp", 8, 8, 1),
                              Pal4("fardus02.bmp", 8, 8, 1), Pal4("ai_spl01.bmp", 16, 8, 1),
                              Pal4("aispl01.bmp", 8, 8, 1), Pal4("aispl02.bmp", 8, 8, 1)});
    LoadTextureBank(2);
    EffectsLoadTextures();
    struct Case {
        int set;
        uint16_t count;
    } cases[] = {{0, 3}, {9, 2}, {11, 4}, {3, 1}, {10, 0}};
    for (const Case& c : cases) EXPECT_EQ(Set(c.set).count, c.count) << Set(c.set).name;
    EXPECT_EQ(Set(0).frames[2], Find("smoke03.bmp"));
    EXPECT_EQ(Set(3).frames[0], Find("ai_spl01.bmp"));
    // The fixed set follows on in the one table, its missing frames empty.
    EXPECT_EQ(Set(11).frames[1], Find("fardus02.bmp"));
    EXPECT_EQ(Set(11).frames[3], nullptr);
    EXPECT_EQ(TagOfFrames(), "SFL_Tex");

    // The software modes name the splash frames without the underscore.
    gRenderMode = 1;
    EffectsLoadTextures();
    EXPECT_STREQ(Set(3).name, "aispl");
    EXPECT_EQ(Set(3).count, 2);
    gRenderMode = 0;
    EffectsLoadTextures();
    EXPECT_STREQ(Set(3).name, "ai_spl");
}

}  // namespace
