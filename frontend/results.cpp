// Level results and the cave sequence; their screens are not in yet.
#include "frontend/results.h"

bool RecordLevelResult() { return false; }
void RunCaveSequence() {}
