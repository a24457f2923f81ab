// A boss level for the bosses' scripts and behaviours: the script level with the first enemies
// of the array made by hand, each with its collision, animation, motion and stats parts.
#pragma once
#include "core/components.h"
#include "core/model.h"
#include "enemies/enemies.h"
#include "enemies/script_fixture.h"
#include "player/ball.h"
#include "world/actors.h"
#include "world/ambient.h"

struct BossLevel : ScriptLevel {
    static constexpr int kBosses = 3;
    AnimRange ranges[kBosses][16]{};
    AnimState anims[kBosses]{};
    ActBeh behs[kBosses]{};
    ActCol ballCol{};

    // Enemies 0 .. types.size() - 1 of those types, standing at the origin on the ground.
    void MakeEnemies(std::initializer_list<int16_t> types) {
        gNmeCount = 0;
        for (int16_t type : types) {
            const int i = gNmeCount++;
            NmeRecord& e = gNmeArray[i];
            e = NmeRecord{};
            e.actor.type = type;
            e.actor.lifeState = 1;
            ActorAddComponents(&e.actor, kCompCol | kCompStats);
            e.actor.stats->enemyIndex = (int8_t)i;
            e.actor.col->sphereCount = 4;
            e.actor.col->onGround = 1;
            for (AnimRange& r : ranges[i]) r = {0, 400, 1.0f};
            anims[i] = AnimState{};
            anims[i].animCount = 16;
            anims[i].ranges = ranges[i];
            anims[i].current = 15;
            anims[i].speed = 1.0f;
            for (uint16_t& q : anims[i].queued) q = 0xFFFF;
            e.actor.anim = &anims[i];
            behs[i] = ActBeh{};
            behs[i].maxTurn = 0.1f;
            behs[i].runSpeed = 5.0f;
            behs[i].turnMode[1] = 1;
            e.actor.beh = &behs[i];
        }
    }
    void SetUp() override {
        ScriptLevel::SetUp();
        InitAmbientSounds();  // the arenas add their hum to the level's emitters
        gBall.col = &ballCol;
        gBall.position = gBall.velocity = {};
        gFrameCount = 1;
    }
    void TearDown() override {
        for (int i = 0; i < gNmeCount; i++) gNmeArray[i].actor.anim = nullptr, gNmeArray[i].actor.beh = nullptr;
        gNmeCount = 0;
        gBall.col = nullptr;
        InitAmbientSounds();
        ScriptLevel::TearDown();
    }
};
