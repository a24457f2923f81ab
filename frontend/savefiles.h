// The four save files: high scores, best level times, the save slots and their checksums.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/progress.h"

constexpr int kHiScores = 6;
constexpr int kBestTimes = 32;    // 30 levels of the six worlds and two spares
constexpr int kBestTimeLevels = 30;
constexpr int kSaveCrcCount = 8;  // slots 0-5, the hi-score table, the best-time table

constexpr uint32_t kSlotBytes = 28;
constexpr uint32_t kSaveGameBytes = kStoredSlots * kSlotBytes;  // 168
constexpr uint32_t kHiScoreBytes = kHiScores * 8;                // 48
constexpr uint32_t kTimesBytes = kBestTimes * 6;                 // 192
constexpr uint32_t kCrcBytes = kSaveCrcCount * 4;                // 32

constexpr uint16_t kMaxVolumeSlider = 160;
constexpr uint8_t kMaxHubLevel = 7;

struct HiScoreEntry {
    int32_t score;
    char initials[4];
};

struct BestTime {
    uint16_t seconds;
    char initials[3];
    uint8_t zero;
};

extern HiScoreEntry gHiScores[kHiScores];
extern BestTime gBestTimes[kBestTimes];
extern uint32_t gSaveCrcs[kSaveCrcCount];
extern char gPlayerInitials[4];
extern const HiScoreEntry kDefaultHiScores[kHiScores];
extern const BestTime kDefaultBestTimes[kBestTimes];

void LoadSaveGame();
void LoadHiscores();
void LoadTimes();
void LoadCrcs();
void CheckSaveData();
// The four files read and checked, as the first tick does.
void LoadSaveData();
void SaveSaveGame();
void SaveHiscores();
void SaveTimes();
void SaveCrcs();
void SaveAll();
void StoreSlotProgress();
void InsertHiScore(int32_t score);

// The file images, little-endian field by field. The decoders return false for values
// outside their ranges (the record is then left as it was).
void EncodeSlot(const SaveSlot* slot, uint8_t out[kSlotBytes]);
bool DecodeSlot(const uint8_t in[kSlotBytes], SaveSlot* slot);
void EncodeHiScores(const HiScoreEntry* table, uint8_t out[kHiScoreBytes]);
bool DecodeHiScores(const uint8_t in[kHiScoreBytes], HiScoreEntry* table);
void EncodeBestTime(const BestTime* t, uint8_t out[6]);
bool DecodeBestTime(const uint8_t in[6], BestTime* t);
void EncodeTimes(const BestTime* table, uint8_t out[kTimesBytes]);
uint32_t SlotChecksum(const SaveSlot* slot);
uint32_t HiScoreChecksum();
uint32_t TimesChecksum();

// Every step that touches the disk asks this hook first (tests put faults here); a non-zero
// result is the errno with which the step fails. Null: no faults.
enum SaveStep { kSaveStepOpen, kSaveStepWrite, kSaveStepSync, kSaveStepRename, kSaveStepRemove };
extern int (*gSaveFaultHook)(SaveStep step, const char* hostPath);
// Writes bytes to the game path through a temporary file, fsync and rename; false (logged)
// when any step fails, leaving the old file as it was.
bool SafeWriteFile(const char* gamePath, const uint8_t* bytes, size_t length);
// Back to the tables of a fresh program (tests restarting the game).
void ResetSaveTables();
