// Restart points and the restart sequence after a lost life.
#pragma once

void UpdateRestart();

// Declared ahead of its owner.
struct Platform;
// A restart point not reached yet.
bool RestartPointArmed(const Platform* point);
// The restart sequence starts at once at the point (countdown 65); a point not reached yet
// first places its camera 100 along z from the platform.
void StartRestartAt(Platform* point);
