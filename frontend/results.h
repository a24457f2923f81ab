// Level results and the cave sequence.
#pragma once

// Records the result of the level just left; true when every gem of it was collected.
bool RecordLevelResult();
void RunCaveSequence();
