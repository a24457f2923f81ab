// Loading the glyph pictures of each font and drawing strings with them; the drawing runs on
// the render thread.
#include "render/fonts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/config.h"
#include "core/log.h"
#include "core/install.h"
#include "platform/plat_path.h"
#include "render/bitmaps.h"
#include "render/display.h"
#include "render/text.h"
#include "render/tuvo.h"

namespace {

// Turns fixed tables of character codes and picture names into three fonts, and draws and measures
// strings with them. The rows are copied into glyph tables before main runs; LoadFont then reads
// the pictures, as textures when gRenderMode is 0 and as 8-bit pixels otherwise, and fills a map
// from character code to glyph. Drawing and measuring both go through that map by way of GlyphOf.
// The display must be up and its pixel format known before fonts load, and the render mode must
// stay the same until they are freed.
struct GlyphRow {
    uint8_t code;
    const char* file;
    int32_t presetWidth, advance, yAdjust;
};

// Columns: Windows-1252 code, picture file, preset width, advance, vertical shift. The advance is
// added to the picture's width to move the cursor, so a negative one pulls the next glyph closer:
// the space is 52 wide with -26 and moves 26. A preset width of 0 means the size comes from the
// picture. The first row is also what an unlisted code shows, and no code may be 0, which marks
// the end.
const GlyphRow kBigRows[] = {
    {48, "0.bmp", 0, -26, -2},
    {49, "1.bmp", 0, -36, 0},
    {50, "2.bmp", 0, -26, 0},
    {51, "3.bmp", 0, -26, 2},
    {52, "4.bmp", 0, -26, 1},
    {53, "5.bmp", 0, -26, 0},
    {54, "6.bmp", 0, -26, -2},
    {55, "7.bmp", 0, -26, 0},
    {56, "8.bmp", 0, -26, 0},
    {57, "9.bmp", 0, -26, 0},
    {65, "A.bmp", 0, -28, -2},
    {66, "B.bmp", 0, -28, -2},
    {67, "C.bmp", 0, -28, 2},
    {68, "D.bmp", 0, -26, -2},
    {69, "E.bmp", 0, -34, 0},
    {70, "F.bmp", 0, -32, 0},
    {71, "G.bmp", 0, -26, 0},
    {72, "H.bmp", 0, -30, -2},
    {73, "I.bmp", 0, -28, -2},
    {74, "J.bmp", 0, -26, 0},
    {75, "K.bmp", 0, -26, 2},
    {76, "L.bmp", 0, -28, 0},
    {77, "M.bmp", 0, -26, -2},
    {78, "N.bmp", 0, -28, 0},
    {79, "O.bmp", 0, -26, 0},
    {80, "P.bmp", 0, -28, 0},
    {81, "Q.bmp", 0, -26, -2},
    {82, "R.bmp", 0, -28, 0},
    {83, "S.bmp", 0, -28, 0},
    {84, "T.bmp", 0, -28, -2},
    {85, "U.bmp", 0, -30, -2},
    {86, "V.bmp", 0, -29, -10},
    {87, "W.bmp", 0, -26, -2},
    {88, "X.bmp", 0, -24, -4},
    {89, "Y.bmp", 0, -28, 0},
    {90, "Z.bmp", 0, -26, -2},
    {33, "!bang.bmp", 0, -26, 0},
    {161, "!bang2.bmp", 0, -26, 0},
    {59, "!semi.bmp", 0, -29, 0},
    {58, "!colon.bmp", 0, -34, -6},
    {45, "!dash.bmp", 0, -13, 2},
    {32, "", 52, -26, 0},
    {46, "!fullstop.bmp", 0, -13, 13},
    {42, "!mult.bmp", 0, -34, 0},
    {47, "!slash.bmp", 0, -36, -2},
    {44, "!comma.bmp", 0, -13, 14},
    {63, "!quest.bmp", 0, -13, 0},
    {191, "!quest2.bmp", 0, -13, 0},
    {128, "OK.bmp", 0, -13, 0},
    {130, "DEL.bmp", 0, -13, 0},
    {129, "SPC.bmp", 0, -13, 0},
    {196, "A-um.bmp", 0, -29, -2},
    {197, "A-circle.bmp", 0, -29, -2},
    {193, "A-ac.bmp", 0, -29, -2},
    {192, "A-ac2.bmp", 0, -12, -2},
    {214, "O-um.bmp", 0, -26, -2},
    {211, "O-ac.bmp", 0, -26, -2},
    {210, "O-ac2.bmp", 0, -26, -2},
    {220, "U-um.bmp", 0, -30, -2},
    {218, "U-ac.bmp", 0, -30, -2},
    {217, "U-ac2.bmp", 0, -30, -2},
    {201, "E-ac.bmp", 0, -34, 0},
    {200, "E-ac2.bmp", 0, -34, 0},
    {234, "E-hat.bmp", 0, -34, 0},
    {205, "I-ac.bmp", 0, -28, -1},
    {204, "I-ac2.bmp", 0, -28, -1},
    {209, "N-tilda.bmp", 0, -28, 0},
};

// Same columns as the big font. Rows with an empty name have a preset width and no picture: they
// draw nothing and just move the cursor, 24 - 12 = 12 for the space and 32 for code 163. Several
// codes may name one file, and each then loads its own copy. The apostrophe, 39, is the comma's
// picture without the downward shift of 18.
const GlyphRow kSmallRows[] = {
    {48, "0.bmp", 0, -10, 0},
    {49, "1.bmp", 0, -18, 0},
    {50, "2.bmp", 0, -12, 0},
    {51, "3.bmp", 0, -12, 0},
    {52, "4.bmp", 0, -12, 0},
    {53, "5.bmp", 0, -12, 0},
    {54, "6.bmp", 0, -12, 0},
    {55, "7.bmp", 0, -12, 0},
    {56, "8.bmp", 0, -12, 0},
    {57, "9.bmp", 0, -12, 0},
    {65, "A.bmp", 0, -12, 0},
    {66, "B.bmp", 0, -13, 0},
    {67, "C.bmp", 0, -11, 0},
    {68, "D.bmp", 0, -12, 0},
    {69, "E.bmp", 0, -14, 0},
    {70, "F.bmp", 0, -14, 0},
    {71, "G.bmp", 0, -12, 0},
    {72, "H.bmp", 0, -12, 0},
    {73, "I.bmp", 0, -14, 0},
    {74, "J.bmp", 0, -14, 0},
    {75, "K.bmp", 0, -12, 0},
    {76, "L.bmp", 0, -14, 0},
    {77, "M.bmp", 0, -12, 0},
    {78, "N.bmp", 0, -12, 0},
    {79, "O.bmp", 0, -12, 0},
    {80, "P.bmp", 0, -12, 0},
    {81, "Q.bmp", 0, -12, 0},
    {82, "R.bmp", 0, -12, 0},
    {83, "S.bmp", 0, -13, 0},
    {84, "T.bmp", 0, -14, 0},
    {85, "U.bmp", 0, -14, 0},
    {86, "V.bmp", 0, -8, 0},
    {87, "W.bmp", 0, -12, 0},
    {88, "X.bmp", 0, -8, 0},
    {89, "Y.bmp", 0, -12, 0},
    {90, "Z.bmp", 0, -12, 0},
    {33, "!bang.bmp", 0, -14, -2},
    {161, "!bang2.bmp", 0, -14, -2},
    {59, "!semi.bmp", 0, -14, 0},
    {58, "!colon.bmp", 0, -22, 0},
    {45, "!dash.bmp", 0, -3, 6},
    {32, "", 24, -12, 0},
    {46, "!fullstop.bmp", 0, -2, 16},
    {42, "!mult.bmp", 0, -6, 0},
    {47, "!slash.bmp", 0, -12, 0},
    {44, "!comma.bmp", 0, -2, 18},
    {63, "!quest.bmp", 0, -6, -2},
    {191, "!quest2.bmp", 0, -6, -2},
    {37, "!percent.bmp", 0, -6, 0},
    {163, "", 32, 0, 0},
    {164, "", 32, 0, 0},
    {165, "", 32, 0, 0},
    {166, "stick.bmp", 0, -16, 0},
    {169, "", 32, 0, 0},
    {170, "key.bmp", 0, 0, 0},
    {171, "key.bmp", 0, 0, 0},
    {172, "key.bmp", 0, 0, 0},
    {173, "key.bmp", 0, 0, 0},
    {174, "Esc.bmp", 0, 0, -2},
    {175, "del.bmp", 0, 0, -2},
    {179, "key.bmp", 0, 0, 0},
    {180, "key.bmp", 0, 0, 0},
    {181, "key.bmp", 0, 0, 0},
    {185, "key.bmp", 0, 0, 0},
    {186, "butt.bmp", 0, 0, 0},
    {187, "butt.bmp", 0, 0, 0},
    {188, "butt.bmp", 0, 0, 0},
    {189, "butt.bmp", 0, 0, 0},
    {196, "A-um.bmp", 0, -12, -2},
    {197, "A-circle.bmp", 0, -12, -2},
    {193, "A-ac.bmp", 0, -12, -2},
    {192, "A-ac2.bmp", 0, -12, -2},
    {214, "O-um.bmp", 0, -9, -2},
    {211, "O-ac.bmp", 0, -9, -2},
    {210, "O-ac2.bmp", 0, -9, -2},
    {220, "U-um.bmp", 0, -14, -2},
    {218, "U-ac.bmp", 0, -14, -2},
    {217, "U-ac2.bmp", 0, -14, -2},
    {201, "E-ac.bmp", 0, -14, -2},
    {200, "E-ac2.bmp", 0, -14, -2},
    {234, "E-hat.bmp", 0, -14, -2},
    {205, "I-ac.bmp", 0, -14, -1},
    {204, "I-ac2.bmp", 0, -14, -1},
    {39, "!comma.bmp", 0, -2, 0},
    {190, "butt.bmp", 0, 0, 0},
    {209, "N-tilda.bmp", 0, -12, -1},
    {176, "Esc-fre.bmp", 0, 0, -2},
    {178, "Del-fre.bmp", 0, 0, -2},
    {177, "Del-ita.bmp", 0, 0, -2},
};

// The advances are 0 here, so the cursor moves by the full width of the picture. The first row is
// the A, which is therefore what a code without a row shows.
const GlyphRow kFixedSysRows[] = {
    {65, "A.bmp", 0, 0, 0},
    {66, "B.bmp", 0, 0, 1},
    {67, "C.bmp", 0, 0, -2},
    {68, "D.bmp", 0, 0, 0},
    {69, "E.bmp", 0, 0, -1},
    {70, "F.bmp", 0, 0, -1},
    {71, "G.bmp", 0, 0, -1},
    {72, "H.bmp", 0, 0, 0},
    {73, "I.bmp", 0, 0, 0},
    {74, "J.bmp", 0, 0, 0},
    {75, "K.bmp", 0, 0, 0},
    {76, "L.bmp", 0, 0, -1},
    {77, "M.bmp", 0, 0, 0},
    {78, "N.bmp", 0, 0, 0},
    {79, "O.bmp", 0, 0, 0},
    {80, "P.bmp", 0, 0, 0},
    {81, "Q.bmp", 0, 0, 0},
    {82, "R.bmp", 0, 0, 1},
    {83, "S.bmp", 0, 0, 1},
    {84, "T.bmp", 0, 0, 0},
    {85, "U.bmp", 0, 0, -1},
    {86, "V.bmp", 0, 0, 0},
    {87, "W.bmp", 0, 0, 0},
    {88, "X.bmp", 0, 0, 0},
    {89, "Y.bmp", 0, 0, 0},
    {90, "Z.bmp", 0, 0, 0},
    {40, "!openbrace.bmp", 0, 0, 0},
    {41, "!closebrace.bmp", 0, 0, 0},
    {45, "!minus.bmp", 0, 0, 0},
    {48, "0.bmp", 0, 0, 0},
    {49, "1.bmp", 0, 0, 0},
    {50, "2.bmp", 0, 0, 0},
    {51, "3.bmp", 0, 0, 1},
    {52, "4.bmp", 0, 0, 0},
    {53, "5.bmp", 0, 0, 0},
    {54, "6.bmp", 0, 0, 0},
    {55, "7.bmp", 0, 0, 0},
    {56, "8.bmp", 0, 0, 0},
    {57, "9.bmp", 0, 0, -6},
    {32, "", 12, 0, 0},
};

// The counts come from the tables, so a new row sizes the arrays below by itself.
constexpr int kBigCount = sizeof kBigRows / sizeof kBigRows[0];
constexpr int kSmallCount = sizeof kSmallRows / sizeof kSmallRows[0];
constexpr int kFixedCount = sizeof kFixedSysRows / sizeof kFixedSysRows[0];

// Each table keeps room for its code-0 end.
FontGlyph gBigGlyphs[kBigCount + 1], gSmallGlyphs[kSmallCount + 1], gFixedGlyphs[kFixedCount + 1];
// Parallel to the glyph tables: entry i holds the 8-bit picture of glyph i. DrawString relies on
// the equal index.
SwGlyph gBigSw[kBigCount + 1], gSmallSw[kSmallCount + 1], gFixedSw[kFixedCount + 1];
Font gBig{"BriskoBig", gBigGlyphs, kBigCount, gBigSw, {}};
Font gSmall{"BriskoSmall", gSmallGlyphs, kSmallCount, gSmallSw, {}};
Font gFixed{"FixedSys", gFixedGlyphs, kFixedCount, gFixedSw, {}};

// Puts a font back to its unloaded state. It overwrites the pointers without releasing anything,
// so textures and pixels must be freed beforehand, as FreeFonts does.
void FillTable(Font* font, const GlyphRow* rows) {
    for (int i = 0; i <= font->glyphCount; i++) {
        FontGlyph& g = font->glyphs[i];
        g = FontGlyph{};
        font->sw[i] = SwGlyph{};
        // The entry at glyphCount has just been cleared and serves as the code-0 end. The loop
        // must leave before it reads rows, which has no element at that index.
        if (i == font->glyphCount) break;
        g.code = rows[i].code;
        g.width = rows[i].presetWidth;
        g.advance = rows[i].advance;
        g.yAdjust = rows[i].yAdjust;
        snprintf(g.file, sizeof g.file, "%s", rows[i].file);
    }
    // With the map at 0, codes that LoadFont does not enter lead to glyph 0.
    memset(font->charMap, 0, sizeof font->charMap);
}

void ResetTables() {
    FillTable(&gBig, kBigRows);
    FillTable(&gSmall, kSmallRows);
    FillTable(&gFixed, kFixedSysRows);
}

// Its initialiser fills the tables during static initialisation. It has to stay below the fonts
// and rows it uses, since objects in one source file are initialised from top to bottom.
bool gTablesReady = [] {
    ResetTables();
    return true;
}();

// The glyph picture as a texture of the display: opaque except the transparent magenta.
bool MakeGlyphTexture(FontGlyph* g, uint16_t* pixels, uint32_t w, uint32_t h) {
    // Full red and full blue without green in 5-5-5, which is how the loaded pictures mark their
    // transparent pixels.
    const uint16_t key555 = 0x7C1F;
    uint16_t key = key555;
    for (uint32_t i = 0; i < w * h; i++) {
        uint16_t p = pixels[i];
        if (gTexture1555) {
            // In 1555 the top bit is the alpha, set here to make the pixel opaque. Key pixels keep
            // it clear, so they still equal the key handed to the texture.
            if (p != key555) p |= 0x8000;
        } else if (gPixel565) {
            // The plain texture format is the display's.
            p = uint16_t((p & 0x7C00) << 1 | (p & 0x03E0) << 1 | (p & 0x0200) >> 4 | (p & 0x1F));
            // The key must go through the same change as the pixels or it would no longer match:
            // red moves up one bit and 0x7C1F becomes 0xF81F. Green gains a sixth bit by repeating
            // its top one, so white 0x7FFF becomes 0xFFFF and not 0xFFDF. On a 5-5-5 display
            // neither pixels nor key change.
            key = 0xF81F;
        }
        pixels[i] = p;
    }
    g->handle = CreateTextureSurface(gDirectDraw, gD3DDevice, &g->texture, &g->surface, pixels, w, h, key, 0);
    return g->handle != 0;
}

}  // namespace

