// Texture banks: colour conversion, texel access, loading, lookups, cycling and bad banks.
#include <cstring>

#include "render/texture_fixture.h"
#include "world/banks.h"

namespace {

// Writes small banks to disk, loads them with LoadTextureBank and checks what comes of them: the
// records inside the bank's block, the list of texture nodes that starts at gTextures, and the
// log. A record's palette field holds its texture's handle after loading, with 0 for none, which
// is how the tests tell whether a texture was made. Display comes before loading, and a test that
// loads the same bank again calls FreeTextureBanks first. Records are big-endian, so expected
// colours go through Raw and then ConvertColour5551, which gives them in the pixel format in
// force.
uint16_t Texel(const TextureNode* n, int x, int y) {
    const uint8_t* p = n->surface->pixels.data() + y * n->surface->pitch + x * 2;
    return uint16_t(p[0] | p[1] << 8);
}
// A big-endian colour as the two bytes in memory read little-endian.
uint16_t Raw(uint16_t bigEndian) { return uint16_t(bigEndian >> 8 | bigEndian << 8); }

TEST_F(TextureTest, ColourConversionGivesTheGamesTableInEachPixelFormat) {
    // Five bits through a single-precision quotient: 1 gives 0, 16 gives 15, 31 gives 31.
    const uint32_t k5[32] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                             15, 17, 17, 19, 19, 21, 21, 23, 23, 25, 25, 27, 27, 29, 29, 31};
    for (uint32_t v = 0; v < 32; v++) {
        // All three channels get v and the alpha bit is set: v = 16 makes 0x8421.
        uint16_t be = uint16_t(v << 11 | v << 6 | v << 1 | 1);
        gTexture1555 = 0;
        gPixel565 = 1;
        // Green has six bits in 5-6-5 and does not go through the table: it is twice v, except
        // that 31 becomes the full 63.
        uint32_t g6 = v == 31 ? 63 : 2 * v;
        EXPECT_EQ(ConvertColour5551(Raw(be)), k5[v] << 11 | g6 << 5 | k5[v]) << "5-6-5 " << v;
        gPixel565 = 0;
        EXPECT_EQ(ConvertColour5551(Raw(be)), k5[v] << 10 | k5[v] << 5 | k5[v]) << "5-5-5 " << v;
        gTexture1555 = 1;
        // 1-5-5-5 keeps the five bits as they are and moves alpha from the lowest bit to the
        // highest, so v = 31 gives 0xFFFF, or 0x7FFF with alpha clear.
        EXPECT_EQ(ConvertColour5551(Raw(be)), 0x8000u | v << 10 | v << 5 | v) << "1-5-5-5 " << v;
        EXPECT_EQ(ConvertColour5551(Raw(uint16_t(be & ~1))), v << 10 | v << 5 | v) << "clear alpha " << v;
    }
}

TEST_F(TextureTest, TexelsOfFourAndEightBits) {
    const uint8_t t[] = {0xAB, 0xCD};
    EXPECT_EQ(GetTexel(t, 0, 4), 0xAu);
    EXPECT_EQ(GetTexel(t, 1, 4), 0xBu) << "the odd texel is the low nibble";
    EXPECT_EQ(GetTexel(t, 2, 4), 0xCu);
    EXPECT_EQ(GetTexel(t, 3, 4), 0xDu);
    EXPECT_EQ(GetTexel(t, 1, 8), 0xCDu);
}

TEST_F(TextureTest, IntensityAlphaTexels) {
    const uint8_t ia[] = {0x80, 0x70, 0x80, 0xF0, 0x00, 0x80};  // alpha nibbles 7, 15, 8
    uint16_t out[3];
    gAlphaTextures = 1;
    // With alpha textures on, the alpha nibble lands in the top four bits and the colour is white:
    // nibble 7 gives 0x7FFF.
    ConvertTexels(ia, nullptr, 17, 3, 1, out);
    EXPECT_EQ(out[0], 0x7FFF);
    EXPECT_EQ(out[1], 0xFFFF);
    // With alpha textures off there is no alpha to store, so alpha darkens white instead: nibble 8
    // gives 8 x 31 / 15 = 16 for red and blue and 8 x 63 / 15 = 33 for green.
    gAlphaTextures = 0;
    ConvertTexels(ia, nullptr, 17, 3, 1, out);
    EXPECT_EQ(out[0], 0xF81F) << "below 8 the colour key";
    EXPECT_EQ(out[1], 0xFFFF);
    EXPECT_EQ(out[2], 16 << 11 | 33 << 5 | 16) << "8/15 of white";
    // The colour key follows the pixel format: full red and blue is 0xF81F in 5-6-5 and 0x7C1F in
    // 5-5-5.
    gPixel565 = 0;
    ConvertTexels(ia, nullptr, 17, 3, 1, out);
    EXPECT_EQ(out[0], 0x7C1F);
    LogCapture log;
    // A texel size that is not known is reported in the log.
    ConvertTexels(ia, nullptr, 9, 1, 1, out);
    EXPECT_TRUE(log.Contains("invalid pixsize (9) in texture!"));
}

