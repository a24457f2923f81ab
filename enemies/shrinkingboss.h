// The pirates' boss and its young: a big creature whose body grows and shrinks, which floats out
// of reach when small, is knocked down by a fast ball, charges the hand and is beaten by slams
// while dazed; its two young catch the ball, pass it between them and bite it.
#pragma once
#include <cstdint>

struct NmeRecord;

constexpr float kShrinkerModelScale = 0.08f;  // the big creature's type scale
constexpr int kShrinkerBodySphere = 7;
constexpr float kShrinkerKnockSpeed = 6.0f;  // a ball faster than this knocks it down
constexpr int16_t kShrinkerKnockTimer = 65;
constexpr uint32_t kYoungBiteFrames = 130;  // frames in its instruction before a young one bites
constexpr int16_t kYoungDazeTicks = 100;
constexpr int16_t kYoungDazeAgainTicks = 200;

void NmeType40Think(NmeRecord* creature);
void NmeType41Think(NmeRecord* young);
// The level's load tick: the boss must be enemy 0 and its young enemies 1 and 2; each role that
// is not so is logged once. The acts that reach for another enemy check its role each time and
// are skipped when it is not there.
void ShrinkingBossLevel();