Font* gFontBig = &gBig;
Font* gFontSmall = &gSmall;
Font* gFontFixedSys = &gFixed;
char gFontMissingFile[300];

// Returns null on success or an error text, with the path of the picture in gFontMissingFile when
// one could not be read. Glyphs loaded before the failure stay in the table until FreeFonts.
const char* LoadFont(Font* font) {
    if (!font) return "Could not open the file.";
    for (int i = 0; i < font->glyphCount && font->glyphs[i].code; i++) {
        FontGlyph* g = &font->glyphs[i];
        // A width of 0 means the picture is still to be read. Preset glyphs have no picture, and
        // glyphs loaded by an earlier call are passed over, so calling again does not load them
        // twice.
        if (g->width == 0) {
            char relative[160], path[300];
            // For the letter A of the small font this gives data\fonts\BriskoSmall\A.bmp, or
            // A.bmp.sw in the software modes, which have pictures of their own.
            snprintf(relative, sizeof relative, "data\\fonts\\%s\\%s%s", font->name, g->file,
                     gRenderMode != 0 ? ".sw" : "");
            FILE* probe = nullptr;
            if (InstallPath(path, sizeof path, relative)) probe = PlatFopen(path, "rb");
            if (!probe) {
                DebugPrintf("filename: %s", path);
                snprintf(gFontMissingFile, sizeof gFontMissingFile, "%s", path);
                return "Could not open the file.";
            }
            // The file was opened just to see that it is there; the loader is given the path and
            // not this handle.
            fclose(probe);
            uint32_t w = 0, h = 0, bits = 0;
            // The format asked for must match the use below: two bytes a pixel for the texture,
            // one for the software copy.
            void* pixels = TUVO_LoadBMP(path, nullptr, nullptr, &w, &h, &bits,
                                        gRenderMode != 0 ? TUVO_INDEX8 : TUVO_RGB555, 0);
            if (!pixels || w == 0 || h == 0) {
                if (pixels) TUVO_Free(pixels);
                DebugPrintf("filename: %s", path);
                snprintf(gFontMissingFile, sizeof gFontMissingFile, "%s", path);
                return "Could not open the file.";
            }
            // The size is stored before the texture is made, so a glyph whose texture fails still
            // takes up its place in a line of text.
            g->width = (int32_t)w;
            g->height = (int32_t)h;
            if (gRenderMode == 0) {
                bool made = MakeGlyphTexture(g, static_cast<uint16_t*>(pixels), w, h);
                TUVO_Free(pixels);
                // A missing texture is logged and does not fail the font. Its handle stays 0, and
                // DrawString then leaves the picture out.
                if (!made) DebugPrintf("Font %s: no texture for %s", font->name, g->file);
            } else {
                SwGlyph* s = &font->sw[i];
                // One byte a pixel with no padding, so row y starts at y * width; CopyGlyph8
                // depends on that. If memory runs out, pixels stays null and the glyph is not
                // drawn.
                s->pixels = static_cast<uint8_t*>(malloc((size_t)w * h));
                if (s->pixels) memcpy(s->pixels, pixels, (size_t)w * h);
                s->width = (int32_t)w;
                s->height = (int32_t)h;
                TUVO_Free(pixels);
            }
        }
        // Done for preset glyphs too, so that spaces are found. If two rows shared a code, the
        // later one would win.
        font->charMap[g->code] = (uint32_t)i;
    }
    // Texts reach the fonts upper-cased: a glyph listed under a small letter (the e with
    // circumflex) is found under its capital as well, unless the capital has its own.
    for (int i = 0; i < font->glyphCount && font->glyphs[i].code; i++) {
        // Example: 234 is the small e with circumflex and its capital is 202. No row has 202, so
        // charMap[202] gets the index of 234. For A, 65, the capital is the same code and nothing
        // is added.
        uint8_t code = font->glyphs[i].code, upper = UpperCase1252(code);
        bool listed = false;
        for (int j = 0; j < font->glyphCount; j++) listed = listed || font->glyphs[j].code == upper;
        if (upper != code && !listed) font->charMap[upper] = (uint32_t)i;
    }
    return nullptr;
}

