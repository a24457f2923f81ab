/*
 * Declares one parameterless function; including it pulls in nothing else.
 */
#pragma once

void UpdateRestart();
