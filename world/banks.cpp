#include "world/banks.h"

void LoadObjectBank(int) {}