TEST_F(TextureTest, LoadMakesTexturesAndHandlesForDrawableSizes) {
    Display();
    WriteBank("generic.fla", {Pal4("wide.bmp", 16, 8, 5), Pal4("odd.bmp", 16, 12, 5), Pal8("deep.bmp", 8, 8, 40)});
    LogCapture log;
    LoadTextureBank(2);
    EXPECT_TRUE(log.Contains("Loaded texture bank GENERIC_TEX_BANK ["));
    TextureRecord* wide = Find("wide.bmp");
    TextureRecord* odd = Find("odd.bmp");
    TextureRecord* deep = Find("deep.bmp");
    ASSERT_TRUE(wide && odd && deep);
    // The block begins with the four-byte record count, so the first record lies 4 bytes in.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(wide), gTextureBankSlots[0].block + 4);
    EXPECT_EQ(gTextureBankSlots[0].count, 3);
    EXPECT_NE(wide->palette, 0u) << "16 x 8 is drawable";
    EXPECT_EQ(odd->palette, 0u) << "16 x 12 is not, and is still found";
    EXPECT_EQ(odd->width, 16);
    EXPECT_EQ(gMaxTextureHandle, deep->palette);
    // The 16 x 12 record has a node too, although it has no handle.
    EXPECT_EQ(gTextureNodeCount, 3u);
    // The object banks reach the same records and handles.
    ASSERT_TRUE(gBankServices.findTexture && gBankServices.textureHandle);
    // The object banks go through function pointers in gBankServices, which must be set by this
    // point and lead to the same record.
    EXPECT_EQ(gBankServices.findTexture(NameHash("deep.bmp"), 0), deep);
    EXPECT_EQ(gBankServices.textureHandle(deep), deep->palette);

    // The device texture holds the texels through the palette: index 5 is red 5, index 40 is
    // red 8 and blue 5.
    const TextureNode* n = gTextures;
    ASSERT_TRUE(n && n->surface);
    EXPECT_EQ(n->width, 16u);
    EXPECT_EQ(n->height, 8u);
    EXPECT_EQ(Texel(n, 15, 7), ConvertColour5551(Raw(5 << 11 | 1)));
    // Nodes are linked in bank order, so the third one belongs to deep.bmp, past the node of the
    // 16 x 12 record.
    const TextureNode* d = n->next->next;
    ASSERT_TRUE(d && d->surface);
    EXPECT_EQ(Texel(d, 3, 3), ConvertColour5551(Raw(8 << 11 | 5 << 1 | 1)));
    EXPECT_EQ(d->surface->textureHandle, deep->palette);
}

TEST_F(TextureTest, TheNewerBankWinsAndHashZeroIsQuiet) {
    Display();
    WriteBank("generic.fla", {Pal4("same.bmp", 8, 8, 1), Pal4("only.bmp", 8, 8, 1)});
    WriteBank("system.fla", {Pal4("same.bmp", 32, 32, 2)}, true);
    // The load order decides the slots: bank 2 takes slot 0 and bank 18 slot 1. Swapping the two
    // loads would make the 8 x 8 texture win.
    LoadTextureBank(2);
    LoadTextureBank(18);
    ASSERT_TRUE(gTextureBankSlots[1].block);
    TextureRecord* same = Find("same.bmp");
    ASSERT_TRUE(same);
    EXPECT_EQ(same->width, 32) << "the bank in the higher slot is searched first";
    ASSERT_TRUE(Find("only.bmp"));
    LogCapture log;
    // Starting from a valid record shows that a failed lookup overwrites the pointer with null and
    // does not leave the old value in place.
    TextureRecord* r = same;
    FindTexture(&r, 0, 1);
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(log.Text(), "");
    // The last argument asks for a log line when the texture is missing. A hash of 0 stays quiet
    // even with it set.
    FindTexture(&r, 0x1234ABCD, 0);
    EXPECT_EQ(log.Text(), "");
    FindTexture(&r, 0x1234ABCD, 1);
    EXPECT_EQ(r, nullptr);
    EXPECT_TRUE(log.Contains("Whoops, texture '1234ABCD' not found!"));
    // After the free nothing is found and the slots are empty.
    FreeTextureBanks();
    EXPECT_EQ(Find("same.bmp"), nullptr);
    EXPECT_EQ(gTextures, nullptr);
}

