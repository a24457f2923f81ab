// Stand-ins, with the least behaviour, for what puzzles, camera sequences and vents call of the
// collectibles, the enemies, the projectiles and the catapult before those are in.
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "level/gems.h"
#include "player/hand.h"

void ShowGemGroup(int16_t, float) {}
void AddScore(int32_t) {}
PowerUp* NewPowerUp(uint8_t, const Vec3*, uint16_t, uint16_t) { return nullptr; }
void SetPuzzlePowerUp(PowerUp*, int16_t) {}
bool PowerUpIdPresent(int16_t) { return false; }
bool GemGroupGemPresent(int16_t) { return false; }

uint16_t NmeParameter(int32_t) { return 0; }
uint8_t NmeActive(int32_t) { return 0; }
void NmeWake(int32_t, const Vec3*) {}
void NmeJumpToInstruction(int32_t, int32_t) {}
void NmeSetFlags(int32_t, uint32_t, uint32_t) {}

Projectile* NewProjectile(int16_t) { return nullptr; }
int32_t MoveProjectile(Projectile*, Actor*, int16_t) { return 0; }
Projectile* LinkProjectile(Projectile* shot) { return shot; }

void SetCatapultArmed(Platform*, int32_t) {}
