// The intro and outro levels' own sequences, timed by the main actor's animation and the tick
// counter, and the game-complete screen that follows the outro. Game thread.
#include "frontend/sequences.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/vecops.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "enemies/projectiles.h"
#include "frontend/debris.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "frontend/video.h"
#include "level/level.h"
#include "level/levelfile.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "render/text.h"
#include "world/actorlist.h"
#include "world/anim.h"
#include "world/effects.h"

// Plays the scripted scenes of the intro and outro levels and the closing results screen, one step
// per call. IntroSequence resets its state in the first ticks, steps the captions, then fires
// shots, flashes and light changes. Some of these are tied to gFrameCount and others to the main
// actor's animation frame, two separate clocks. OutroSequence runs its scene until the animation
// ends or gOutroReached is set, then fades in the end picture and hands over to GameCompleteScreen
// through gEndingDone. Long-lived shots are kept in globals, which a forget hook clears when a
// projectile goes on its own.
const Caption gIntroCaptions[] = {{88, 30}, {268, 30}, {473, 30}, {756, 30}, {873, 30}, {1018, 30}, {1139, 30}, {0, 0}};
// Ticks left for the caption on screen, including ten of fading; 0 means the next one may start.
int16_t gCaptionTime = 0;
TextItem* gCaptionText = nullptr;
// Index into both gIntroCaptions and kCaptionTexts, so the two tables must keep the same order.
// The {0, 0} entry stops it at 7, before the texts run out.
int32_t gCaptionNext = 0;
// 0 while the outro scene plays. Either ending sets it to 1, and the same call raises it to 2; it
// then counts up to 9, where the picture is opaque, and returns to 0.
int32_t gEndPicture = 0;
uint8_t gEndingDone = 0;
int16_t gSequenceCounter = 0;
// Filled in firing order. gIntroShotCount does not drop when the hook empties an entry, so a slot
// is not reused until the reset.
Projectile* gIntroShots[kIntroShots] = {};
int32_t gIntroShotCount = 0;
Projectile* gOutroFireball = nullptr;
// The point on the straight path that the fireball circles. It is kept apart from the ball's
// position so that the sideways offset does not add up from tick to tick.
Vec3 gOutroFireballBase = {0.0f, 0.0f, 0.0f};