TEST_F(TextureTest, BanksThatCannotBeLoaded) {
    Display();
    LogCapture log;
    LoadTextureBank(19);
    EXPECT_TRUE(log.Contains("Invalid texture bank!"));
    EXPECT_TRUE(log.Contains("CRASHED LOAD TEXTURE BANK!"));
    // No file has been written for bank 3 yet, so the open fails.
    LoadTextureBank(3);
    EXPECT_TRUE(log.Contains("couldn't open texture bank " + GamePath("atlantis.fla")));
    for (uint32_t id : {0u, 1u, 2u, 3u, 4u, 5u}) WriteBank(TextureBankFile(id), {Pal4("t.bmp", 8, 8, 1)});
    for (uint32_t id : {0u, 1u, 2u, 3u, 4u}) LoadTextureBank(id);
    // Cleared after banks 0 to 4, so that the messages checked next come from the sixth load.
    log.Clear();
    LoadTextureBank(5);
    EXPECT_TRUE(log.Contains("ERROR:too many texture banks downloaded"));
    EXPECT_TRUE(log.Contains("CRASHED TEXTURE!"));
    // The font bank has its slot of its own and is never searched.
    WriteBank("font.fla", {Pal4("glyph.bmp", 8, 8, 1)});
    // The font bank still loads after a sixth ordinary bank has been refused, because it does not
    // compete for those slots.
    LoadTextureBank(10);
    EXPECT_TRUE(gFontTextureSlot.block);
    EXPECT_EQ(Find("glyph.bmp"), nullptr);
}

