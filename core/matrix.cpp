#include "core/matrix.h"

void InitMatrixStacks() {}
