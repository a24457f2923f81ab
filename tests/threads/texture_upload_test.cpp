// Palette cycling rewrites a texture on the game thread while the render thread draws with it.
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/d3d.h"
#include "render/device.h"
#include "render/texfx.h"
#include "render/texture_fixture.h"

namespace {

TEST_F(TextureTest, CyclingWhileTheRenderThreadDrawsIsNoRace) {
    Display();
    std::vector<uint16_t> pal;
    for (int i = 0; i < 16; i++) pal.push_back(uint16_t((i + 8) << 11 | 1));  // never black on screen
    TexSource cycling = Pal4("cycle.bmp", 16, 16, 1, pal);
    cycling.flags = 0x4, cycling.cycleFirst = 0, cycling.cycleLast = 7, cycling.cycleSpeed = -64;
    WriteBank("generic.fla", {cycling});
    LoadTextureBank(2);
    ASSERT_EQ(gCyclingTextureCount, 1);
    const uint32_t handle = gCyclingTextures[0].node->handle;
    ASSERT_NE(handle, 0u);

    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread render([&] {
        D3DTLVERTEX v[3] = {{10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                            {200, 10, 0.5f, 1, 0xFFFFFFFF, 0, 1, 0},
                            {10, 200, 0.5f, 1, 0xFFFFFFFF, 0, 0, 1}};
        const uint16_t idx[3] = {0, 1, 2};
        D3DSetRenderState(gD3DDevice, D3DRENDERSTATE_TEXTUREHANDLE, handle);
        D3DSetRenderState(gD3DDevice, D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        D3DSetRenderState(gD3DDevice, D3DRENDERSTATE_ZENABLE, 0);
        while (!stop) {
            D3DBeginScene(gD3DDevice);
            D3DDrawIndexedPrimitive(gD3DDevice, D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 3, idx, 3, 0);
            D3DEndScene(gD3DDevice);
            frames++;
            // A real frame takes milliseconds; without a pause here the game thread could
            // wait on the texel lock for as long as the loop runs.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    while (frames == 0) std::this_thread::yield();
    for (int i = 0; i < 200; i++) CyclePalettes();
    stop = true;
    render.join();
    // The triangle was really drawn with the texture: its pixels are not the cleared black.
    const uint8_t* p = gBackBuffer->pixels.data() + 20 * gBackBuffer->pitch + 20 * 2;
    EXPECT_NE(p[0] | p[1] << 8, 0);
}

}  // namespace
