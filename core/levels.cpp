// The level, world and difficulty tables.
#include "core/levels.h"

// Constant tables for the levels, worlds and difficulties, with small lookups over them. A level's
// number is its row position in gLevelTable, so row order carries meaning: gWorldTable stores
// those numbers, and LevelWorld does arithmetic on them. The tables are never written; the answers
// that vary at run time come from gLevel, read by IsBonusLevel, and gWorld, read for the wayroom.
constexpr uint16_t kNoLimit = 0xFFFF;
// A row inserted in the middle would shift the level numbers held in gWorldTable. SPACE BOSS 1 and
// SPACE BOSS 2 share progress bit 28, while SPBTWEEN between them carries 30 and so has no bit of
// its own.
const LevelInfo gLevelTable[kLevelCount] = {
    {"HUB 1", "", 2, 30, 1000, 28, kNoLimit},
    {"HUB 2", "", 3, 30, 1000, 28, kNoLimit},
    {"HUB 3", "50%", 4, 30, 1000, 29, kNoLimit},
    {"HUB 4", "50%", 5, 30, 1000, 30, kNoLimit},
    {"HUB 5", "50%", 6, 30, 1000, 31, kNoLimit},
    {"HUB 6", "50%", 7, 30, 1000, 32, kNoLimit},
    {"HUB 7", "50%", 8, 30, 1000, 32, kNoLimit},
    {"HUB 8", "50%", 9, 30, 1000, 33, kNoLimit},
    {"CAVE", "90%", 10, 30, 2000, 0, kNoLimit},
    {"ASSAULT COURSE", "90%", 11, 30, 1000, 25, kNoLimit},
    {"ATLANTIS 1", "95%", 13, 0, 800, 1, kNoLimit},
    {"ATLANTIS 2", "90%", 14, 1, 1000, 2, kNoLimit},
    {"ATLANTIS 3", "90%", 15, 2, 1000, 3, kNoLimit},
    {"ATLANTIS BOSS", "95%", 17, 3, 1500, 4, kNoLimit},
    {"ATLANTIS BONUS", "0%", 18, 4, 1100, 58, 360},
    {"CARNIVAL 1", "90%", 20, 5, 1000, 5, kNoLimit},
    {"CARNIVAL 2", "80%", 21, 6, 1000, 6, kNoLimit},
    {"CARNIVAL 3", "80%", 23, 7, 1000, 7, kNoLimit},
    {"CARNIVAL BOSS", "95%", 25, 8, 1800, 8, kNoLimit},
    {"CARNIVAL BONUS", "80%", 26, 9, 1200, 58, 90},
    {"PIRATES 1", "80%", 39, 10, 1000, 9, kNoLimit},
    {"PIRATES 2", "90%", 40, 11, 1000, 10, kNoLimit},
    {"PIRATES 3", "80%", 43, 12, 1000, 11, kNoLimit},
    {"PIRATES BOSS", "95%", 44, 13, 1200, 12, kNoLimit},
    {"PIRATES BONUS", "0%", 45, 14, 800, 58, 180},
    {"PREHIST 1", "80%", 47, 15, 1000, 13, kNoLimit},
    {"PREHIST 2", "60%", 49, 16, 1000, 14, kNoLimit},
    {"PREHIST 3", "60%", 52, 17, 1000, 15, kNoLimit},
    {"PREHIST BOSS", "60%", 53, 18, 3000, 16, kNoLimit},
    {"PREHIST BONUS", "0%", 54, 19, 1200, 58, 60},
    {"FEAR 1", "80%", 56, 20, 1000, 17, kNoLimit},
    {"FEAR 2", "80%", 58, 21, 1000, 18, kNoLimit},
    {"FEAR 3", "70%", 61, 22, 1000, 19, kNoLimit},
    {"FEAR BOSS", "95%", 62, 23, 1800, 20, kNoLimit},
    {"FEAR BONUS", "0%", 63, 24, 800, 58, 90},
    {"SPACE 1", "70%", 29, 25, 1000, 21, kNoLimit},
    {"SPACE 2", "0%", 30, 26, 1000, 22, kNoLimit},
    {"SPACE 3", "50%", 31, 27, 1000, 23, kNoLimit},
    {"SPACE BOSS 1", "80%", 33, 28, 3750, 24, kNoLimit},
    {"SPBTWEEN", "0%", 71, 30, 800, 24, kNoLimit},
    {"SPACE BOSS 2", "50%", 33, 28, 5000, 24, kNoLimit},
    {"SPACE BONUS", "0%", 35, 29, 1000, 58, 150},
    {"WAYROOM", "0%", 67, 30, 800, 0, kNoLimit},
    {"PRESENT", "0%", 68, 30, 800, 59, kNoLimit},
    {"FLYTHRU", "0%", 9, 30, 800, 33, kNoLimit},
    {"FLYTHRU2", "0%", 9, 30, 800, 33, kNoLimit},
    {"INTRO", "0%", 65, 30, 800, 26, kNoLimit},
    {"OUTRO", "0%", 66, 30, 800, 27, kNoLimit},
};

