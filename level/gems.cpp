// Gems and the score: the group list, falling and bouncing, pick-ups by the hand and the ball
// with their combos, energy, extra lives, the last gem's bonus and the level records of gems.
#include "level/gems.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "audio/sound.h"
#include "core/bytes.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/view.h"
#include "level/powerups.h"
#include "player/ball.h"
#include "player/collision.h"
#include "player/hand.h"
#include "render/texbank.h"
#include "world/actors.h"
#include "world/anim.h"
#include "world/effects.h"

// Runs the gems of a level from their records to their pick-up, and keeps the score, energy and
// lives they give. Groups form a ring and each holds a ring of gems; the record readers fill them,
// and FinishGemGroups then works out every group's centre and radius. Each tick UpdateGemGroups
// first moves the gems of unfrozen groups, then tests those of groups near the hand or the ball,
// and a gem reached is paid out through AddScore and CollectGem. ShowGemGroup and DropEnemyGem
// bring in gems during play. A taken gem stays in its group as kGemAbsent, and its sprite is
// listed only while the gem is shown.
GemGroupList gGemGroupList;
// The combo step that sets a plain gem's points and pitch. The hand raises it by 1 up to 5, the
// ball by 2 up to 7.
int16_t gGemCombo = 0;
// Ticks left to the combo; at zero UpdateGemGroups puts the step back to 0.
int16_t gGemComboTicks = 0;
void (*gHudPopHook)(int32_t element, int32_t scale) = nullptr;
void (*gGemCardDebrisHook)() = nullptr;

// The one group shared by all gems that enemies drop, made at the first drop and null until then.
GemGroup* gNmeGemGroup = nullptr;

namespace {
GemGroup* gCurrentGemGroup = nullptr;  // the parser's latest group, which gems join
}

namespace {
constexpr int kSetCard = 12, kSetMarble = 19, kSetOhNo = 35, kSetRedGem = 36;
constexpr SpriteAnim GemAnim(int set, uint8_t period, uint8_t mode, uint8_t alpha) {
    return SpriteAnim{&gEffectTextureSets[set], period, mode, alpha, alpha, 64, 64, 0, 0, 0};
}
constexpr uint32_t kCheatRedGems = 1u << 13;
constexpr float kGemFallCap = -15.0f;
constexpr float kGemBounce = 0.7f;
constexpr float kGemSettleSpeed = 0.5f;
constexpr int16_t kLastGemSample = 272;
}  // namespace

// Indexed by gem kind, as is the table of floor offsets below, so a new kind needs an entry in
// both.
const SpriteAnim gGemAnims[kGemKinds] = {GemAnim(kSetCard, 0, 4, 150), GemAnim(kSetOhNo, 0, 0, 255),
                                          GemAnim(kSetMarble, 0, 4, 255)};
const SpriteAnim gGemCheatAnim = GemAnim(kSetRedGem, 32, 4, 150);
const float gGemFloorOffset[kGemKinds] = {10.0f, 13.0f, 13.0f};

static void HudPop(int32_t element, int32_t scale) {
    if (gHudPopHook) gHudPopHook(element, scale);
}

static const DifficultyInfo* Difficulty() {
    // A difficulty outside the table is read as normal.
    uint8_t d = CurrentSlot()->difficulty;
    return &gDifficultyTable[d < 3 ? d : (uint8_t)kNormal];
}

void InitGemGroupList() {
    gGemGroupList.head.next = gGemGroupList.head.prev = &gGemGroupList.head;
    gGemGroupList.count = 0;
    gCurrentGemGroup = nullptr;
    gNmeGemGroup = nullptr;  // its block goes with the level's pool
}

// A next that is not null marks a group already in the ring, which is left as it is.
// RemoveGemGroup clears both links so that this test stays true to the facts.
void AddGemGroup(GemGroup* group) {
    if (group->next) return;
    GemGroup* head = &gGemGroupList.head;
    group->prev = head->prev;
    group->next = head;
    head->prev->next = group;
    head->prev = group;
    gGemGroupList.count++;
}

