// The menus' foreground objects: bank models placed in front of the camera, published for drawing.
#pragma once
#include <cstdint>

#include "core/actor.h"

constexpr int kMaxFGObjs = 32;
extern Actor* gFGObjs[kMaxFGObjs];  // the front end's foreground actors
struct RenderSnapshot;
// Game thread: the foreground actors into the stage, seen from no distance.
void PublishForeground(RenderSnapshot* stage);
extern int32_t gFGObjCount;
