// Gems and the score: groups of gem sprites that hover or fall and bounce, picked up by the hand
// or the ball with a combo, energy and extra lives; and the per-tick step of every collectible.
#pragma once
#include <cstdint>

#include "core/types.h"
#include "render/sprites.h"
#include "world/gems.h"

struct CollisionTriangle;

constexpr int kGemKinds = 3;
enum GemKind : uint8_t { kGemPlain = 0, kGemEnergy = 1, kGemLife = 2 };
// A gem's state: above 1 shown but not yet collectable (it counts down to 1).
constexpr int8_t kGemAbsent = 0, kGemPresent = 1, kGemSettled = -1;

constexpr int kGemSparkleKind = 6;
constexpr int kGemPitchStep = 8;
constexpr int16_t kGemHandSample = 140;
constexpr int16_t kGemBallSample = 145;

struct Gem {
    Gem* next;
    Gem* prev;
    float speed;  // vertical, while falling
    int8_t state;
    uint8_t kind;
    uint8_t floating;  // not 0: its floor drop is not tracked
    float scale;
    float targetScale;
    Sprite sprite;  // its position is the gem's
    float floorDrop;  // -1 until measured
    CollisionTriangle* floor;
    float eyeDistSq;
    uint8_t shadowAlpha, shadowTarget;  // its shadow's, 255 at creation as an actor's
};

struct GemMembers {
    Gem* next;
    Gem* prev;
};

struct GemGroup {
    GemGroup* next;
    GemGroup* prev;
    GemMembers members;
    int32_t count;
    Vec3 centre;
    float radius;   // the collection test's reach
    uint8_t frozen;  // 1 at creation: its gems do not fall
    uint8_t initialState;
    int16_t id;
};

struct GemGroupList {
    GemGroup head;
    int32_t count;
};

extern GemGroupList gGemGroupList;
extern int16_t gGemCombo;
extern int16_t gGemComboTicks;
extern const SpriteAnim gGemAnims[kGemKinds];
extern const SpriteAnim gGemCheatAnim;  // the plain gem while its cheat is on
extern const float gGemFloorOffset[kGemKinds];

void InitGemGroupList();
void AddGemGroup(GemGroup* group);
void RemoveGemGroup(GemGroup* group);
void InitGemGroupMembers(GemMembers* members);
void AddGemToGroup(GemGroup* group, Gem* gem);
// Unfreezes the groups with the id and shows their absent gems; a height puts them up there.
void ShowGemGroup(int16_t id, float height);
void UpdateGemGroups();
// What a plain gem gives at a combo (after the pick-up raised it): points before the crystal
// ball's doubling, the sound's pitch and the score number shown.
struct GemAward {
    int32_t points;
    int32_t pitch;
    int32_t effect;
};
GemAward PlainGemAward(int16_t combo, bool byHand);

// The level records: a group (its id and its gems' first state), a gem of the latest group.
void ReadGemGroupRecord(const uint8_t* payload);
void ReadGemRecord(const uint8_t* payload);
// After the records: empty groups go, the rest get their centre, reach and floors.
void FinishGemGroups();
// As the level goes: every sprite unlisted, the list emptied (the records go with the pool).
void FreeGemGroups();

// The HUD the collectibles pop (0 gem counter, 2 energy, 3 lives; 1024 = normal size) and the
// screen debris thrown from its gem card; the front end installs both.
constexpr int32_t kHudGems = 0, kHudEnergy = 2, kHudLives = 3;
extern void (*gHudPopHook)(int32_t element, int32_t scale);
extern void (*gGemCardDebrisHook)();
// The group that gems dropped by killed enemies join (made at the level's first drop), and the
// drop: a plain gem jumping up from the point, collectable once it has shown itself.
extern GemGroup* gNmeGemGroup;
void DropEnemyGem(const Vec3* at);
// What puzzles ask of the gems: is a gem of a group with the id present.
bool GemGroupGemPresent(int16_t id);
// The cheat that shows plain gems red was switched: they take the look it asks for.
void RestartGemAnimations(bool on);