void RemoveGemGroup(GemGroup* group) {
    if (!group->next) return;
    group->prev->next = group->next;
    group->next->prev = group->prev;
    group->next = group->prev = nullptr;
    gGemGroupList.count--;
}

// The member anchor is shaped like a gem's links.
static Gem* MemberHead(GemMembers* members) { return reinterpret_cast<Gem*>(members); }

// An empty ring points at itself, so walks over it end at once. This has to come before
// AddGemToGroup, which follows the anchor's prev. Through the cast anchor only next and prev may
// be used, as no gem lies behind it.
void InitGemGroupMembers(GemMembers* members) { members->next = members->prev = MemberHead(members); }

void AddGemToGroup(GemGroup* group, Gem* gem) {
    if (gem->next) return;
    Gem* head = MemberHead(&group->members);
    gem->prev = head->prev;
    gem->next = head;
    head->prev->next = gem;
    head->prev = gem;
    // Counts the gems ever added: taking one does not lower it.
    group->count++;
}

static const SpriteAnim* GemAnimOf(uint8_t kind) {
    // The cheat changes only the look of plain gems; the kind, and so the award, stays the same.
    if (kind == kGemPlain && (gCheatMask & kCheatRedGems)) return &gGemCheatAnim;
    return &gGemAnims[kind < kGemKinds ? kind : (uint8_t)kGemPlain];
}

// Starts the animation for the gem's kind and the present cheat mask, with full colour. Each
// caller that lists the sprite does this first.
static void StartGemSprite(Gem* gem) {
    StartSpriteAnim(&gem->sprite, GemAnimOf(gem->kind), 0);
    gem->sprite.r = gem->sprite.g = gem->sprite.b = 255;
    const TextureSet* set = GemAnimOf(gem->kind)->frameSet;
    const TextureRecord* first = set && set->frames && set->count ? set->frames[0] : nullptr;
    // Centres the sprite on its position by half the first frame: a frame 64 wide gives -32. The
    // offset has eight bits, enough for frames up to 257 wide. A set without frames gives 0.
    gem->sprite.offsetX = first ? (int8_t)-(int32_t)(first->width / 2) : 0;
    gem->sprite.offsetY = first ? (int8_t)-(int32_t)(first->height / 2) : 0;
}

static void MeasureGemFloor(Gem* gem) {
    // A floating gem has no floor to land on, so its drop is left as the record reader set it.
    if (gem->floating) return;
    const Vec3 at{gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
    Platform* platform = nullptr;
    gem->floorDrop = FindFloor(&at, &gem->floor, &platform, nullptr);
}

void DropEnemyGem(const Vec3* at) {
    // A bad position would spread to the sprite and the floor search, so it is turned away before
    // anything is allocated.
    if (!std::isfinite(at->x) || !std::isfinite(at->y) || !std::isfinite(at->z)) {
        DebugPrintf("WARNING!! An enemy dropped its gem at a place that is not finite, refused\n");
        return;
    }
    if (!gNmeGemGroup) {
        GemGroup* g = static_cast<GemGroup*>(Jalloc(sizeof(GemGroup), 1, "GemGroup"));
        if (!g) return;
        InitGemGroupMembers(&g->members);
        g->initialState = kGemPresent;
        g->centre = *at;
        g->radius = 30000.0f;  // the whole level: a dropped gem is always looked at
        AddGemGroup(g);
        gNmeGemGroup = g;
    }
    // Gems move only in groups that are not frozen, and a dropped one has to fall.
    gNmeGemGroup->frozen = 0;
    Gem* gem = static_cast<Gem*>(Jalloc(sizeof(Gem), 1, "Gem"));
    if (!gem) return;
    gem->sprite.position[0] = at->x;
    gem->sprite.position[1] = at->y;
    gem->sprite.position[2] = at->z;
    gem->kind = kGemPlain;
    gem->scale = gem->targetScale = 1.0f;
    StartGemSprite(gem);
    AddSprite(&gem->sprite, nullptr);
    // Needs the final position, so it comes after the coordinates are set.
    MeasureGemFloor(gem);
    // It jumps up out of the enemy and is not taken before it has shown itself.
    gem->state = 12;
    gem->speed = 12.0f;
    AddGemToGroup(gNmeGemGroup, gem);
}

// Brings in the absent gems of every group with the id. A height of 0 means that each gem keeps
// its own, so a height of exactly 0 cannot be asked for.
void ShowGemGroup(int16_t id, float height) {
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->next; g && g != head; g = g->next) {
        if (g->id != id) continue;
        // A group already released is passed over, so a repeated call does not bring back gems
        // that were taken. A call with a height does go on and shows them again.
        if (!g->frozen && height == 0.0f) continue;
        if (height != 0.0f) g->centre.y = height;
        g->frozen = 0;
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->next; gem && gem != mh; gem = gem->next) {
            if (gem->state != kGemAbsent) continue;
            gem->scale = gem->targetScale = 1.0f;
            gem->speed = 0.0f;
            StartGemSprite(gem);
            AddSprite(&gem->sprite, nullptr);
            if (height != 0.0f) gem->sprite.position[1] = height;
            gem->state = kGemPresent;
            // Measured after the height has changed, as the drop is counted from the gem's place.
            MeasureGemFloor(gem);
        }
    }
}

