// The copy of the game's dynamic state that the render thread draws from.
#pragma once
#include <mutex>

extern std::mutex gSnapshotMutex;

void CreateSnapshotMutex();
void PublishSnapshot();
