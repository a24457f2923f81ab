// The install folder and the data paths built inside it.
#pragma once

extern char gInstallDir[260];

// Builds "<install folder><relative>" into out; false (and out empty) when it does not fit.
bool InstallPath(char* out, unsigned outSize, const char* relative);