// The first error from the big or the small font is returned at once, and the fonts after it are
// then not tried.
const char* LoadFonts() {
    if (const char* e = LoadFont(gFontBig)) return e;
    if (const char* e = LoadFont(gFontSmall)) return e;
    // The developer font serves only the overlay and the timer panel: its absence is no reason
    // to stop the game.
    if (LoadFont(gFontFixedSys)) DebugPrintf("Font FixedSys not loaded: the overlay shows no text");
    return nullptr;
}

// Also fit for fonts that loaded part way, since missing textures and surfaces are skipped and
// free accepts null.
void FreeFonts() {
    for (Font* f : {gFontBig, gFontSmall, gFontFixedSys}) {
        for (int i = 0; i < f->glyphCount; i++) {
            FontGlyph& g = f->glyphs[i];
            if (g.texture) D3DReleaseTexture(g.texture);
            if (g.surface) DDReleaseSurface(g.surface);
            free(f->sw[i].pixels);
        }
    }
    // Besides dropping the dead pointers, this sets the picture widths back to 0. Without it a
    // later LoadFont would take the glyphs for loaded and skip them.
    ResetTables();
}

// Gives null only for a null font, so callers that have checked the font can use the result
// directly. A code without a row gives the first glyph.
const FontGlyph* GlyphOf(const Font* font, uint8_t code) {
    if (!font) return nullptr;
    uint32_t index = font->charMap[code];
    return index < (uint32_t)font->glyphCount ? &font->glyphs[index] : &font->glyphs[0];
}

