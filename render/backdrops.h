// Backdrops: full-screen pictures of the front-end screens and the sky panoramas of a level,
// drawn behind everything in the 3D-device mode. The panorama scrolls on a virtual backdrop of
// 1280 x 960 units with the camera's heading and pitch.
#pragma once
#include <cstdint>

struct TextureRecord;
struct BackdropDraw;

struct Backdrop {
    Backdrop* next;  // null while unlisted
    Backdrop* prev;
    Backdrop* parent;  // whose scroll this one follows
    float x, y;        // relative to the parent
    int32_t spare[3];
    TextureRecord* texture;
    int32_t offsetX, offsetY;  // where the picture starts; drawing works them out
    int32_t key;               // higher first (farthest back)
    int16_t scaleX, scaleY;    // 1024 = 1.0
    int16_t fileWords[2];
    int16_t visible;
    int16_t repeats;  // 0 a fixed picture; n a panorama repeated n times a turn
    int16_t fileWord;
    int16_t verticalOffset;
    int32_t scrollX;  // before wrapping; the children read it
    uint8_t r, g, b, a;
};

struct BackdropList {
    Backdrop head;
    uint32_t count;
};

extern BackdropList gBackdrops;

void InitBackdropList();
// Game thread: links a backdrop once, in front of any with the same texture and key.
void AddBackdrop(Backdrop* backdrop);

struct RenderSnapshot;
// Game thread: the listed backdrops into the stage, parents by their place in the copy.
void PublishBackdrops(RenderSnapshot* stage);

// Render thread, on the snapshot's copies.
void ScrollBackdrops();
void DrawBackdrops();
void DrawBackdropStrip(const BackdropDraw* backdrop);
