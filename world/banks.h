// Object banks: bank modules loaded by id into five slots, models found by the hash of their
// file name, nodes by the hash of their name.
#pragma once
#include <cstdint>

#include "core/model.h"

struct PeModule;
struct BankArena;

constexpr int kObjectBankSlots = 5;
constexpr uint32_t kBankIds = 72;

// One table entry of a loaded bank.
struct BankEntry {
    uint32_t hash;
    ObjectModel* model;
};

struct ObjectBankSlot {
    PeModule* module;  // null: the slot is free
    int32_t objectCount;
    BankEntry* table;
    BankArena* arena;  // the native records of the bank's models
};

extern ObjectBankSlot gObjectBanks[kObjectBankSlots];
extern char gObjectBankName[64];  // display name of the bank being loaded

// File name and display name of a bank id; null file name: the id has no module.
const char* BankFileName(uint32_t id);
const char* BankDisplayName(uint32_t id);

// Services of other parts of the game the bank code calls; null ones are skipped (texture
// lookups then find nothing).
struct BankServices {
    void (*loadTextureBank)(int bank);
    TextureRecord* (*findTexture)(uint32_t hash, uint8_t warn);
    uint32_t (*textureHandle)(const TextureRecord* texture);
    void (*createFadeObjects)();
};
extern BankServices gBankServices;
// Points the services at the texture banks (start-up; tests may put their own in place).
void InitBankServices();

extern uint8_t gLowDetailHand;  // the hand is drawn with its lowest-detail model
extern uint8_t gSpriteBall;     // the ball is drawn as a sprite

void LoadObjectBank(uint32_t id);
// Loads "<install>data\objects\<file>.O" as bank id into a free slot (LoadObjectBank's work
// after the id is known); also used by tests with their own files.
bool LoadObjectBankFile(const char* gamePath, const char* displayName);
// Releases every slot: the meshes' run-time buffers, then the module and its native records.
void FreeObjectBanks();

void FindObject(ObjectModel** out, uint32_t hash, const char* name, uint8_t fatal);
ModelNode* FindModelNode(ModelNode* node, uint32_t hash);
void FixModelTextures(ModelNode* node);
void LoadModelTextures(ModelNode* node);
// Frees the level loader's copies of the corner texture coordinates in a node tree.
void FreeModelMeshBuffers(ModelNode* node);
