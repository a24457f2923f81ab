// Tests of the save files: checksums, the byte layout, damaged slots and generations, high
// scores, and surviving a crash or a full disk.
#include "frontend/savefiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/namehash.h"
#include "core/install.h"
#include "platform/plat_path.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "level/level.h"

namespace {

using Bytes = std::vector<uint8_t>;

// CRC-32 bit by bit, as a second opinion on the table-driven one.
uint32_t RefCrc(const uint8_t* p, size_t n) {
    // Starts at zero, takes the top bit first and has no final inversion, so leading zero bytes
    // leave it at zero. For the single byte 0x01, c begins as 0x01000000, seven shifts make it
    // 0x80000000, and the eighth drops that bit and leaves 0x04C11DB7.
    uint32_t c = 0;
    for (size_t i = 0; i < n; i++) {
        c ^= (uint32_t)p[i] << 24;
        for (int b = 0; b < 8; b++) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return c;
}

uint32_t Le32(const Bytes& b, size_t at) {
    // Lowest byte first. The last byte is widened to unsigned before its shift, since 24 places
    // could otherwise move a bit into the sign of an int. The caller must make sure that at + 3
    // lies inside the vector.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

struct SaveFiles : testing::Test {
    TempDir dir;
    // Collects from the start of the test until Clear, so a check that a message is absent covers
    // the earlier starts as well.
    LogCapture log;

    void SetUp() override {
        mkdir((dir / "data").c_str(), 0755);
        snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.path.c_str());
        PlatFlushPathCache();
        gSaveFaultHook = nullptr;
        ResetSaveTables();
        // Four bytes, to copy the terminator too: a test below reads the initials in the score
        // table as a C string.
        memcpy(gPlayerInitials, "JOE", 4);
    }
    void TearDown() override {
        // The hook is a global pointer; left set, it would go on answering the disk steps of later
        // tests.
        gSaveFaultHook = nullptr;
        gInstallDir[0] = 0;
        PlatFlushPathCache();
        ResetSaveTables();
    }
    // The first tick of a freshly started program.
    void Start() {
        // Memory is wiped first, so whatever a test finds after Start came from the files or from
        // the defaults, not from tables it had filled itself.
        ResetSaveTables();
        LoadSaveData();
    }
    std::string Host(const std::string& name) { return dir / ("data/" + name); }
    bool Exists(const std::string& name) {
        struct stat st;
        return stat(Host(name).c_str(), &st) == 0;
    }
    Bytes Read(const std::string& name) {
        std::ifstream f(Host(name), std::ios::binary);
        // A missing file gives an empty vector rather than an error, so size checks and
        // comparisons fail cleanly.
        return Bytes(std::istreambuf_iterator<char>(f), {});
    }
    void Write(const std::string& name, const Bytes& b) {
        std::ofstream f(Host(name), std::ios::binary | std::ios::trunc);
        f.write((const char*)b.data(), (std::streamsize)b.size());
        PlatFlushPathCache();
    }
    // The memory tables as their file bytes, for comparing whole states.
    Bytes Slot(int i) {
        // Index 6 lies beyond the six slots in the file. The tests use it as the pattern of an
        // empty slot, so comparing with Slot(6) means "was reset".
        Bytes b(kSlotBytes);
        EncodeSlot(&gSaveSlots[i], b.data());
        return b;
    }
    Bytes Hiscores() {
        Bytes b(kHiScoreBytes);
        EncodeHiScores(gHiScores, b.data());
        return b;
    }
    Bytes Times() {
        Bytes b(kTimesBytes);
        EncodeTimes(gBestTimes, b.data());
        return b;
    }
};

SaveSlot Filled(const char* initials, int32_t score, uint32_t completed) {
    // Starts from the empty slot, so the fields not set here keep values that loading accepts.
    SaveSlot s = kEmptySlot;
    memcpy(s.initials, initials, 3);
    s.score = score;
    s.completed = completed;
    s.lives = 4;
    s.hubLevel = 2;
    s.hubProgress = 3;
    s.sfxVolume = 120;
    s.musicVolume = 80;
    return s;
}

TEST(Checksum, KnownVectors) {
    const char* digits = "123456789";
    EXPECT_EQ(BufferHash(digits, 9), 0x89A1897Fu);
    EXPECT_EQ(BufferHash(digits, 0), 0u);
    uint8_t zeros[48] = {};
    // The weakness the loader guards against: zero bytes hash to zero.
    EXPECT_EQ(BufferHash(zeros, sizeof zeros), 0u);
    uint8_t slot[kSlotBytes];
    EncodeSlot(&kEmptySlot, slot);
    // The empty slot is not made of zeros, as its first byte is 13 and its difficulty is 1, so its
    // hash differs from that of a zeroed block.
    EXPECT_EQ(BufferHash(slot, kSlotBytes), RefCrc(slot, kSlotBytes));
    EXPECT_NE(BufferHash(slot, kSlotBytes), 0u);
}

TEST_F(SaveFiles, FreshInstallCreatesAllFourFilesAndTheyCheck) {
    Start();
    EXPECT_EQ(Read("savegame.001").size(), 168u);
    EXPECT_EQ(Read("hiscore.001").size(), 48u);
    EXPECT_EQ(Read("times.001").size(), 192u);
    Bytes crc = Read("crc.001");
    ASSERT_EQ(crc.size(), 32u);
    Bytes save = Read("savegame.001");
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(save[i * 28], 13) << "slot " << i << " empty";
        EXPECT_EQ(save[i * 28 + 17], 1) << "NORMAL";
        // The checksum file holds eight words of four bytes: the six slots first, then the high
        // scores at 24 and the times at 28. Each slot has its own word, so one can be found
        // damaged without the others.
        EXPECT_EQ(Le32(crc, 4 * i), RefCrc(save.data() + 28 * i, 28));
    }
    Bytes hi = Read("hiscore.001"), times = Read("times.001");
    EXPECT_EQ(Le32(crc, 24), RefCrc(hi.data(), 48));
    EXPECT_EQ(Le32(crc, 28), RefCrc(times.data(), 192));
    EXPECT_FALSE(log.Contains("bust"));
    // The first start had to create the files; this one has to read them back without a complaint.
    Start();
    EXPECT_FALSE(log.Contains("bust"));
    EXPECT_EQ(Slot(0), Slot(6));
    EXPECT_EQ(gHiScores[0].score, 500000);
}

TEST_F(SaveFiles, ByteLayoutLittleEndianFieldByField) {
    // The bytes count upwards in file order, so a swapped field or a reversed byte order shows at
    // once: 0x04030201 must appear as 1, 2, 3, 4. The slot is written but not loaded here, so
    // 0x1615 can stand as the effects volume although loading refuses 161.
    SaveSlot s = {{'A', 'B', 'C'}, 0, 0x04030201u, 0x08070605u, 0x0C0B0A09, 5, 2, 6, 7, 0x14131211u, 0x1615, 0x009F};
    gSaveSlots[1] = s;
    gBestTimes[31] = {0x0201, {'X', 'Y', 'Z'}, 0};
    SaveAll();
    Bytes save = Read("savegame.001");
    const Bytes want = {'A', 'B', 'C', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 5, 2, 6, 7, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x9F, 0};
    // Slot 1 takes up bytes 28 to 55.
    EXPECT_EQ(Bytes(save.begin() + 28, save.begin() + 56), want);
    Bytes hi = Read("hiscore.001");
    // 500000 is 0x0007A120, stored as 20 A1 07 00.
    EXPECT_EQ(Bytes(hi.begin(), hi.begin() + 8), (Bytes{0x20, 0xA1, 0x07, 0x00, 'B', 'R', 'I', 0}));  // 500000
    Bytes times = Read("times.001");
    EXPECT_EQ(Bytes(times.begin(), times.begin() + 6), (Bytes{90, 0, 'B', 'S', 'K', 0}));
    EXPECT_EQ(Bytes(times.end() - 6, times.end()), (Bytes{1, 2, 'X', 'Y', 'Z', 0}));
}

TEST_F(SaveFiles, RoundTripKeepsEveryByte) {
    gSaveSlots[0] = Filled("ANN", 12345, 0x3FFFFFFF);
    gSaveSlots[5] = Filled("ZED", 7, 1);
    // The lowest number of lives that loads: -1 must survive, while the byte 0xFE, or -2, is
    // refused in a later test.
    gSaveSlots[5].lives = -1;
    gSaveSlots[5].difficulty = kTimeTrial;
    InsertHiScore(450000);
    // The largest value the two bytes of a time can hold.
    gBestTimes[4].seconds = 65535;
    SaveAll();
    Bytes files[4] = {Read("savegame.001"), Read("hiscore.001"), Read("times.001"), Read("crc.001")};
    // Taken before Start, which wipes the tables these would otherwise be read from.
    Bytes slots[6], hi = Hiscores(), times = Times();
    for (int i = 0; i < 6; i++) slots[i] = Slot(i);
    Start();
    for (int i = 0; i < 6; i++) EXPECT_EQ(Slot(i), slots[i]) << "slot " << i;
    EXPECT_EQ(Hiscores(), hi);
    EXPECT_EQ(Times(), times);
    // Saving what was just loaded must give the same four files, checksums included, so nothing is
    // lost or altered on the way in.
    SaveAll();
    EXPECT_EQ(Read("savegame.001"), files[0]);
    EXPECT_EQ(Read("hiscore.001"), files[1]);
    EXPECT_EQ(Read("times.001"), files[2]);
    EXPECT_EQ(Read("crc.001"), files[3]);
    EXPECT_FALSE(log.Contains("bust"));
}

TEST_F(SaveFiles, OneChangedByteResetsOnlyThatSlot) {
    for (int i = 0; i < 6; i++) gSaveSlots[i] = Filled("AAA", 100 * i, 1u << i);
    SaveAll();
    Bytes save = Read("savegame.001");
    // Turns the score's low byte from 0x2C into 0x6C, so 300 becomes 364. That is a perfectly
    // valid score, and only the checksum can tell. There was one save in a new directory, so no
    // earlier generation can supply the slot and it is reset.
    save[3 * 28 + 12] ^= 0x40;  // slot 3's score
    Write("savegame.001", save);
    Start();
    for (int i = 0; i < 6; i++) {
        if (i == 3) {
            EXPECT_EQ(Slot(3), Slot(6));
        }
        else EXPECT_EQ(gSaveSlots[i].score, 100 * i);
    }
    EXPECT_TRUE(log.Contains("save slot 3 bust"));
    EXPECT_FALSE(log.Contains("save slot 2 bust"));
}

TEST_F(SaveFiles, DamagedTimesRestoreTheLevelsAndKeepTheSpares) {
    gBestTimes[0].seconds = 11;
    gBestTimes[30].seconds = 7;
    gBestTimes[31].seconds = 8;
    SaveAll();
    Bytes times = Read("times.001");
    // The low byte of entry 3, at six bytes an entry: 135 becomes 134. One checksum covers the
    // whole table, so entry 0 also returns to its default of 90, though its own bytes are intact.
    // Entries 30 and 31 keep what the file holds.
    times[6 * 3] ^= 1;
    Write("times.001", times);
    Start();
    EXPECT_EQ(gBestTimes[0].seconds, 90);
    EXPECT_EQ(gBestTimes[3].seconds, 135);
    EXPECT_EQ(gBestTimes[30].seconds, 7);
    EXPECT_EQ(gBestTimes[31].seconds, 8);
}

// Values that pass the checksum but would index tables or become levels are refused.
TEST_F(SaveFiles, OutOfRangeSlotValuesAreRefused) {
    struct Case {
        const char* what;
        // Counted from the start of the slot. At 15 lies the top byte of the score, where 0x80
        // makes it negative, and at 16 the lives, where 0xFE is -2.
        int offset;
        uint8_t value;
    } cases[] = {
        {"difficulty", 17, 3}, {"hub level", 19, 8}, {"hub progress", 18, 200},
        {"initial", 1, 0x01},  {"lives", 16, 0xFE}, {"effects volume", 24, 161},
        {"score", 15, 0x80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSaveTables();
        gSaveSlots[2] = Filled("BOB", 10, 4);
        Bytes save(kSaveGameBytes);
        for (int i = 0; i < 6; i++) EncodeSlot(&gSaveSlots[i], save.data() + 28 * i);
        // Changed before the checksums are computed below, so they match the bad value and only
        // the check of ranges can refuse the slot.
        save[2 * 28 + c.offset] = c.value;
        Bytes crc(32);
        for (int i = 0; i < 6; i++) {
            uint32_t v = RefCrc(save.data() + 28 * i, 28);
            for (int k = 0; k < 4; k++) crc[4 * i + k] = (uint8_t)(v >> (8 * k));
        }
        Bytes hi = Hiscores(), times = Times();
        uint32_t h = RefCrc(hi.data(), 48), t = RefCrc(times.data(), 192);
        for (int k = 0; k < 4; k++) {
            crc[24 + k] = (uint8_t)(h >> (8 * k));
            crc[28 + k] = (uint8_t)(t >> (8 * k));
        }
        Write("savegame.001", save);
        Write("hiscore.001", hi);
        Write("times.001", times);
        Write("crc.001", crc);
        // Every case logs the same message, so an earlier one would satisfy the check below.
        log.Clear();
        Start();
        EXPECT_EQ(Slot(2), Slot(6));
        EXPECT_TRUE(log.Contains("save slot 2 bust"));
        EXPECT_EQ(gSaveSlots[2].difficulty, kNormal);
    }
}

TEST_F(SaveFiles, HiScoreInsertion) {
    InsertHiScore(300000);  // equal to the third: placed above it
    EXPECT_EQ(gHiScores[2].score, 300000);
    // JOE takes index 2 and HND, who had the same score, moves down to index 3. The table keeps
    // its length, so the last entry drops out.
    EXPECT_EQ(std::string(gHiScores[2].initials), "JOE");
    EXPECT_EQ(std::string(gHiScores[3].initials), "HND");
    EXPECT_EQ(gHiScores[5].score, 100000);
    // No SaveAll was called: InsertHiScore writes the files itself when a score gets in.
    EXPECT_TRUE(Exists("hiscore.001"));

    int opens = 0;
    // The hook is a plain function pointer, so its lambda cannot capture `opens`; it reaches the
    // counter through this static pointer, set anew for each run.
    static int* counter;
    counter = &opens;
    gSaveFaultHook = [](SaveStep step, const char*) {
        if (step == kSaveStepOpen) ++*counter;
        // Zero lets the disk step go ahead as usual, so the hook counts without disturbing.
        return 0;
    };
    Bytes before = Hiscores();
    InsertHiScore(49999);  // below the whole table
    InsertHiScore(-5);
    EXPECT_EQ(Hiscores(), before);
    // A score that does not get in must not touch the disk at all.
    EXPECT_EQ(opens, 0);
}

TEST_F(SaveFiles, StoreSlotProgressTakesScoreGemsLivesAndInitials) {
    gCurrentSlot = 4;
    gPlayerStats = PlayerStats{};
    gPlayerStats.score = 900;
    gPlayerStats.gems = 12;
    gPlayerStats.lives = 2;
    StoreSlotProgress();
    Start();
    // 900 points and 12 gems at ten each make 1020. The value is read after Start, so
    // StoreSlotProgress must have saved it as well.
    EXPECT_EQ(gSaveSlots[4].score, 1020);
    EXPECT_EQ(gSaveSlots[4].lives, 2);
    EXPECT_EQ(std::string(gSaveSlots[4].initials, 3), "JOE");
}

// Damaged current files while the previous good generation is on disk: the good one is used.
TEST_F(SaveFiles, DamagedCurrentFilesFallBackToTheKeptGeneration) {
    struct Case {
        const char* what;
        std::function<void(SaveFiles*)> damage;
    } cases[] = {
        {"truncated savegame", [](SaveFiles* t) { Bytes b = t->Read("savegame.001"); b.pop_back(); t->Write("savegame.001", b); }},
        {"longer savegame", [](SaveFiles* t) { Bytes b = t->Read("savegame.001"); b.push_back(0); t->Write("savegame.001", b); }},
        {"all-zero files", [](SaveFiles* t) {
             // Zero bytes hash to zero, so these files agree with their zeroed checksums and have
             // to be refused on other grounds.
             t->Write("savegame.001", Bytes(168)); t->Write("hiscore.001", Bytes(48));
             t->Write("times.001", Bytes(192)); t->Write("crc.001", Bytes(32)); }},
        {"missing checksums beside other slots", [](SaveFiles* t) {
             // Without the checksum file nothing contradicts the changed byte: slot 1's score
             // would read 0x1258, or 4696, instead of 600. The intact generation has to win.
             unlink(t->Host("crc.001").c_str());
             Bytes b = t->Read("savegame.001"); b[28 + 13] ^= 0x10; t->Write("savegame.001", b); }},
        {"missing savegame", [](SaveFiles* t) { unlink(t->Host("savegame.001").c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSaveTables();
        for (auto f : {"savegame.001", "hiscore.001", "times.001", "crc.001"}) unlink(Host(f).c_str());
        gSaveSlots[0] = Filled("ANN", 500, 1);
        gSaveSlots[1] = Filled("BEN", 600, 2);
        InsertHiScore(600000);
        gBestTimes[2].seconds = 33;
        SaveAll();
        SaveAll();  // the second save keeps the first as the good generation
        // Both saves wrote the same tables, so the kept generation equals the current one and must
        // give back exactly these bytes.
        Bytes s0 = Slot(0), s1 = Slot(1), hi = Hiscores(), times = Times();
        c.damage(this);
        Start();
        EXPECT_EQ(Slot(0), s0);
        EXPECT_EQ(Slot(1), s1);
        EXPECT_EQ(Hiscores(), hi);
        EXPECT_EQ(Times(), times);
    }
}

struct Fault {
    int at = -1;  // the step from which every disk step fails (a crash), or -1
    int error = EIO;
    // Counts the hook's calls since the last reset, which gives each disk step its number.
    int steps = 0;
    bool writesOnly = false;
};
Fault gFault;

// A sync that does not fail is taken as done without the disk: what a crash leaves depends on
// the order of the steps, and the syncs themselves are the platform's tests' concern.
int FaultHook(SaveStep step, const char*) {
    // The hook has three kinds of answer: zero performs the step, -1 skips a sync but reports it
    // as done, and a positive errno makes the step fail.
    const int pass = step == kSaveStepSync ? -1 : 0;
    if (gFault.writesOnly) return step == kSaveStepWrite ? gFault.error : pass;
    int n = gFault.steps++;
    // Once the chosen step is reached, the later ones fail too, as nothing more reaches the disk
    // after a crash. With `at` 2, steps 0 and 1 pass and the rest return the error.
    return gFault.at >= 0 && n >= gFault.at ? gFault.error : pass;
}

// Simulates a crash at each step of a save, then of a second save after the restart: every
// slot and table is one that was saved before, and nothing saved before is lost.
TEST_F(SaveFiles, CrashBetweenAnyTwoDiskStepsLosesNothingSavedBefore) {
    // Changes the tables in memory only; the SaveAll that follows writes them. Generations 0 and 2
    // alter slot 2 and generation 1 alters slot 3, while slot 0 is never touched.
    auto saveGen = [&](int gen) {
        gSaveSlots[1] = Filled("GEN", 1000 + gen, 1u << gen);
        gSaveSlots[2 + gen % 2] = Filled("ALT", gen, 0);
        gHiScores[5].score = 60000 + gen;
    };
    // Count the steps of one whole save over a good generation.
    gSaveFaultHook = FaultHook;
    SaveAll();
    // Resets the counter, so that only the second save is counted, the one that already finds
    // earlier files in place.
    gFault = Fault{};
    SaveAll();
    const int steps = gFault.steps;
    ASSERT_GT(steps, 30);
    // The upper end is included: a crash at `steps` is never reached, so that round is a save that
    // completes.
    for (int first = 0; first <= steps; first++) {
        for (int second = 0; second <= steps; second += 7) {
            SCOPED_TRACE("crash at " + std::to_string(first) + " then " + std::to_string(second));
            for (auto f : {"savegame.001", "hiscore.001", "times.001", "crc.001", "savegame.001.bak", "hiscore.001.bak",
                           "times.001.bak", "crc.001.bak"})
                unlink(Host(f).c_str());
            gFault = Fault{};
            ResetSaveTables();
            gSaveSlots[0] = Filled("OLD", 1, 1);
            saveGen(0);
            SaveAll();
            // Saved twice, so that a kept generation exists before the first crash.
            SaveAll();
            Bytes s0 = Slot(0);
            // These lists collect each state that was handed to a save. After a crash, the old or
            // the new one is acceptable, but nothing else.
            std::vector<Bytes> known1 = {Slot(1)}, known2 = {Slot(2)}, known3 = {Slot(3)}, knownHi = {Hiscores()};
            auto remember = [&] {
                known1.push_back(Slot(1));
                known2.push_back(Slot(2));
                known3.push_back(Slot(3));
                knownHi.push_back(Hiscores());
            };
            auto check = [&] {
                auto in = [](const std::vector<Bytes>& v, const Bytes& b) {
                    for (auto& k : v)
                        if (k == b) return true;
                    return false;
                };
                // Slot 0 is the same in every save, so it must come back exactly. The others are
                // looked up one by one, so slots may come from different generations.
                EXPECT_EQ(Slot(0), s0);
                EXPECT_TRUE(in(known1, Slot(1)));
                EXPECT_TRUE(in(known2, Slot(2)));
                EXPECT_TRUE(in(known3, Slot(3)));
                EXPECT_TRUE(in(knownHi, Hiscores()));
            };
            saveGen(1);
            remember();
            // Sets only `at`; the error, the counter and the other fields take their defaults.
            gFault = Fault{first};
            SaveAll();
            gFault = Fault{};
            Start();
            check();
            // Stops at the first failing pair, so the trace names that pair and is not buried
            // under later ones.
            if (::testing::Test::HasFailure()) return;
            // The game goes on from what it found and saves again, crashing again.
            saveGen(2);
            remember();
            gFault = Fault{second};
            SaveAll();
            gFault = Fault{};
            Start();
            check();
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST_F(SaveFiles, FullDiskKeepsTheOldFilesAndTheGameStarts) {
    gSaveSlots[0] = Filled("ANN", 500, 1);
    SaveAll();
    Bytes before[4] = {Read("savegame.001"), Read("hiscore.001"), Read("times.001"), Read("crc.001")};
    gSaveFaultHook = FaultHook;
    gFault = Fault{};
    // Only the writes fail while the other steps go through, as on a full disk where files can
    // still be opened and renamed.
    gFault.writesOnly = true;
    gFault.error = ENOSPC;
    gSaveSlots[0].score = 999;
    // Also starts the save under test: the messages below show that it tries the slots as well as
    // the scores.
    InsertHiScore(700000);
    EXPECT_TRUE(log.Contains("Could not open save file"));
    EXPECT_TRUE(log.Contains("Could not open hiscore file"));
    EXPECT_TRUE(log.Contains("No space left on device"));
    EXPECT_EQ(Read("savegame.001"), before[0]);
    EXPECT_EQ(Read("hiscore.001"), before[1]);
    EXPECT_EQ(Read("times.001"), before[2]);
    EXPECT_EQ(Read("crc.001"), before[3]);
    // The failed attempt must remove its temporary file too.
    EXPECT_FALSE(Exists("savegame.001.tmp"));
    // The hook is still set, so the disk is still full during this start. The score must be the
    // saved 500, not the 999 that never reached the file.
    Start();
    EXPECT_EQ(gSaveSlots[0].score, 500);

    // A first start on a full disk: nothing can be created, and the game still starts.
    for (auto f : {"savegame.001", "hiscore.001", "times.001", "crc.001"}) unlink(Host(f).c_str());
    Start();
    // Nothing could be read or created, so the tables in memory have to hold the defaults.
    EXPECT_EQ(Slot(0), Slot(6));
    EXPECT_EQ(gHiScores[0].score, 500000);
}

}  // namespace
