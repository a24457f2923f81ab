// The render snapshot: what the game thread stages, in which order, within which bounds, and
// what the render copy keeps; the hand-over of values that drawing writes back.
#include <gtest/gtest.h>

#include <functional>

#include "core/jalloc.h"
#include "core/view.h"
#include "core/drawsync.h"
#include "core/snapshot.h"
#include "render/backdrops.h"
#include "support/log_capture.h"
#include "support/render_fixture.h"

namespace {

using Snapshot = RenderWorld;

// Storage for records the tests link into the world lists.
Actor gActors[320];
// The record arrays hold a few more entries than the snapshot has room for, so the bounds test can
// overfill each list: 210 sprites against a limit of 200, for example. They are shared by the
// tests of this file and keep their contents between them, so a test that reads fields back resets
// its record first.
Sprite gSpriteRecs[210];
Decal gDecalRecs[210];
ScreenBitmap gBitmapRecs[110];
TextItem gTextRecs[110];
Light gLightRecs[10];
Backdrop gBackdropRecs[40];
// A non-null marker, not a real model. The effects and projectiles below are picked by whether
// they have a model, so the tests need only the pointer; there is no object at this address to
// read.
ObjectModel* const kModel = reinterpret_cast<ObjectModel*>(0x1000);

// Each row fills one list past its limit, then checks that the count stops at the limit and that
// the log names the excess: 310 actors against 300 must report 10. A changed capacity needs a new
// row here, and possibly a larger record array above.
TEST_F(Snapshot, EveryCopyIsBoundedAndTheOverflowLoggedOnce) {
    struct Case {
        const char* name;
        std::function<void()> fill;
        const uint32_t* count;
        uint32_t capacity;
        const char* line;
    } cases[] = {
        {"actors", [] { for (int i = 0; i < 310; i++) Draw(&gActors[i]); }, &gStageSnapshot.actorCount, 300,
         "Snapshot holds only 300 actors: 10 more not drawn"},
        {"sprites", [] { for (int i = 0; i < 205; i++) LinkAtEnd(gSprites, &gSpriteRecs[i]); },
         &gStageSnapshot.spriteCount, 200, "Snapshot holds only 200 sprites: 5 more not drawn"},
        {"decals", [] { for (int i = 0; i < 201; i++) LinkAtEnd(gDecalList, &gDecalRecs[i]); },
         &gStageSnapshot.decalCount, 200, "Snapshot holds only 200 decals: 1 more not drawn"},
        {"bitmaps", [] { for (int i = 0; i < 104; i++) LinkAtEnd(gScreenBitmaps, &gBitmapRecs[i]); },
         &gStageSnapshot.bitmapCount, 100, "Snapshot holds only 100 screen bitmaps: 4 more not drawn"},
        {"texts", [] { for (int i = 0; i < 101; i++) LinkAtEnd(gTextList, &gTextRecs[i]); },
         &gStageSnapshot.textCount, 100, "Snapshot holds only 100 texts: 1 more not drawn"},
        {"lights", [] { for (int i = 0; i < 7; i++) LinkAtEnd(gLights, &gLightRecs[i]); },
         &gStageSnapshot.lightCount, 5, "Snapshot holds only 5 lights: 2 more not drawn"},
        {"backdrops", [] { for (int i = 0; i < 35; i++) LinkAtEnd(gBackdrops, &gBackdropRecs[i]); },
         &gStageSnapshot.backdropCount, 32, "Snapshot holds only 32 backdrops: 3 more not drawn"},
    };
    for (const Case& c : cases) {
        // Each row must overflow only its own list. Entries left from the row before would add to
        // the counts and log lines of this one.
        Reset();
        EmptyList(gBackdrops);
        LogCapture log;
        c.fill();
        PublishSnapshot();
        EXPECT_EQ(*c.count, c.capacity) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name << "\n" << log.Text();
        // Dropping the first report means that the search after the second publish can only find a
        // line written by that publish. The count is checked again because silence must not mean
        // that the limit was lifted.
        log.Clear();
        PublishSnapshot();  // the same overflow again is not repeated
        EXPECT_EQ(*c.count, c.capacity) << c.name;
        EXPECT_FALSE(log.Contains("Snapshot holds only")) << c.name;
    }
    // The last row leaves 35 static records linked, which would otherwise remain in the global
    // list for whatever test runs next.
    EmptyList(gBackdrops);
}

// The expected order has three groups, and each keeps its own order. The effects follow their
// index in the pool, not the order in which they were switched on: slot 3 is set up before slot 1
// yet comes after it. Slot 2 has no model, slot 5 is not in use and projectile b has no model, so
// six records remain.
TEST_F(Snapshot, ActorsAreTheDrawListThenEffectsThenProjectiles) {
    Actor& near = gActors[0];
    Actor& far = gActors[1];
    near.type = 7;
    far.type = 8;
    Draw(&near);
    Draw(&far);
    gEffectPool[3].inUse = 1;
    gEffectPool[3].actor.model = kModel;
    gEffectPool[1].inUse = 1;
    gEffectPool[1].actor.model = kModel;
    gEffectPool[2].inUse = 1;  // a sprite effect without a model is not an actor record
    gEffectPool[5].actor.model = kModel;  // not in use
    // The projectile list still points at these when the test body returns, so they must not live
    // on the stack. The memsets give a repeated run the same blank start.
    static Projectile a, b, c;
    memset(&a, 0, sizeof a);
    memset(&b, 0, sizeof b);
    memset(&c, 0, sizeof c);
    a.body.model = kModel;
    c.body.model = kModel;
    for (Projectile* p : {&a, &b, &c}) {
        // Appends at the tail of a ring whose head is gProjectileList. The old tail has to be read
        // and linked to p before the head's prev is overwritten, or the projectiles already in the
        // ring would be lost.
        p->next = &gProjectileList;
        p->prev = gProjectileList.prev;
        gProjectileList.prev->next = p;
        gProjectileList.prev = p;
    }
    PublishSnapshot();
    ASSERT_TRUE(TakeSnapshot());
    std::vector<Actor*> got;
    for (uint32_t i = 0; i < gRenderActorCount; i++) got.push_back(gRenderActors[i].actor);
    EXPECT_EQ(got, (std::vector<Actor*>{&near, &far, &gEffectPool[1].actor, &gEffectPool[3].actor, &a.body, &c.body}));
}

// Effects and projectiles reach the snapshot only behind a draw list that has something in it. The
// sprite still counts, which shows that an empty draw list holds back the actor records alone and
// not the whole snapshot.
TEST_F(Snapshot, AnEmptyDrawListCarriesNoActorsEvenWithLiveEffectsAndProjectiles) {
    gEffectPool[0].inUse = 1;
    gEffectPool[0].actor.model = kModel;
    static Projectile p;
    memset(&p, 0, sizeof p);
    p.body.model = kModel;
    // A ring of one: the head and p point at each other in both directions.
    p.next = p.prev = &gProjectileList;
    gProjectileList.next = gProjectileList.prev = &p;
    LinkAtEnd(gSprites, &gSpriteRecs[0]);
    PublishSnapshot();
    EXPECT_EQ(gStageSnapshot.actorCount, 0u);
    EXPECT_EQ(gStageSnapshot.spriteCount, 1u);
}

// The first text keeps its place and each later one goes in directly behind it. After a and b the
// queue is A, B; then c goes between them, giving A, C, B. The letters also come out in upper
// case, and a text with life 0 still gets its record.
TEST_F(Snapshot, TextsKeepTheQueueOrderWhereNewOnesFollowTheFirst) {
    std::vector<uint8_t> pool(64 * 1024);
    JallocInit(pool.data(), (uint32_t)pool.size());
    InitTextList();
    PrintText(10, 20, 1, 2, 3, 4, 1.0f, 1.0f, 1, "a", false, false);
    PrintText(10, 20, 1, 2, 3, 4, 1.0f, 1.0f, 1, "b", false, false);
    PrintText(10, 20, 1, 2, 3, 4, 1.0f, 1.0f, 0, "c", false, true);
    PublishSnapshot();
    ASSERT_TRUE(TakeSnapshot());
    ASSERT_EQ(gRenderTextCount, 3u);
    EXPECT_STREQ(gRenderTexts[0].text, "A");
    EXPECT_STREQ(gRenderTexts[1].text, "C");
    EXPECT_STREQ(gRenderTexts[2].text, "B");
    EXPECT_EQ(gRenderTexts[1].life, 0);
    // The heap was set up over the vector's memory, so it has to let go of it before the vector is
    // freed at the end of the test.
    JallocReset();
}

// A record must be buildable from an actor with none of its components. The first half checks the
// defaults for that, and the second attaches stats, shadow and collision spheres one after
// another.
TEST_F(Snapshot, ActorRecordCopiesComponentsAndTheShadowPoint) {
    Actor a{};
    a.type = 3;
    a.alpha = 55;
    a.position = {1, 2, 3};
    a.rotation = {0, 0, 0, 1};
    a.scale = {2, 2, 2};
    a.radius = 9;
    a.flags = 0x100;
    ActorRenderRecord r;
    BuildActorRenderRecord(&r, &a);
    EXPECT_EQ(r.stats.squashAmount, 0.0f);  // no stats: no squash
    EXPECT_EQ(r.actor, &a);
    EXPECT_EQ(r.alpha, 55);
    EXPECT_EQ(r.rotation[3], 1.0f);

    Act_Stats stats{};
    stats.squashAmount = 0.25f;
    stats.enemyIndex = -1;
    Act_Shad shad{};
    shad.drop = 4;
    ActCol col{};
    col.sphereCount = 2;
    col.spheres[1].centre = {7, 8, 9};
    a.stats = &stats;
    a.shad = &shad;
    a.col = &col;
    // The sphere number counts from 1, with 0 for none. Number 2 therefore picks spheres[1] and
    // gives x = 7, while 3 and 200 exceed the sphere count of 2 and fall back to the actor's own
    // position, x = 1.
    struct Case {
        uint8_t sphere;
        float x;
    } cases[] = {{0, 1}, {2, 7}, {3, 1}, {200, 1}};  // none, the second sphere, beyond the spheres
    for (const Case& c : cases) {
        shad.sphere = c.sphere;
        BuildActorRenderRecord(&r, &a);
        EXPECT_EQ(r.shadowPoint[0], c.x) << int(c.sphere);
        EXPECT_EQ(r.shadow.drop, 4.0f);
        EXPECT_EQ(r.stats.squashAmount, 0.25f);
        EXPECT_EQ(r.stats.enemyIndex, -1);
    }
    // Without collision data even a valid sphere number has nothing to index, so the shadow point
    // again falls back to the actor's position.
    a.col = nullptr;
    shad.sphere = 1;
    BuildActorRenderRecord(&r, &a);
    EXPECT_EQ(r.shadowPoint[0], 1.0f);
}

TEST_F(Snapshot, RecordsCarryTheirFields) {
    Sprite& s = gSpriteRecs[0];
    s = Sprite{};
    s.position[1] = 5;
    s.width = 32;
    s.alpha = 200;
    s.flags = kSpriteOnTop;
    s.offsetX = -8;
    LinkAtEnd(gSprites, &s);
    ScreenBitmap& b = gBitmapRecs[0];
    b = ScreenBitmap{};
    b.x = 160;
    b.frame = 3;
    b.scaleX = 2048;
    b.layer = 1;
    LinkAtEnd(gScreenBitmaps, &b);
    Light& l = gLightRecs[0];
    l = Light{};
    l.type = 2;
    l.colour[0] = 255;
    // The record names the two angles: angle[0] arrives as pitch and angle[1] as yaw. Different
    // values make a swap of the two show up.
    l.angle[0] = 0.5f;
    l.angle[1] = 1.5f;
    LinkAtEnd(gLights, &l);
    Decal& d = gDecalRecs[0];
    d = Decal{};
    d.normal[1] = 1;
    d.size = 3;
    d.alpha = 9;
    LinkAtEnd(gDecalList, &d);
    gScreenDepth = -700;
    PublishSnapshot();
    ASSERT_TRUE(TakeSnapshot());
    const RenderSnapshot& R = gRenderSnapshot;
    EXPECT_EQ(R.sprites[0].sprite, &s);
    EXPECT_EQ(R.sprites[0].position[1], 5);
    EXPECT_EQ(R.sprites[0].width, 32);
    EXPECT_EQ(R.sprites[0].alpha, 200);
    EXPECT_EQ(R.sprites[0].flags, kSpriteOnTop);
    EXPECT_EQ(R.sprites[0].offsetX, -8);
    EXPECT_EQ(R.bitmaps[0].x, 160);
    EXPECT_EQ(R.bitmaps[0].frame, 3);
    EXPECT_EQ(R.bitmaps[0].scaleX, 2048);
    EXPECT_EQ(R.bitmaps[0].layer, 1u);
    EXPECT_EQ(R.lights[0].type, 2);
    EXPECT_EQ(R.lights[0].colour[0], 255);
    EXPECT_EQ(R.lights[0].pitch, 0.5f);
    EXPECT_EQ(R.lights[0].yaw, 1.5f);
    EXPECT_EQ(R.decals[0].normal[1], 1);
    EXPECT_EQ(R.decals[0].size, 3);
    EXPECT_EQ(R.decals[0].alpha, 9);
    EXPECT_EQ(R.screenDepth, -700);
    // The screen depth is a plain global, so it is put back by hand for the tests that follow.
    gScreenDepth = -660;
}

TEST_F(Snapshot, TheRenderCopyKeepsItsTickWhileNoFrameIsDrawn) {
    LinkAtEnd(gTextList, &gTextRecs[0]);
    strcpy(gTextRecs[0].text, "FIRST");
    PublishSnapshot();
    ASSERT_TRUE(TakeSnapshot());
    const uint32_t serial = gRenderSnapshot.serial;
    strcpy(gTextRecs[0].text, "LATER");
    LinkAtEnd(gTextList, &gTextRecs[1]);
    // Publishing rewrites only the stage. The render copy moves on when TakeSnapshot is called, so
    // fifty ticks without a frame must leave its serial, count and text alone. FIRST survives the
    // change to the live record because the text itself was copied, not a pointer to it.
    for (int i = 0; i < 50; i++) PublishSnapshot();
    EXPECT_EQ(gRenderSnapshot.serial, serial);
    EXPECT_EQ(gRenderTextCount, 1u);
    EXPECT_STREQ(gRenderTexts[0].text, "FIRST");
    ASSERT_TRUE(TakeSnapshot());
    EXPECT_EQ(gRenderTextCount, 2u);
    EXPECT_STREQ(gRenderTexts[0].text, "LATER");
}

// A write-back passes through three steps: drawing queues it, PostRenderHandover releases the
// queue at the end of the frame, and ApplyRenderHandover stores it in the live objects. The checks
// between the calls show that neither applying too early nor posting alone changes the sphere.
TEST_F(Snapshot, DrawingsWriteBacksLandWhenTheGameAppliesThem) {
    LogCapture log;
    ColSphere sphere{};
    Actor platform{};
    Sprite sprite{};
    HandoverSpherePosition(&sphere, {1, 2, 3}, kSphereWorldPosition);
    HandoverPlatformNode(&platform, {4, 5, 6}, {0, 1, 0, 0});
    HandoverSprite(&sprite, 40, 41, 99);
    ApplyRenderHandover();  // not handed over yet: the frame has not ended
    EXPECT_EQ(sphere.centre.x, 0);
    PostRenderHandover();
    EXPECT_EQ(sphere.centre.x, 0);
    ApplyRenderHandover();
    EXPECT_EQ(sphere.centre.z, 3);
    EXPECT_EQ(sphere.flags, kSphereWorldPosition);
    EXPECT_EQ(platform.position.y, 5);
    EXPECT_EQ(platform.rotation.y, 1);
    EXPECT_EQ(sprite.width, 40);
    EXPECT_EQ(sprite.height, 41);
    EXPECT_EQ(sprite.alpha, 99);

    // A full hand-over drops the rest and says so.
    static ColSphere many[kHandoverSpheres + 3];
    for (ColSphere& s : many) HandoverSpherePosition(&s, {9, 9, 9}, 0);
    // One more value after an array that already exceeds the room by three makes the four lost
    // values in the log. This sphere is among them, so it keeps x = 1 from the first round.
    HandoverSpherePosition(&sphere, {7, 7, 7}, 0);
    PostRenderHandover();
    ApplyRenderHandover();
    EXPECT_EQ(many[kHandoverSpheres - 1].centre.x, 9);
    EXPECT_EQ(many[kHandoverSpheres].centre.x, 0);
    EXPECT_EQ(sphere.centre.x, 1);
    EXPECT_TRUE(log.Contains("Render hand-over full: 4 values from drawing were lost"));

    // Stopping drawing drops what waits: the world it was written for may be rebuilt.
    HandoverSpherePosition(&sphere, {8, 8, 8}, 0);
    PostRenderHandover();
    // The value has already been posted here, so stopping must clear what was released to the game
    // as well as what is still being collected. The sphere stays at x = 1 instead of taking 8.
    StopDrawing("test");
    ApplyRenderHandover();
    EXPECT_EQ(sphere.centre.x, 1);
}

}  // namespace
