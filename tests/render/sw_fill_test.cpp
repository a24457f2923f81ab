// The software modes' triangle fillers and triangle entry: spans, rounding, depth, key, stipple,
// wrapping, placement, the choice of filler, and exact pictures of each filler family.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "core/gamestate.h"
#include "core/timers.h"
#include "render/raster_fixture.h"
#include "render/sw_fixture.h"
#include "swrender/swdraw.h"

namespace {

using Filler = void (*)();

// A corner as it goes straight to a filler, already in placed screen coordinates. rhw doubles as
// the depth, and a larger value is nearer.
struct Corner {
    float x, y, rhw, u, v;  // u and v: the source coordinates plus one
};

// Texels that tell their row and column (each modulo 16); 255 only where asked for.
std::vector<uint8_t> CodedTexture(bool keyBlocks) {
    std::vector<uint8_t> t(64 * 64);
    for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++) {
            uint8_t v = uint8_t((r & 15) * 16 + (c & 15));
            // Row 15, column 15 would code as 255, the keyed texel, so it shares 254 with its left
            // neighbour.
            if (v == 255) v = 254;
            // Blocks of 8 by 8 texels, one in four along each row and column, become 255. They
            // come last so that they replace the codes.
            if (keyBlocks && ((r >> 3) + (c >> 3)) % 4 == 0) v = 255;
            t[r * 64 + c] = v;
        }
    return t;
}

// Runs a filler directly, without the entry's checks, placement and choice. The texture belongs to
// the fixture and keeps its contents when a test calls SetUp again between cases, so a test that
// changes it must set it anew.
struct SwFill : SwBuffers {
    // Plain 7, because the tests tell a written pixel from an untouched one by its not being 0.
    std::vector<uint8_t> texture = std::vector<uint8_t>(64 * 64, 7);
    D3DTLVERTEX placed[3];

    // Puts the corners into the form the fillers read: u and v multiplied by rhw, and depth equal
    // to rhw. With rhw 0.5, a u of 0.75 is stored as 0.375. Colours stay 0.
    void Fill(Filler f, const Corner (&c)[3]) {
        for (int i = 0; i < 3; i++)
            placed[i] = {c[i].x, c[i].y, c[i].rhw, c[i].rhw, 0, 0, c[i].u * c[i].rhw, c[i].v * c[i].rhw};
        // Taken afresh on each call, since a test may have given the vector new storage in the
        // meantime.
        gSwTexels = texture.data();
        gSwDest = gSwFrameBuffer;
        gSwDestPitch = kSwWidth;
        gSwTriVerts = placed;
        f();
    }
    // The first and last written column of a row, or -1, -1.
    static std::pair<int, int> RowExtent(int y) {
        // A pixel of value 0 counts as unwritten, and gaps between the two ends go unnoticed. That
        // lets one check serve the stippled rows too, as long as the texture holds no 0.
        int first = -1, last = -1;
        for (int x = 0; x < kSwWidth; x++)
            if (Px(x, y)) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
    // Copies a rectangle row by row, so that a picture outlives the next SetUp and can be compared
    // whole.
    static std::vector<uint8_t> Crop(int x0, int y0, int w, int h) {
        std::vector<uint8_t> out;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) out.push_back(Px(x, y));
        return out;
    }
};

// One family of fillers and its traits. The full and half members differ in the width of their
// depth rows, and the traits tell the loops below which result to expect.
struct FamilyRow {
    const char* name;
    Filler full, half;
    bool curved, stipple, key;
};
const FamilyRow kFamilies[] = {
    {"A", SwTriA, SwTriAHalf, false, false, false},
    {"B", SwTriB, SwTriBHalf, true, false, false},
    {"C", SwTriKey, SwTriKeyHalf, true, false, true},
    {"D", SwTriStipple, SwTriStippleHalf, false, true, false},
    {"E", SwTriStippleKey, SwTriStippleKeyHalf, false, true, true},
};

// A right triangle: a vertical long edge at column 10 and a short edge leaning one column a row.
const Corner kRight[3] = {{10, 0, 1, 0, 0}, {18, 8, 1, 0, 0}, {10, 8, 1, 0, 0}};

