// The intro and outro levels' own sequences.
#pragma once

void RunIntroSequence();
void RunOutroSequence();
