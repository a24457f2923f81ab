/*
 * Lets callers ask for cameos and update them without arguments.
 */
#pragma once

bool AnyCameos();
void UpdateCameos();
