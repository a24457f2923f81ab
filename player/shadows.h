#pragma once

void UpdateShadowHeights();