// On row 4 of the right triangle the edges stand at columns 10 and 14. Spans start one column to
// the right, at 11. Most fillers end at 15, but SwTriB runs on to 16 and its half-size member to
// 17. Row 0, where the edges meet, stays empty.
TEST_F(SwFill, SpansCoverTheirFamilysColumns) {
    struct Case {
        Filler f;
        int row, first, last;  // -1: nothing on the row
    } cases[] = {
        {SwTriA, 0, -1, -1},     {SwTriA, 4, 11, 15},     {SwTriA, 8, 11, 19},
        {SwTriB, 0, -1, -1},     {SwTriB, 4, 11, 16},     {SwTriBHalf, 4, 11, 17},
        {SwTriKey, 4, 11, 15},   {SwTriKeyHalf, 4, 11, 15}, {SwTriAHalf, 4, 11, 15},
        {SwTriStipple, 4, 11, 15}, {SwTriStippleKey, 4, 11, 15},
    };
    for (const Case& c : cases) {
        // Each case needs empty buffers: pixels of an earlier triangle would widen the row, and
        // their depth would reject the new one.
        SetUp();
        Fill(c.f, kRight);
        auto [first, last] = RowExtent(c.row);
        EXPECT_EQ(first, c.first) << "row " << c.row;
        EXPECT_EQ(last, c.last) << "row " << c.row;
    }
}

TEST_F(SwFill, OnlyTheCurvedOpaqueFillerDrawsAFlatTop) {
    // Two corners on row 2, the third below; and three corners on one row.
    const Corner flat[3] = {{10, 2, 1, 0, 0}, {20, 2, 1, 0, 0}, {15, 10, 1, 0, 0}};
    // A triangle without any height. Its third corner, at column 30, does not lengthen the row
    // that SwTriB draws.
    const Corner line[3] = {{10, 4, 1, 0, 0}, {20, 4, 1, 0, 0}, {30, 4, 1, 0, 0}};
    for (const FamilyRow& f : kFamilies) {
        SetUp();
        Fill(f.full, flat);
        auto top = RowExtent(2);
        SetUp();
        Fill(f.full, line);
        auto one = RowExtent(4);
        if (f.full == SwTriB) {
            // Sorted top (20, 2) and middle (10, 2): columns 11 to 22.
            EXPECT_EQ(top, std::make_pair(11, 22));
            EXPECT_EQ(one, std::make_pair(11, 22)) << "between the sort's top and middle corners";
        } else {
            EXPECT_EQ(top.first, -1) << f.name;
            EXPECT_EQ(one.first, -1) << f.name;
        }
    }
}

TEST_F(SwFill, CornersRoundHalvesToEven) {
    struct Case {
        Filler f;
        float x;
        int first;  // the first column of row 4
    } cases[] = {
        {SwTriA, 2.5f, 3}, {SwTriA, 3.5f, 5}, {SwTriA, 2.2f, 3},
        // The curved fillers add a half first.
        {SwTriB, 2.0f, 3}, {SwTriB, 3.0f, 5}, {SwTriKey, 2.0f, 3}, {SwTriKey, 3.0f, 5}, {SwTriB, 10.2f, 12},
    };
    for (const Case& c : cases) {
        SetUp();
        // The left edge is vertical at the tested x, so the first column of a row depends on the
        // rounding alone and not on a slope.
        const Corner t[3] = {{c.x, 0, 1, 0, 0}, {c.x + 8, 8, 1, 0, 0}, {c.x, 8, 1, 0, 0}};
        Fill(c.f, t);
        EXPECT_EQ(RowExtent(4).first, c.first) << c.x;
    }
}

TEST_F(SwFill, EqualDepthNeverOverwritesANearerOneDoes) {
    for (const FamilyRow& f : kFamilies) {
        SetUp();
        // The same rhw at all three corners keeps the depth constant over the triangle, so it can
        // be compared exactly.
        const Corner far[3] = {{10, 0, 0.5f, 0, 0}, {40, 30, 0.5f, 0, 0}, {10, 30, 0.5f, 0, 0}};
        const Corner near[3] = {{10, 0, 0.6f, 0, 0}, {40, 30, 0.6f, 0, 0}, {10, 30, 0.6f, 0, 0}};
        texture.assign(64 * 64, 7);
        Fill(f.full, far);
        texture.assign(64 * 64, 9);
        Fill(f.full, far);
        // The second pass had texels of 9, so a 7 here proves that the depth test is strict.
        EXPECT_EQ(Px(13, 20), 7) << f.name << ": same depth";
        EXPECT_EQ(Depth(13, 20), 0.5f) << f.name;
        Fill(f.full, near);
        EXPECT_EQ(Px(13, 20), 9) << f.name << ": nearer";
        EXPECT_EQ(Depth(13, 20), 0.6f) << f.name;
        if (f.stipple) {
            // Column 12 lies inside the span on row 20, so only the stipple can have left it out.
            // The other checks use column 13, an odd one, which every family writes.
            EXPECT_EQ(Px(12, 20), 0) << f.name << ": even columns untouched";
        }
        if (f.stipple) {
            EXPECT_EQ(Depth(12, 20), 0.0f) << f.name;
        }
    }
}

