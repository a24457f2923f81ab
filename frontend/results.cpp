#include "frontend/results.h"

bool RecordLevelResult() { return false; }
void RunCaveSequence() {}