// Row 0 is the hub, with its level slots left at 0. In the other rows the three main levels are
// consecutive numbers, which IsWorldMainLevel relies on; the bonus need not follow the boss, as
// the last row goes from 38 to 41.
const WorldInfo gWorldTable[kWorldCount] = {
    {64, 9, {0, 0, 0, 0, 0}, 0, "endlev2.bmp"},
    {12, 3, {10, 11, 12, 13, 14}, 12, "atlantis.bmp"},
    {19, 4, {15, 16, 17, 18, 19}, 17, "carnivbg.bmp"},
    {38, 6, {20, 21, 22, 23, 24}, 22, "pirmoon.bmp"},
    {46, 7, {25, 26, 27, 28, 29}, 27, "prehist.bmp"},
    {55, 8, {30, 31, 32, 33, 34}, 32, "fearme.bmp"},
    {27, 5, {35, 36, 37, 38, 41}, 37, "space2.bmp"},
};

const DifficultyInfo gDifficultyTable[3] = {{10, 40, 5000}, {5, 50, 10000}, {3, 60, 15000}};

const WorldInfo* WorldRow(int32_t world) {
    if (world >= 0 && world < kWorldCount) return &gWorldTable[world];
    // The intro and outro levels belong to no world of the table; they take the hub's row.
    return &gWorldTable[0];
}

int8_t LevelWorld(uint8_t level) {
    // The fly-through levels are numbered above the space levels, so they are caught first;
    // otherwise they would reach the final return and count as world 6.
    if (level < kLevelAtlantis1 || level == kLevelFlyThrough || level == kLevelFlyThrough2) return 0;
    // These worlds hold five consecutive levels each: level 22 gives (22 - 10) / 5 + 1 = 3, the
    // pirates row.
    if (level < kLevelSpace1) return (int8_t)((level - kLevelAtlantis1) / 5 + 1);
    if (level == kLevelWayroom) return (int8_t)gWorld;
    if (level >= kLevelIntro) return kWorldIntroOutro;
    return 6;
}

bool IsBonusLevel() {
    switch (gLevel) {
        case kLevelAtlantisBonus: case kLevelCarnivalBonus: case kLevelPiratesBonus: case kLevelPrehistBonus:
        case kLevelFearBonus: case kLevelSpaceBonus:
            return true;
        default: return false;
    }
}

bool IsWorldMainLevel(int32_t level) {
    // Starts at 1 because the hub's row of zeros would make level 0 a main level. Level 12 matches
    // 10 to 12; boss level 13 matches no range.
    for (int w = 1; w <= 6; w++)
        if (level >= gWorldTable[w].levels[kWorldMain1] && level <= gWorldTable[w].levels[kWorldMain3]) return true;
    return false;
}
