#pragma once

void UpdateForceZones();
