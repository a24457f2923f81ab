#pragma once

void DrawDebugOverlay();