void ExtraLife() {
    gPlayerStats.lives++;
    HudPop(kHudLives, 2048);
    PlaySfx(143, 100, 128, 128);
    PlaySfx(269, 100, 128, 128);
}

void AddScore(int32_t points) {
    int32_t n = Difficulty()->scorePerLife;
    // Keeps the divisions below from dividing by zero.
    if (n <= 0) n = 1;
    // Held to the int range: a long game or a generous script cannot wrap the score negative.
    int64_t after = (int64_t)gPlayerStats.score + points;
    if (after > INT32_MAX) after = INT32_MAX;
    if (after < INT32_MIN) after = INT32_MIN;
    // Compares how many whole steps of n the score held before and after. With n at 10000, going
    // from 9990 to 10010 takes the quotient from 0 to 1 and gives a life. Points that cross
    // several steps at once still give one life.
    if (gPlayerStats.score / n < (int32_t)after / n) ExtraLife();
    gPlayerStats.score = (int32_t)after;
}

// The hand turns to the camera and shows off, unless something keeps it busy.
static void ShowOffLastGem() {
    // Checked before anything is changed, so a busy hand keeps its animation, angles and speed.
    if (gPlayerBlock.changedForm || gLevel == kLevelCarnivalBonus || gHand.holder) return;
    int16_t state = HandState();
    if (state == HS_ON_BALL || state == HS_ROTOR || HandHoldingBall()) return;
    PlayAnim(&gHand, 13, 0, 0, 1.0f);
    gHand.targetAngles.y = gCameraYaw;
    if (gHand.stats) gHand.stats->handState = HS_POSE;
    gHandStateHold = 1013;
    LockPlayerControl(20);
    gHand.velocity.x *= 0.5f;
    gHand.velocity.y *= 0.5f;
    gHand.velocity.z *= 0.5f;
}

// Counts one gem and pays what the count brings: energy at each tenth gem while below 3, a life at
// each multiple of the difficulty's number, and the bonus when the count reaches the level's
// total.
void CollectGem(const Vec3* position, int32_t pitch, int16_t sample) {
    PlaySfxAt(sample, position, 100, (int16_t)pitch);
    gPlayerStats.gems++;
    const int32_t count = gPlayerStats.gems;
    if (count % 10 == 0 && gPlayerStats.energy < 3) {
        gPlayerStats.energy++;
        HudPop(kHudEnergy, 1024);
    }
    int32_t perLife = Difficulty()->gemsPerLife;
    if (perLife > 0 && count % perLife == 0) ExtraLife();
    HudPop(kHudGems, 2048);
    // An exact match, so the bonus is paid as the count reaches the total and not again for gems
    // beyond it.
    if ((uint32_t)count == gGemTotal) {
        AddScore(5000);
        PlaySfxAt(kLastGemSample, &gHand.position, 100, 128);
        ShowOffLastGem();
    }
}

