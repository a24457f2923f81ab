// The developer console: its lines copied into the stage (game thread) and drawn from the
// snapshot over the frame (render thread).
#include "render/debugoverlay.h"

#include <cstring>

#include "core/config.h"
#include "core/snapshot.h"
#include "core/timers.h"
#include "render/bitmaps.h"
#include "render/display.h"
#include "render/fonts.h"

// Shows the developer console: the game thread copies its switch, current line and text into the
// stage, and the render thread draws a shaded panel with the lines over it. A separate routine
// draws the timer bars and their labels in the same manner. The blink counter belongs to the
// drawing side and advances once per text drawing, so the marker's pace follows the frames drawn.
int gDebugBlinkCount = 0;

namespace {
// In pixels: the panel starts at x 440, and the console text at 450 lies just inside it.
constexpr float kPanelWidth = 200.0f;
}

void DrawDebugPanel() {
    // Only the 3D device draws the panel; the software modes show the text alone.
    if (gRenderMode != 0 || !gD3DDevice || D3DBeginScene(gD3DDevice) != DD_OK) return;
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    const float left = 640.0f - kPanelWidth;
    // The top-left corner alone is half transparent, so the black fades towards it.
    D3DTLVERTEX panel[4] = {{left, 0, 0, 1, 0x7F000000u, 0xFF000000u, 0, 0},
                            {640, 0, 0, 1, 0xFF000000u, 0xFF000000u, 1, 0},
                            {640, 480, 0, 1, 0xFF000000u, 0xFF000000u, 1, 1},
                            {left, 480, 0, 1, 0xFF000000u, 0xFF000000u, 0, 1}};
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, panel, 4, kQuadIndices2D, 6,
                         D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    // A white line two pixels wide along the panel's left edge.
    D3DTLVERTEX edge[4] = {{left - 2, 0, 0, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 0},
                           {left, 0, 0, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 0},
                           {left, 480, 0, 1, 0xFFFFFFFFu, 0xFF000000u, 1, 1},
                           {left - 2, 480, 0, 1, 0xFFFFFFFFu, 0xFF000000u, 0, 1}};
    DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, edge, 4, kQuadIndices2D, 6,
                         D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    D3DEndScene(gD3DDevice);
}

// Render thread: the timer panel's bars straight onto the back buffer, then its texts.
void DrawTimerPanel(const TimerPanel* p) {
    // Without a 3D device neither the bars nor the labels appear.
    if (!p || !gD3DDevice || D3DBeginScene(gD3DDevice) != DD_OK) return;
    SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    for (int i = 0; i < p->rectCount; i++) {
        const PanelRect& r = p->rects[i];
        // The upper and lower corners have their own colours, giving a vertical gradient.
        D3DTLVERTEX quad[4] = {{r.left, r.top, 0, 1, r.colourTop, 0xFF000000u, 0, 0},
                               {r.right, r.top, 0, 1, r.colourTop, 0xFF000000u, 1, 0},
                               {r.right, r.bottom, 0, 1, r.colourBottom, 0xFF000000u, 1, 1},
                               {r.left, r.bottom, 0, 1, r.colourBottom, 0xFF000000u, 0, 1}};
        DrawIndexedTriangles(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, quad, 4, kQuadIndices2D, 6,
                             D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
    }
    SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    // The scene is closed before the labels, so DrawString runs outside it, as it does for the
    // console.
    D3DEndScene(gD3DDevice);
    for (int i = 0; i < p->textCount; i++) {
        const PanelText& t = p->texts[i];
        DrawString((int32_t)t.x, (int32_t)t.y, t.text, gBackBuffer, gFontFixedSys, 255, t.scaleX, t.scaleY, t.colour);
    }
}

void DebugText() {
    const RenderSnapshot& R = gRenderSnapshot;
    int before = gDebugBlinkCount++;
    int line = R.debugLine;
    // The line number indexes debugText, so it is held within the array before use.
    if (line < 0) line = 0;
    if (line >= kDebugLines) line = kDebugLines - 1;
    for (int i = 0; i <= line; i++) {
        // The tick's copy, bounded; the marker blinks in column 0 of the line being typed.
        char copy[kDebugColumns + 1];
        // Copies the full width of the line and ends it itself, so the source needs no terminator.
        for (int c = 0; c < kDebugColumns; c++) copy[c] = R.debugText[i][c];
        copy[kDebugColumns] = 0;
        // A cycle of ten calls: six blank, then four with the marker. A count of 13 gives 3 and a
        // blank, 17 gives 7 and the marker. Column 0 of this line therefore never shows its own
        // character.
        if (i == line) copy[0] = (before % 10 < 6) ? ' ' : ')';
        DrawString(450, 10 + 12 * i, copy, gBackBuffer, gFontFixedSys, 255, 0.6f, 1.0f, 0xFFFFFF00u);
    }
}

void PublishDebugOverlay(RenderSnapshot* stage) {
    static_assert(sizeof stage->debugText == sizeof gDebugText);
    stage->debugOverlay = gDebugOverlay;
    stage->debugLine = (int16_t)gDebugLine;
    // The text is skipped while the console is off; DrawDebugOverlay returns before it would read
    // the stale lines.
    if (gDebugOverlay) memcpy(stage->debugText, gDebugText, sizeof stage->debugText);
}

void DrawDebugOverlay() {
    if (!gRenderSnapshot.debugOverlay) return;
    // The panel goes first, or it would cover the text.
    DrawDebugPanel();
    DebugText();
}
