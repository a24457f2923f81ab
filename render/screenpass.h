// The screen fade: its levels, its tint and its two objects, the copy drawing works from, and
// its drawing.
#pragma once
#include <atomic>
#include <cstdint>

#include "core/actor.h"
#include "core/gamestate.h"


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

extern uint8_t gTintColour[3];
// The fade colour; the fade plane's corner colours follow it once the plane has its model.
void SetTint(uint8_t r, uint8_t g, uint8_t b);
// The step itself: the cover level by a sixth of the way (a third when hurried), the star's
// level by fixed steps.
void StepFadeLevels(int16_t* level, int16_t target, int16_t* level2, int16_t target2, bool hurry);

// The two objects of the screen fade, made when the SYSTEM bank loads (world/fadeobjects): the
// plane over the view and the star that closes over it.
extern Actor gFadePlane;
extern Actor gFadeStar;

struct FadeDraw;
struct RenderSnapshot;
struct RenderHandover;

// Game thread: the fade into the stage, and the step drawing handed back (only while the game
// has not set the fade anew since the snapshot the step was worked out from).
void PublishFade(RenderSnapshot* stage);
void ApplyFadeStep(const RenderHandover* handover);

// The fade over the whole screen from the live levels: the teardown and picture code, with
// drawing stopped.
void DrawScreenPass();
// The frame's fade from the render copy, and the frame's step handed back to the game.
void DrawFrameScreenPass();
void StepFrameFade();
void DrawFade(const FadeDraw* fade);
// The star's state for this frame (its distance and spin) in star; false when it is not drawn.
// Each call turns the star on by 0.12.
bool FadeStarFrame(const FadeDraw* fade, Actor* star);
void ResetFadeStarSpin();