namespace {

const char* const kCaptionTexts[7][kLanguages] = {
    {"THE CASTLE", "LE MANOIR", "DAS SCHLOSS", "IL CASTELLO", "HET KASTEEL", "EL CASTILLO", "BORGEN"},
    {"THE WIZARD", "LE MAGICIEN", "DER ZAUBERER", "IL MAGO", "DE TOVENAAR", "EL MAGO", "TROLLKARLEN"},
    {"THE ACCIDENT", "L'ACCIDENT", "DER UNFALL", "L'INCIDENTE", "HET ONGELUK", "EL ACCIDENTE", "OLYCKAN"},
    {"THE CRYSTALS", "LES CRISTAUX", "DIE KRISTALLE", "I CRISTALLI", "DE KRISTALLEN", "LOS CRISTALES", "KRYSTALLERNA"},
    {"THE TRANSFORMATION", "LA TRANSFORMATION", "DIE VERWANDLUNG", "LA TRASFORMAZIONE", "DE TRANSFORMATIE",
     "LA TRANSFORMACI\xD3N", "F\xD6RVANDLINGEN"},
    {"BRISKO", "BRISKO", "BRISKO", "BRISKO", "BRISKO", "BRISKO", "BRISKO"},
    {"VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL"},
};

// An out-of-range gLanguage falls back to column 0, English, so the text tables are not read past
// their ends.
int Lang() { return gLanguage >= 0 && gLanguage < kLanguages ? gLanguage : 0; }

// Without a main actor or animation the frame is 0, which starts no caption, since each has a
// start frame above 0.
float MainFrame() {
    const Actor* main = FirstActiveActor();
    return main && main->anim ? main->anim->frame : 0.0f;
}

void StepCaptions() {
    if (gCaptionTime > 0) {
        // In the last ten ticks alpha drops by 25 a tick, 250 in all, and stops at 0 instead of
        // wrapping round in its byte.
        if (gCaptionTime <= 10 && gCaptionText) gCaptionText->a = (uint8_t)(gCaptionText->a > 25 ? gCaptionText->a - 25 : 0);
        if (--gCaptionTime == 0 && gCaptionText) {
            FreeText(gCaptionText);
            gCaptionText = nullptr;
        }
        return;
    }
    // A caption reached while another showed waits for it: they never overlap.
    const Caption& c = gIntroCaptions[gCaptionNext];
    // Tests for reached rather than passed, so a caption held back by the one before still
    // appears, only later.
    if (c.frame == 0 || MainFrame() < (float)c.frame) return;
    SetFade(255, 255, 255, 280);
    gCaptionText = PrintText(160, 200, -1, -1, -1, -1, 0.8f, 0.8f, 0, kCaptionTexts[gCaptionNext][Lang()], true, false);
    // A duration of 30 gives 40 ticks: 30 at full alpha and 10 fading.
    gCaptionTime = (int16_t)(c.duration + 10);
    gCaptionNext++;
}

// Multiplies the current values, so repeated calls compound. The light list is a ring that ends
// back at its head; the null test covers a list not yet set up.
void ScaleLights(float f) {
    for (float& a : gAmbientRGB) a *= f;
    for (Light* l = gLights.head.next; l && l != &gLights.head; l = l->next)
        for (float& c : l->colour) c *= f;
}


// The level's node points: the spheres its probe records bound to nodes of the main actor,
// which drawing moves to the nodes' world positions. False for a point the level lacks.
bool NodePoint(int k, Vec3* at) {
    // On false the output is left unwritten, so callers must test the result before using the
    // point.
    if (!gCamColSpheres || k < 0 || k >= gCamColSphereCount) return false;
    *at = gCamColSpheres[k].centre;
    return true;
}

// Spread(9) is Random(19) - 9. The cast to signed comes before the subtraction, so a draw below
// half gives a negative offset.
float Spread(int half) { return (float)((int32_t)Random((uint32_t)(2 * half + 1)) - half); }

// A negative size would become a huge one when stored as unsigned, so it is held at 0.
int16_t SizeOf(int32_t v) { return (int16_t)(v < 0 ? 0 : v); }

// A sprite shot's trail sprite sizes: its start and end size.
void ShotSizes(Projectile* p, int k, int32_t start, int32_t end) {
    p->trail[k].anim.sizeStart = (uint16_t)SizeOf(start);
    p->trail[k].anim.sizeEnd = (uint16_t)SizeOf(end);
}

void ShotColour(Projectile* p, uint8_t r, uint8_t g, uint8_t b) {
    p->trail[0].r = r;
    p->trail[0].g = g;
    p->trail[0].b = b;
}

// The shot comes back unlinked, so callers can set its sizes and colours before LinkProjectile.
// Setting prevPosition to the same point leaves it no movement from a stale place. Null when no
// projectile is to be had.
Projectile* StartShot(int16_t type, const Vec3& at, const Vec3& velocity) {
    Projectile* p = NewProjectile(type);
    if (!p) return nullptr;
    p->body.position = p->body.prevPosition = at;
    p->body.velocity = velocity;
    MoveProjectile(p, nullptr, 0);
    return p;
}

// A shot the sequences keep is forgotten when it goes on its own.
void ForgetSequenceShot(const Projectile* p) {
    for (Projectile*& shot : gIntroShots)
        if (shot == p) shot = nullptr;
    if (gOutroFireball == p) gOutroFireball = nullptr;
}

// The initialiser runs at program start, which registers the hook once without any call from the
// sequences.
[[maybe_unused]] const bool gSequenceShotHookInstalled = [] {
    AddProjectileForgetHook(ForgetSequenceShot);
    return true;
}();

// The glitter on the castle's towers: one spark by each of the node points from first to last.
void NodeSparks(int first, int last, bool small) {
    for (int k = first; k <= last; k++) {
        Vec3 at;
        if (!NodePoint(k, &at)) continue;
        const Vec3 p = {at.x + Spread(9), at.y + Spread(9), at.z + Spread(9)};
        Effect* e = EffectSpawn(10, &p, nullptr, nullptr, nullptr);
        if (e && small) {
            // Equal start and end sizes keep the small spark from growing or shrinking.
            e->sprite.anim.sizeStart = e->sprite.anim.sizeEnd = 8;
            e->sprite.width = e->sprite.height = 8;
        }
    }
}

void IntroShots(uint32_t t, const Actor* main) {
    Vec3 np;
    // Slides the first bolt into node 2 along a diagonal: at t = 860 along is 60, about 42 units
    // off in x and y, and at 875 it is 0. The upper bound also keeps the unsigned 875 - t from
    // wrapping.
    if (t >= 860 && t <= 875 && gIntroShots[0] && NodePoint(2, &np)) {
        const float along = 4.0f * (float)(875 - t);
        gIntroShots[0]->body.position = {np.x + 0.707f * along, np.y - 0.707f * along, np.z};
    }
    if (t == 876) {
        for (Projectile*& shot : gIntroShots)
            if (shot) FreeProjectile(shot);
        for (Projectile*& shot : gIntroShots) shot = nullptr;
        gIntroShotCount = 0;
    }
    // The fountain that grows.
    if (t >= 338 && t <= 420 && t % 2 == 0) {
        const float a = Spread(12), b = Spread(12);
        const Vec3 v = {0.0f, (float)(Random(4) + 4), 0.0f};
        if (Projectile* p = StartShot(17, {-25.0f + a, -40.0f, b}, v)) {
            // Both sizes rise with t: before the random part, the start size goes from 12 at t =
            // 338 to 135 at 420, and the end size from 72 to 195.
            const int32_t size0 = (3 * (int32_t)t + (int32_t)Random(56) - 990) / 2;
            const int32_t size1 = (3 * (int32_t)t + (int32_t)Random(56) - 870) / 2;
            ShotSizes(p, 0, size0, size1);
            const uint8_t r = (uint8_t)(130 + Random(40)), bl = (uint8_t)(20 + Random(40));
            ShotColour(p, r, 255, bl);
            LinkProjectile(p);
        }
    }
    if ((t == 640 || t == 644) && NodePoint(1, &np)) EffectSmokeRingScaled(&np, t == 640 ? 5 : 3, 0.0f, 1.0f);
    // The burst.
    if (t == 445) {
        SetFade(255, 128, 0, 200);
        for (int i = 0; i < 12; i++) {
            Vec3 vel;
            vel.x = (float)((int32_t)Random(10) - 5);
            vel.y = (float)(Random(4) + 7);
            vel.z = (float)((int32_t)Random(10) - 5);
            Projectile* p = StartShot(4, {-25.0f, -40.0f, 0.0f}, vel);
            if (!p) continue;
            const int32_t start = ((int32_t)Random(256) + 53) / 3, end = ((int32_t)Random(56) + 64) / 3;
            ShotSizes(p, 0, start, end);
            ShotSizes(p, 1, start, end);
            LinkProjectile(p);
        }
    }
    // The wizard's three bolts.
    for (float f : {831.0f, 841.0f, 851.0f}) {
        Vec3 np0, np1;
        if (!AnimPassedFrame(main, f) || !NodePoint(0, &np0) || !NodePoint(1, &np1)) continue;
        // As far beyond node 0 as node 1 lies behind it: with x at 10 and 7 the bolt starts at 13.
        const Vec3 at = {np0.x + (np0.x - np1.x), np0.y + (np0.y - np1.y), np0.z + (np0.z - np1.z)};
        SpawnImpactBurst(&at);
        Projectile* p = StartShot(0, at, {0.0f, 0.0f, 0.0f});
        if (!p) continue;
        // A colour row outside 0 to 15 takes the kNoShotKind row, so the table is not indexed with
        // a bad value.
        const int row = p->colourRow >= 0 && p->colourRow < 16 ? p->colourRow : kNoShotKind;
        ShotColour(p, gShotColours[row][0].r, gShotColours[row][0].g, gShotColours[row][0].b);
        LinkProjectile(p);
        if (gIntroShotCount < kIntroShots) gIntroShots[gIntroShotCount++] = p;
    }
    if (t & 1) {
        const float frame = MainFrame();
        NodeSparks(3, 9, frame >= 373.0f && frame <= 423.0f);
    }
}

// The fireball spirals on its way: 6 units off its path, turned about it as the ticks go.
void SteerFireball(const Vec3& target) {
    Projectile* ball = gOutroFireball;
    Vec3& base = gOutroFireballBase;
    // The base moves 8 units a tick, so within 8 units of the target it would overshoot; the ball
    // bursts there instead. The target is read afresh each tick, so the path follows a moving
    // node.
    if (VecDist(&base, &target) >= 8.0f) {
        Vec3 dir = VecSub(target, base);
        VecNormalize(&dir);
        base = {base.x + 8.0f * dir.x, base.y + 8.0f * dir.y, base.z + 8.0f * dir.z};
        const Vec3 up = {0.0f, 1.0f, 0.0f}, side0 = {1.0f, 0.0f, 0.0f};
        Vec3 side;
        VecCross(&side, &dir, &up);
        // When the path runs along the up axis the cross product is almost zero and cannot be
        // normalised, so the x axis serves as the side.
        if (VecDot(side, side) < 1e-6f) side = side0;
        VecNormalize(&side);
        const Vec3 off = {6.0f * side.x, 6.0f * side.y, 6.0f * side.z};
        const AxisAngle turn = {dir.x, dir.y, dir.z, (float)gFrameCount / 1.5f};
        Vec3 turned;
        VecRotateAxisAngle(&turned, &off, &turn);
        ball->body.position = VecAdd(base, turned);
        return;
    }
    // The position is copied because both effects need it and the ball is freed right after.
    const Vec3 at = ball->body.position;
    EffectSpawn(15, &at, nullptr, nullptr, nullptr);
    EffectRingOfKind(&at, 5, 19);
    FreeProjectile(ball);
    gOutroFireball = nullptr;
}

void OutroScene() {
    const float f = MainFrame();
    Vec3 np0, np1;
    const bool has0 = NodePoint(0, &np0), has1 = NodePoint(1, &np1);
    if (has0 && f >= 200.0f && f < 260.0f) {
        const ColSphere& s = gCamColSpheres[0];
        // The node's movement since its previous position is passed on to the debris.
        const Vec3 moved = VecSub(s.centre, s.prevCentre);
        if (Random(3) == 0) SpawnDebris(&np0, &moved, 17, 2.0f, 1.5f);
        else SpawnDebris(&np0, &moved, 6, 3.0f, 2.0f);
    }
    if (has0 && f >= 428.0f && f < 429.0f) EffectSmokeRingScaled(&np0, 4, 0.0f, 2.0f);
    if (has0 && f >= 450.0f && f < 500.0f && (gFrameCount & 1)) {
        const Vec3 at = {np0.x + Spread(4), np0.y - 14.0f, np0.z + Spread(4)};
        EffectSpawn(0, &at, nullptr, nullptr, nullptr);
    }
    // One fireball at a time: a slow animation spends more than one tick on its frame.
    if (has0 && has1 && f >= 456.0f && f < 457.0f && !gOutroFireball) {
        SetFade(255, 255, 0, 255);
        Vec3 dir = VecSub(np0, np1);
        VecNormalize(&dir);
        const Vec3 v = {7.0f * dir.x, 7.0f * dir.y, 7.0f * dir.z};
        if (Projectile* p = StartShot(7, np1, v)) {
            ShotColour(p, 255, 50, 50);
            gOutroFireball = LinkProjectile(p);
            const Vec3 ahead = VecAdd(np1, v);
            SpawnImpactBurst(&ahead);
            // From here SteerFireball sets the position every tick, so the shot's own velocity is
            // cleared. The launch velocity still served to place the burst 7 units ahead.
            p->body.velocity = {0.0f, 0.0f, 0.0f};
            gOutroFireballBase = p->body.position;
        }
    }
    if (gOutroFireball && has0) SteerFireball(np0);
    if (has1 && f >= 520.0f && f < 570.0f && !(gFrameCount & 1)) {
        const float r = Spread(4);
        const Vec3 v = f < 555.0f ? Vec3{r / 5.0f, 2.0f, r / 5.0f} : Vec3{-1.5f, 0.2f, r / 7.0f};
        if (Effect* e = EffectSpawn(1, &np1, &v, nullptr, nullptr)) {
            // Position and previous position rise together, so the lift does not show as movement,
            // and the sprite is raised to match.
            e->actor.position.y += 6.0f;
            e->actor.prevPosition.y += 6.0f;
            e->sprite.position[1] += 6.0f;
            e->sprite.anim.sizeStart = (uint16_t)(e->sprite.anim.sizeStart * 0.6f);
            e->sprite.anim.sizeEnd = (uint16_t)(e->sprite.anim.sizeEnd * 0.6f);
            e->sprite.width = (uint16_t)(e->sprite.width * 0.6f);
            e->sprite.height = (uint16_t)(e->sprite.height * 0.6f);
            e->sprite.r = e->sprite.g = e->sprite.b = 255;
            e->sprite.alpha = 64;
            e->sprite.anim.alphaStart = e->sprite.anim.alphaEnd = 64;
        }
    }
    if (f < 200.0f && (gFrameCount & 1)) NodeSparks(2, 8, false);
}

}  // namespace

