#include "frontend/sequences.h"

void RunIntroSequence() {}
void RunOutroSequence() {}
