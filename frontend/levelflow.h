// The front end's side of the level scripts: the last fly-through and the game-flow answers the
// level clock reads.
#pragma once

// The presentation level's script: the hand lands on the ball and rides it as it changes kind.
void UpdatePresentLevel();
// The attract fly-through's level script: the camera on the carrier, its height, the way out.
void UpdateFlyThru();
// The level script of the last fly-through: the carrier's height, the credits, the way out.
void FlyThru2Script();
// Starts the last fly-through with the credits flown in over it; the game-complete screen's end.
void setflythr2();
// Gives the level scripts the front end's routines and answers; run once at start-up.
void InstallLevelFlowHooks();
// The fly-through carrier's two motion values, doubled for a flight and halved after it.
void ScaleCarrierMotion(float factor);