namespace {

// Draws a picture stretched to w by h onto a locked 8-bit surface, taking the nearest source
// pixel. The clip bounds must lie inside the surface, since they are the only limit on what is
// written.
void CopyGlyph8(uint8_t* surface, int32_t pitch, const SwGlyph* s, int32_t left, int32_t top, int32_t w, int32_t h) {
    if (!s->pixels || w <= 0 || h <= 0) return;
    const int32_t cl = (int32_t)gClipLeft, cr = (int32_t)gClipRight, ct = (int32_t)gClipTop,
                  cb = (int32_t)gClipBottom;
    if (left >= cr || top >= cb || left + w <= cl || top + h <= ct) return;
    // The start is moved to the clip edge, but the source row is still counted from top, so a
    // glyph that sticks out is cut off and not shifted: with top at -4 and the clip at 0, the
    // first row drawn is the one four pixels down.
    for (int32_t y = top < ct ? ct : top; y < top + h && y < cb; y++) {
        const uint8_t* row = s->pixels + (size_t)((int64_t)(y - top) * s->height / h) * s->width;
        for (int32_t x = left < cl ? cl : left; x < left + w && x < cr; x++) {
            // A 10-pixel row drawn 20 wide takes source pixel 7 * 10 / 20 = 3 for its column 7.
            // The product is formed in 64 bits so that large scales do not overflow.
            uint8_t p = row[(int64_t)(x - left) * s->width / w];
            // Index 255 is the transparent colour of the software pictures.
            if (p != 255) surface[(size_t)y * pitch + x] = p;
        }
    }
}

}  // namespace

