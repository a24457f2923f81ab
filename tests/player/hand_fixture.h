// The hand and the ball as the level start leaves them, standing on a floor, with a pad to
// press and the tick's hand steps to run, for the hand's state machine tests.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "core/jalloc.h"
#include "core/pads.h"
#include "render/lights.h"
#include "render/sprites.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/physics_fixture.h"

// Builds one known starting state for each hand test and undoes it afterwards. SetUp extends the
// PhysicsWorld setup, resets the globals the hand reads, points gHand and gBall at members of this
// object, then calls InitHand and Stand. A test picks a state with State or InAir, feeds input
// through PadTick and calls the hand function it is about. Since the global actors point into the
// fixture, TearDown has to replace them before the object goes.
struct HandWorld : PhysicsWorld {
    ActBeh handBeh{};
    ActCol handCol{}, ballCol{};
    Act_Stats handStats{}, ballStats{};
    Act_Shad handShad{}, ballShad{};
    AnimState handAnim{};
    std::vector<AnimRange> ranges;
    std::vector<uint8_t> handPool = std::vector<uint8_t>(1u << 20);

    void SetUp() override {
        PhysicsWorld::SetUp();
        JallocInit(handPool.data(), (uint32_t)handPool.size());
        InitSpriteList();
        for (Sprite*& b : gPlayerBlock.bubble) b = nullptr;
        gGameState = GS_PLAY;
        gLevel = 9;
        gControlMode = 1;
        gActivePad = 0;
        gCheatMask = 0;
        gPlayerControlLock = 0;
        gHandTransitionsFrozen = 0;
        gHandStateHold = 0;
        gPadInput[0] = {};
        gPads[0] = Pad{};
        InitPads();
        gPlayerStats = PlayerStats{};
        gPlayerStats.lives = 3;
        gPlayerStats.energy = 3;
        // Animation a covers frames a*10 to a*10+9, so animation 49 starts at frame 490. A test
        // that calls SetUp again appends another 81 entries; the pointer is therefore taken after
        // the loop, as the vector may have moved.
        for (int a = 0; a < 81; a++) ranges.push_back({(int16_t)(a * 10), (int16_t)(a * 10 + 9), 0.6667f});
        gHand = Actor{};
        gHand.beh = &handBeh;
        gHand.col = &handCol;
        gHand.stats = &handStats;
        gHand.shad = &handShad;
        gHand.anim = &handAnim;
        handAnim.animCount = 81;
        handAnim.ranges = ranges.data();
        handAnim.current = -1;
        for (uint16_t& q : handAnim.queued) q = 0xFFFF;
        handCol.sphereCount = 1;
        handCol.spheres[0].flags = kSphereCentred;
        gHand.scale = {0.05f, 0.05f, 0.05f};
        gHand.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        gBall = Actor{};
        gBall.beh = &gActBehTable[0];
        gBall.col = &ballCol;
        gBall.stats = &ballStats;
        gBall.shad = &ballShad;
        ballCol.sphereCount = 1;
        ballCol.spheres[0].radius = ballCol.spheres[0].targetRadius = 9.0f;
        gBall.position = gBall.prevPosition = {500.0f, 9.0f, 500.0f};
        InitHand(1);
        // Runs after InitHand, so that the position, speed and contact set here are what the test
        // starts from.
        Stand();
    }
    void TearDown() override {
        for (Sprite*& b : gPlayerBlock.bubble) b = nullptr;
        InitSpriteList();
        InitLights();  // a cast's lights lived in the fixture's pool
        gHand = Actor{};
        gBall = Actor{};
        gCheatMask = 0;
        gLevel = 0;
        gPaused = 0;
        gPlayerControlLock = 0;
        gHandTransitionsFrozen = 0;
        gHandStateHold = 0;
        gRequestStateHook = nullptr;
        PhysicsWorld::TearDown();
    }

    // Standing still on the ground at the origin.
    void Stand() {
        // Equal positions mean no displacement since the last tick, which the idle condition asks
        // for.
        gHand.position = gHand.prevPosition = {0.0f, 13.0f, 0.0f};
        gHand.velocity = gHand.prevVelocity = {0.0f, 0.0f, 0.0f};
        handCol.onGround = 1;
        handCol.contactFlags = kContactFace;
    }
    void InAir() {
        handCol.onGround = 0;
        handCol.contactFlags = 0;
    }
    void State(int16_t s, int16_t prev = 0) {
        // Written straight into the stats, so none of the effects of SetHandState happen.
        handStats.handState = s;
        handStats.prevHandState = prev;
    }
    // One pad reading: the buttons held and the stick's raw deflection.
    void PadTick(uint16_t buttons, int8_t sx = 0, int8_t sy = 0) {
        gPadInput[0] = {buttons, sx, sy};
        ReadPad(0);
    }
};
