// Damage points: places in a level that hurt the hand, burst the ball and kill enemies near them.
#pragma once

void UpdateDamagePoints();