// Draws text with its left edge at x and returns null or an error text. With gRenderMode 0 it
// draws through the device and ignores surface; otherwise it writes to surface, and a null one
// draws nothing. Alpha 0 or a null text or font counts as success.
const char* DrawString(int32_t x, int32_t y, const char* text, DDSurface* surface, const Font* font,
                       int32_t alpha, float scaleX, float scaleY, uint32_t colour) {
    if (alpha == 0 || !text || !font) return nullptr;
    const bool device = gRenderMode == 0;
    if (device) {
        if (!gD3DDevice || D3DBeginScene(gD3DDevice) != DD_OK) return "Could not begin scene for font";
        // The depth test is off so that what is already in the z-buffer cannot hide the text. The
        // end of the function sets both states to fixed values, not to those found here, and later
        // drawing starts from them.
        SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
        SetRenderState(D3DRENDERSTATE_ZBIAS, 5);
    }
    int32_t cursor = x;
    for (const char* c = text; *c; c++) {
        const FontGlyph* g = GlyphOf(font, (uint8_t)*c);
        // The position in the glyph table is also the index of the 8-bit picture in font->sw.
        const int index = (int)(g - font->glyphs);
        float left = (float)cursor, right = (float)cursor + (float)g->width * scaleX;
        float top = (float)y + (float)g->yAdjust * scaleY, bottom = top + (float)g->height * scaleY;
        if (device) {
            // Glyphs without a picture, such as the space, have no handle. They are skipped here,
            // but the cursor still moves below.
            if (g->handle) {
                const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
                const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
                D3DTLVERTEX v[4];
                // The corners run clockwise from the top left and are already in screen
                // coordinates, hence a depth of 0 and a reciprocal w of 1. The given colour is the
                // vertex colour.
                for (int i = 0; i < 4; i++) v[i] = {xs[i], ys[i], 0.0f, 1.0f, colour, 0xFF000000u, us[i], vs[i]};
                SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, g->handle);
                DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, kQuadIndices2D, 6,
                                     D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
            }
        } else if (surface) {
            DDSurfaceDesc lock{};
            // The surface is locked for one glyph at a time and unlocked before the next. If a
            // lock fails, the rest of the string is dropped without an error text.
            if (DDLock(surface, nullptr, &lock, DDLOCK_WAIT | DDLOCK_NOSYSLOCK) != DD_OK) return nullptr;
            if (surface->format == kFmtPal8)
                CopyGlyph8(static_cast<uint8_t*>(lock.surface), lock.pitch, &font->sw[index], (int32_t)left,
                           (int32_t)top, (int32_t)right - (int32_t)left, (int32_t)bottom - (int32_t)top);
            DDUnlock(surface);
        }
        // The cursor is a whole number and is cut after each glyph. A small-font space at cursor
        // 100 leads to 100 + (24 - 12) * 1 = 112 at scale 1 and to 106 at scale 0.5.
        cursor = (int32_t)((float)cursor + (float)(g->width + g->advance) * scaleX);
    }
    if (device) {
        SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        SetRenderState(D3DRENDERSTATE_ZBIAS, 3);
        if (D3DEndScene(gD3DDevice) != DD_OK) return "Could not end scene for font";
    }
    return nullptr;
}

// Returns half the distance the cursor would travel, so subtracting it from a centre gives the x
// at which to start the string. Three small-font spaces at scale 1 travel 36 and give 18. A null
// text or font gives 0.
int16_t TextWidth(const char* text, float scale, float, const Font* font) {
    if (!text || !font) return 0;
    int32_t w = 0;
    for (const char* c = text; *c; c++) {
        const FontGlyph* g = GlyphOf(font, (uint8_t)*c);
        w = (int32_t)((float)g->width * scale + (float)g->advance * scale + (float)w);
    }
    return (int16_t)(w / 2);
}

// Half the cursor step of the first character alone, to match TextWidth: the small-font space
// gives (-12 + 24) / 2 = 6. An empty string is looked up as code 0 and so measures the first
// glyph.
int32_t CharWidth(const char* c, float scale, const Font* font) {
    if (!c || !font) return 0;
    const FontGlyph* g = GlyphOf(font, (uint8_t)*c);
    return (int32_t)(((float)g->advance * scale + (float)g->width * scale) / 2);
}