void IntroSequence() {
    const uint32_t t = gFrameCount;
    if (t < 2) {
        gCaptionTime = 0;
        gCaptionText = nullptr;  // a level's texts go with it
        gCaptionNext = 0;
        for (Projectile*& shot : gIntroShots) shot = nullptr;  // the level's shots went with it
        gIntroShotCount = 0;
    }
    StepCaptions();
    const Actor* main = FirstActiveActor();
    IntroShots(t, main);
    // Three neighbouring frames each start a red flash; the last also swaps fog, draw distance and
    // backdrop texture under its cover.
    for (float f : {777.0f, 778.0f, 779.0f})
        if (AnimPassedFrame(main, f)) SetFade(255, 0, 0, 255);
    if (AnimPassedFrame(main, 779.0f)) {
        gFogColour = 164u << 16 | 16u << 8 | 2u;
        gFogStart = 980.0f / 1000.0f;
        gDrawDistance = 3000.0f;
        if (gBackdrops.head.next && gBackdrops.head.next != &gBackdrops.head)
            FindTexture(&gBackdrops.head.next->texture, NameHash("hubevil.bmp"), 1);
    }
    // The scene darkens, then takes its evening light.
    if (t > 530 && t < 551) ScaleLights(0.85f);
    if (t == 551) {
        gAmbientRGB[0] = 110.0f;
        gAmbientRGB[1] = 110.0f;
        gAmbientRGB[2] = 150.0f;
        int i = 0;
        for (Light* l = gLights.head.next; l && l != &gLights.head; l = l->next, i++) {
            l->colour[0] = l->colour[1] = 160.0f;
            // Each further light is bluer: 160, 220, 280 and so on.
            l->colour[2] = 160.0f + 60.0f * (float)i;
        }
    }
}

