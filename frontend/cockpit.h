// The robot boss's cockpit: the turret view, its crosshair, the ball shots and the shield.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "render/sprites.h"

constexpr int32_t kCockpitShotsInFlight = 8;  // ball shots and big bubbles together

struct CockpitState {
    Vec3 view;       // pitch, yaw, roll of the turret
    Vec3 eyeOffset;  // the camera eye's place from the hand, turned with the view
    Vec3 aimPoint;   // where the crosshair and the camera look
    Sprite crosshair;
    uint8_t crosshairMade;
    uint8_t crossTargetAlpha;
    int32_t fireDelay;
    int32_t panelState;  // 0 while the panel slides in
};
extern CockpitState gCockpit;

// The level's script; the front end installs it as the level's routine.
void RobotCockpitScript();
