// Restart points: the posts the ball drops through to make them the active one, and the 65-tick
// restart sequence that brings the hand back there after a lost life and opens every level.
#pragma once
#include <cstdint>

#include "core/types.h"

struct Platform;

constexpr int16_t kRestartTicks = 65;
constexpr int16_t kRestartJumpTick = 35;  // the hand jumps out of the post
constexpr int16_t kRestartBallTick = 10;  // a returning ball pops up

struct Plat_Rest {
    int16_t countdown;  // 0 no sequence; 65 starts one
    uint8_t number;     // the record's own byte
    Vec3 cameraPosition;
    uint16_t armed;  // 1 until the ball has dropped through this post
    float targetScale;
    float yaw;
};

// The active restart point lives in the player block: gPlayerBlock.gRestartPlatform.
Platform* RestartPlatform();
// Its countdown, 0 without one.
int16_t RestartCountdown();
// Starts the sequence at the active point; false without one.
bool StartRestartSequence();

void PlatRestartPoint(Platform* p);
void UpdateRestart();

// The level record of the current platform: its byte and the restart yaw.
void ReadRestartPointRecord(Platform* p, const uint8_t* payload);
// The platforms' restart step and the "restart running" answer, into the world floor's hooks.
void InstallRestartHooks();
// A new level's parse starts with none (the last level's went with its pool).
void ForgetRestartPlatform();
// The world the hub was entered from; the front end installs it.
extern int8_t (*gPrevWorldHook)();
// A restart point not reached yet.
bool RestartPointArmed(const Platform* point);
// The restart sequence starts at once at the point (countdown 65); a point not reached yet
// first places its camera 100 along z from the platform.
void StartRestartAt(Platform* point);