void OutroSequence() {
    // Tested first, so once the picture is done the scene code below is not run again.
    if (gEndingDone) {
        GameCompleteScreen();
        return;
    }
    if (gFrameCount == 1) {
        gEndPicture = 0;
        gOutroFireball = nullptr;
    }
    if (gOutroReached) {
        SmackerPlay("outro.smk");
        // The video leaves drawing stopped; the end picture and the words after it are drawn.
        StartDrawing("outro");
        gEndPicture = 1;
        gOutroReached = 0;
    }
    if (gEndPicture == 0) {
        const Actor* main = FirstActiveActor();
        if (main && main->anim && AnimFinishedWord(main->anim) != 0) gEndPicture = 1;
        if (gEndPicture == 0) {
            OutroScene();
            return;
        }
    }
    gEndPicture++;
    // Runs for the values 2 and 3. Actors are moved far away and made transparent, except
    // gCameraEye, which is in the same list and must keep the view in place.
    if (gEndPicture < 4) {
        gFogColour = 0xFFFFFF;
        for (ActorLink* l = gActorList.head.next; l && l != &gActorList.head; l = l->next) {
            Actor* a = ActorOfActiveLink(l);
            if (a == &gCameraEye) continue;
            a->position.y = -8000.0f;
            a->alpha = 0;
        }
        if (gSprites.head.next && gSprites.head.next != &gSprites.head) gSprites.head.next->position[1] = -8000.0f;
        InitBackdropList();
        if (Backdrop* b = static_cast<Backdrop*>(Jalloc(sizeof(Backdrop), 1, "Backdrop"))) {
            b->r = b->g = b->b = 255;
            FindTexture(&b->texture, NameHash("wizend2.bmp"), 1);
            b->scaleX = b->scaleY = 1024;
            AddBackdrop(b);
        }
    }
    // Alpha goes 60, 90, up to 240, and is capped at 255 when the count reaches 9.
    const int32_t alpha = 30 * gEndPicture < 255 ? 30 * gEndPicture : 255;
    if (gBackdrops.head.next && gBackdrops.head.next != &gBackdrops.head) gBackdrops.head.next->a = (uint8_t)alpha;
    if (alpha >= 255) {
        gEndingDone = 1;
        gEndPicture = 0;
        gSequenceCounter = 0;
    }
}

