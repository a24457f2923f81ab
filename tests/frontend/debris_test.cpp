// Tests of the screen debris: the 40-record pool and its forced reuse, the kind check, a
// sparkle's life, rings, and raindrops leaving the screen.
#include "frontend/debris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/maths.h"
#include "core/view.h"
#include "frontend/states.h"
#include "player/camera.h"
#include "support/log_capture.h"

namespace {

// Pool and bitmap list are reset together because each live record's bitmap is linked into that
// list. The reseeded random numbers and the camera at rest keep a test independent of the one
// before it.
struct Debris : testing::Test {
    void SetUp() override {
        InitScreenBitmapList();
        InitScreenDebris();
        SeedRandom();
        gCameraEye.velocity = {0.0f, 0.0f, 0.0f};
        gCameraYaw = gCameraPrevYaw = 0.0f;
    }
    void TearDown() override {
        InitScreenBitmapList();
        InitScreenDebris();
    }
    int Live() const {
        int n = 0;
        for (const ScreenParticle& d : gScreenDebris) n += d.inUse != 0;
        return n;
    }
};

TEST_F(Debris, AFullPoolRefusesOrReusesTheKindsRecord) {
    for (int i = 0; i < kScreenDebris; i++) ASSERT_NE(AddScreenDebris(10, 10, 0, 0, kDebrisSparkle, false), nullptr);
    EXPECT_EQ(gScreenBitmaps.count, (uint32_t)kScreenDebris);
    // Without force a full pool gives nullptr. With force the kind decides which record is taken
    // over, whatever was in it. The pool stays full throughout, so the cases don't disturb each
    // other.
    const struct {
        int16_t kind;
        bool force;
        int record;  // -1 none
    } cases[] = {
        {kDebrisSparkle, false, -1},
        {kDebrisLivesIcon, true, 1},
        {kDebrisYes, true, 4},
        {kDebrisDriftingSparkle, true, 6},
    };
    for (const auto& c : cases) {
        ScreenParticle* d = AddScreenDebris(50, 60, 1.0f, 2.0f, c.kind, c.force);
        if (c.record < 0) {
            EXPECT_EQ(d, nullptr);
            continue;
        }
        ASSERT_EQ(d, &gScreenDebris[c.record]) << c.kind;
        EXPECT_EQ(d->bitmap.x, 50.0f);
        EXPECT_EQ(d->life, c.kind == kDebrisYes ? 2 : c.kind == kDebrisLivesIcon ? 60 : 20);
    }
    // Reused records stay listed once.
    EXPECT_EQ(gScreenBitmaps.count, (uint32_t)kScreenDebris);
}

// The pool is filled first because a forced add then has to overwrite a live record, so a bad kind
// must be turned away before that choice is made.
TEST_F(Debris, AKindOutsideTheTableIsReportedBeforeAnyRecordIsTouched) {
    LogCapture log;
    for (int i = 0; i < kScreenDebris; i++) AddScreenDebris(10, 10, 0, 0, kDebrisRaindrop, false);
    // This is a copy, not a reference, so a change to the live record would show.
    const ScreenParticle before = gScreenDebris[7];
    for (int16_t kind : {7, 99, -1}) {
        EXPECT_EQ(AddScreenDebris(0, 0, 0, 0, kind, true), nullptr);
        EXPECT_EQ(AddScreenDebris(0, 0, 0, 0, kind, false), nullptr);
    }
    EXPECT_EQ(gScreenDebris[7].bitmap.texture, before.bitmap.texture);
    EXPECT_EQ(gScreenDebris[7].life, before.life);
    EXPECT_NE(log.Text().find("SCREEN DEBRIS"), std::string::npos);
}

// The tick counter runs on through both loops: 15 updates at full alpha, 4 fading, and a 20th that
// frees the record, matching the sparkle's life of 20.
TEST_F(Debris, ASparkleHoldsFadesByHalvesAndGoesAfterTwentyTicks) {
    ScreenParticle* d = AddScreenDebris(100, 100, 0, 0, kDebrisSparkle, false);
    ASSERT_NE(d, nullptr);
    int tick = 0;
    for (; tick < 15; tick++) {
        UpdateScreenDebrisOne(d);
        EXPECT_EQ(d->alpha, 255) << tick;
    }
    int16_t last = d->alpha;
    for (; tick < 19; tick++) {
        UpdateScreenDebrisOne(d);
        EXPECT_LE(d->alpha, last);
        // Only on ticks whose life is odd, by half the distance.
        if (d->alpha != last) {
            // The integer half is taken off, so the larger part stays: 255 - 127 = 128, and a
            // further step would give 64.
            EXPECT_EQ(d->alpha, last - last / 2);
        }
        last = d->alpha;
    }
    EXPECT_LT(d->alpha, 255);
    EXPECT_TRUE(d->inUse);
    UpdateScreenDebrisOne(d);
    EXPECT_FALSE(d->inUse);
    // Dying also unlinks the bitmap, so the drawn list and the pool agree again.
    EXPECT_EQ(d->bitmap.next, nullptr);
    EXPECT_EQ(gScreenBitmaps.count, 0u);
    // It grew toward 8192 by at most 100 a tick.
    EXPECT_EQ(d->scale, 1024 + 20 * 100);
}

TEST_F(Debris, ARingFliesOutSixtyDegreesApart) {
    // The start angle is random, so several rings are tried. Both resets are needed in each trial
    // so that the new ring fills records 0 to 5.
    for (int trial = 0; trial < 6; trial++) {
        InitScreenDebris();
        InitScreenBitmapList();
        AddScreenDebrisRing(160, 120, 6, kDebrisDriftingSparkle);
        ASSERT_EQ(Live(), 6);
        // With vx as the first argument the angle is measured from the y axis, which is why the
        // expected direction below has its sine in x and its cosine in y.
        const float first = atan2f(gScreenDebris[0].vx, gScreenDebris[0].vy);
        float start = first < -0.001f ? first + 6.2831853f : first;
        // One of six start angles, k / 3 rad.
        EXPECT_NEAR(start * 3.0f, roundf(start * 3.0f), 1e-3f);
        EXPECT_LE(roundf(start * 3.0f), 5.0f);
        for (int i = 0; i < 6; i++) {
            EXPECT_NEAR(hypotf(gScreenDebris[i].vx, gScreenDebris[i].vy), 3.0f, 1e-4f);
            // Passing the expected angle through atan2f brings it into the same range of -pi to
            // pi: from a start of 0, i = 4 gives 4.187, which becomes -2.097. The turn is 6.28,
            // not 2 pi; by i = 5 the difference would be about 0.0027, more than the tolerance.
            EXPECT_NEAR(atan2f(gScreenDebris[i].vx, gScreenDebris[i].vy),
                        atan2f(sinf(start + i * 6.28f / 6), cosf(start + i * 6.28f / 6)), 1e-3f);
        }
    }
    // A ring of plain sparkles flies upward more.
    InitScreenDebris();
    InitScreenBitmapList();
    AddScreenDebrisRing(160, 120, 1, kDebrisSparkle);
    // Taking the extra 1.2 off vy leaves the same speed of 3 as in the other rings.
    EXPECT_NEAR(hypotf(gScreenDebris[0].vx, gScreenDebris[0].vy - 1.2f), 3.0f, 1e-4f);
}

TEST_F(Debris, TheSignsNeverDie) {
    ScreenParticle* d = AddScreenDebris(220, 100, 0, 0, kDebrisNo, false);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->bitmap.scaleX, 512);
    for (int i = 0; i < 50; i++) UpdateScreenDebrisOne(d);
    EXPECT_TRUE(d->inUse);
    // Fifty updates left the sign alive, and with this flag cleared two are enough to end it, so
    // the flag alone was keeping it.
    d->flags &= (uint8_t)~kDebrisImmortal;
    UpdateScreenDebrisOne(d);
    UpdateScreenDebrisOne(d);
    EXPECT_FALSE(d->inUse);
}

}  // namespace
