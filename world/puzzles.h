/*
 * Declares a function without parameters or result, needing no other header.
 */
#pragma once

void UpdatePuzzles();