namespace {

int32_t gCompleteOffset = 320;
uint8_t gCompleteLeaving = 0;

// Octal escapes take at most three digits. A hex escape here would swallow a following C or E as
// another hex digit.
const char* const kCongratulations[kLanguages] = {"CONGRATULATIONS!", "FELICITATIONS!", "GL\334CKWUNSCH!",
                                                  "CONGRATULAZIONI!", "GEFELICITEERD!", "\241ENHORABUENA!", "GRATTIS!"};
const char* const kMissed[kLanguages] = {"BUT YOU MISSED", "MAIS TU AS MANQUE", "DOCH ES GIBT NOCH", "MA HAI DIMENTICATO ALCUNI",
                                         "MAAR U HEBT", "PERO HAS PERDIDO", "MEN DU MISSADE"};
const char* const kBonusLevels[kLanguages] = {"BONUS LEVELS", "NIVEAUX BONUS", "BONUS LEVELS ZU SEHEN", "LIVELLI DI BONUS",
                                              "BONUSNIVEAUS GEMIST", "NIVELES EXTRA", "BONUSNIV\305ER"};
// Reduces the longer wordings to fit; both lines of the message share the scale of their language.
constexpr float kMissedScale[kLanguages] = {1.0f, 0.9f, 0.9f, 0.65f, 0.9f, 0.9f, 1.0f};

}  // namespace

