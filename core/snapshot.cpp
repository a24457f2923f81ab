#include "core/snapshot.h"

std::mutex gSnapshotMutex;

void CreateSnapshotMutex() {}
void PublishSnapshot() {}
