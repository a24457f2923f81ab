#include "world/anim.h"

void StepAnim(Actor*) {}
uint32_t AnimFinishedWord(const AnimState*) { return 0; }
