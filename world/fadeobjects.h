// Makes the two objects of the screen fade (render/screenpass.h) when the SYSTEM bank loads.
#pragma once
#include "core/actor.h"

void CreateFadeObjects();
// Drops both objects' models when the banks are freed.
void ForgetFadeObjects();