TEST_F(TextureTest, MalformedRecordsAreRefusedAndTheRestStillLoads) {
    Display();
    auto bank = [](std::vector<TexSource> t) { return WriteTextureBank(t); };
    // Patches one 32-bit field in the file image, high byte first as the bank stores it.
    auto setBE32 = [](std::vector<uint8_t>* b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) (*b)[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    // The 4 is the record count; a record is a 36-byte header, 16 palette entries of 2 bytes and
    // 64 texels at 4 bits. That makes 100 bytes, and the second record starts at 104. The cases
    // patch its fields relative to this: length at 20, palette offset at 32.
    const size_t second = 4 + 36 + 32 + 32;  // after one 8 x 8 4-bit record
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* line;
        bool thirdFound;  // the record after the bad one
    };
    std::vector<Case> cases;
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1), Pal4("bad.bmp", 8, 8, 1), Pal4("next.bmp", 8, 8, 1)});
        // The length leads to the next record, so a length of 0 gives no way forward. The third
        // texture is lost as well, while the one before the bad record stays usable.
        setBE32(&b, second + 20, 0);
        cases.push_back({"length 0", b, "has a length of 0: the bank ends there", false});
    }
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1), Pal4("bad.bmp", 8, 8, 1), Pal4("next.bmp", 8, 8, 1)});
        setBE32(&b, second + 20, 0x7FFFFFF0);
        cases.push_back({"length past the end", b, "has a length of 2147483632: the bank ends there", false});
    }
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1), Pal4("bad.bmp", 8, 8, 1), Pal4("next.bmp", 8, 8, 1)});
        // Offset 90 lies within the 100 bytes, but a palette of 32 bytes from there would end at
        // 122.
        setBE32(&b, second + 32, 90);
        cases.push_back({"palette outside", b, "palette offset 90 lies outside its record", true});
    }
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1), Pal4("bad.bmp", 8, 8, 1), Pal4("next.bmp", 8, 8, 1)});
        // This sets the high byte of a width of 8, making 0x4008, which is the 16392 in the
        // message.
        b[second + 12] = 0x40;  // width 16384
        cases.push_back({"texels do not fit", b, "16392 x 8 texels do not fit its record of 100 bytes", true});
    }
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1), Pal4("bad.bmp", 8, 8, 1), Pal4("next.bmp", 8, 8, 1)});
        // A palette offset of 0 means the record has none, which 4-bit texels cannot do without.
        setBE32(&b, second + 32, 0);
        cases.push_back({"no palette", b, "indexed texels without a palette", true});
    }
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1), Pal4("bad.bmp", 8, 8, 1), Pal4("next.bmp", 8, 8, 1)});
        b[second + 27] = 5;
        cases.push_back({"texel size 5", b, "invalid pixsize (5) in texture!", true});
    }
    {
        auto b = bank({Pal4("good.bmp", 8, 8, 1)});
        // The header claims 1000 records but the data ends after one, so loading stops there and
        // keeps what it has.
        setBE32(&b, 0, 1000);
        cases.push_back({"count past the records", b, "ends after 1 of its 1000 textures", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRaw("generic.fla", c.bytes);
        // A fresh capture for each case, so a line from an earlier case cannot satisfy this one.
        LogCapture log;
        LoadTextureBank(2);
        EXPECT_TRUE(log.Contains(c.line)) << log.Text();
        EXPECT_TRUE(Find("good.bmp"));
        EXPECT_EQ(Find("bad.bmp"), nullptr);
        // When only the record's contents are bad its length still holds, so the loader steps over
        // it and reaches the third texture.
        EXPECT_EQ(Find("next.bmp") != nullptr, c.thirdFound);
        TextureRecord* none = nullptr;
        FindTexture(&none, NameHash("nothing"), 0);  // walks every prepared record
        FreeTextureBanks();
    }
    // A packed image whose stream is damaged is not loaded.
    std::vector<uint8_t> packed = Fla2Pack(cases[0].bytes.data(), cases[0].bytes.size());
    // Cutting the packed stream in half makes unpacking fail, and the whole bank is refused: the
    // slot keeps no block, unlike the cases above, where the good records stay.
    packed.resize(packed.size() / 2);
    WriteRaw("generic.fla", packed);
    LogCapture log;
    LoadTextureBank(2);
    EXPECT_TRUE(log.Contains("Unable to load texture bank GENERIC_TEX_BANK"));
    EXPECT_EQ(gTextureBankSlots[0].block, nullptr);
    // Packed sizes the pool cannot hold are refused before they are asked of it.
    struct Claim {
        uint32_t bytes, stream;
        const char* line;
    } claims[] = {
        {256u << 20, 64, "more than its"},                     // more than any stream of 64 bytes unpacks to
        {16u << 20, (16u << 20) / 8, "more than the pool has"},  // believable, but twice the pool
    };
    for (const Claim& claim : claims) {
        std::vector<uint8_t> big = Fla2Pack(cases[0].bytes.data(), cases[0].bytes.size());
        // The zero bytes only lengthen the stream. With 2 MB of them a claim of 16 MB is a ratio
        // of about 8 to 1, which gets past the first check and reaches the one against the pool;
        // 64 more bytes cannot account for 256 MB.
        big.resize(big.size() + claim.stream, 0);
        // The unpacked size is stored at byte 4 of the packed file, low byte first, unlike the
        // fields of the records.
        for (int i = 0; i < 4; i++) big[4 + i] = uint8_t(claim.bytes >> (8 * i));
        WriteRaw("generic.fla", big);
        log.Clear();
        LoadTextureBank(2);
        EXPECT_TRUE(log.Contains(claim.line)) << claim.bytes;
        EXPECT_TRUE(log.Contains("Unable to load texture bank GENERIC_TEX_BANK"));
        EXPECT_EQ(gTextureBankSlots[0].block, nullptr);
    }
}

TEST_F(TextureTest, PaletteCyclingBySpeed) {
    Display();
    std::vector<uint16_t> pal;
    // Entry i is red i, so the reds read back show where each entry has moved.
    for (int i = 0; i < 16; i++) pal.push_back(uint16_t(i << 11 | 1));
    TexSource down = Pal4("down.bmp", 8, 8, 0, pal), up = Pal4("up.bmp", 8, 8, 0, pal);
    // Flag 0x4 marks a texture for cycling. The range includes both ends, so entries 0 to 3 rotate
    // and entry 4 must stay where it is.
    for (TexSource* t : {&down, &up}) t->flags = 0x4, t->cycleFirst = 0, t->cycleLast = 3;
    down.cycleSpeed = -64;
    up.cycleSpeed = 32;
    WriteBank("generic.fla", {down, up});
    LoadTextureBank(2);
    ASSERT_EQ(gCyclingTextureCount, 2);
    // Reads the first five entries of the live palette. Red is the top five bits of an entry's
    // first byte, hence the shift by 3.
    auto reds = [](const RememberedTexture& t) {
        std::vector<int> r;
        for (int i = 0; i < 5; i++) r.push_back(t.palette[2 * i] >> 3);
        return r;
    };
    using V = std::vector<int>;
    CyclePalettes();
    EXPECT_EQ(reds(gCyclingTextures[0]), (V{3, 0, 1, 2, 4})) << "-64: one step toward the end each tick";
    EXPECT_EQ(reds(gCyclingTextures[1]), (V{0, 1, 2, 3, 4})) << "32: not yet";
    // The texture was uploaded again through the rotated palette: texel index 0 is now red 3.
    EXPECT_EQ(Texel(gCyclingTextures[0].node, 0, 0), ConvertColour5551(Raw(3 << 11 | 1)));
    CyclePalettes();
    EXPECT_EQ(reds(gCyclingTextures[0]), (V{2, 3, 0, 1, 4}));
    EXPECT_EQ(reds(gCyclingTextures[1]), (V{1, 2, 3, 0, 4})) << "32: one step toward the start every second tick";
    // The same rotation through the other upload path. At speed 32 it takes two ticks to make one
    // step, so both calls are needed before the palette and the texture change.
    gTextureBlitUpload = 1;
    CyclePalettes();
    CyclePalettes();
    EXPECT_EQ(reds(gCyclingTextures[1]), (V{2, 3, 0, 1, 4}));
    EXPECT_EQ(Texel(gCyclingTextures[1].node, 0, 0), ConvertColour5551(Raw(2 << 11 | 1))) << "blit upload";
}

TEST_F(TextureTest, RememberedTexturesInTheDeviceMode) {
    Display();
    WriteBank("system.fla", {Pal8("restart.bmp", 16, 16, 3), Pal4("bubble.bmp", 8, 8, 1),
                             Pal4("beach.bmp", 8, 8, 1), Pal4("cball.bmp", 8, 8, 1)});
    LoadTextureBank(18);
    // Certain textures are found by name during loading and kept in globals. A ball whose texture
    // is not in the bank, such as number 0, keeps a null record.
    EXPECT_EQ(gRestartTexture.record, Find("restart.bmp"));
    ASSERT_TRUE(gRestartTexture.upload && gRestartTexture.node);
    EXPECT_EQ(gRestartTexture.upload->width, 16);
    EXPECT_EQ(gRestartTexture.palette, TexturePalette(Find("restart.bmp")));
    EXPECT_EQ(gBubbleTexture.record, Find("bubble.bmp"));
    EXPECT_EQ(gBallTextures[4].record, Find("beach.bmp"));
    EXPECT_EQ(gBallTextures[6].record, Find("cball.bmp"));
    EXPECT_EQ(gBallTextures[0].record, nullptr);
    FreeTextureBanks();
    // The globals point into what the bank owned, so freeing the banks has to clear them too.
    EXPECT_EQ(gRestartTexture.upload, nullptr);
    EXPECT_EQ(gCyclingTextureCount, 0);
}

TEST_F(TextureTest, ReplacementPicturesWithAlphaTexturesOff) {
    Display();
    gAlphaTextures = 0;
    TexSource glass = Pal4("glass.bmp", 8, 8, 1);
    TexSource water = Pal8("atwat2.bmp", 8, 8, 1);
    water.palette.clear();
    // Size 2 is 16 bits a texel, so 8 x 8 texels take 128 bytes.
    water.texelSize = 2, water.texels.assign(128, 0);  // direct colour, no palette of its own
    TexSource sea = Pal8("atwat1.bmp", 8, 8, 1);
    sea.palette.clear();  // indexed texels without a palette: the picture brings one
    WriteBank("atlantis.fla", {Pal4("first.bmp", 8, 8, 1), water, sea, glass, Pal4("last.bmp", 8, 8, 1)});

    // Without the pictures the bank stops at the first record that needs one.
    LogCapture log;
    LoadTextureBank(3);
    EXPECT_TRUE(log.Contains("can't load replacement bitmap"));
    // Loading stops at the second record, atwat2.bmp, so the count covers only first.bmp and even
    // last.bmp, which needs no picture, is not found.
    EXPECT_EQ(gTextureBankSlots[0].count, 1);
    EXPECT_TRUE(Find("first.bmp"));
    EXPECT_EQ(Find("glass.bmp"), nullptr);
    EXPECT_EQ(Find("last.bmp"), nullptr);
    FreeTextureBanks();

    // A 16 x 8 picture of two colours: white on the left half, blue (0, 0, 255) on the right.
    std::vector<uint8_t> idx(128);
    // Column 8 starts the second colour: i modulo 16 gives the column.
    for (int i = 0; i < 128; i++) idx[i] = (i % 16) < 8 ? 0 : 1;
    std::vector<uint8_t> rgb = {255, 255, 255, 0, 0, 255};
    // A 4-bit picture has 16 palette entries of 3 bytes, so the two colours are padded to 48.
    rgb.resize(48, 0);
    WriteRaw("water.bmp", WriteBmp(16, 8, 4, idx, rgb));
    WriteRaw("glass.bmp", WriteBmp(16, 8, 4, idx, rgb));
    LoadTextureBank(3);
    EXPECT_EQ(gTextureBankSlots[0].count, 5);
    for (const char* name : {"atwat2.bmp", "atwat1.bmp", "glass.bmp"}) {
        SCOPED_TRACE(name);
        TextureRecord* r = Find(name);
        ASSERT_TRUE(r);
        // The record takes the picture's size, 16 x 8, in place of its own 8 x 8, and becomes a
        // 4-bit indexed texture whatever it was before.
        EXPECT_EQ(r->width, 16);
        EXPECT_EQ(r->height, 8);
        EXPECT_EQ(r->texelSize, 0);
        EXPECT_EQ(r->imageFormat, 0);
        const uint8_t* pal = TexturePalette(r);
        ASSERT_TRUE(pal);
        EXPECT_EQ(pal[0] << 8 | pal[1], 0xFFFE) << "white, alpha bit clear";
        // Blue 255 becomes 31 in five bits, and 31 shifted past the alpha bit is 0x3E.
        EXPECT_EQ(pal[2] << 8 | pal[3], 0x003E);
        EXPECT_EQ(TextureTexels(r)[0], 0x00);
        // Two texels share a byte, so the eight white columns take bytes 0 to 3 and byte 4 holds
        // the first two blue ones.
        EXPECT_EQ(TextureTexels(r)[4], 0x11);
        EXPECT_NE(r->palette, 0u) << "a texture was made";
    }
    EXPECT_TRUE(Find("last.bmp"));
}

TEST_F(TextureTest, SoftwareModeKeepsTexelsAndLoadsThePaletteAndTables) {
    // The mode is set before Display and loading, and the banks are then read from the .sw files.
    gRenderMode = 2;
    Display();
    TexSource a = MakeSoftwareTexture("a.bmp", 64, 64, std::vector<uint8_t>(64 * 64 * 4, 200), SoftwarePalette());
    TexSource b = a;
    b.name = "b.bmp";
    b.texels.assign(64 * 64, 17);
    WriteBank("generic.fla.sw", {a, b});
    std::vector<uint8_t> pal = SoftwarePalette(), pixels(16, 9);
    WriteRaw("generic.fla.sw.bmp", WriteBmp(4, 4, 8, pixels, pal));
    std::vector<uint8_t> tables(kSwLookupBytes);
    // The running pattern makes the comparison below fail if any part of the tables is shifted or
    // missing.
    for (size_t i = 0; i < tables.size(); i++) tables[i] = uint8_t(i * 7);
    WriteRaw("generic.fla.sw.bmp.tab", tables);
    LogCapture log;
    LoadTextureBank(2);
    EXPECT_TRUE(log.Contains("CREATING PALETTE FOR LEVEL"));
    EXPECT_TRUE(log.Contains("file is... " + GamePath("generic.fla.sw.bmp")));
    TextureRecord* rb = Find("b.bmp");
    ASSERT_TRUE(rb);
    EXPECT_EQ(rb->palette, 2u) << "handles are places in the node table";
    EXPECT_EQ(gMaxTextureHandle, 2u);
    TextureNode* n = TextureNodeOfHandle(rb->palette);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->texels, TextureTexels(rb)) << "the record's own 8-bit texels";
    EXPECT_EQ(n->surface, nullptr);
    // Only two nodes exist, so handle 3 is past the end, and 0 means no texture; both give null.
    EXPECT_EQ(TextureNodeOfHandle(3), nullptr);
    EXPECT_EQ(TextureNodeOfHandle(0), nullptr);
    ASSERT_TRUE(gSwPalettePicture && gSwPalette);
    EXPECT_EQ(gSwPaletteColours, gSwPalettePicture->palette);
    // The picture's palette has 3 bytes an entry, so the green of entry 37 is byte 112.
    EXPECT_EQ(gSwPalette->entries[37].green, pal[3 * 37 + 1]);
    EXPECT_EQ(0, memcmp(gSwLookupTables, tables.data(), tables.size()));
    EXPECT_EQ(gSwPalettePicture->width, 4u);

    // Cycling and blurring leave the software modes' texels alone.
    uint8_t before = TextureTexels(rb)[0];
    CyclePalettes();
    EXPECT_EQ(TextureTexels(rb)[0], before);

    // Without a palette picture: the bank is loaded and the line says why.
    FreeTextureBanks();
    std::filesystem::remove(TexturePath("generic.fla.sw.bmp"));
    PlatFlushPathCache();
    // Cleared so that the message about the missing picture can only come from this second load.
    log.Clear();
    LoadTextureBank(2);
    EXPECT_TRUE(log.Contains("Could not open bitmap file " + GamePath("generic.fla.sw.bmp") + "!"));
    EXPECT_TRUE(Find("a.bmp"));
}


