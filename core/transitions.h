// The transition codes a level is left by, and the hook through which the core floor asks the
// front end for one (the front end installs it at start-up).
#pragma once

// Transition codes: the argument of RequestState.
constexpr int TR_LEVEL_DONE = 1;
constexpr int TR_NEXT_LEVEL = 2;
constexpr int TR_BOSS_DONE = 3;
constexpr int TR_TO_BONUS = 4;
constexpr int TR_LIFE_LOST = 5;
constexpr int TR_ENTER_WORLD_1 = 6;
constexpr int TR_ENTER_WORLD_6 = 11;
constexpr int TR_ENTER_CAVE = 12;
constexpr int TR_RETURN_TO_HUB = 13;
constexpr int TR_END_INTRO = 14;
constexpr int TR_TO_MENU = 15;
constexpr int TR_WORLD_LEVEL_1 = 16;
constexpr int TR_WORLD_BOSS = 19;
constexpr int TR_WORLD_BONUS = 20;
constexpr int TR_ASSAULT_COURSE = 21;
constexpr int TR_OUTRO = 22;
constexpr int TR_TIME_UP = 23;
constexpr int TR_RESTART = 24;

// The front end's RequestState; null (nothing asked) until the front end is linked in.
extern void (*gRequestStateHook)(int code, int freeze, int completed);
