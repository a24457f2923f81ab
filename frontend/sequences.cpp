// The intro and outro levels' own sequences; not in yet.
#include "frontend/sequences.h"

void RunIntroSequence() {}
void RunOutroSequence() {}
