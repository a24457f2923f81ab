/*
 * Holds the storage for two shared globals, with a reset that is empty.
 */
#include "world/level.h"

uint8_t gLevel = 0;
Actor gFadePlane;
void ResetWorld() {}
