// Reading, checking and writing the four save files, each written safely with its previous
// good generation kept.
#include "frontend/savefiles.h"

#include "core/bytes.h"

#include <cstdio>
#include <cstdint>
#include <cstring>

#include "core/log.h"
#include "core/namehash.h"
#include "core/install.h"
#include "platform/plat_file.h"
#include "platform/plat_path.h"
#include "level/level.h"

// Holds the save slots, high scores and best times in memory and on disk, with checksums in a
// fourth file and a kept copy of each file. LoadSaveData reads all files into the images, decodes
// them provisionally and then has CheckSaveData settle each record from the first image whose
// checksum and ranges both hold. SaveAll first copies a consistent set on disk to the kept files
// and then writes the tables, with the checksums last. StoreSlotProgress and InsertHiScore bring
// results from play into the tables and save them.
const HiScoreEntry kDefaultHiScores[kHiScores] = {
    {500000, "BRI"}, {400000, "SKO"}, {300000, "HND"}, {200000, "BAL"}, {100000, "HUB"}, {50000, "ORB"},
};

// In seconds and indexed by a level's progress number; the first entry, 90, reads 1:30 on the
// end-of-level screen.
const BestTime kDefaultBestTimes[kBestTimes] = {
    {90, {'B', 'S', 'K'}, 0}, {150, {'B', 'S', 'K'}, 0}, {270, {'B', 'S', 'K'}, 0}, {135, {'B', 'S', 'K'}, 0},
    {225, {'B', 'S', 'K'}, 0}, {450, {'B', 'S', 'K'}, 0}, {360, {'B', 'S', 'K'}, 0}, {330, {'B', 'S', 'K'}, 0},
    {120, {'B', 'S', 'K'}, 0}, {90, {'B', 'S', 'K'}, 0}, {500, {'B', 'S', 'K'}, 0}, {315, {'B', 'S', 'K'}, 0},
    {360, {'B', 'S', 'K'}, 0}, {150, {'B', 'S', 'K'}, 0}, {180, {'B', 'S', 'K'}, 0}, {180, {'B', 'S', 'K'}, 0},
    {450, {'B', 'S', 'K'}, 0}, {450, {'B', 'S', 'K'}, 0}, {135, {'B', 'S', 'K'}, 0}, {75, {'B', 'S', 'K'}, 0},
    {315, {'B', 'S', 'K'}, 0}, {225, {'B', 'S', 'K'}, 0}, {315, {'B', 'S', 'K'}, 0}, {270, {'B', 'S', 'K'}, 0},
    {30, {'B', 'S', 'K'}, 0}, {315, {'B', 'S', 'K'}, 0}, {180, {'B', 'S', 'K'}, 0}, {600, {'B', 'S', 'K'}, 0},
    {360, {'B', 'S', 'K'}, 0}, {180, {'B', 'S', 'K'}, 0}, {15, {'B', 'S', 'K'}, 0}, {15, {'B', 'S', 'K'}, 0},
};

HiScoreEntry gHiScores[kHiScores];
BestTime gBestTimes[kBestTimes];
uint32_t gSaveCrcs[kSaveCrcCount];
char gPlayerInitials[4] = {'A', 'A', 'A', 0};
// While null, no step is interfered with. When set, it is asked at each disk step of a save, and
// its answer goes back to the platform's writer.
int (*gSaveFaultHook)(SaveStep step, const char* hostPath) = nullptr;