TEST_F(SwFill, KeyedFillersLeaveTexel255Out) {
    for (const FamilyRow& f : kFamilies) {
        SetUp();
        texture.assign(64 * 64, 255);
        const Corner t[3] = {{10, 0, 0.5f, 0, 0}, {40, 30, 0.5f, 0, 0}, {10, 30, 0.5f, 0, 0}};
        Fill(f.full, t);
        // The unkeyed families draw 255 like any other colour. For the keyed ones the texel must
        // leave depth alone too, or the hole would hide whatever is drawn behind it later.
        EXPECT_EQ(Px(13, 20), f.key ? 0 : 255) << f.name;
        EXPECT_EQ(Depth(13, 20), f.key ? 0.0f : 0.5f) << f.name << ": a keyed texel writes no depth";
    }
}

TEST_F(SwFill, TextureRepeatsEveryWidthNegativeCoordinatesIncluded) {
    // Texel value = its column.
    for (int r = 0; r < 64; r++)
        for (int c = 0; c < 64; c++) texture[r * 64 + c] = uint8_t(c + 1);
    // All three values land on texel column 48: 0.75 x 64 = 48, 2.75 x 64 = 176 = 2 x 64 + 48, and
    // -3.25 x 64 = -208 = -4 x 64 + 48. The texture holds the column plus one, hence 49.
    for (const FamilyRow& f : kFamilies)
        for (float u : {0.75f, 2.75f, -3.25f}) {
            SetUp();
            // Equal u and v at the corners spread one texel over the whole triangle, so the pixel
            // looked at does not matter.
            const Corner t[3] = {{10, 0, 0.5f, u, u}, {40, 30, 0.5f, u, u}, {10, 30, 0.5f, u, u}};
            Fill(f.full, t);
            EXPECT_EQ(Px(13, 20), 49) << f.name << " u " << u;
        }
}

TEST_F(SwFill, CurvedSpanPastTheLastColumnIsDropped) {
    // The row of the middle corner ends at column 638; the curved filler reaches 640.
    const Corner t[3] = {{630, 96, 1, 0, 0}, {638, 104, 1, 0, 0}, {630, 104, 1, 0, 0}};
    Fill(SwTriB, t);
    // On row 103 the leaning edge is at column 637, and the curved span's two extra columns take
    // it to 639, the last one of the row.
    EXPECT_EQ(Px(639, 103), 7);
    EXPECT_EQ(Px(0, 104), 0) << "column 640 would be the next row's first";
    EXPECT_EQ(Depth(0, 104), 0.0f);
}

TEST_F(SwFill, HalfSizeMembersWriteTheSameBytesWithNarrowDepthRows) {
    texture = CodedTexture(true);
    const Corner t[3] = {{12.3f, 4.6f, 0.9f, 0.1f, 0.2f}, {90.2f, 30.1f, 0.3f, 2.4f, 0.7f}, {30.8f, 70.4f, 0.6f, 0.9f, 2.2f}};
    for (const FamilyRow& f : kFamilies) {
        if (f.curved && !f.key) continue;  // the curved opaque filler's half-size spans are longer
        SetUp();
        Fill(f.full, t);
        std::vector<uint8_t> full = Crop(0, 0, 100, 80);
        // Both results are copied out because the next SetUp clears the buffers for the half-size
        // member.
        std::vector<float> fullDepth(gSwDepthBuffer, gSwDepthBuffer + 80 * 640);
        SetUp();
        Fill(f.half, t);
        EXPECT_EQ(Crop(0, 0, 100, 80), full) << f.name;
        int compared = 0;
        for (int y = 0; y < 80; y++)
            for (int x = 0; x < 100; x++)
                if (Px(x, y)) {
                    // Only pixels with a colour other than 0 are compared, which passes over keyed
                    // holes, stippled columns and the few texels coded 0. The half-size depth is
                    // read with the narrow rows, the saved one with 640 to a row.
                    compared++;
                    ASSERT_EQ(Depth(x, y, false), fullDepth[y * 640 + x]) << f.name;
                }
        // Keeps the loop from passing because next to nothing was drawn.
        EXPECT_GT(compared, 500);
    }
}