// Steps 1 to 4 give 10, 20, 50 and 100 points with a rising pitch. The ball climbs by two, so from
// a fresh combo it earns 20, 100 and then 500. The combo must be at least 1, which holds because
// TakeGem raises it first.
GemAward PlainGemAward(int16_t combo, bool byHand) {
    static const int32_t kComboPoints[4] = {10, 20, 50, 100};
    const int32_t pitch = (combo - 1) * kGemPitchStep + 128;
    if (combo >= 1 && combo <= 4) return {kComboPoints[combo - 1], pitch, kEffectScoreKind + combo - 1};
    // From five on the hand keeps the fourth step; the ball's bigger steps earn the top score.
    if (byHand) return {100, pitch - kGemPitchStep, kEffectScoreKind + 3};
    return {500, pitch, kEffectScoreKind + 4};
}

static Effect* ScoreEffect(int32_t kind, const Vec3* at) { return EffectSpawn(kind, at, nullptr, nullptr, nullptr); }

// The sparkle of an extra-life gem or a power-up: a point circling above it, lifetimes 10.
void SpawnCollectibleSparkle(const Vec3* base, float bob, float height) {
    // The height goes into z and is turned about the y axis, so it is the radius of the circle,
    // while bob is the rise above the base.
    const Vec3 offset{0.0f, bob, height};
    Vec3 turned;
    VecRotateY(&turned, &offset, (float)gFrameCount / 3.0f);
    const Vec3 at{base->x + turned.x, base->y + turned.y, base->z + turned.z};
    Effect* e = EffectSpawn(kGemSparkleKind, &at, nullptr, nullptr, nullptr);
    if (!e) return;
    // The actor, the effect and the sprite each carry a lifetime, and all are set to the same 10
    // ticks.
    e->actor.countdown = 10;
    e->life = 10;
    e->sprite.lifeLeft = e->sprite.totalLife = 10;
}

