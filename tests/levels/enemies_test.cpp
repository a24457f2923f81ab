// Enemies read from level files: their records and refusals, the instruction lists, the script's
// selection, cool-down, loops and conditions, the update radius, kills, private model copies and
// the types that have no set-up of their own.
#include <cmath>
#include <cstring>

#include "core/gamestate.h"
#include "core/maths.h"
#include "core/progress.h"
#include "core/view.h"
#include "enemies/enemies.h"
#include "levels/level_fixture.h"
#include "player/ball.h"
#include "player/hand.h"
#include "core/namehash.h"
#include "player/movement.h"
#include "render/lights.h"
#include "world/actors.h"

namespace {

// One script instruction in the order the level stream holds it. The points a and b and the word
// are alternatives for the operand: Add writes the one that the kind's operand size calls for and
// drops the rest, so filling in the wrong one goes unnoticed. Left alone, an instruction has
// duration 0 and the condition that always holds.
struct Ins {
    int16_t kind;
    uint16_t duration = 0;
    Vec3 a = {0, 0, 0}, b = {0, 0, 0};
    int32_t word = 0;
    uint32_t value = 0;
    float min = 0.0f, max = 0.0f;
    uint32_t flags = 0;
    uint16_t cond = kCondAlways;
};

// Builds an instruction whose operand is a single word. The duration comes before the condition in
// the arguments, so a condition can't be given without writing a duration first.
Ins Word(int16_t kind, int32_t word, uint16_t duration = 0, uint16_t cond = kCondAlways) {
    Ins i{kind};
    i.word = word, i.duration = duration, i.cond = cond;
    return i;
}

// Builds a level as a byte stream in w, parses it with Load and then looks at the resulting
// records through E(). The stream order decides ownership: instructions, boxes and flags belong to
// the enemy written before them. A test that loads more than one level calls Fresh() and gives w a
// new writer each time, or the earlier records would still be in the bytes.
struct EnemyLevel : LevelTest {
    LevelWriter w{"ENEMIES"};
    void SetUp() override {
        LevelTest::SetUp();
        LoadCourseBanks();
        gFrameCount = 0;
        gGemTotal = 0;
        // Hand and ball are parked far off in opposite corners, and nobody holds the ball, so an
        // enemy near the origin has neither within reach unless a test moves them.
        gHand.position = {5000, 0, 5000};
        gBall.position = {-5000, 0, -5000};
        gBall.holder = gHand.holder = nullptr;
        gBallCarrier = nullptr;
        gHandInvulnerable = 0;
    }
    void TearDown() override {
        gFrameCount = 0;
        LevelTest::TearDown();
    }
    // Writes an enemy record; whatever is added next is meant for this enemy until another one is
    // written. The yaw doubles as a switch: exactly -1 makes the enemy dormant, any other value
    // tried here is its facing.
    void Enemy(int16_t type, float yaw = 0.0f, Vec3 at = {0, 20, 0}, uint16_t param = 0) {
        w.Tag(kTagEnemy);
        w.I16(type);
        w.U16(param);
        w.Vec3(at.x, at.y, at.z);
        w.F32(yaw);
    }
    // Writes an instruction under the tag of the list it should join. The parts around the operand
    // take 22 bytes: 2 for the kind, 2 for the duration, 4 each for value, both bounds and flags,
    // and 2 for the condition. With a 24-byte operand, as for a wander, that makes 46.
    void Add(int16_t tag, const Ins& i) {
        w.Tag(tag);
        w.I16(i.kind);
        w.U16(i.duration);
        const int32_t bytes = InstructionOperandBytes(i.kind);
        if (bytes == 4) w.U32((uint32_t)i.word);
        // A size of 12 means one point and 24 means two, so the first point is written for both
        // and the second only for 24.
        if (bytes >= 12) w.Vec3(i.a.x, i.a.y, i.a.z);
        if (bytes == 24) w.Vec3(i.b.x, i.b.y, i.b.z);
        // The value goes out as raw bits, because the reader takes it as an integer or a float by
        // kind; a float has to be copied into the field bit by bit, not assigned.
        w.U32(i.value);
        w.F32(i.min);
        w.F32(i.max);
        w.U32(i.flags);
        w.U16(i.cond);
    }
    void Normal(const Ins& i) { Add(kTagNormal, i); }
    // Closes the stream with a gravity record and parses it. That record is a check on everything
    // before it: if a payload were read with the wrong size, the reader would be out of place by
    // then and 7.25 would not arrive. The number is exact in binary, so it can be compared for
    // equality.
    void Load() {
        w.Tag(kTagGravity);
        w.F32(7.25f);
        w.End();
        Parse(w.bytes);
        ASSERT_NE(gGameState, GS_ERROR) << gErrorText;
        ASSERT_EQ(gGravity, 7.25f) << "the stream lost its step";
        // Ticks start from 1, since the update at tick 0 takes in enemies however far they are
        // from the camera.
        gFrameCount = 1;
    }
    static NmeRecord* E(int i = 0) { return &gNmeArray[i]; }
    // Ticks of the script alone, the world held still.
    static void Think(NmeRecord* e, int ticks) {
        // The frame counter moves on after each run, so conditions that depend on the tick see
        // time pass even though no enemy is moved.
        for (int t = 0; t < ticks; t++, gFrameCount++) NMEThink(e);
    }
};

// Checks the payload size first as a plain number and then by reading three different sizes in a
// row (46, 34 and 26 bytes), where an error in one would spoil the next.
TEST_F(EnemyLevel, InstructionPayloadsAreSizedByKindAndReadInFileOrder) {
    struct Case {
        int16_t kind;
        int32_t bytes;
    } cases[] = {{kNmeWander, 46}, {kNmeMoveTo, 34}, {kNmeSetCooldown, 26}, {kNmeJump, 34}, {kNmeDie, 26}};
    for (const Case& c : cases) EXPECT_EQ(LevelPayloadBytes(kTagNormal, c.kind), c.bytes) << c.kind;
    Enemy(56);
    Ins wander{kNmeWander};
    // Each field gets a value of its own, so two fields swapped in the reader would show up below.
    wander.a = {1, 2, 3}, wander.b = {40, 0, 50}, wander.value = 9, wander.min = 0.5f, wander.max = 7.5f, wander.flags = 0x1234;
    wander.cond = kCondChance, wander.duration = 65535;
    Normal(wander);
    Ins move{kNmeMoveTo};
    move.a = {4, 5, 6};
    // Copies the bits of 12.5 into the integer field; an assignment would store the whole number
    // 12 instead.
    memcpy(&move.value, &(const float&)12.5f, 4);
    Normal(move);
    Normal(Word(kNmeSetCooldown, -3));
    Load();
    NmeRecord* e = E();
    ASSERT_EQ(e->normalCount, 3);
    const NMEInstruction* in = e->normal[0];
    EXPECT_EQ(in->operand.point[1].z, 50.0f);
    EXPECT_EQ(in->value.u, 9u);
    EXPECT_EQ(in->condMin, 0.5f);
    EXPECT_EQ(in->condMax, 7.5f);
    EXPECT_EQ(in->flags, 0x1234u);  // after the bounds in the file
    EXPECT_EQ(in->condKind, kCondChance);
    EXPECT_EQ(e->normal[1]->value.f, 12.5f);
    EXPECT_EQ(e->normal[2]->operand.word, -3);
    // The start record selected instruction 0 nowhere: none was given, so nothing runs yet.
    NMESetInstruction(e, 0, 1);
    EXPECT_EQ(e->timeLeft, -1);  // 65535 kept as "no limit"
}

// Each of the three lists has its own limit. What goes over it is dropped and logged, and must not
// spill into the other two lists or upset the reading of the rest of the stream.
TEST_F(EnemyLevel, AFullListDropsTheSurplusWithItsLogLines) {
    struct Case {
        int16_t tag;
        int capacity;
        const char* label;
    } cases[] = {{kTagNormal, 30, "NMEADDNORMAL"}, {kTagConditional, 10, "NMEADDCONDITIONAL"}, {kTagAttack, 30, "NMEADDATTACK"}};
    for (const Case& c : cases) {
        Fresh();
        log.Clear();
        w = LevelWriter("FULL");
        Enemy(56);
        // The bound is inclusive on purpose: for a list of 30 this writes 31 instructions, one
        // more than fits.
        for (int i = 0; i <= c.capacity; i++) Add(c.tag, Word(kNmeGoto, i));
        Load();
        const NmeRecord* e = E();
        const int16_t counts[3] = {e->normalCount, e->conditionalCount, e->attackCount};
        const int which = c.tag == kTagNormal ? 0 : c.tag == kTagConditional ? 1 : 2;
        // Only the list under test may have entries, filled exactly to its capacity; the other two
        // stay at 0.
        for (int k = 0; k < 3; k++) EXPECT_EQ(counts[k], k == which ? c.capacity : 0) << c.label;
        EXPECT_TRUE(log.Contains("Error: too many instructions")) << c.label;
        EXPECT_TRUE(log.Contains(std::string("CRASHED ") + c.label)) << c.label;
    }
}

// Only a yaw of exactly -1 means dormant: such an enemy has life state 0, faces 0 and is not on
// the active list. The case of -0.999 shows that a value close by is still an ordinary facing.
TEST_F(EnemyLevel, TheEnemyValueGivesActivityAndYaw) {
    struct Case {
        float yaw;
        int8_t active;
        float facing;
        bool linked;
    } cases[] = {{-1.0f, 0, 0.0f, false}, {1.5f, 1, 1.5f, true}, {0.0f, 1, 0.0f, true}, {-0.999f, 1, -0.999f, true}};
    for (const Case& c : cases) {
        Fresh();
        w = LevelWriter("YAW");
        Enemy(21, c.yaw);
        Load();
        const NmeRecord* e = E();
        EXPECT_EQ(e->actor.lifeState, c.active) << c.yaw;
        EXPECT_EQ(e->actor.angles.y, c.facing) << c.yaw;
        EXPECT_EQ(e->actor.targetAngles.y, c.facing) << c.yaw;
        EXPECT_EQ(e->actor.activeLink.next != nullptr, c.linked) << c.yaw;
        EXPECT_EQ(e->box.sizeX, -1.0f) << "no box without its record";
    }
    // A restart leaves a dormant enemy dormant.
    NmeRestartAll();
    EXPECT_EQ(E()->actor.lifeState, 1);
}

// Of the types tried, only 43 adds to the level's gem total. Refused types add nothing and take no
// slot: in the last case 3, 70 and -2 are turned away, which leaves one enemy and one gem.
TEST_F(EnemyLevel, GemTotalsCountTheTypesThatCarryAGem) {
    struct Case {
        std::vector<int16_t> types;
        uint32_t gems;
    } cases[] = {{{43}, 1}, {{21, 8, 29, 56}, 0}, {{43, 43, 21}, 2}, {{3, 70, -2, 43}, 1}};
    for (const Case& c : cases) {
        Fresh();
        // The total is set to 0 before each case so that the count read afterwards is that case's
        // own.
        gGemTotal = 0;
        w = LevelWriter("GEMS");
        for (int16_t t : c.types) Enemy(t);
        Load();
        EXPECT_EQ(gGemTotal, c.gems) << c.types.size();
    }
    EXPECT_TRUE(log.Contains("NmeCreate: no enemy type 70; refused with its records"));
    EXPECT_TRUE(log.Contains("NmeCreate: no enemy type 3; refused with its records"));
    EXPECT_EQ(gNmeCount, 1);
}

// The first enemy of a type uses the bank's model itself, and a later one gets a copy of the node
// tree. Without the copy, two enemies would share the same nodes. The meshes are not copied: both
// trees point to the same ones.
TEST_F(EnemyLevel, ASecondEnemyOfATypeGetsItsOwnModelTree) {
    Enemy(43);
    Enemy(43);
    Enemy(21);
    Load();
    EXPECT_FALSE(log.Contains("Found duplicate enemy raptor.ndo"));
    EXPECT_TRUE(log.Contains("Found duplicate enemy dibber.ndo\n"));
    EXPECT_EQ(gNmeTypeCounts[43], 2);
    ObjectModel* bank = nullptr;
    // Fetches the bank's own model, to tell the enemy that borrows it from the one with a copy.
    FindObject(&bank, NameHash("dibber.ndo"), "dibber.ndo", 0);
    EXPECT_EQ(E(0)->actor.model, bank);
    ASSERT_NE(E(1)->actor.model, bank);
    EXPECT_NE(E(1)->actor.model->root, bank->root);
    EXPECT_EQ(E(1)->actor.model->root->mesh, bank->root->mesh);
    ASSERT_NE(E(1)->actor.model->root->child, nullptr);  // the tree copied whole, in its shape
    EXPECT_EQ(E(1)->actor.model->root->child->hash, bank->root->child->hash);
    // Both enemies are released, the copy first and then the one on the bank's model. The type
    // count drops from 2 to 0, yet the bank's tree must still be there, because it belongs to the
    // bank and not to an enemy.
    NmeFreeUnique(E(1), 43);
    NmeFreeUnique(E(0), 43);
    EXPECT_EQ(gNmeTypeCounts[43], 0);
    EXPECT_NE(bank->root, nullptr);  // the bank's model is never freed
}

// A copied node needs its own attachment array with empty sprite pointers. If the pointer came
// along with the copy, two actors would own one live sprite.
TEST_F(EnemyLevel, ACopiedTreeMakesItsOwnSprites) {
    ModelNode node = {};
    ModelSprite attachment = {};
    // Any non-null address will do here: the pointer is only compared, so the node's own address
    // is used.
    attachment.sprite = reinterpret_cast<Sprite*>(&node);  // the first actor's live sprite
    node.sprites = &attachment;
    node.spriteCount = 1;
    ModelNode* copy = UniqActCopy(&node);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->sprites, &attachment);
    EXPECT_EQ(copy->sprites[0].sprite, nullptr);
    UniqActFree(copy);
    // Freeing the copy must leave the attachment it was copied from as it was.
    EXPECT_EQ(attachment.sprite, reinterpret_cast<Sprite*>(&node));
}

