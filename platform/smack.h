// Our video library: the calls the game makes of its vendor's video library, over FFmpeg.
// A file opens with its soundtrack, which plays through a streaming voice of our mixer as the
// frames are decoded; paletted frames land in a 16-bit buffer as 5-5-5 or 5-6-5; the frame
// rate of the file paces the frames on the program's clock (which tests replace).
#pragma once
#include <cstdint>

struct SmackDecoder;

// The handle; the game reads these as the library publishes them.
struct Smack {
    uint32_t Width, Height;
    uint32_t Frames;
    uint32_t FrameNum;  // the frame the next SmackDoFrame shows
    SmackDecoder* decoder;
};

constexpr uint32_t SMACKBUFFER555 = 0x80000000u, SMACKBUFFER565 = 0xC0000000u;

// 0: the library plays the sound through an output of its own. Later opens have sound.
int SmackSoundUseDirectSound(void* directSound);
// Null for a file that is missing, unreadable, or not paletted video.
Smack* SmackOpen(const char* path, uint32_t flags, int32_t extraBuffers);
// Where SmackDoFrame puts the picture: pitch in bytes, at most destHeight lines of it; the
// frame is cut to what fits.
void SmackToBuffer(Smack* smack, uint32_t left, uint32_t top, uint32_t pitch, uint32_t destHeight,
                   void* buffer, uint32_t flags);
// Decodes the current frame into the buffer (and its sound into the voice). 0.
uint32_t SmackDoFrame(Smack* smack);
void SmackNextFrame(Smack* smack);
// Non-zero while the next frame is not yet due.
uint32_t SmackWait(Smack* smack);
void SmackClose(Smack* smack);