TEST_F(TextureTest, CompiledTexturesLoadBackWithTheirColours) {
    Display();
    // 8 x 8: red on the left, blue on the right, the last texel see-through.
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 64; i++) {
        bool left = i % 8 < 4;
        // 248 is 31 x 8, the largest value five bits hold without loss. Texel 63, at column 7 of
        // row 7, is the only one with alpha 0.
        rgba.insert(rgba.end(), {uint8_t(left ? 248 : 0), 0, uint8_t(left ? 0 : 248), uint8_t(i == 63 ? 0 : 255)});
    }
    std::vector<TexSource> t(4);
    const char* names[] = {"p4.bmp", "p8.bmp", "direct.bmp", "ia.bmp"};
    const TexFormat formats[] = {kTexPal4, kTexPal8, kTexRgba5551, kTexIntensityAlpha};
    std::string error;
    for (int i = 0; i < 4; i++) ASSERT_TRUE(MakeTexture(names[i], 8, 8, rgba, formats[i], &t[i], &error)) << error;
    WriteBank("generic.fla", t, true);
    LoadTextureBank(2);
    const uint16_t red = ConvertColour5551(Raw(Pack5551(248, 0, 0, true)));
    const uint16_t blue = ConvertColour5551(Raw(Pack5551(0, 0, 248, true)));
    const TextureNode* n = gTextures;
    // The loop covers the three formats that keep colour and leaves n on the fourth node, the
    // intensity-alpha one, which is checked separately below.
    for (int i = 0; i < 3; i++, n = n->next) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(n && n->surface);
        EXPECT_EQ(Texel(n, 0, 0), red);
        EXPECT_EQ(Texel(n, 7, 0), blue);
    }
    ASSERT_TRUE(n && n->surface);
    EXPECT_EQ(Texel(n, 0, 0), 0xFFFF) << "intensity-alpha: opaque white";
    // The alpha is in the top four bits, so see-through white is 0x0FFF. Both texels read as white
    // although the source was red and blue, because this format keeps no hue.
    EXPECT_EQ(Texel(n, 7, 7), 0x0FFF) << "see-through white";

    std::vector<uint8_t> many;
    // Seventeen different reds, one more than a 4-bit palette can hold.
    for (int i = 0; i < 17; i++) many.insert(many.end(), {uint8_t(i * 8), 0, 0, 255});
    EXPECT_FALSE(MakeTexture("many.bmp", 17, 1, many, kTexPal4, &t[0], &error));
    EXPECT_EQ(error, "many.bmp: more than 16 colours");
}

}  // namespace
