#pragma once
#include <atomic>
#include <cstdint>

// The screen fade (0 clear, 255 and above covered, 300 where a fade-out aims) and the second
// fade (0..600). The game thread starts fades and the render thread steps them; each word is
// written whole, without a lock.
extern std::atomic<int16_t> gFadeLevel;
extern std::atomic<int16_t> gFadeTarget;
extern std::atomic<int16_t> gFade2Level;
extern std::atomic<int16_t> gFade2Target;

constexpr int16_t kFadeOut = 300;
constexpr int16_t kFadedOut = 276;  // StepFade never quite reaches 300
constexpr int16_t kFade2Far = 600;

void StartFadeOut();
void StartFadeIn();
// Both the level and the target must be dark enough: a fade just restarted is not complete.
bool IsFadedOut();
bool IsFadedIn();
// A flash of colour: the level jumps, the target stays.
void SetFade(uint8_t r, uint8_t g, uint8_t b, int16_t level);

struct FadeDraw;
struct Actor;

// The fade over the whole screen from the live levels: the teardown and picture code, with
// drawing stopped.
void DrawScreenPass();
// The frame's fade from the render copy, and the frame's step handed back to the game.
void DrawFrameScreenPass();
void StepFrameFade();
// Render thread: the last step is no longer waiting to be applied (drawing stopped).
void ForgetFrameFade();
void DrawFade(const FadeDraw* fade);
// The star's state for this frame (its distance and spin) in star; false when it is not drawn.
// Each call turns the star on by 0.12.
bool FadeStarFrame(const FadeDraw* fade, Actor* star);
void ResetFadeStarSpin();
