#pragma once
#include <cstdint>

#include "core/actor.h"

constexpr int kMaxFGObjs = 32;
extern Actor* gFGObjs[kMaxFGObjs];  // the front end's foreground actors
extern int32_t gFGObjCount;