// Records with no enemy to belong to still have to be read to their full length, or the enemy
// after them would be misread. This covers both ways to get there: records before the first enemy,
// and records after a refused one.
TEST_F(EnemyLevel, RecordsWithoutTheirEnemyAreConsumedAndLogged) {
    w.Tag(kTagEnemyBox);
    for (int i = 0; i < 6; i++) w.F32(1.0f);
    w.Tag(kTagEnemyFlag);
    w.Tag(kTagStartScript);
    Normal(Word(kNmeNop, 0));
    Enemy(21);
    Enemy(99);  // refused: what follows it is its own
    Normal(Word(kNmeNop, 0));
    w.Tag(kTagEnemyFlag);
    Load();
    EXPECT_EQ(gNmeCount, 1);
    // The instruction and the flag after the refused type 99 must not land on the enemy before it,
    // which stays with an empty script and its edge check on.
    EXPECT_EQ(E()->normalCount, 0);
    EXPECT_FALSE(E()->flags & kNmeNoEdgeCheck);
    for (const char* line : {"ENEMY_BOX: no enemy for this record", "ENEMY_FLAG: no enemy for this record",
                             "START_SCRIPT: no enemy for this record", "NMEADDNORMAL: no enemy for this record"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

// A positive cool-down blocks the attack instruction, while a negative one keeps the whole
// conditional list from being consulted. The two halves of the test load a level for each sign.
TEST_F(EnemyLevel, TheCoolDownHoldsOffAttacksAndConditionals) {
    Enemy(21);
    Normal(Word(kNmeSetCooldown, 5));
    Normal(Word(kNmeNop, 0));
    Add(kTagConditional, Word(kNmeAttack, 0));
    Add(kTagAttack, Word(kNmeNop, 0));
    w.Tag(kTagStartScript);
    Load();
    NmeRecord* e = E();
    // Starts past the instruction that sets the cool-down and puts the value in by hand, so the
    // count begins at a known tick.
    NMESetInstruction(e, 1, 1);
    e->coolDown = 5;
    struct Step {
        int ticks;
        bool attacking;
    } steps[] = {{1, false}, {3, false}, {1, false}, {1, true}};
    // 5 set, then down one a run: the attack is refused until it reaches 0.
    for (const Step& s : steps) {
        // The steps add up to ticks 1, 4, 5 and 6. Starting from 5, the attack is still refused on
        // the fifth run and taken on the sixth, when the counter is found at 0.
        Think(e, s.ticks);
        EXPECT_EQ(e->list == e->attack, s.attacking) << e->coolDown;
    }
    // A negative cool-down keeps the conditional list from being looked at.
    Fresh();
    w = LevelWriter("NEG");
    Enemy(21);
    Normal(Word(kNmeSetCooldown, -4));
    Normal(Word(kNmeNop, 0));
    Add(kTagConditional, Word(kNmeStand, 0));
    w.Tag(kTagStartScript);
    Load();
    e = E();
    NMESetInstruction(e, 1, 1);
    e->coolDown = -4;
    // After three runs from -4 the conditional list is still untouched; three more are enough for
    // the cool-down to run out and the list to be entered.
    Think(e, 3);
    EXPECT_EQ(e->inConditional, 0u);
    Think(e, 3);
    EXPECT_EQ(e->inConditional, 1u);
}

// Follows the script through instructions that move it about: a counted loop, a goto beyond the
// end of the list and a goto to itself. None may leave the index outside the list or keep a tick
// from ending.
TEST_F(EnemyLevel, LoopsGotosAndJumpsOutOfTheScript) {
    Enemy(21);
    Normal(Word(kNmeSetLoop, 3));
    Normal(Word(kNmeStand, 0, 2));
    Normal(Word(kNmeLoop, 1));
    Normal(Word(kNmeGoto, 40));  // past the list
    Normal(Word(kNmeNop, 0));
    Enemy(56);
    Normal(Word(kNmeGoto, 0));  // a goto to itself
    Load();
    NmeRecord* e = E(0);
    // The level has no start record, so the script must be set going by hand.
    NMESetInstruction(e, 0, 1);
    int stands = 0;
    for (int t = 0; t < 20; t++) {
        Think(e, 1);
        // A stand lasts two ticks, so only its first tick is counted; otherwise each pass would
        // count twice.
        if (e->current.kind == kNmeStand && e->framesInInstruction == 1) stands++;
    }
    EXPECT_EQ(stands, 4);  // once, then back three times
    EXPECT_EQ(e->index, 3);  // the goto out of the list keeps itself running
    EXPECT_TRUE(log.Contains("NMESetInstruction: enemy 0 has no instruction to go on at from 40 of 5"));
    log.Clear();
    Think(e, 5);
    EXPECT_FALSE(log.Contains("NMESetInstruction"));  // logged once
    NmeRecord* self = E(1);
    NMESetInstruction(self, 0, 1);
    // Jumps are followed within the same tick, so a goto to itself would never come to an end
    // without the limit on chained instructions. The counter is cleared first to measure this one
    // tick.
    gNmeChainCount = 0;
    Think(self, 1);
    EXPECT_EQ(gNmeChainCount, kNmeChainMax - 1);  // the first run and four chained
}

TEST_F(EnemyLevel, ConditionsAtTheirBounds) {
    Enemy(21);
    Load();
    NmeRecord* e = E();
    e->actor.position = {0, 20, 0};
    struct Case {
        const char* what;
        uint16_t cond;
        float min, max;
        Vec3 ball, hand;
        float pitch;
        int32_t word;
        uint32_t frame;
        bool holds;
    } cases[] = {
        {"ball at 0 of [0,100)", kCondBallNear, 0, 100, {0, 20, 0}, {900, 0, 0}, 0, 0, 1, true},
        {"ball at 100 of [0,100)", kCondBallNear, 0, 100, {100, 20, 0}, {900, 0, 0}, 0, 0, 1, false},
        {"hand flat at 99.9", kCondHandNearFlat, 0, 100, {900, 0, 0}, {99.9f, 500, 0}, 0, 0, 1, true},
        {"equally near: the hand", kCondNearestNear, 0, 60, {50, 20, 0}, {-50, 20, 0}, 0, 0, 1, true},
        {"pitch at min", kCondPitchInRange, 0.5f, 1.0f, {}, {}, 0.5f, 1, 2, false},
        {"pitch inside", kCondPitchInRange, 0.5f, 1.0f, {}, {}, 0.7f, 1, 2, true},
        {"pitch at max", kCondPitchInRange, 0.5f, 1.0f, {}, {}, 1.0f, 1, 2, false},
        {"pitch, a period of 0", kCondPitchInRange, 0.5f, 1.0f, {}, {}, 0.7f, 0, 2, false},
        {"every 2.9 on 4", kCondEveryNFrames, 2.9f, 0, {}, {}, 0, 0, 4, true},
        {"every 2.9 on 5", kCondEveryNFrames, 2.9f, 0, {}, {}, 0, 0, 5, false},
        {"every 0.5 truncates to none", kCondEveryNFrames, 0.5f, 0, {}, {}, 0, 0, 4, false},
        {"chance 999", kCondChance, 999, 0, {}, {}, 0, 0, 1, true},
        {"chance -1", kCondChance, -1, 0, {}, {}, 0, 0, 1, false},
        {"outside no box", kCondOutsideBox, 0, 0, {}, {}, 0, 0, 1, true},
        {"never", kCondNever, 0, 0, {}, {}, 0, 0, 1, false},
        {"an unknown kind", 77, 0, 0, {}, {}, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        gBall.position = c.ball;
        gHand.position = c.hand;
        e->actor.angles.x = c.pitch;
        gFrameCount = c.frame;
        Ins in = Word(kNmeNop, c.word, 0, c.cond);
        // The instruction is built directly instead of being loaded, as a plain no-operation, so
        // the result depends on the condition alone and not on the extra guard that attacks have.
        NMEInstruction instr = {};
        instr.kind = in.kind, instr.operand.word = in.word, instr.condKind = c.cond, instr.condMin = c.min, instr.condMax = c.max;
        EXPECT_EQ(NMECONDITIONSMET(e, &instr) != 0, c.holds) << c.what;
    }
    EXPECT_TRUE(log.Contains("CRASHED NMECONDITIONSMET"));
    // Chance and attack guards: an attack is never picked while the cool-down is positive.
    NMEInstruction attack = {};
    // The condition always holds here, so the change from refused to allowed comes from the
    // cool-down going from 1 to 0.
    attack.kind = kNmeAttack, attack.condKind = kCondAlways;
    e->coolDown = 1;
    EXPECT_EQ(NMECONDITIONSMET(e, &attack), 0);
    e->coolDown = 0;
    EXPECT_EQ(NMECONDITIONSMET(e, &attack), 1);
}

// The radius is a little wider than the draw distance, and a distance exactly on it is still
// inside. At tick 0 distance doesn't matter, as the case at 5000 shows.
TEST_F(EnemyLevel, OnlyEnemiesNearTheCameraAreUpdated) {
    Enemy(21);
    Normal(Word(kNmeNop, 0));
    Load();
    NmeRecord* e = E();
    gDrawDistance = 2000.0f;
    gCameraEye.position = {0, 0, 0};
    // The limit is on the squares: 2000 squared plus 40000 is 4040000, whose root is about 2010,
    // so the margin is only some 10 units at this draw distance.
    const float edge = sqrtf(2000.0f * 2000.0f + 40000.0f);
    struct Case {
        uint32_t frame;
        float distance;
        bool updated;
    } cases[] = {{5, edge, true}, {5, edge + 1.0f, false}, {0, 5000.0f, true}, {5, 10.0f, true}};
    for (const Case& c : cases) {
        e->actor.position = {c.distance, 0, 0};
        e->actor.velocity = {0, 0, 0};
        // The count of frames in the instruction serves as the witness: it is cleared before the
        // update, and only a script that ran makes it non-zero.
        e->framesInInstruction = 0;
        NMESetInstruction(e, 0, 1);
        gFrameCount = c.frame;
        NmeUpdateAll();
        EXPECT_EQ(e->framesInInstruction != 0, c.updated) << c.distance << " at tick " << c.frame;
    }
}

// Points depend on the type, and type 56 gives none. The dropped gem is remembered across a
// restart, so bringing an enemy back and killing it again can't produce more gems than the level's
// total counts.
TEST_F(EnemyLevel, KillsScoreAndDropTheirGemOnce) {
    struct Case {
        int16_t type;
        int32_t points;
        int32_t gems;
    } cases[] = {{43, 100, 1}, {21, 500, 0}, {8, 500, 0}, {29, 200, 0}, {56, 0, 0}};
    for (const Case& c : cases) {
        Fresh();
        w = LevelWriter("KILL");
        Enemy(c.type);
        Load();
        NmeRecord* e = E();
        gPlayerStats.score = 1000;
        NmeKill(e);
        EXPECT_EQ(gPlayerStats.score, 1000 + c.points) << c.type;
        EXPECT_EQ(gNmeGemsDropped, c.gems) << c.type;
        // The kill itself only moves the life state from 1 to 2; taking the enemy off the lists
        // comes later, with its move.
        EXPECT_EQ(e->actor.lifeState, 2) << c.type;
        // Brought back by a restart it keeps its dropped gem: a second kill drops none.
        NmeRestartAll();
        EXPECT_EQ(e->actor.lifeState, 1) << c.type;
        NmeKill(e);
        EXPECT_EQ(gNmeGemsDropped, c.gems) << c.type;
    }
}

// Having load code and having a behaviour of its own are separate matters: type 23 has a behaviour
// but no load code, and 43 has load code but no behaviour. A type with neither, such as 56, must
// still follow its script.
TEST_F(EnemyLevel, TypesWithoutLoadCodeRunTheirScriptAlone) {
    for (int t = 0; t < kNmeTypes; t++) {
        const bool none = t < 5 || t == 6 || t == 23 || t == 56 || t == 57;
        EXPECT_EQ(NmeHasLoadCode(t), !none) << t;
        // The creatures 7 to 34 but 32, the small ones 45, 50, 53, 54, and the bosses 35 to 42.
        const bool behaves = (t >= 7 && t <= 42 && t != 32) || t == 45 || t == 50 || t == 53 || t == 54;
        EXPECT_EQ(NmeThinkOf(t) != nullptr, behaves) << t;
    }
    Enemy(56);
    Ins move{kNmeMoveTo};
    // The point lies straight ahead along z from where the enemy starts, so a single run must
    // already give it some speed that way.
    move.a = {0, 20, 100};
    move.flags = kInsAccelerate | kInsPush;
    Normal(move);
    w.Tag(kTagStartScript);
    Load();
    EXPECT_TRUE(log.Contains("This enemy has no load code"));
    NmeRecord* e = E();
    EXPECT_EQ(e->actor.lifeState, 1);
    Think(e, 1);
    EXPECT_GT(e->actor.velocity.z, 0.0f);  // steering toward its point
}

// Puts degenerate sizes and amounts through several routines. Each has to keep its previous state
// or return 0 rather than wrap around, divide by nothing or search without end.
TEST_F(EnemyLevel, HitEffectsSaturateAndFootprintsAndOrbitsRefuseNothingSized) {
    Enemy(21);
    Ins orbit{kNmeOrbit};
    orbit.a = {0, 20, 0};
    Normal(orbit);  // a radius of 0
    w.Tag(kTagStartScript);
    Load();
    NmeRecord* e = E();
    // Sixty hits of 600 add up to 36000, more than the 32767 a signed 16-bit counter holds. The
    // counter must stop at its maximum, as wrapping to a negative number would end the effect at
    // once.
    for (int i = 0; i < 60; i++) ApplyEnemyHitEffect(&e->actor, 0, 600);
    EXPECT_EQ(e->effectTicks[0], INT16_MAX);
    const Vec3 target = e->target;
    NmeOrbit(e);
    EXPECT_EQ(e->target.x, target.x);
    EXPECT_EQ(e->target.z, target.z);
    const Vec3 p = {0, 5, 0};
    EXPECT_EQ(SpawnFootprint(&p, 0, 0.0f, 0.1f), 0);
    EXPECT_EQ(SpawnFootprint(&p, -3, 0.0f, 0.1f), 0);
    EXPECT_TRUE(log.Contains("SpawnFootprint: a footprint of size 0 refused"));
    // A wander box too small for the minimum distance keeps the last target.
    e->current = {};
    e->current.kind = kNmeWander;
    e->current.operand.point[0] = {0, 0, 0};
    e->current.operand.point[1] = {2, 0, 2};
    // The box is only 2 by 2, so no point in it can be 100 away from the enemy or from the old
    // target.
    e->current.value.u = 100;
    e->target = {7, 7, 7};
    NmeNewWanderTarget(e);
    EXPECT_EQ(e->target.x, 7.0f);
    // Standing still, the ground probe has no way ahead to look at.
    e->actor.velocity = {0, 0, 0};
    // With the wait cleared and the edge check switched on, the missing velocity is what remains
    // to make the probe return 0.
    e->wait = 0;
    e->flags &= ~kNmeNoEdgeCheck;
    EXPECT_EQ(NmeProbeGround(e), 0);
}

// The carrier may be a shot as well as an enemy. Both give up the ball, but only an enemy gets its
// cool-down set, here from -20 to 60, so it does not act again straight away.
TEST_F(EnemyLevel, LettingGoOfTheBallTakesTheEnemyStepsOnlyForAnEnemy) {
    Enemy(21);
    Load();
    NmeRecord* e = E();
    Act_Stats stats = {};
    // An index of -1 marks an actor that has no enemy record; it must not be used to look one up.
    stats.enemyIndex = -1;
    Actor shot = {};
    shot.stats = &stats;  // a shot carrying the ball
    for (Actor* carrier : {&shot, &e->actor}) {
        gBallCarrier = carrier;
        gBallState = 1;
        e->coolDown = -20;
        NmeReleaseBall();
        EXPECT_EQ(gBallCarrier, nullptr);
        EXPECT_EQ(gBallState, 0);
        EXPECT_EQ(e->coolDown, carrier == &shot ? -20 : 60);
    }
}

// The spell swaps model, type, behaviour and scale, and all of them must come back when it runs
// out. The type counts have to follow the change both ways, ending with no frogs and one enemy of
// type 21.
TEST_F(EnemyLevel, AFrogSpellEndsWithTheEnemyBackInItsOwnForm) {
    Enemy(21, 0.0f, {0, 20, 0});
    Normal(Word(kNmeStand, 0));
    Normal(Word(kNmeNop, 0));
    w.Tag(kTagStartScript);
    Load();
    FindObject(&gFrogModel, NameHash("nmefrog.ndo"), "nmefrog.ndo", 0);
    ASSERT_NE(gFrogModel, nullptr);
    NmeRecord* e = E();
    // Starts at instruction 1 so that finding index 0 at the end proves the script was begun
    // again.
    NMESetInstruction(e, 1, 1);
    ApplyEnemyHitEffect(&e->actor, 2, 600);
    bool wasFrog = false;
    // The limit of 700 leaves room beyond the spell's 600 ticks, and makes a counter that never
    // runs down fail the test instead of hanging it.
    for (int t = 0; t < 700 && e->effectTicks[2] > 0; t++, gFrameCount++) {
        NmeUpdate(0);
        if (e->flags & kNmeFrog) {
            wasFrog = true;
            EXPECT_EQ(e->actor.model, gFrogModel);
        }
    }
    // Without this, the checks below would also pass for an enemy that had never been changed.
    EXPECT_TRUE(wasFrog);
    EXPECT_EQ(e->effectTicks[2], 0);
    EXPECT_FALSE(e->flags & kNmeFrog);
    EXPECT_EQ(e->actor.type, 21);
    EXPECT_EQ(e->actor.beh, &gActBehTable[21]);
    EXPECT_FLOAT_EQ(e->actor.scale.x, gNmeTypeTable[21].scale);
    EXPECT_EQ(e->index, 0);  // its script from the start
    EXPECT_EQ(gNmeTypeCounts[kNmeFrogType], 0);
    EXPECT_EQ(gNmeTypeCounts[21], 1);
}

// Runs the load code of other types on an enemy of type 21, so the parts they look for are not
// there. Each must name the missing part in the log and leave the enemy alive instead of using a
// part it did not find.
TEST_F(EnemyLevel, APartTheModelLacksIsNotBoundAndIsNamed) {
    Enemy(21);
    Load();
    NmeRecord* e = E();
    struct Case {
        int32_t type;
        const char* line;
    } cases[] = {{11, "NmeLoadCode: generalw.ndo has no part SkHead"},
                 {20, "NmeLoadCode: pello.ndo has no part bootright"},
                 {38, "NmeLoadCode: robot.ndo has no part bot_hed_light"}};
    for (const Case& c : cases) {
        log.Clear();
        NmeLoadCode(e, c.type);
        EXPECT_TRUE(log.Contains(c.line)) << c.line;
        EXPECT_EQ(e->actor.lifeState, 1) << c.type;
    }
}

// While the stun counter is above 0 the script stands still. From 5, four updates leave it at 1
// with no script run; the fifth brings it to 0 and already thinks, so after seven updates the
// instruction has run for 3 frames.
TEST_F(EnemyLevel, AStunnedEnemyDoesNotThinkUntilItsStunEnds) {
    Enemy(21);
    Normal(Word(kNmeNop, 0));
    w.Tag(kTagStartScript);
    Load();
    NmeRecord* e = E();
    ApplyEnemyHitEffect(&e->actor, 0, 5);
    for (int t = 0; t < 4; t++, gFrameCount++) NmeUpdate(0);
    EXPECT_EQ(e->framesInInstruction, 0u);
    EXPECT_EQ(e->effectTicks[0], 1);
    for (int t = 0; t < 3; t++, gFrameCount++) NmeUpdate(0);
    EXPECT_EQ(e->effectTicks[0], 0);
    EXPECT_EQ(e->framesInInstruction, 3u);  // from the tick its stun ran out it thinks again
    // Dying ends in the kill.
    const int32_t score = gPlayerStats.score;
    // The second effect is a countdown to death: when its 3 ticks are over the enemy is killed in
    // the ordinary way, score included.
    ApplyEnemyHitEffect(&e->actor, 1, 3);
    for (int t = 0; t < 3; t++, gFrameCount++) NmeUpdate(0);
    EXPECT_EQ(e->actor.lifeState, 0);  // killed as its counter ran out, taken off by the same tick's move
    EXPECT_EQ(e->actor.activeLink.next, nullptr);
    EXPECT_EQ(gPlayerStats.score, score + 500);
}

// Fills the level one enemy beyond its limit and gives each one jumps far outside its short lists.
// Enemy 48, counting from 0, is even and therefore of type 56, the type named in the refusal.
TEST_F(EnemyLevel, FortyNineEnemiesAndJumpsOutOfRangeLoadAndRun) {
    for (int i = 0; i < 49; i++) {
        Enemy(i % 2 ? 21 : 56, 0.0f, {(float)(i % 7) * 50.0f, 20.0f, (float)(i / 7) * 50.0f});
        Normal(Word(kNmeGoto, 200 + i));
        Normal(Word(kNmeLoop, 255));
        Add(kTagConditional, Word(kNmeGoto, 90, 0, kCondAlways));
        Add(kTagAttack, Word(kNmeReturn, 0));
        w.Tag(kTagStartScript);
    }
    Load();
    EXPECT_EQ(gNmeCount, kNmeMax);
    EXPECT_TRUE(log.Contains("NmeCreate: a level holds 48 enemies; enemy of type 56 refused with its records"));
    // The last accepted enemy keeps just its own two instructions; those written after the refused
    // one must not be added to it.
    EXPECT_EQ(E(47)->normalCount, 2);
    for (int t = 0; t < 40; t++, gFrameCount++) NmeUpdateAll();
    for (int i = 0; i < kNmeMax; i++) EXPECT_GE(E(i)->index, 0) << i;
    EXPECT_TRUE(log.Contains("has no instruction to go on at"));
}

}  // namespace

namespace {

// The hand's slam dive on an enemy: it is marked slammed and reacts as to the ball's touch; a
// vulnerable or frog-spelled one dies; the enemy carrying the ball is only marked.
TEST_F(EnemyLevel, TheSlamDiveMarksAnEnemyAndKillsAVulnerableOne) {
    // Carrying the ball outweighs being vulnerable: the last case has the same flag as the second,
    // but the enemy survives.
    struct Case {
        const char* what;
        uint32_t flags;
        int16_t frog;
        bool carrier;
        bool dies;
    } cases[] = {
        {"an ordinary enemy", 0, 0, false, false},
        {"a vulnerable one", kNmeVulnerable, 0, false, true},
        {"a frog-spelled one", 0, 40, false, true},
        {"a vulnerable one carrying the ball", kNmeVulnerable, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the fixture down and sets it up again by hand between cases, because a killed
        // enemy would otherwise carry over. The order leaves it set up at the end, ready for the
        // framework's own closing TearDown.
        TearDown();
        SetUp();
        Enemy(21);
        Load();
        NmeRecord* e = E();
        e->flags = c.flags;
        e->effectTicks[2] = c.frog;
        // The result tells the caller whether the dive killed the enemy, and must agree with the
        // life state checked below. The touched mark is set in all four cases, deadly or not.
        EXPECT_EQ(NmeSlamDive(&e->actor, c.carrier), c.dies);
        EXPECT_TRUE(e->flags & kNmeTouched);
        EXPECT_EQ(e->actor.lifeState != 1, c.dies);
    }
}

}  // namespace
