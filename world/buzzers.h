// Buzzers and vents: two timed level hazards placed by the level file and switched by puzzles.
#pragma once

void BuzzersUpdate();
void VentsUpdate();
