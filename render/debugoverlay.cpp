#include "render/debugoverlay.h"

void DrawDebugOverlay() {}
