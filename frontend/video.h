// The intro and outro videos: a video played full screen on the game thread while the render
// thread draws nothing, with the software modes' display switched to 16 bits around it.
#pragma once
#include <cstdint>

#include "platform/ddraw.h"
#include "platform/smack.h"

extern Smack* gVideo;               // the open video, null when none
extern DDSurface* gVideoSurface;    // the video's lines on every other line
extern uint32_t gVideoWidth, gVideoHeight;
extern uint32_t gVideo565;          // 1: 16-bit pixels are 5-6-5, 0: 5-5-5

constexpr uint32_t kVideoMaxWidth = 640, kVideoMaxHeight = 480;

// Plays "video\<name>" of the install folder to its end, or until Escape or the left mouse
// button; returns once Escape is up again. 0, or the display's error code when it could not be
// switched for the video. Drawing is stopped afterwards; the caller starts it again.
HRESULT SmackerPlay(const char* name);
void SmackerStart(const char* path);
// Shows the current frame and moves on; 1 once the last frame was shown or none is open.
uint32_t SmackerFrame();
void SmackerWait();
void SmackerStop();