// One gem reached by the collector: scores, sounds and effects by its kind and the combo.
static void TakeGem(Gem* gem, bool byHand, int32_t multiplier) {
    // Copied first, since the effects and sounds below need the place after the sprite is gone.
    const Vec3 at{gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
    gem->state = kGemAbsent;
    RemoveSprite(&gem->sprite);
    EffectSpawn(5, &at, nullptr, nullptr, nullptr);
    if (byHand) {
        // Raised before the award is worked out, so the first gem by hand counts as step 1. The
        // ball may go from 5 to 7 when it follows the hand; both earn the top score.
        if (gGemCombo < 5) gGemCombo++;
    } else if (gGemCombo < 6) {
        gGemCombo = (int16_t)(gGemCombo + 2);
    }
    // The countdown runs before the pick-ups of each tick, so the next gem must come within 19
    // ticks to carry the combo on.
    gGemComboTicks = 20;
    Effect* e = nullptr;
    if (gem->kind == kGemEnergy || gem->kind == kGemLife) {
        // This energy comes on top of what CollectGem may give for a tenth gem; both stop at 3.
        if (gPlayerStats.energy < 3) {
            gPlayerStats.energy++;
            HudPop(kHudEnergy, 1024);
        }
        e = ScoreEffect(kEffectScoreKind + 4, &at);
        AddScore(500 * multiplier);
        HudPop(kHudGems, 2048);
        if (gDemoMode == 0 && gGemCardDebrisHook) gGemCardDebrisHook();
        // A life gem does not go through CollectGem, which matches ReadGemRecord leaving it out of
        // the total.
        if (gem->kind == kGemLife) ExtraLife();
        else CollectGem(&at, 128, kGemHandSample);
    } else {
        if (gDemoMode == 0 && gGemCardDebrisHook) gGemCardDebrisHook();
        const GemAward award = PlainGemAward(gGemCombo, byHand);
        e = ScoreEffect(award.effect, &at);
        AddScore(award.points * multiplier);
        CollectGem(&at, award.pitch, multiplier == 1 ? kGemHandSample : kGemBallSample);
    }
    if (e) e->actor.position.y += 6.0f;
    if (multiplier == 2) {
        Effect* sign = ScoreEffect(kEffectScoreKind + 5, &at);
        if (sign) sign->actor.position.y -= 2.0f;
    }
}

// Whether the hand or the ball (the nearer able one) reaches the gem.
static void TryCollect(Gem* gem) {
    const Vec3 at{gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
    // Distances are squared throughout. The start value matters only with the ball out of play,
    // and stands for about 316 units, beyond which the hand is not considered.
    float best = 100000.0f, reach = 0.0f;
    int32_t multiplier = 1;
    bool any = false, byHand = false;
    // While the loss timer runs the ball cannot collect, and the hand is the only candidate.
    if (gBallLossTimer == 0) {
        reach = gBall.radius * 1.5f;
        best = VecDistSq(&gBall.position, &at);
        multiplier = gBallKind == 6 ? 2 : 1;
        any = true;
    }
    int16_t state = HandState();
    float handDist = VecDistSq(&gHand.position, &at);
    // A hand holding the ball leaves the gem to the ball. Otherwise the nearer one takes over
    // reach, multiplier and combo rule together, and only that one is tested.
    if (state != HS_HOLD_BALL && handDist < best) {
        reach = gHand.radius;
        best = handDist;
        multiplier = 1;
        any = byHand = true;
    }
    // The gem itself adds 7 to the reach. A ball of radius 10 reaches 15, and with the 7 that is
    // 22, so it takes gems at a squared distance below 484.
    if (!any || !((reach + 7.0f) * (reach + 7.0f) > best)) return;
    TakeGem(gem, byHand, multiplier);
}

void UpdateGemGroups() {
    // The combo runs out before this tick's pick-ups, so a gem taken in the tick it reaches zero
    // begins a new one.
    if (gGemComboTicks != 0) gGemComboTicks--;
    if (gGemComboTicks == 0) gGemCombo = 0;
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->prev; g && g != head; g = g->prev) {
        // Lets just one gem a tick carry the group's centre along; with every gem adding its move,
        // the centre would run away from them.
        bool firstMover = true;
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->prev; gem && gem != mh; gem = gem->prev) {
            if (gem->state == kGemAbsent) continue;
            // A state above 1 is a countdown, one a tick. A dropped gem's 12 needs 11 ticks to
            // reach 1, and the pick-up pass leaves it alone until then unless it settles first.
            if (gem->state > 1) gem->state--;
            float* p = gem->sprite.position;
            const float dx = p[0] - gCameraEye.position.x, dy = p[1] - gCameraEye.position.y,
                        dz = p[2] - gCameraEye.position.z;
            gem->eyeDistSq = dx * dx + dy * dy + dz * dz;
            if (!g->frozen && gem->state != kGemSettled) {
                // Keeps position and floor drop in step, so the floor need not be searched for
                // again on each tick.
                auto move = [&](float by) {
                    p[1] += by;
                    if (firstMover) g->centre.y += by;
                    if (!gem->floating) gem->floorDrop += by;
                };
                // Downward speed is negative, so the larger value is the slower fall and the cap
                // holds at 15 a tick.
                gem->speed = std::fmax(gem->speed - gGravity, kGemFallCap);
                move(gem->speed);
                const float offset = gGemFloorOffset[gem->kind < kGemKinds ? gem->kind : 0];
                // Only a gem not rising may land; without that test one still below the offset on
                // its way up would be turned down again. A landing at -0.6 rebounds at 0.42, below
                // the settle speed, and the gem comes to rest.
                if (gem->floorDrop < offset && gem->speed <= 0.0f) {
                    gem->speed = -gem->speed * kGemBounce;
                    move(gem->speed);
                    if (std::fabs(gem->speed) < kGemSettleSpeed) gem->state = kGemSettled;
                }
                firstMover = false;
            }
            // Closes half the gap to the target each tick: from 2 towards 1 the scale goes 1.5,
            // 1.25 and so on.
            gem->scale -= (gem->scale - gem->targetScale) / 2.0f;
            gem->sprite.width = gem->sprite.height = (uint16_t)(int32_t)(gem->scale * 64.0f);
            if (gem->kind == kGemLife) {
                const Vec3 base{p[0], p[1], p[2]};
                SpawnCollectibleSparkle(&base, SinWave(5.0f, 0.0f, (int32_t)gFrameCount) * 5.0f, 10.0f);
            }
        }
    }
    // A second walk, so pick-ups are tested with every gem and group centre already moved.
    for (GemGroup* g = head->prev; g && g != head; g = g->prev) {
        const float r2 = g->radius * g->radius;
        // A group is passed over only when both the hand and the ball are outside its sphere,
        // which saves testing its gems one by one.
        if (VecDistSq(&g->centre, &gHand.position) > r2 && VecDistSq(&g->centre, &gBall.position) > r2) continue;
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->prev; gem && gem != mh;) {
            Gem* before = gem->prev;
            if (gem->state == kGemPresent || gem->state == kGemSettled) TryCollect(gem);
            gem = before;
        }
    }
}

