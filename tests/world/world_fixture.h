// Small native models, a scratch pool and a stand-in bank slot for the actor and animation tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/jalloc.h"
#include "core/namehash.h"
#include "world/actorlist.h"
#include "render/sprites.h"
#include "support/log_capture.h"
#include "world/banks.h"
#include "core/model.h"

// A texture record as a bank holds it: only the width and height words matter here.
struct FakeTexture {
    uint8_t bytes[36] = {};
    FakeTexture(uint16_t w, uint16_t h) {
        memcpy(bytes + 12, &w, 2);
        memcpy(bytes + 14, &h, 2);
    }
    TextureRecord* record() { return reinterpret_cast<TextureRecord*>(bytes); }
};

// Owns every record of the models it builds; the addresses stay put.
struct ModelKit {
    std::deque<ModelNode> nodes;
    std::deque<Mesh> meshes;
    std::deque<ObjectModel> models;
    std::deque<AnimState> anims;
    std::deque<std::vector<AnimRange>> ranges;
    std::deque<std::vector<ModelSprite>> sprites;
    std::deque<std::vector<Keyframe>> tracks;

    ModelNode* Node(const char* name, uint16_t drawFlags = 0, uint8_t alpha = 255) {
        meshes.push_back({});
        nodes.push_back({});
        ModelNode* n = &nodes.back();
        n->hash = NameHash(name);
        strncpy(n->name, name, 7);
        n->alpha = alpha;
        n->drawFlags = drawFlags;
        n->mesh = &meshes.back();
        return n;
    }
    Keyframe* Track(std::vector<Keyframe> keys) {
        tracks.push_back(std::move(keys));
        return tracks.back().data();
    }
    void AttachSprites(ModelNode* n, std::vector<ModelSprite> list) {
        sprites.push_back(std::move(list));
        n->sprites = sprites.back().data();
        n->spriteCount = (int32_t)sprites.back().size();
    }
    // A model of one root node whose default animation state has these animations.
    ObjectModel* Model(const char* file, ModelNode* root, std::vector<AnimRange> anims_ = {}) {
        ranges.push_back(std::move(anims_));
        anims.push_back({});
        AnimState* a = &anims.back();
        a->animCount = (int16_t)ranges.back().size();
        a->ranges = ranges.back().empty() ? nullptr : ranges.back().data();
        a->speed = 9.0f;  // a default state is never playing; its speed must not leak
        models.push_back({NameHash(file), root, a});
        return &models.back();
    }
};

// The models stand in bank slot 0 for FindObject; the slot is emptied afterwards.
struct FakeBank {
    std::vector<BankEntry> table;
    uint8_t marker = 0;
    void Add(ObjectModel* m) { table.push_back({m->hash, m}); }
    void Install() {
        gObjectBanks[0] = {};
        gObjectBanks[0].module = reinterpret_cast<PeModule*>(&marker);
        gObjectBanks[0].objectCount = (int32_t)table.size();
        gObjectBanks[0].table = table.data();
    }
    ~FakeBank() { gObjectBanks[0] = {}; }
};

// A fresh pool, empty lists and sprite list for every test, with the log captured.
class WorldTest : public ::testing::Test {
protected:
    std::vector<uint8_t> pool = std::vector<uint8_t>(4u << 20);
    LogCapture log;
    ModelKit kit;
    void SetUp() override {
        JallocInit(pool.data(), (uint32_t)pool.size());
        ResetActorLists();
        InitSpriteList();
    }
    // The pool tag of the block at an address, or "" when it is not a pool block.
    static std::string TagOf(const void* p) {
        for (const JallocBlock& b : gJallocBlocks.blocks)
            if (b.status && b.address == p) return std::string(b.tag, strnlen(b.tag, kJallocTagLen));
        return "";
    }
};
