// Force zones: fans and magnets that push the actors inside them.
#pragma once

void UpdateForceZones();