void UpdateGems() {
    UpdateGemGroups();
    UpdatePowerUps();
}


void ReadGemGroupRecord(const uint8_t* p) {
    char tag[12];
    snprintf(tag, sizeof tag, "GemGp%d", gGemGroupList.count);
    GemGroup* g = static_cast<GemGroup*>(Jalloc(sizeof(GemGroup), 1, tag));
    // Cleared before the allocation is checked: after a failure the gems that follow are refused
    // instead of joining the group before.
    gCurrentGemGroup = nullptr;
    if (!g) return;
    g->id = GetLEI16(p);
    g->initialState = (uint8_t)GetLEI16(p + 2);
    // Gems from the level file hang still until ShowGemGroup releases their group.
    g->frozen = 1;
    InitGemGroupMembers(&g->members);
    AddGemGroup(g);
    gCurrentGemGroup = g;
}

void ReadGemRecord(const uint8_t* p) {
    // Also refuses a group that is no longer in the ring.
    if (!gCurrentGemGroup || gCurrentGemGroup->next == nullptr) {
        DebugPrintf("WARNING!! Cannot have a GEM without a GEM_GROUP\n");
        return;
    }
    const float x = GetLEF32(p), y = GetLEF32(p + 4), z = GetLEF32(p + 8);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
        DebugPrintf("WARNING!! Gem at a place that is not finite, refused\n");
        return;
    }
    uint8_t kind = (uint8_t)GetLEI16(p + 12);
    if (kind >= kGemKinds) {
        DebugPrintf("WARNING!! Gem of kind %d refused: kinds run 0 to %d\n", kind, kGemKinds - 1);
        return;
    }
    Gem* gem = static_cast<Gem*>(Jalloc(sizeof(Gem), 1, "Gem"));
    if (!gem) return;
    gem->sprite.position[0] = x;
    gem->sprite.position[1] = y;
    gem->sprite.position[2] = z;
    gem->kind = kind;
    gem->floating = (uint8_t)GetLEI16(p + 14);
    // Lower than every floor offset. A floating gem is not measured, so once its group is released
    // its first fall already counts as a landing and it soon settles close to its place.
    gem->floorDrop = -1.0f;
    gem->shadowAlpha = gem->shadowTarget = 255;
    gem->state = (int8_t)gCurrentGemGroup->initialState;
    gem->scale = gem->targetScale = 1.0f;
    StartGemSprite(gem);
    // An absent gem's sprite is set up but not listed; ShowGemGroup lists it later.
    if (gem->state != kGemAbsent) AddSprite(&gem->sprite, nullptr);
    AddGemToGroup(gCurrentGemGroup, gem);
    // The total the last-gem bonus is checked against. Life gems are left out because taking one
    // does not raise the gem count.
    if (kind != kGemLife) gGemTotal++;
}