namespace {

// These values index kFiles, gCurrent and gKept, so the order has to match the table below.
enum SaveFile { kFileSaveGame, kFileHiscore, kFileTimes, kFileCrc, kFileCount };

struct SaveFileInfo {
    const char* path;
    const char* keptPath;  // the previous good generation
    uint32_t size;
    const char* openError;
};

const SaveFileInfo kFiles[kFileCount] = {
    {"data\\savegame.001", "data\\savegame.001.bak", kSaveGameBytes, "Could not open save file"},
    {"data\\hiscore.001", "data\\hiscore.001.bak", kHiScoreBytes, "Could not open hiscore file"},
    {"data\\times.001", "data\\times.001.bak", kTimesBytes, "Could not open hiscore file"},
    {"data\\crc.001", "data\\crc.001.bak", kCrcBytes, "Could not open save file"},
};

// One file as read at start-up; usable only with its exact length and not all zero.
struct FileImage {
    // Any of the four files is read into this buffer, so the times file has to remain the largest
    // of them.
    uint8_t bytes[kTimesBytes];
    bool usable;
    // Also true for a file that was refused, which tells a damaged file from a missing one.
    bool exists;
};

// Filled by the load functions alone. Saving does not refresh them, so they show the disk as it
// was at start-up.
FileImage gCurrent[kFileCount];
FileImage gKept[kFileCount];


// Plain ASCII only. The same test guards storing and loading, so initials that are written can be
// read back.
bool Printable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// The platform's disk steps are the save steps, in the same order.
static_assert(int(kPlatFileOpen) == kSaveStepOpen && int(kPlatFileWrite) == kSaveStepWrite &&
              int(kPlatFileSync) == kSaveStepSync && int(kPlatFileRename) == kSaveStepRename &&
              int(kPlatFileRemove) == kSaveStepRemove);

int SaveFault(PlatFileStep step, const char* hostPath) {
    return gSaveFaultHook ? gSaveFaultHook(SaveStep(step), hostPath) : 0;
}

// Turns a path relative to the game into one for the disk; false when it does not fit the buffer.
bool GamePath(char* out, unsigned size, const char* relative) {
    if (InstallPath(out, size, relative)) return true;
    DebugPrintf("Save file path too long for '%s'\n", relative);
    return false;
}

void ReadImage(const char* relative, uint32_t size, FileImage* image) {
    *image = FileImage{};
    char path[300];
    if (!GamePath(path, sizeof path, relative)) return;
    FILE* f = PlatFopen(path, "rb");
    if (!f) return;
    // Set before the length is checked, so a damaged file still counts as present.
    image->exists = true;
    uint8_t extra;
    size_t got = fread(image->bytes, 1, size, f);
    // Trying for one byte more is how a file that is too long is noticed.
    bool longer = got == size && fread(&extra, 1, 1, f) == 1;
    fclose(f);
    if (got != size || longer) {
        DebugPrintf("%s is %s than %u bytes: not used\n", relative, longer ? "longer" : "shorter", size);
        return;
    }
    bool allZero = true;
    for (uint32_t i = 0; i < size && allZero; i++) allZero = image->bytes[i] == 0;
    if (allZero) {
        DebugPrintf("%s holds only zero bytes: not used\n", relative);
        return;
    }
    image->usable = true;
}

void LoadFile(SaveFile file) {
    ReadImage(kFiles[file].path, kFiles[file].size, &gCurrent[file]);
    ReadImage(kFiles[file].keptPath, kFiles[file].size, &gKept[file]);
}

void EncodeSaveGame(uint8_t out[kSaveGameBytes]) {
    for (int i = 0; i < kStoredSlots; i++) EncodeSlot(&gSaveSlots[i], out + i * kSlotBytes);
}

void EncodeCrcs(const uint32_t crcs[kSaveCrcCount], uint8_t out[kCrcBytes]) {
    for (int i = 0; i < kSaveCrcCount; i++) SetLE32(out + 4 * i, crcs[i]);
}

// Entries 0 to kStoredSlots - 1 belong to the slots, 6 to the high scores and 7 to the best times.
// DiskGenerationGood and the Check functions rely on the same places.
void ComputeCrcs(uint32_t crcs[kSaveCrcCount]) {
    for (int i = 0; i < kStoredSlots; i++) crcs[i] = SlotChecksum(&gSaveSlots[i]);
    crcs[6] = HiScoreChecksum();
    crcs[7] = TimesChecksum();
}

// A failure is logged and returned, not retried; the table in memory stays as it is.
bool WriteTable(SaveFile file, const uint8_t* bytes) {
    char path[300];
    if (!GamePath(path, sizeof path, kFiles[file].path)) return false;
    if (SafeWriteFile(path, bytes, kFiles[file].size)) return true;
    DebugPrintf("%s\n", kFiles[file].openError);
    return false;
}

// The crc entry of a table, from a usable checksum image.
uint32_t CrcEntry(const FileImage* crc, int index) { return GetLE32(crc->bytes + 4 * index); }

// The four files on disk agree with their checksums: they are a good generation.
bool DiskGenerationGood(FileImage images[kFileCount]) {
    // Reads the disk again instead of using gCurrent, because earlier saves of this run have
    // changed the files since.
    for (int f = 0; f < kFileCount; f++) {
        ReadImage(kFiles[f].path, kFiles[f].size, &images[f]);
        if (!images[f].usable) return false;
    }
    const FileImage* crc = &images[kFileCrc];
    for (int i = 0; i < kStoredSlots; i++)
        if (BufferHash(images[kFileSaveGame].bytes + i * kSlotBytes, kSlotBytes) != CrcEntry(crc, i)) return false;
    return BufferHash(images[kFileHiscore].bytes, kHiScoreBytes) == CrcEntry(crc, 6) &&
           BufferHash(images[kFileTimes].bytes, kTimesBytes) == CrcEntry(crc, 7);
}

// Before the files change, a good generation on disk becomes the kept one; a damaged one is
// never kept over the last good copy.
void KeepGoodGeneration() {
    static FileImage images[kFileCount];
    if (!DiskGenerationGood(images)) return;
    for (int f = 0; f < kFileCount; f++) {
        char path[300];
        if (!GamePath(path, sizeof path, kFiles[f].keptPath)) return;
        // Stops at the first copy that fails. Kept files may then be of different ages, which the
        // loader notices because it checks each record against a checksum.
        if (!SafeWriteFile(path, images[f].bytes, kFiles[f].size)) return;
    }
}

// A candidate table (data image, checksum image) in the order they are trusted: the current
// files, the kept generation, then each mixed with the other's checksums (a crash between the
// writes of one save leaves new tables beside old checksums).
struct Candidate {
    const FileImage* data;
    const FileImage* crc;
};

// Lists the usable pairs and returns how many there are, from 0 to 4. If the current table is
// unusable but the rest is sound, the list is the kept table with the kept checksums, then with
// the current ones.
int Candidates(SaveFile file, Candidate out[4]) {
    const FileImage* d[2] = {&gCurrent[file], &gKept[file]};
    const FileImage* c[2] = {&gCurrent[kFileCrc], &gKept[kFileCrc]};
    const int order[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
    int n = 0;
    for (auto& o : order)
        if (d[o[0]]->usable && c[o[1]]->usable) out[n++] = {d[o[0]], c[o[1]]};
    return n;
}

bool AnyChecksums() { return gCurrent[kFileCrc].usable || gKept[kFileCrc].usable; }

// Without any checksum file the data is taken on its ranges alone, current file first.
const FileImage* UncheckedData(SaveFile file) {
    // With a checksum file at hand, data that matches none of the checksums must not get in
    // unchecked.
    if (AnyChecksums()) return nullptr;
    if (gCurrent[file].usable) return &gCurrent[file];
    if (gKept[file].usable) return &gKept[file];
    return nullptr;
}

bool DataSeen(SaveFile file) { return gCurrent[file].exists || gKept[file].exists; }

// Decodes into a local copy first, so one bad entry leaves the whole table as it was.
bool DecodeTimes(const uint8_t in[kTimesBytes], BestTime* table) {
    BestTime t[kBestTimes];
    for (int i = 0; i < kBestTimes; i++)
        if (!DecodeBestTime(in + 6 * i, &t[i])) return false;
    memcpy(table, t, sizeof t);
    return true;
}

// Takes a record from the first trusted candidate that passes both its checksum and its
// ranges; without any checksum file, from the data on its ranges alone.
template <typename Take>
bool TakeRecord(SaveFile file, uint32_t offset, uint32_t size, int crcIndex, Take take) {
    // Works record by record, so one slot may come from the kept file while the others come from
    // the current one. take must write its target only on success, as the decoders here do, since
    // a refused candidate is followed by the next.
    Candidate cands[4];
    int n = Candidates(file, cands);
    for (int c = 0; c < n; c++) {
        const uint8_t* bytes = cands[c].data->bytes + offset;
        if (BufferHash(bytes, size) == CrcEntry(cands[c].crc, crcIndex) && take(bytes)) return true;
    }
    const FileImage* img = UncheckedData(file);
    return img && take(img->bytes + offset);
}

// Nothing usable was found although a file said there was something: repair.
bool NeedsRepair(SaveFile file) { return DataSeen(file) || AnyChecksums(); }

void CheckSlots() {
    for (int i = 0; i < kStoredSlots; i++) {
        bool taken = TakeRecord(kFileSaveGame, i * kSlotBytes, kSlotBytes, i,
                                [i](const uint8_t* b) { return DecodeSlot(b, &gSaveSlots[i]); });
        if (!taken && NeedsRepair(kFileSaveGame)) {
            DebugPrintf("save slot %d bust\n", i);
            // Replaces whatever LoadSaveGame had taken without a checksum. At start-up the scratch
            // slot still has the empty contents from ResetSaveTables.
            gSaveSlots[i] = gSaveSlots[kScratchSlot];
        }
    }
}

void CheckHiscores() {
    if (TakeRecord(kFileHiscore, 0, kHiScoreBytes, 6, [](const uint8_t* b) { return DecodeHiScores(b, gHiScores); }))
        return;
    if (NeedsRepair(kFileHiscore)) {
        DebugPrintf("hiscore table bust: defaults restored\n");
        memcpy(gHiScores, kDefaultHiScores, sizeof gHiScores);
    }
}

void CheckTimes() {
    if (TakeRecord(kFileTimes, 0, kTimesBytes, 7, [](const uint8_t* b) { return DecodeTimes(b, gBestTimes); }))
        return;
    if (NeedsRepair(kFileTimes)) {
        DebugPrintf("best times bust: defaults restored\n");
        // Resets only the entries that belong to levels; the spare ones behind them are handled
        // one at a time below.
        memcpy(gBestTimes, kDefaultBestTimes, kBestTimeLevels * sizeof(BestTime));
        // The spare entries keep what the file held, when that is sound.
        if (gCurrent[kFileTimes].usable)
            for (int i = kBestTimeLevels; i < kBestTimes; i++) {
                BestTime t;
                if (DecodeBestTime(gCurrent[kFileTimes].bytes + 6 * i, &t)) gBestTimes[i] = t;
            }
    }
}

}  // namespace

// Also clears the images, so CheckSaveData has nothing to go by until the files are loaded again.
void ResetSaveTables() {
    for (auto& s : gSaveSlots) s = kEmptySlot;
    memcpy(gHiScores, kDefaultHiScores, sizeof gHiScores);
    memcpy(gBestTimes, kDefaultBestTimes, sizeof gBestTimes);
    memset(gSaveCrcs, 0, sizeof gSaveCrcs);
    memset(gCurrent, 0, sizeof gCurrent);
    memset(gKept, 0, sizeof gKept);
    gCurrentSlot = 0;
}

namespace {
// The executable's initial tables.
struct InitTables {
    // Runs before main, so the tables hold their defaults even if no file is ever read.
    InitTables() { ResetSaveTables(); }
} gInitTables;
}  // namespace

// Writes each field at a fixed offset in little-endian order, so the file does not depend on the
// struct's padding. DecodeSlot must use the same offsets, and any change here also changes the
// checksums.
void EncodeSlot(const SaveSlot* s, uint8_t out[kSlotBytes]) {
    memcpy(out, s->initials, 3);
    out[3] = s->unused;
    SetLE32(out + 4, s->completed);
    SetLE32(out + 8, s->allGems);
    SetLE32(out + 12, (uint32_t)s->score);
    // -1 lives go out as 255, and the int8_t cast in DecodeSlot turns that back into -1.
    out[16] = (uint8_t)s->lives;
    out[17] = s->difficulty;
    out[18] = s->hubProgress;
    out[19] = s->hubLevel;
    SetLE32(out + 20, s->started);
    SetLE16(out + 24, s->sfxVolume);
    SetLE16(out + 26, s->musicVolume);
}

// Fills a local slot and copies it out only when every test has passed; on false, out is
// untouched.
bool DecodeSlot(const uint8_t in[kSlotBytes], SaveSlot* out) {
    SaveSlot s;
    memcpy(s.initials, in, 3);
    s.unused = in[3];
    s.completed = GetLE32(in + 4);
    s.allGems = GetLE32(in + 8);
    s.score = (int32_t)GetLE32(in + 12);
    s.lives = (int8_t)in[16];
    s.difficulty = in[17];
    s.hubProgress = in[18];
    s.hubLevel = in[19];
    s.started = GetLE32(in + 20);
    s.sfxVolume = GetLE16(in + 24);
    s.musicVolume = GetLE16(in + 26);
    // An empty slot has the mark as its first byte, which passes even if it is not printable, and
    // may have zeros in the other two.
    bool empty = in[0] == kEmptySlotMark;
    for (int i = 0; i < 3; i++) {
        bool ok = Printable(in[i]) || (empty && (i == 0 || in[i] == 0));
        if (!ok) {
            DebugPrintf("Save slot initials byte %d is %d: slot refused\n", i, in[i]);
            return false;
        }
    }
    // StoreSlotProgress holds score and lives to these same limits. The two level masks and
    // started are taken as they come.
    if (s.difficulty > kTimeTrial || s.hubLevel > kMaxHubLevel || s.hubProgress > kMaxHubLevel ||
        s.lives < -1 || s.score < 0 || s.sfxVolume > kMaxVolumeSlider || s.musicVolume > kMaxVolumeSlider) {
        DebugPrintf("Save slot out of range (difficulty %u, hub %u/%u, lives %d, score %d, volumes %u/%u): refused\n",
                    s.difficulty, s.hubLevel, s.hubProgress, s.lives, s.score, s.sfxVolume, s.musicVolume);
        return false;
    }
    *out = s;
    return true;
}

void EncodeHiScores(const HiScoreEntry* table, uint8_t out[kHiScoreBytes]) {
    for (int i = 0; i < kHiScores; i++) {
        SetLE32(out + 8 * i, (uint32_t)table[i].score);
        memcpy(out + 8 * i + 4, table[i].initials, 3);
        out[8 * i + 7] = 0;
    }
}

// Scores must not rise from one entry to the next, since InsertHiScore finds its place by that
// order; equal scores are accepted.
bool DecodeHiScores(const uint8_t in[kHiScoreBytes], HiScoreEntry* table) {
    HiScoreEntry t[kHiScores];
    for (int i = 0; i < kHiScores; i++) {
        const uint8_t* p = in + 8 * i;
        t[i].score = (int32_t)GetLE32(p);
        memcpy(t[i].initials, p + 4, 3);
        t[i].initials[3] = 0;
        bool ok = t[i].score >= 0 && Printable(p[4]) && Printable(p[5]) && Printable(p[6]) && p[7] == 0 &&
                  (i == 0 || t[i].score <= t[i - 1].score);
        if (!ok) {
            DebugPrintf("Hiscore entry %d is not sound: table refused\n", i);
            return false;
        }
    }
    memcpy(table, t, sizeof t);
    return true;
}

// Six bytes: 90 seconds by BSK becomes 5A 00, the three letters and a 00.
void EncodeBestTime(const BestTime* t, uint8_t out[6]) {
    SetLE16(out, t->seconds);
    memcpy(out + 2, t->initials, 3);
    out[5] = t->zero;
}

// Any 16-bit number of seconds is accepted; only the initials and the closing zero are tested.
bool DecodeBestTime(const uint8_t in[6], BestTime* t) {
    if (!Printable(in[2]) || !Printable(in[3]) || !Printable(in[4]) || in[5] != 0) {
        DebugPrintf("Best time initials are not sound: entry refused\n");
        return false;
    }
    t->seconds = GetLE16(in);
    memcpy(t->initials, in + 2, 3);
    t->zero = 0;
    return true;
}

void EncodeTimes(const BestTime* table, uint8_t out[kTimesBytes]) {
    for (int i = 0; i < kBestTimes; i++) EncodeBestTime(&table[i], out + 6 * i);
}

// Hashes the encoded bytes and not the struct, so the result can be compared directly with a hash
// of the file's bytes.
uint32_t SlotChecksum(const SaveSlot* slot) {
    uint8_t b[kSlotBytes];
    EncodeSlot(slot, b);
    return BufferHash(b, kSlotBytes);
}

uint32_t HiScoreChecksum() {
    uint8_t b[kHiScoreBytes];
    EncodeHiScores(gHiScores, b);
    return BufferHash(b, kHiScoreBytes);
}

uint32_t TimesChecksum() {
    uint8_t b[kTimesBytes];
    EncodeTimes(gBestTimes, b);
    return BufferHash(b, kTimesBytes);
}

// Expects the full path made by GamePath, not the relative one from kFiles.
bool SafeWriteFile(const char* gamePath, const uint8_t* bytes, size_t length) {
    return PlatWriteFileSafely(gamePath, bytes, length, SaveFault);
}

// Takes every slot that decodes, without looking at checksums; CheckSlots makes the final choice
// once all files are read.
void LoadSaveGame() {
    LoadFile(kFileSaveGame);
    if (!gCurrent[kFileSaveGame].usable) return;
    for (int i = 0; i < kStoredSlots; i++) {
        SaveSlot s;
        if (DecodeSlot(gCurrent[kFileSaveGame].bytes + i * kSlotBytes, &s)) gSaveSlots[i] = s;
    }
}

void LoadHiscores() {
    LoadFile(kFileHiscore);
    // A refused table leaves the defaults in place.
    if (gCurrent[kFileHiscore].usable) DecodeHiScores(gCurrent[kFileHiscore].bytes, gHiScores);
}

void LoadTimes() {
    LoadFile(kFileTimes);
    if (gCurrent[kFileTimes].usable) DecodeTimes(gCurrent[kFileTimes].bytes, gBestTimes);
}

void LoadCrcs() {
    LoadFile(kFileCrc);
    if (gCurrent[kFileCrc].usable)
        for (int i = 0; i < kSaveCrcCount; i++) gSaveCrcs[i] = CrcEntry(&gCurrent[kFileCrc], i);
}

// All four loads come before the check, which needs the checksum images for every table.
void LoadSaveData() {
    LoadSaveGame();
    LoadHiscores();
    LoadTimes();
    LoadCrcs();
    CheckSaveData();
}

void CheckSaveData() {
    CheckSlots();
    CheckHiscores();
    CheckTimes();
    // Computed from the settled tables, since records may have come from the kept files or been
    // repaired.
    ComputeCrcs(gSaveCrcs);
    // Files missing at start-up are made now from the checked tables, all four together so
    // that they agree with each other.
    bool missing = false;
    for (int f = 0; f < kFileCount; f++) missing |= !gCurrent[f].exists;
    // Only a missing file causes this write. A repaired table whose file exists reaches the disk
    // with the next save.
    if (missing) SaveAll();
}

// Written alone, this leaves the checksums on disk behind the table; SaveAll keeps them together.
void SaveSaveGame() {
    uint8_t b[kSaveGameBytes];
    EncodeSaveGame(b);
    WriteTable(kFileSaveGame, b);
}

void SaveHiscores() {
    uint8_t b[kHiScoreBytes];
    EncodeHiScores(gHiScores, b);
    WriteTable(kFileHiscore, b);
}

void SaveTimes() {
    uint8_t b[kTimesBytes];
    EncodeTimes(gBestTimes, b);
    WriteTable(kFileTimes, b);
}

void SaveCrcs() {
    uint32_t crcs[kSaveCrcCount];
    ComputeCrcs(crcs);
    uint8_t b[kCrcBytes];
    EncodeCrcs(crcs, b);
    // gSaveCrcs changes only when the file was written, so it does not run ahead of the disk.
    if (WriteTable(kFileCrc, b)) memcpy(gSaveCrcs, crcs, sizeof crcs);
}

// The order matters: the good files are kept before the first is overwritten, and the checksums
// follow the tables they cover. A failed table write does not stop the rest; that table then fails
// the new checksums at the next start, and the kept pair can supply it.
void SaveAll() {
    KeepGoodGeneration();
    SaveSaveGame();
    SaveTimes();
    SaveHiscores();
    SaveCrcs();
}

void StoreSlotProgress() {
    SaveSlot* s = CurrentSlot();
    // Only what the loader accepts is stored, or the slot would be lost on the next start.
    for (int i = 0; i < 3; i++) s->initials[i] = Printable((uint8_t)gPlayerInitials[i]) ? gPlayerInitials[i] : ' ';
    // Added up in 64 bits so that the sum cannot overflow before it is limited.
    int64_t score = (int64_t)gPlayerStats.gems * 10 + gPlayerStats.score;
    s->score = (int32_t)(score < 0 ? 0 : score > INT32_MAX ? INT32_MAX : score);
    int32_t lives = gPlayerStats.lives;
    // 200 lives would be stored as 127, the most a signed byte holds.
    s->lives = (int8_t)(lives < -1 ? -1 : lives > INT8_MAX ? INT8_MAX : lives);
    SaveAll();
}

// Enters a score among the sorted entries and saves. A new score goes above an equal older one:
// 300000 in the default table takes third place, and the last entry drops out.
void InsertHiScore(int32_t score) {
    if (score < 0) {
        DebugPrintf("Hiscore %d below zero: not entered\n", score);
        return;
    }
    int at = 0;
    while (at < kHiScores && gHiScores[at].score > score) at++;
    // Lower than every entry: nothing changes and nothing is written.
    if (at == kHiScores) return;
    // Runs from the bottom up, so each entry is copied before it is overwritten.
    for (int i = kHiScores - 1; i > at; i--) gHiScores[i] = gHiScores[i - 1];
    gHiScores[at].score = score;
    for (int i = 0; i < 3; i++)
        gHiScores[at].initials[i] = Printable((uint8_t)gPlayerInitials[i]) ? gPlayerInitials[i] : ' ';
    gHiScores[at].initials[3] = 0;
    SaveAll();
}
