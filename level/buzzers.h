// Buzzers and vents: two timed level hazards placed by the level file and switched by puzzles.
// A buzzer is a humming, flashing beam between two ends that hurts the hand and pops the ball;
// a vent shoots one projectile a tick, or releases bubbles, while its timing table has it on.
#pragma once
#include <cstdint>

#include "audio/sound.h"
#include "core/types.h"

struct Actor;
struct Platform;
struct AmbSnd;

constexpr int kHazardTimings = 6;
constexpr int16_t kBuzzerSample = 60;
constexpr int16_t kBuzzerStartVolume = 100;   // as the level starts it, and as a puzzle switches it on
constexpr int16_t kBuzzerSwitchVolume = 100;
constexpr int16_t kBuzzerTimedVolume = 60;    // as its timing table turns it on
constexpr int16_t kVentKindBubbles = 8;

// Buzzer flags beyond the bolt's shape bits 0x1 to 0x8.
constexpr int16_t kBuzzerWhiteSparks = 0x10;
constexpr int16_t kBuzzerStartsOff = 0x20;
constexpr int16_t kBuzzerFlash = 0x40;

struct Buzzer {
    Buzzer* next;
    Buzzer* prev;
    Vec3 endA, endB;  // world positions, or relative to their platforms
    Platform* platformA;
    Platform* platformB;
    int16_t flags;
    int16_t id;
    uint8_t red, green, blue;
    uint8_t spread;
    uint8_t active;  // 0: not updated at all
    uint8_t on;      // the beam is on
    uint8_t soundOn; // its hum was started
    int16_t entryCount;
    int16_t offTicks[kHazardTimings];
    int16_t onTicks[kHazardTimings];
    int16_t countdown;  // not positive: the period never ends
    int16_t currentEntry;
    float jitter, width;
    LoopSfx sound;
    Vec3 soundPosition;  // the beam's midpoint
};

struct Vent {
    Vent* next;
    Vent* prev;
    int16_t kind;
    int16_t id;
    uint8_t projectileType;
    uint8_t active;
    uint8_t on;
    uint8_t entryCount;
    int16_t offTicks[kHazardTimings];
    int16_t onTicks[kHazardTimings];
    int16_t countdown;
    int16_t currentEntry;
    Vec3 velocity;  // turned by the parent platform when there is one
    Vec3 offset;    // the emitting point, world or relative to the parent
    Platform* parent;
    LoopSfx sound;
    Vec3 soundPosition;  // where the last shot started
};

struct BuzzerList {
    Buzzer head;
    uint32_t count;
};
struct VentList {
    Vent head;
    uint32_t count;
};
extern BuzzerList gBuzzerList;
extern VentList gVentList;
extern Buzzer* gCurrentBuzzer;
extern Vent* gCurrentVent;

void ResetBuzzers();
void ResetVents();
void AddBuzzer(Buzzer* buzzer);
void AddVent(Vent* vent);
// The next record after after (null starts at the head) with the id, or null at the list's end.
Buzzer* FindBuzzer(Buzzer* after, int16_t id);
Vent* FindVent(Vent* after, int16_t id);
AmbSnd* FindAmbientSound(AmbSnd* after, int16_t id);
void BuzzersUpdate();
void VentsUpdate();
void UpdateBuzzer(Buzzer* buzzer, int32_t phase);
void UpdateVent(Vent* vent);
bool BeamTouchesActor(const Actor* actor, const Vec3* a, const Vec3* b);
// The segments of a beam's bolts by its length: 5 to 13.
int32_t BeamSegments(float length);
// Both lists back to the pool, their sounds stopped.
void FreeBuzzers();
void FreeVents();

// The level file's VENT, VENT_TIMING, BUZZER and BUZZER_TIMING records, and the settle count
// after a vent; false for any other.
void StartHazardRecords();
bool ParseHazardLevelRecord(int16_t tag, const uint8_t* payload, int32_t bytes);