// Has to run after the last gem record, as the centre and radius are taken from all members. Two
// gems 100 apart give a centre halfway, a farthest distance of 50 and a radius of 80.
void FinishGemGroups() {
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->next; g && g != head;) {
        GemGroup* next = g->next;
        Gem* mh = MemberHead(&g->members);
        // An empty group is dropped, which also keeps the average below from dividing by zero. Its
        // successor was read before the block is freed.
        if (g->count == 0 || mh->next == mh) {
            RemoveGemGroup(g);
            if (g == gCurrentGemGroup) gCurrentGemGroup = nullptr;
            Jfree(&g);
            g = next;
            continue;
        }
        Vec3 sum{0.0f, 0.0f, 0.0f};
        for (Gem* gem = mh->next; gem != mh; gem = gem->next) {
            sum.x += gem->sprite.position[0];
            sum.y += gem->sprite.position[1];
            sum.z += gem->sprite.position[2];
        }
        const float n = (float)g->count;
        g->centre = {sum.x / n, sum.y / n, sum.z / n};
        float farthest = 1.0f;
        for (Gem* gem = mh->next; gem != mh; gem = gem->next) {
            // Absent gems are measured when they are shown, since their height may change by then.
            if (gem->state != kGemAbsent) MeasureGemFloor(gem);
            const Vec3 at{gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
            float d = VecDist(&at, &g->centre);
            if (d > farthest) farthest = d;
        }
        // The added 30 lets a hand or ball just outside the outermost gem still count as near the
        // group.
        g->radius = 30.0f + farthest;
        g = next;
    }
    gCurrentGemGroup = nullptr;
}

// Takes the sprites out of their list and then forgets the groups, whose blocks belong to the
// level's pool. It reads the gems, so it must run while that pool still stands.
void FreeGemGroups() {
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->next; g && g != head; g = g->next) {
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->next; gem && gem != mh; gem = gem->next)
            if (gem->sprite.next) RemoveSprite(&gem->sprite);
    }
    InitGemGroupList();
    gCurrentGemGroup = nullptr;
    gGemCombo = gGemComboTicks = 0;
}

void ForEachPresentGem(void (*visit)(Gem* gem, const Vec3* position, uint8_t kind, void* context), void* context) {
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->next; g && g != head;) {
        GemGroup* nextGroup = g->next;  // a visit may take the group's last gem
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->next; gem && gem != mh;) {
            // Read before the visit, so the walk does not depend on what the visitor does to this
            // gem.
            Gem* next = gem->next;
            if (gem->state != kGemAbsent) {
                // The visitor gets a copy of the place, which still holds after it takes the gem.
                const Vec3 at{gem->sprite.position[0], gem->sprite.position[1], gem->sprite.position[2]};
                visit(gem, &at, gem->kind, context);
            }
            gem = next;
        }
        g = nextGroup;
    }
}

// Hides a gem with no score, sound, combo or count, unlike the pick-up of the same name above. An
// absent gem is left alone, so its sprite is not removed twice.
void TakeGem(Gem* gem) {
    if (!gem || gem->state == kGemAbsent) return;
    gem->state = kGemAbsent;
    RemoveSprite(&gem->sprite);
}

// Looks through every group with the id. False can mean that the gems were taken, that they have
// not been shown yet, or that no group has the id.
bool GemGroupGemPresent(int16_t id) {
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->next; g && g != head; g = g->next) {
        if (g->id != id) continue;
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->next; gem && gem != mh; gem = gem->next)
            if (gem->state != kGemAbsent) return true;
    }
    return false;
}

// The red-gem cheat switched: every plain gem shown takes the look the cheat mask now asks for.
void RestartGemAnimations(bool) {
    // The argument is ignored and the look comes from gCheatMask, so the mask must be changed
    // before the call. Absent gems are restarted too, without being shown.
    GemGroup* head = &gGemGroupList.head;
    for (GemGroup* g = head->next; g && g != head; g = g->next) {
        Gem* mh = MemberHead(&g->members);
        for (Gem* gem = mh->next; gem && gem != mh; gem = gem->next)
            if (gem->kind == kGemPlain) StartGemSprite(gem);
    }
}
