// Whole-screen pictures shown by the game thread while drawing is stopped, and the pause picture
// the render thread copies while the pause menu is open.
#pragma once
#include <cstddef>
#include <cstdint>

struct Picture {
    uint32_t width, height;
    void* pixels;  // from the image library; freed through it
    uint8_t palette[768];
};

extern Picture* gPauseScreen;

extern const char* const kLanguageSuffixes[7];
extern const char* const kLoadingCaptions[7];

void LoadPauseScreen();
// Appends ".sw" to the caller's path buffer (pathSize bytes) in the software modes; 1 when shown.
int ShowScreenPicture(char* path, size_t pathSize, uint32_t caption);
void DrawPauseScreen();

// A picture in the display's pixel format; null when the file cannot be read.
Picture* LoadScreenPicture(const char* path);
// The software palette picture: 8-bit pixels and its 256 colours.
Picture* LoadPalettedBitmapFile(const char* path);
void FreePicture(Picture* picture);