int32_t MissedBonusLevels() {
    int32_t missing = 0;
    // Bits 4, 9 and so on are the fifth level of each group of five. With only bits 4 and 9 set,
    // the result is 4.
    for (int bit : {4, 9, 14, 19, 24, 29}) missing += (CurrentSlot()->completed >> bit & 1u) ? 0 : 1;
    return missing;
}

void GameCompleteScreen() {
    const int16_t n = ++gSequenceCounter;
    // The counter passes 2 once per showing, so progress and score are stored a single time.
    if (n == 2) {
        gCompleteOffset = 320;
        gCompleteLeaving = 0;
        StoreSlotProgress();
        InsertHiScore(gPlayerStats.score);
    }
    const bool press = (gActivePad >= 0 && gActivePad < kPads && gPads[gActivePad].pressed[kButA]) || gKeyEnterPressed ||
                       gKeyEscapePressed;
    // A press counts only from tick 20, and tick 200 leaves without one. The flag keeps
    // StartFadeOut from being called again on later ticks.
    if (!gCompleteLeaving && ((n >= 20 && press) || n >= 200)) {
        StartFadeOut();
        gCompleteLeaving = 1;
    }
    UpdateScreenDebris();
    if (n >= 21) {
        if (n > 40) {
            // A quarter of the remaining distance, at most 50: 320, 270, 220, 170, 128 and so on.
            // Integer division makes the step 0 at 3, where the lines come to rest at x 163 and
            // 157.
            int32_t step = gCompleteOffset / 4;
            step = step > 50 ? 50 : step;
            gCompleteOffset -= step;
            if (gCompleteOffset < 1) gCompleteOffset = 1;
        }
        if (n == 21) SetFade(255, 255, 0, 255);
        if (n == 26)
            for (int i = 0; i < 10; i++) AddScreenDebrisRing(8 + 32 * i + (int32_t)Random(8), 30, 4, kDebrisDriftingSparkle);
        PrintText(160, 30, -1, -1, -1, -1, 1.0f, 1.0f, 1, kCongratulations[Lang()], true, false);
        if (const int32_t missing = MissedBonusLevels()) {
            char text[48];
            snprintf(text, sizeof text, "%s %d", kMissed[Lang()], (int)missing);
            const float s = kMissedScale[Lang()];
            // The two lines close in from opposite sides, printed anew each tick at the current
            // offset.
            PrintText((int16_t)(160 + gCompleteOffset), 85, -1, -1, -1, -1, s, s, 1, text, true, false);
            PrintText((int16_t)(160 - gCompleteOffset), 120, -1, -1, -1, -1, s, s, 1, kBonusLevels[Lang()], true, false);
        }
    }
    if (gCompleteLeaving && IsFadedOut()) {
        gCompleteLeaving = 0;
        // Cleared so that the next outro plays its scene instead of coming straight back to this
        // screen.
        gEndingDone = 0;
        FreeLevel();
        freescn();
        gMenuFrameCount = 0;
        setflythr2();
    }
}
