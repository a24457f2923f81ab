#pragma once

void UpdateLevelSpecials();