// Exact pictures: a perspective triangle, a flat-topped one and a thin sliver, with texels that
// show their row and column and blocks of 255.
TEST_F(SwFill, Pictures) {
    // The flat-topped triangle overlaps the first one, so the pictures also depend on the depth
    // test between them. All corners lie inside the 128 by 100 crop.
    const Corner scene[][3] = {
        {{10.3f, 5.6f, 1.0f, 0.0f, 0.0f}, {120.7f, 12.2f, 0.25f, 3.0f, 0.0f}, {20.1f, 88.9f, 0.5f, 0.0f, 2.0f}},
        {{60.0f, 40.0f, 0.8f, 0.0f, 0.0f}, {110.0f, 40.0f, 0.8f, 1.0f, 0.0f}, {85.5f, 92.5f, 0.4f, 0.5f, 1.5f}},
        {{2.5f, 93.5f, 0.7f, 0.0f, 0.0f}, {125.5f, 94.5f, 0.7f, 2.0f, 0.0f}, {3.5f, 96.5f, 0.7f, 0.0f, 0.5f}},
    };
    texture = CodedTexture(true);
    struct Picture {
        const char* name;
        Filler f;
    } pictures[] = {
        {"sw_fill_a", SwTriA},        {"sw_fill_b", SwTriB}, {"sw_fill_b_half", SwTriBHalf},
        {"sw_fill_c", SwTriKey},      {"sw_fill_d", SwTriStipple}, {"sw_fill_e", SwTriStippleKey},
    };
    for (const Picture& p : pictures) {
        SetUp();
        // No SetUp between the three, as they share one picture and one depth buffer.
        for (const auto& t : scene) Fill(p.f, t);
        ExpectGoldenIndex(p.name, 128, 100, Crop(0, 0, 128, 100));
    }
}

// The entry through SwDrawIndexedTriangles.
struct SwEntry : SwFill {
    // Kept apart from the filler tests' texture because its size changes with the case.
    std::vector<uint8_t> tex = std::vector<uint8_t>(64 * 64, 7);
    // Makes a plain texture of the given size current and marks the drawing as a mesh, without
    // which the entry draws nothing. Call it again after resizing, since the entry holds a bare
    // pointer into the vector.
    void Use(uint32_t width, uint32_t height) {
        tex.assign(width * height, 7);
        gSwTexture = {tex.data(), width, height};
        gSwMeshDraw = 1;
    }
    // A vertex as the game would hand it over, before placement: at scale 1 an x of 11 ends up at
    // column 10, and u and v do not yet have the one added. It is static so that constants outside
    // the fixture can use it.
    static D3DTLVERTEX V(float x, float y, float rhw = 0.5f, float u = 0, float v = 0) {
        return {x, y, rhw, rhw, 0xFFFFFFFF, 0, u, v};
    }
    static void Draw(const std::vector<D3DTLVERTEX>& v, const std::vector<uint16_t>& i) {
        SwDrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), uint32_t(v.size()), i.data(),
                               uint32_t(i.size()), 0);
    }
    // Counts over the whole buffer, so that a stray pixel anywhere shows up.
    static int Written() {
        int n = 0;
        for (uint8_t b : gSwFrameBuffer) n += b != 0;
        return n;
    }
};

// Two triangles far apart: the first at the top left, the second at the bottom right.
const std::vector<D3DTLVERTEX> kTwo = {SwEntry::V(11, 1), SwEntry::V(41, 31), SwEntry::V(11, 31),
                                       SwEntry::V(401, 301), SwEntry::V(431, 331), SwEntry::V(401, 331)};

