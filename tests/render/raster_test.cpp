// Pictures of the device's render states, pinned pixel for pixel by the goldens.
#include <gtest/gtest.h>

#include "core/log.h"
#include "render/raster_fixture.h"
#include "support/log_capture.h"

namespace {

// In 1-5-5-5 this is full red and full blue with the top (alpha) bit clear, so texels that set
// 0x8000 cannot match it by accident.
constexpr uint16_t kKey = 0x7C1F;

// Packs by dropping low bits, not by rounding: 60 becomes 7 in red and blue and 15 in green.
// Arguments must lie in 0..255, since a larger value would spill into the neighbouring field.
uint16_t Rgb565(int r, int g, int b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3); }

// 8 x 8 texels: a colour ramp with white checks, so position and orientation both show.
std::vector<uint16_t> Checker() {
    std::vector<uint16_t> t(64);
    // Rows are stored top to bottom. Red grows with x and blue with y, and the step of 36 tops out
    // at 7 * 36 = 252, inside the range Rgb565 can pack.
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) t[y * 8 + x] = ((x + y) & 1) ? 0xFFFF : Rgb565(x * 36, 40, y * 36);
    return t;
}

// 4 x 4 texels of strong colours, for filtering and addressing.
std::vector<uint16_t> Four() {
    std::vector<uint16_t> t(16);
    const uint16_t c[4] = {Rgb565(255, 0, 0), Rgb565(0, 255, 0), Rgb565(0, 0, 255), 0xFFFF};
    // Adding i / 4 shifts each row by one colour, so row 0 reads red, green, blue, white and row 1
    // starts with green. Neighbours therefore differ both across and down, and a mix-up of u and v
    // or a wrong row is easier to spot.
    for (int i = 0; i < 16; i++) t[i] = c[(i + i / 4) % 4];
    return t;
}

TEST(Raster, PerspectiveTexturedQuad) {
    RasterFixture f;
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, f.Texture(8, 8, kFmt565, Checker()));
    // A floor going into the distance: the far edge at depth 120, the near one at 30.
    float farW = 1.0f / 120, nearW = 1.0f / 30;
    // Depth is 30 * rhw, so the far edge gets 0.25 and the near one 1.0. With perspective, v
    // halfway down the screen is (2 / 30) / (1 / 120 + 1 / 30) = 1.6, where plain screen
    // interpolation would give 1.0. Coordinates up to 2 repeat the texture twice each way.
    std::vector<D3DTLVERTEX> v = {{22, 6, 30 * farW, farW, 0xFFFFFFFF, 0xFF000000, 0, 0},
                                  {42, 6, 30 * farW, farW, 0xFFFFFFFF, 0xFF000000, 2, 0},
                                  {62, 60, 30 * nearW, nearW, 0xFFFFFFFF, 0xFF000000, 2, 2},
                                  {2, 60, 30 * nearW, nearW, 0xFFFFFFFF, 0xFF000000, 0, 2}};
    f.Draw(v, kQuadIndices);
    ExpectGolden("perspective_quad", 64, 64, f.Rgb());
}

TEST(Raster, DepthOrderEitherWay) {
    // Nearer is larger and wins under the game's GREATER test, whichever is drawn first.
    auto nearTri = std::vector<D3DTLVERTEX>{{4, 4, 0.8f, 1, 0xFF20E020, 0xFF000000, 0, 0},
                                            {60, 20, 0.8f, 1, 0xFF20E020, 0xFF000000, 0, 0},
                                            {10, 60, 0.2f, 1, 0xFF20E020, 0xFF000000, 0, 0}};
    // This triangle is flat at 0.5, while the other slopes from 0.8 down to 0.2 at its third
    // corner. They pass through each other, so the right picture needs a depth comparison per
    // pixel; ordering whole triangles would not do.
    auto farTri = std::vector<D3DTLVERTEX>{{60, 4, 0.5f, 1, 0xFFE02020, 0xFF000000, 0, 0},
                                           {56, 60, 0.5f, 1, 0xFFE02020, 0xFF000000, 0, 0},
                                           {4, 30, 0.5f, 1, 0xFFE02020, 0xFF000000, 0, 0}};
    const std::vector<uint16_t> idx = {0, 1, 2};
    // Two fixtures give each drawing order its own colour and depth buffers. Under GREATER a tie
    // keeps the pixel drawn first, so the shapes must not meet at equal depth on a shared pixel,
    // or the pictures would differ.
    RasterFixture a, b;
    a.Draw(nearTri, idx), a.Draw(farTri, idx);
    b.Draw(farTri, idx), b.Draw(nearTri, idx);
    EXPECT_EQ(a.Rgb(), b.Rgb());
    EXPECT_EQ(a.zbuf->pixels, b.zbuf->pixels);
    ExpectGolden("depth_order", 64, 64, a.Rgb());
}

