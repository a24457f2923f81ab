// Damage points: places in a level that hurt the hand, burst the ball and kill enemies near them.
#pragma once

void UpdateDamagePoints();

// Declared ahead of its owner.
struct Platform;
struct DamagePoint {
    DamagePoint* next;
    DamagePoint* prev;
    Platform* owner;  // its position is the point's centre
};
void AddDamagePoint(DamagePoint* point);