// Left-over indices after the last whole triple are ignored: five give one triangle. An index past
// the vertices is different, since 6 with six vertices stops the whole call, the valid first
// triangle included.
TEST_F(SwEntry, DrawsWholeIndexTriplesOfAcceptedTexturesOnly) {
    struct Case {
        const char* what;
        uint32_t width, height;
        uint8_t meshDraw;
        std::vector<uint16_t> indices;
        bool first, second;
    } cases[] = {
        {"three", 64, 64, 1, {0, 1, 2}, true, false},
        {"four", 64, 64, 1, {0, 1, 2, 3}, true, false},
        {"five", 64, 64, 1, {0, 1, 2, 3, 4}, true, false},
        {"six", 64, 64, 1, {0, 1, 2, 3, 4, 5}, true, true},
        {"32 wide", 32, 64, 1, {0, 1, 2}, false, false},
        {"128 wide", 128, 64, 1, {0, 1, 2}, false, false},
        {"32 high", 64, 32, 1, {0, 1, 2}, false, false},
        {"not a mesh", 64, 64, 0, {0, 1, 2}, false, false},
        {"index beyond the vertices", 64, 64, 1, {0, 1, 2, 3, 4, 6}, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        Use(c.width, c.height);
        gSwMeshDraw = c.meshDraw;
        Draw(kTwo, c.indices);
        EXPECT_EQ(Px(20, 25) != 0, c.first) << c.what;
        EXPECT_EQ(Px(410, 325) != 0, c.second) << c.what;
    }
    SetUp();
    gSwMeshDraw = 1;
    // The size is an accepted one, so only the missing texels can be what stops the drawing.
    gSwTexture = {nullptr, 64, 64};
    Draw(kTwo, {0, 1, 2});
    EXPECT_EQ(Written(), 0) << "no texture";
}

// The bad triangle comes first and a good one follows in the same call, so the entry has to go on
// after dropping it. The count of the good one drawn alone is the measure: a single pixel from the
// bad one would raise it.
TEST_F(SwEntry, CornersPastTheBuffersDropTheirTriangleOnly) {
    Use(64, 64);
    Draw({V(11, 1), V(41, 31), V(11, 31)}, {0, 1, 2});
    const int alone = Written();
    SetUp();
    Use(64, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<D3DTLVERTEX> bad[] = {
        {V(600, 400), V(700, 470), V(600, 470)},  // past the right edge
        {V(100, 400), V(150, 500), V(100, 500)},  // past the bottom
        {V(100, 100), V(150, 150), V(100, 150, 0.0f)},  // no depth
        {V(100, 100), V(150, 150), V(100, 150, 0.5f, nan, 0)},
    };
    for (const auto& b : bad) {
        std::vector<D3DTLVERTEX> v = b;
        v.insert(v.end(), {V(11, 1), V(41, 31), V(11, 31)});
        Draw(v, {0, 1, 2, 3, 4, 5});
        EXPECT_EQ(Px(20, 25), 7) << "the good triangle after it";
        EXPECT_EQ(Written(), alone) << "only the good one";
        SetUp();
        Use(64, 64);
    }
}

// At scale 1 only x moves, by one to the left. At 0.975 the picture is 624 by 468 and is centred:
// 320 x 0.975 + 8 - 1 = 319 and 240 x 0.975 + 6 = 240. At 0.5, 323 gives 160.5, which is past 160
// and becomes 158.5.
TEST_F(SwEntry, PlacesCornersByTheScale) {
    struct Case {
        double scale;
        float sx, sy, x, y;
    } cases[] = {
        {1.0, 1, 1, 0, 1},          {1.0, 638, 478, 637, 478},
        {0.5, 322, 240, 160, 120},  // exactly 160 stays
        {0.5, 323, 240, 158.5f, 120},  // past 160 moves two columns left
        {0.975, 320, 240, 319, 240},  {0.4875, 320, 240, 159, 120},
    };
    for (const Case& c : cases) {
        D3DTLVERTEX out;
        SwPlaceVertex(V(c.sx, c.sy, 0.25f, 1.0f, -0.5f), c.scale, &out);
        EXPECT_EQ(out.sx, c.x) << c.scale << " " << c.sx;
        EXPECT_EQ(out.sy, c.y) << c.scale << " " << c.sy;
        EXPECT_EQ(out.rhw, 0.25f);
        EXPECT_EQ(out.sz, 0.25f);
        // One is added before the multiplication by rhw: (1.0 + 1) x 0.25 = 0.5, and (-0.5 + 1) x
        // 0.25 = 0.125 for v.
        EXPECT_EQ(out.tu, 0.5f);
        EXPECT_EQ(out.tv, 0.125f);
    }
}

// Flag 1 selects keying, flag 2 the stipple, and 3 both. Without flags, quality 1 gives the curved
// filler, except while the hand or ball is drawn, which takes the straight one.
TEST_F(SwEntry, ChoosesTheFillerByFlagsQualityAndHandOrBall) {
    // A flat-topped triangle keeps its top row only in the curved opaque filler; keyed and
    // stippled fillers show themselves in the texels and columns they leave.
    struct Case {
        uint8_t flags, quality, handOrBall;
        bool topRow, evenColumns, key;
    } cases[] = {
        {0, 1, 0, true, true, false},   {0, 0, 0, false, true, false}, {0, 1, 1, false, true, false},
        {1, 1, 0, false, true, true},   {2, 1, 0, false, false, false}, {3, 1, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SetUp();
        Use(64, 64);
        // Changed in place, so the pointer that Use stored stays valid.
        for (int i = 0; i < 64 * 64; i++) tex[i] = (i % 64) < 32 ? 255 : 7;  // left half keyed
        gSwRasterFlags = c.flags;
        gSwQuality = c.quality;
        gDrawingHandOrBall = c.handOrBall;
        // Texture columns 0 to 63 across placed columns 20 to 84.
        Draw({V(21, 10, 0.5f, -1.0f, -1.0f), V(85, 10, 0.5f, 0.0f, -1.0f), V(21, 60, 0.5f, -1.0f, 0.0f)}, {0, 1, 2});
        SCOPED_TRACE(int(c.flags) * 100 + c.quality * 10 + c.handOrBall);
        EXPECT_EQ(RowExtent(10).first != -1, c.topRow);
        // Column 70 is even and shows texel column 50, in the unkeyed half, so only a stipple
        // leaves it empty. Column 25 below is odd and shows texel column 5, in the keyed half, so
        // only keying does.
        EXPECT_EQ(Px(70, 20) != 0, c.evenColumns);
        EXPECT_EQ(Px(25, 20) == 0, c.key);
    }
}

TEST_F(SwEntry, AScaleOfExactlyOneHalfDrawsHalfSize) {
    Use(64, 64);
    gSwDisplayScale = 0.5;
    // Placed at (x / 2 - 1, y / 2): rows 10 to 40.
    Draw({V(41, 20), V(201, 80), V(41, 80)}, {0, 1, 2});
    ASSERT_EQ(Px(30, 35), 7);
    // The depth is found with narrow rows and not with full ones, which tells the half-size member
    // from the full one. The colour's rows are as wide as ever.
    EXPECT_EQ(Depth(30, 35, false), 0.5f);
    EXPECT_EQ(Depth(30, 35, true), 0.0f);
}

TEST_F(SwEntry, VertexColoursDoNotChangeThePicture) {
    Use(64, 64);
    tex = CodedTexture(false);
    // The assignment gave the vector other storage, so the pointer set by Use must be renewed
    // before drawing.
    gSwTexture.texels = tex.data();
    std::vector<D3DTLVERTEX> v = {V(31, 21, 0.9f, 0.1f, 0.2f), V(301, 41, 0.2f, 2.0f, 0.1f), V(61, 201, 0.5f, 0.3f, 1.9f)};
    Draw(v, {0, 1, 2});
    // The buffer is an array of bytes, so its sizeof is also its number of pixels.
    std::vector<uint8_t> first(gSwFrameBuffer, gSwFrameBuffer + sizeof gSwFrameBuffer);
    SetUp();
    Use(64, 64);
    tex = CodedTexture(false);
    gSwTexture.texels = tex.data();
    // sz changes as well, having been equal to rhw before: the entry takes the depth from rhw, so
    // the picture must stay the same.
    for (D3DTLVERTEX& p : v) p.color = 0x12345678, p.specular = 0x9ABCDEF0, p.sz = 0.3f;
    Draw(v, {0, 1, 2});
    EXPECT_EQ(0, memcmp(first.data(), gSwFrameBuffer, sizeof gSwFrameBuffer));
}

}  // namespace