TEST(Raster, ColourKeyNearestAndBilinear) {
    RasterFixture f;
    // A 1-5-5-5 texture whose rim is the key colour.
    std::vector<uint16_t> t(16, kKey);
    // Indices 5, 6, 9 and 10 are the inner 2 x 2 block: red, green, blue and white, all with the
    // alpha bit set. The other twelve texels stay at the key.
    t[5] = 0x8000 | 0x7C00, t[6] = 0x8000 | 0x03E0, t[9] = 0x8000 | 0x001F, t[10] = 0xFFFF;
    f.Clear(Rgb565(60, 60, 60));
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, f.Texture(4, 4, kFmt1555, t, kKey));
    // Each texel covers 8 x 8 pixels here, so the rim is 8 pixels wide and the background must
    // show through it.
    f.Draw(Quad(0, 0, 32, 32, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    f.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    f.Draw(Quad(32, 0, 64, 32, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    // With the key off the rim shows.
    f.State(D3DRENDERSTATE_COLORKEYENABLE, 0);
    // Render states persist between draws, so the filter has to go back to nearest or this quad
    // would be filtered as well.
    f.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST);
    f.Draw(Quad(0, 32, 32, 64, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    ExpectGolden("colour_key", 64, 64, f.Rgb());
    EXPECT_EQ(f.Pixel(1, 1), Rgb565(60, 60, 60));
    // This pixel lies in the outer half of a corner texel, where the bilinear samples are all rim
    // texels whether the address wraps or clamps. With nothing but key colour to mix, the
    // background must survive.
    EXPECT_EQ(f.Pixel(33, 1), Rgb565(60, 60, 60));
}

TEST(Raster, AlphaTestKeepsOnlyOpaquePixels) {
    RasterFixture f;
    f.Clear(Rgb565(0, 0, 90));
    // 4-4-4-4 texels whose alpha climbs along x: only the last column is fully opaque.
    std::vector<uint16_t> t(16);
    // The alpha nibbles along a row are 0, 5, 10 and 15. 0x0FF0 sets red and green to full and
    // blue to zero, so a texel that passes is yellow.
    for (int i = 0; i < 16; i++) t[i] = uint16_t(((i % 4) * 5) << 12 | 0x0FF0);
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, f.Texture(4, 4, kFmt4444, t));
    f.State(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    f.State(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATER);
    // The reference does not act as its low byte: 0xD0 is 208, which the vertex alpha of 254 below
    // would beat, yet that quad must vanish. On a 16-bit scale 255 * 257 = 65535 exceeds 0xFFD0
    // (65488), while 254 * 257 = 65278 does not.
    f.State(D3DRENDERSTATE_ALPHAREF, 0xFFD0);
    f.Draw(Quad(0, 0, 64, 32, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    // An opaque texel under a vertex alpha of 254 fails as well.
    f.Draw(Quad(0, 32, 64, 64, 0.5f, 1, 0xFEFFFFFF), kQuadIndices);
    ExpectGolden("alpha_test", 64, 64, f.Rgb());
    // Texels are 16 pixels wide, so x = 60 falls in column 3 with alpha 15 and x = 40 in column 2
    // with alpha 10. The last check uses column 3 again, so there it is the vertex alpha that
    // rejects the pixel.
    EXPECT_EQ(f.Pixel(60, 10), Rgb565(255, 255, 0));
    EXPECT_EQ(f.Pixel(40, 10), Rgb565(0, 0, 90));
    EXPECT_EQ(f.Pixel(60, 40), Rgb565(0, 0, 90));
}

TEST(Raster, SourceAlphaBlending) {
    RasterFixture f;
    // Builds an opaque background one row at a time, with green rising from 0 to 252. It sits at
    // depth 0.1 so that the blended shapes at 0.5 pass the depth test over it.
    for (int y = 0; y < 64; y++)
        f.Draw(Quad(0, float(y), 64, float(y + 1), 0.1f, 1, 0xFF000000u | uint32_t(y * 4) << 8), kQuadIndices);
    f.State(D3DRENDERSTATE_BLENDENABLE, 1);
    f.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    f.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The blended shapes all share depth 0.5. If the first one wrote its depth, the later ones
    // would fail the GREATER test where they overlap and nothing would blend there.
    f.State(D3DRENDERSTATE_ZWRITEENABLE, 0);
    // Alpha 0x40 is about a quarter red, and the blue quad after it about three quarters. The
    // result in the overlap from 20 to 40 depends on this order.
    f.Draw(Quad(4, 4, 40, 40, 0.5f, 1, 0x40FF0000), kQuadIndices);
    f.Draw(Quad(20, 20, 60, 60, 0.5f, 1, 0xC00000FF), kQuadIndices);
    // A vertex alpha ramp along one triangle.
    f.Draw({{2, 62, 0.5f, 1, 0x00FFFFFF, 0, 0, 0}, {62, 62, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
            {62, 44, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}},
           {0, 1, 2});
    ExpectGolden("blending", 64, 64, f.Rgb());
    // Half-way alpha over black: 255 x 128 / 255 rounds to 128 before packing.
    RasterFixture g;
    g.State(D3DRENDERSTATE_BLENDENABLE, 1);
    g.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    g.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    g.Draw(Quad(0, 0, 8, 8, 0.5f, 1, 0x80FFFFFF), kQuadIndices);
    // 128 packs to 16, 32, 16, whereas 127 would pack to 15, 31, 15, so being one too low in the
    // blend shows up in all three channels.
    EXPECT_EQ(g.Pixel(3, 3), Rgb565(128, 128, 128));
}

TEST(Raster, VertexFog) {
    RasterFixture f;
    f.State(D3DRENDERSTATE_FOGENABLE, 1);
    f.State(D3DRENDERSTATE_FOGCOLOR, 0xFF8090A0);
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, f.Texture(8, 8, kFmt565, Checker()));
    // The fog factor rides in the specular's top byte: 255 clear at the top, 0 all fog below.
    std::vector<D3DTLVERTEX> v = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 0, 0},
                                  {64, 0, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 1, 0},
                                  {64, 64, 0.5f, 1, 0xFFFFFFFF, 0x00000000, 1, 1},
                                  {0, 64, 0.5f, 1, 0xFFFFFFFF, 0x00000000, 0, 1}};
    f.Draw(v, kQuadIndices);
    ExpectGolden("fog", 64, 64, f.Rgb());
    // Full fog is the fog colour whatever the texel.
    RasterFixture g(8, 8);
    g.State(D3DRENDERSTATE_FOGENABLE, 1);
    g.State(D3DRENDERSTATE_FOGCOLOR, 0xFF8090A0);
    // The last argument is the specular colour: its top byte of 0 means full fog, and its white
    // RGB must not brighten the result. The red diffuse would show up if the fog factor were not
    // fully applied.
    g.Draw(Quad(0, 0, 8, 8, 0.5f, 1, 0xFFFF0000, 1, 1, 0x00FFFFFF), kQuadIndices);
    EXPECT_EQ(g.Pixel(3, 3), Rgb565(0x80, 0x90, 0xA0));
}

TEST(Raster, WrapAgainstClamp) {
    RasterFixture f;
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, f.Texture(4, 4, kFmt565, Four()));
    // Texture coordinates from -0.5 to 1.5.
    auto quad = [](float x0, float x1) {
        // The span of two texture widths makes a texel 4 pixels wide and 8 tall in each half.
        // Coordinates below zero fill the first 8 columns and first 16 rows of a half.
        return std::vector<D3DTLVERTEX>{{x0, 0, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, -0.5f, -0.5f},
                                        {x1, 0, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 1.5f, -0.5f},
                                        {x1, 64, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, 1.5f, 1.5f},
                                        {x0, 64, 0.5f, 1, 0xFFFFFFFF, 0xFF000000, -0.5f, 1.5f}};
    };
    // No address mode has been set yet, so this half relies on wrapping being the starting state.
    f.Draw(quad(0, 32), kQuadIndices);
    f.State(D3DRENDERSTATE_TEXTUREADDRESSU, D3DTADDRESS_CLAMP);
    f.State(D3DRENDERSTATE_TEXTUREADDRESSV, D3DTADDRESS_CLAMP);
    f.Draw(quad(32, 64), kQuadIndices);
    ExpectGolden("wrap_clamp", 64, 64, f.Rgb());
    // Clamped: the whole first quarter shows the corner texel.
    EXPECT_EQ(f.Pixel(33, 1), Rgb565(255, 0, 0));
}

TEST(Raster, BilinearAgainstNearest) {
    RasterFixture f;
    f.State(D3DRENDERSTATE_TEXTUREHANDLE, f.Texture(4, 4, kFmt565, Four()));
    f.Draw(Quad(0, 0, 32, 32, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    f.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    f.Draw(Quad(32, 0, 64, 32, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    // This one state covers both u and v. Without clamping, the filter blends the outer half texel
    // with the opposite edge, for example red with white at the left of the top row.
    f.State(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP);
    f.Draw(Quad(0, 32, 64, 64, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    ExpectGolden("bilinear_nearest", 64, 64, f.Rgb());
    // At a texel centre bilinear gives the texel itself: three pixels a texel, centre on 1.5.
    RasterFixture g(12, 12);
    g.State(D3DRENDERSTATE_TEXTUREHANDLE, g.Texture(4, 4, kFmt565, Four()));
    g.State(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    g.Draw(Quad(0, 0, 12, 12, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    EXPECT_EQ(g.Pixel(1, 1), Four()[0]);
    // Pixel centre (4.5, 7.5) divided by three pixels a texel is (1.5, 2.5), the middle of column
    // 1 in row 2. That is index 9, which is white.
    EXPECT_EQ(g.Pixel(4, 7), Four()[2 * 4 + 1]);
}

TEST(Raster, OffScreenAndEdgeCrossingTrianglesAreClipped) {
    RasterFixture f;
    f.Clear(Rgb565(20, 20, 20));
    std::vector<D3DTLVERTEX> v = {
        // crossing the left and top edges, reaching far outside
        {-500, -300, 0.5f, 1, 0xFFFF0000, 0, 0, 0}, {40, 10, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
        {10, 900, 0.5f, 1, 0xFF0000FF, 0, 0, 0},
        // crossing the right and bottom edges
        {50, 40, 0.6f, 1, 0xFFFFFF00, 0, 0, 0}, {200, 50, 0.6f, 1, 0xFFFFFF00, 0, 0, 0},
        {56, 300, 0.6f, 1, 0xFF00FFFF, 0, 0, 0},
        // wholly off screen
        {100, 10, 0.9f, 1, 0xFFFFFFFF, 0, 0, 0}, {300, 20, 0.9f, 1, 0xFFFFFFFF, 0, 0, 0},
        {120, 50, 0.9f, 1, 0xFFFFFFFF, 0, 0, 0}};
    // The off-screen triangle is white and has the greatest depth, 0.9, so the depth test would
    // not hide stray pixels from it behind the other two.
    f.Draw(v, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    ExpectGolden("offscreen", 64, 64, f.Rgb());
}

TEST(Raster, GouraudAndFlatShading) {
    RasterFixture f;
    std::vector<D3DTLVERTEX> v = {{2, 2, 0.5f, 1, 0xFFFF0000, 0, 0, 0}, {62, 10, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
                                  {8, 40, 0.5f, 1, 0xFF0000FF, 0, 0, 0}, {62, 40, 0.5f, 1, 0xFFFFFF00, 0, 0, 0},
                                  {62, 62, 0.5f, 1, 0xFF00FFFF, 0, 0, 0}, {2, 62, 0.5f, 1, 0xFFFF00FF, 0, 0, 0}};
    f.Draw(v, {0, 1, 2});
    f.State(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    f.Draw(v, {3, 4, 5});
    ExpectGolden("shading", 64, 64, f.Rgb());
    // The pixel lies beside the cyan corner, where smooth shading would be nearly cyan. Yellow is
    // the colour of vertex 3, the first index of this triangle.
    EXPECT_EQ(f.Pixel(60, 61), Rgb565(255, 255, 0)) << "flat takes the first corner";
}

// Shared edges are drawn once: neither gaps nor double pixels under additive blending.
TEST(Raster, TopLeftFillRuleTilesExactly) {
    RasterFixture f;
    // With ONE and ONE each covering adds 0x10 to every channel: a gap leaves 0 and a double hit
    // gives 32, so both differ from the expected 16.
    f.State(D3DRENDERSTATE_BLENDENABLE, 1);
    f.State(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    f.State(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // All triangles lie at depth 0.5. With the depth test on, a second hit on a pixel would be
    // rejected, and overlaps would go unnoticed.
    f.State(D3DRENDERSTATE_ZENABLE, 0);
    // A fan around an off-grid centre, plus a grid of fractional quads, over 0..64.
    const float c[2] = {30.3f, 27.7f};
    const float ring[8][2] = {{0, 0}, {32, 0}, {64, 0}, {64, 32.5f}, {64, 64}, {17.25f, 64}, {0, 64}, {0, 21}};
    std::vector<D3DTLVERTEX> v;
    std::vector<uint16_t> idx;
    v.push_back({c[0], c[1], 0.5f, 1, 0xFF101010, 0, 0, 0});
    for (auto& p : ring) v.push_back({p[0], p[1], 0.5f, 1, 0xFF101010, 0, 0, 0});
    // Vertex 0 is the centre and 1 to 8 are the ring. The modulo closes the fan: i = 7 gives the
    // triangle 0, 8, 1.
    for (uint16_t i = 0; i < 8; i++) idx.insert(idx.end(), {0, uint16_t(1 + i), uint16_t(1 + (i + 1) % 8)});
    f.Draw(v, idx);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) ASSERT_EQ(f.Pixel(x, y), Rgb565(16, 16, 16)) << x << "," << y;
    // Pixel centres: a quad from 0.5 to 4.5 covers pixels 0..3, not 4.
    RasterFixture g;
    // Pixel centres sit at .5, so these edges run exactly through them. The left and top edges
    // keep their pixels and the right and bottom edges do not, which leaves 4 x 4 = 16.
    g.Draw(Quad(0.5f, 0.5f, 4.5f, 4.5f, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    int covered = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) covered += g.Pixel(x, y) != 0;
    EXPECT_EQ(covered, 16);
    EXPECT_NE(g.Pixel(0, 0), 0);
    EXPECT_EQ(g.Pixel(4, 4), 0);
}

// Slivers and huge triangles stay inside the target and finish.
TEST(Raster, SliversAndHugeTrianglesStayInBounds) {
    RasterFixture f(16, 16);
    // The first triangle is about two million pixels wide but far less than a pixel high, which
    // strains edge slopes and precision. The second reaches 2^20 in each direction, so coordinates
    // must be clipped before pixels are walked.
    std::vector<D3DTLVERTEX> v = {
        {0, 0.5f, 0.5f, 1, 0xFFFF0000, 0, 0, 0}, {1000000, 0.5000001f, 0.5f, 1, 0xFF00FF00, 0, 0, 0},
        {-1000000, 0.5000002f, 0.9f, 1, 0xFF0000FF, 0, 0, 0}, {-1048576, -1048576, 0.1f, 1, 0xFFFFFFFF, 0, 0, 0},
        {1048576, -1048576, 0.1f, 1, 0xFFFFFFFF, 0, 0, 0}, {0, 1048576, 0.1f, 1, 0xFFFFFFFF, 0, 0, 0}};
    f.Draw(v, {0, 1, 2, 3, 4, 5});
    // The sliver lies along row 0, so its greater depth cannot hide the huge triangle at this
    // corner.
    EXPECT_EQ(f.Pixel(15, 15), 0xFFFF) << "the huge triangle covers the whole target";
    EXPECT_EQ(f.target->pixels.size(), size_t(16 * 16 * 2));
}

TEST(Raster, CullModes) {
    // Screen y points down: (0,0) (8,0) (0,8) runs clockwise on screen.
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const Case& c : cases) {
        // A fresh target for each case keeps pixels from the previous cull mode from counting as
        // drawn.
        RasterFixture f(16, 16);
        f.State(D3DRENDERSTATE_CULLMODE, c.cull);
        // The second triangle, (16,8) (8,16) (16,16), runs the other way round. The two lie in
        // opposite corners, so pixels (1,1) and (15,15) each answer for one winding.
        std::vector<D3DTLVERTEX> v = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                      {0, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, {16, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                                      {8, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, {16, 16, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}};
        f.Draw(v, {0, 1, 2, 3, 4, 5});
        EXPECT_EQ(f.Pixel(1, 1) != 0, c.clockwiseDrawn) << c.cull;
        EXPECT_EQ(f.Pixel(15, 15) != 0, c.counterDrawn) << c.cull;
    }
}

TEST(Raster, DepthWriteOffAndDepthTestOff) {
    RasterFixture f(8, 8);
    f.State(D3DRENDERSTATE_ZWRITEENABLE, 0);
    f.Draw(Quad(0, 0, 8, 8, 0.5f, 1, 0xFFFFFFFF), kQuadIndices);
    // Zero is the cleared depth, the farthest value under GREATER, so it shows that the draw left
    // no depth behind.
    EXPECT_EQ(f.Depth(3, 3), 0);
    EXPECT_EQ(f.Pixel(3, 3), 0xFFFF);
    f.State(D3DRENDERSTATE_ZWRITEENABLE, 1);
    f.Draw(Quad(0, 0, 8, 8, 0.7f, 1, 0xFFFF0000), kQuadIndices);
    f.Draw(Quad(0, 0, 8, 8, 0.6f, 1, 0xFF00FF00), kQuadIndices);  // farther: hidden
    EXPECT_EQ(f.Pixel(3, 3), Rgb565(255, 0, 0));
    f.State(D3DRENDERSTATE_ZENABLE, 0);
    f.Draw(Quad(0, 0, 8, 8, 0.1f, 1, 0xFF0000FF), kQuadIndices);  // no test: drawn, depth kept
    EXPECT_EQ(f.Pixel(3, 3), Rgb565(0, 0, 255));
    // Depth writing is still enabled here, yet the value from the 0.7 quad must remain: turning
    // the test off also stops the writes. The conversion truncates, giving 45874.
    EXPECT_EQ(f.Depth(3, 3), uint16_t(0.7f * 65535.0f));
}

TEST(Raster, BadInputIsRefusedWithALogLine) {
    // Declared before the fixture, so it is already in place when the fixture is built and is
    // destroyed after it.
    LogCapture log;
    RasterFixture f(8, 8);
    auto v = Quad(0, 0, 8, 8, 0.5f, 1, 0xFFFFFFFF);
    std::vector<uint16_t> bad = {0, 1, 7};
    // Calls the device directly so that the returned code can be checked. With 4 vertices the
    // valid indices are 0 to 3.
    EXPECT_EQ(D3DDrawIndexedPrimitive(f.device, D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), 4,
                                      bad.data(), 3, 0),
              D3DERR_BADINDEX);
    EXPECT_TRUE(log.Contains("Triangle index 7 beyond the 4 vertices"));
    // Corners 0 and 2 are spoiled in different ways: one has no position, the other a negative
    // rhw, which cannot stand for a depth in front of the eye. Whichever diagonal splits the quad,
    // both triangles hold a bad corner, hence the count of 2.
    v[0].sx = std::numeric_limits<float>::quiet_NaN();
    v[2].rhw = -1;
    f.Draw(v, kQuadIndices);
    EXPECT_TRUE(log.Contains("2 triangles with unusable vertices were not drawn"));
    // Still black, so neither the refused call nor the skipped triangles touched the target.
    EXPECT_EQ(f.Pixel(3, 3), 0);
    EXPECT_EQ(D3DSetRenderState(f.device, D3DRENDERSTATE_TEXTUREHANDLE, 9999), DDERR_INVALIDPARAMS);
    EXPECT_TRUE(log.Contains("Texture handle 9999 is not a texture of this device"));
    EXPECT_EQ(D3DSetRenderState(f.device, 200, 1), DDERR_INVALIDPARAMS);
    EXPECT_TRUE(log.Contains("Render state 200 is not one of this device's"));
    // A released texture's handle is no longer accepted.
    uint32_t h = f.Texture(4, 4, kFmt565, Four());
    DDReleaseSurface(f.textures.back());
    // The released pointer must leave the fixture's list too, so that nothing reaches the surface
    // through it afterwards.
    f.textures.pop_back();
    EXPECT_EQ(D3DSetRenderState(f.device, D3DRENDERSTATE_TEXTUREHANDLE, h), DDERR_INVALIDPARAMS);
}

}  // namespace
