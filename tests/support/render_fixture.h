// A clean drawing state for tests of the render frame, the snapshot and the handshake: empty
// world lists, empty snapshots, the flags as at load with drawing on, and the real world pass.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "loop/gameloop.h"
#include "loop/publish.h"
#include "loop/render_thread.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/snapshot.h"
#include "enemies/projectiles.h"
#include "frontend/states.h"
#include "world/actorlist.h"
#include "player/camera.h"
#include "player/decals.h"
#include "player/hand.h"
#include "render/bitmaps.h"
#include "render/lights.h"
#include "render/sprites.h"
#include "render/text.h"
#include "world/effects.h"
#include "level/level.h"
#include "core/view.h"

template <typename L>
void EmptyList(L& list) {
    list.head.next = list.head.prev = &list.head;
    list.count = 0;
}

template <typename L, typename T>
void LinkAtEnd(L& list, T* item) {
    T* head = &list.head;
    item->next = head;
    item->prev = head->prev;
    head->prev->next = item;
    head->prev = item;
    list.count++;
}

struct RenderWorld : testing::Test {
    void SetUp() override { Reset(); }
    void TearDown() override {
        ShutdownRenderThread();
        Reset();
    }
    static void Reset() {
        ShutdownRenderThread();
        ResetSnapshots();
        gWorldPassHook = nullptr;
        ResetActorLists();
        InitSpriteList();
        InitTextList();
        EmptyList(gScreenBitmaps);
        EmptyList(gDecalList);
        EmptyList(gLights);
        gProjectileList.next = gProjectileList.prev = &gProjectileList;
        gProjectileCount = 0;
        for (Effect& e : gEffectPool) memset(&e, 0, sizeof e);
        memset(&gHand, 0, sizeof gHand);
        memset(&gBall, 0, sizeof gBall);
        memset(&gCameraEye, 0, sizeof gCameraEye);
        memset(&gCameraBlock, 0, sizeof gCameraBlock);
        memset(&gCameraEyeProbe, 0, sizeof gCameraEyeProbe);
        memset(&gCameraTargetProbe, 0, sizeof gCameraTargetProbe);
        gTickDrawn = 1;
        gDrawRequest = 0;
        gDrawingEnabled = 1;
        gDrawAck = 0;
        gVideoPlaying = 0;
        gFlipOnly = 0;
        gPauseMenuOpen = 0;
        gFlipEnabled = 1;
        gFramesDrawn = 0;
        gRenderRate = 20;
        gGameState = 4;
        gLevel = 1;
        gRenderMode = 0;
        gQuit = 0;
        gFrameCount = 0;
    }
    // Links an actor at the end of the draw list, or of the active list.
    static void Draw(Actor* a) { LinkAtEnd(gDrawSortList, &a->drawLink); }
    static void Activate(Actor* a) { LinkAtEnd(gActorList, &a->activeLink); }
};
