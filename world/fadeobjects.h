// The two objects of the screen fade, made when the SYSTEM bank loads.
#pragma once
#include "core/actor.h"

extern Actor gFadePlane;  // the plane the fades darken the view with
extern Actor gFadeStar;  // the star that closes over the view
void CreateFadeObjects();
// Drops both objects' models when the banks are freed.
void ForgetFadeObjects();
