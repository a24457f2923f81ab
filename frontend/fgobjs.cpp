#include "frontend/fgobjs.h"

Actor* gFGObjs[kMaxFGObjs];
int32_t gFGObjCount = 0;
