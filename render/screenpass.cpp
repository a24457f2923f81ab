#include "render/screenpass.h"

void DrawScreenPass() {}
