// The ordinary creatures' behaviours run after their scripts: the dressed-up walkers and fliers,
// the shooters and chargers, the two ball thieves, the creature the hand mounts, the sorcerer
// that bats shots back and the hub's singing creature.
#pragma once
#include <cstdint>

#include "enemies/enemies.h"

void NmeType7Think(NmeRecord* enemy);
void NmeType8Think(NmeRecord* enemy);
void NmeType9Think(NmeRecord* enemy);
void NmeType15Think(NmeRecord* enemy);
void NmeType16Think(NmeRecord* enemy);
void NmeType18Think(NmeRecord* enemy);
void NmeType19Think(NmeRecord* enemy);
void NmeType21Think(NmeRecord* enemy);
void NmeType22Think(NmeRecord* enemy);
void NmeType23Think(NmeRecord* enemy);
void NmeType25Think(NmeRecord* enemy);
void NmeType26Think(NmeRecord* enemy);
void NmeType27Think(NmeRecord* enemy);
void NmeType30Think(NmeRecord* enemy);
void NmeType31Think(NmeRecord* enemy);
void NmeType33Think(NmeRecord* enemy);
void NmeType45Think(NmeRecord* enemy);
void NmeType50Think(NmeRecord* enemy);
void NmeType53Think(NmeRecord* enemy);
void NmeType54Think(NmeRecord* enemy);

// The hand jumped off the creature it rode: the creature goes back to its script.
void NmeRiderLeft(Actor* creature);

// The hub creature's song: the eight directions of a cheat code by its index, or null. The front
// end, which owns the cheat table, installs it.
extern const uint8_t* (*gNmeSongCodeHook)(int32_t entry);
// The cheat code the hub creature of that level sings; the last hub part draws one the other
// parts do not use.
int32_t NmeSongEntry(int32_t level);
// The hub creature's singing: 0 idle, else the tick of the song from 1.
int32_t NmeSongTick(const NmeRecord* enemy);
