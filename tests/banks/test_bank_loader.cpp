// Object banks: reading bank modules as data, the bank slots and model lookup.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "bank_fixture.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "core/log.h"
#include "core/install.h"
#include "frontend/states.h"
#include "platform/pe_module.h"
#include "platform/plat_path.h"
#include "world/banks.h"

namespace fs = std::filesystem;

namespace {

// Texture lookups of a fake texture bank holding two textures.
char gFakeTextures[2][40];
// SetUp fills these with the hashes of two file names. FakeFind knows no others, so a fixture that
// uses one of the two gets a texture and a fixture with some other hash exercises the path for a
// missing texture.
uint32_t gTexHashA, gTexHashB;
// The returned pointers serve only as identities that tests compare, since the bytes behind them
// are not a real TextureRecord and must not be read as one. The warn argument decides whether a
// miss is logged, which lets tests tell a quiet lookup from a reporting one.
TextureRecord* FakeFind(uint32_t hash, uint8_t warn) {
    if (hash == gTexHashA) return reinterpret_cast<TextureRecord*>(gFakeTextures[0]);
    if (hash == gTexHashB) return reinterpret_cast<TextureRecord*>(gFakeTextures[1]);
    if (warn) DebugPrintf("Whoops, texture '%X' not found!\n", hash);
    return nullptr;
}
// Gives 7 for the first texture and 9 for anything else, null included. A handle of 0 in a loaded
// mesh therefore cannot have come from here and shows that the loader settled a missing texture
// itself.
uint32_t FakeHandle(const TextureRecord* t) { return reinterpret_cast<const char*>(t) == gFakeTextures[0] ? 7 : 9; }

// Gives each test a temporary directory, a captured log, fake texture services and empty bank
// slots. The slots and services are globals shared by the whole test program, so they are reset
// both before and after a test. Tests build bytes with a BankFixture, pass them through Write or
// Load, then look at the slots, the models and the log.
class BankTest : public testing::Test {
protected:
    TempDir tmp;
    // Must stay declared after tmp, because members are initialised in order of declaration and
    // this one reads tmp.path.
    fs::path dir{tmp.path};
    LogCapture log;
    void SetUp() override {
        PlatFlushPathCache();
        gTexHashA = NameHash("stone.png");
        gTexHashB = NameHash("glow.png");
        // The members are filled by position, so the order matters. Only texture lookup and handle
        // conversion are faked. The texture bank loader and the fade object maker stay null until
        // the system bank test sets its own.
        gBankServices = {nullptr, FakeFind, FakeHandle, nullptr};
        FreeObjectBanks();
    }
    void TearDown() override {
        FreeObjectBanks();
        gBankServices = {};
    }
    // Returns the full path of the written file. With the default name a second call replaces the
    // first file, so a test that needs two files at once has to name them.
    std::string Write(const std::vector<uint8_t>& bytes, const char* name = "TEST.O") {
        fs::path p = dir / name;
        // The stream is a temporary that is destroyed, and so flushed and closed, at the end of
        // this statement. The whole file is on disk before anything opens it.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        PlatFlushPathCache();
        return p.string();
    }
    // The file name can vary but the bank is reported as TEST in any case, and the expected log
    // lines below depend on that.
    bool Load(const std::vector<uint8_t>& bytes, const char* name = "TEST.O") { return LoadObjectBankFile(Write(bytes, name).c_str(), "TEST"); }
    std::string Log() { return log.Text(); }
    // A slot counts as used when its module pointer is set. A bank with no objects still counts,
    // which an objectCount test would miss.
    int UsedSlots() {
        int n = 0;
        for (const ObjectBankSlot& s : gObjectBanks) n += s.module != nullptr;
        return n;
    }
};

// The pointer starts at the non-null value 1, so a null result proves that FindObject wrote null
// on a miss instead of leaving the variable alone. Passing a name with a last argument of 0 keeps
// a miss out of the log.
ObjectModel* Find(const char* file) {
    ObjectModel* m = reinterpret_cast<ObjectModel*>(1);
    FindObject(&m, NameHash(file), file, 0);
    return m;
}

// Node records hold a name cut to seven characters beside a hash of the full one. The nine letters
// of "dragonfly" are stored as "dragonf", yet only the hash of the full name finds the node.
TEST_F(BankTest, ModelsAndNodesAreFoundByTheHashOfTheirFullNames) {
    BankFixture b;
    // root "body" -> children "dragonfly" (name longer than 7) and "wing", "wing" has child "tip".
    uint32_t keys = b.Keys({0});
    uint32_t root = b.Node("body", b.Mesh(2, gTexHashA), keys);
    uint32_t fly = b.Node("dragonfly", b.Mesh(0), keys);
    uint32_t wing = b.Node("wing", b.Mesh(1, NameHash("missing.png")), keys);
    uint32_t tip = b.Node("tip", b.Mesh(1, 0), keys);
    // The links give body a first child dragonfly, whose sibling is wing, whose child is tip. The
    // search result for tip is later checked against that same path, root->child->sibling->child.
    b.Child(root, fly);
    b.Sibling(fly, wing);
    b.Child(wing, tip);
    b.Sprite(tip, gTexHashB);
    uint32_t table = b.Table({{"bugle.ndo", b.Model("bugle.ndo", root, b.Anim(16))}, {"frag.ndo", b.SimpleModel("frag.ndo")}});
    ASSERT_TRUE(Load(b.Write(table)));
    EXPECT_NE(Log().find("Loaded object bank TEST (size "), std::string::npos);
    ASSERT_EQ(gObjectBanks[0].objectCount, 2);

    ObjectModel* bugle = Find("bugle.ndo");
    ASSERT_NE(bugle, nullptr);
    EXPECT_EQ(bugle->hash, NameHash("bugle.ndo"));
    EXPECT_NE(Find("frag.ndo"), nullptr);
    EXPECT_EQ(Find("nothing.ndo"), nullptr);

    ModelNode* r = bugle->root;
    EXPECT_EQ(FindModelNode(r, NameHash("body")), r);
    ModelNode* n = FindModelNode(r, NameHash("dragonfly"));
    ASSERT_NE(n, nullptr);
    EXPECT_STREQ(n->name, "dragonf");
    EXPECT_EQ(FindModelNode(r, NameHash("dragonf")), nullptr);
    ModelNode* t = FindModelNode(r, NameHash("tip"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t, r->child->sibling->child);

    // Mesh texture hashes became handles: found, not found (silently 0), and hash 0.
    EXPECT_EQ(r->mesh->textures[0], 7u);
    EXPECT_EQ(r->mesh->textures[1], 7u);
    EXPECT_EQ(r->child->sibling->mesh->textures[0], 0u);
    EXPECT_EQ(t->mesh->textures[0], 0u);
    // FakeFind logs a miss when its warn argument is set. No such line here, although missing.png
    // was not found, means that mesh textures are looked up with warn at 0.
    EXPECT_EQ(Log().find("Whoops, texture"), std::string::npos);
    ASSERT_EQ(t->spriteCount, 1);
    EXPECT_EQ(t->sprites[0].texture, reinterpret_cast<TextureRecord*>(gFakeTextures[1]));

    // The empty mesh has no arrays; the one-key track is kept.
    EXPECT_EQ(n->mesh->triCount, 0);
    EXPECT_EQ(n->mesh->positions, nullptr);
    EXPECT_EQ(n->posKeyCount, 1);
    EXPECT_EQ(n->posKeys[0].frame, 0);

    ASSERT_NE(bugle->defaultAnim, nullptr);
    EXPECT_EQ(bugle->defaultAnim->animCount, 16);
    EXPECT_EQ(bugle->defaultAnim->ranges[3].first, 30);
    EXPECT_EQ(bugle->defaultAnim->ranges[3].last, 39);
    EXPECT_FLOAT_EQ(bugle->defaultAnim->ranges[3].speed, 0.6667f);
}

// Unlike a mesh texture, a missing sprite texture is reported, with its hash in hexadecimal. The
// load still succeeds, and the sprite's texture is left null, so code using a sprite has to allow
// for that.
TEST_F(BankTest, SpriteTextureMissingIsReportedAndCleared) {
    BankFixture b;
    uint32_t node = b.Node("lamp", b.Mesh(0), b.Keys({0, 4}), 2);
    b.Sprite(node, 0xABCD);
    ASSERT_TRUE(Load(b.Write(b.Table({{"lamp.ndo", b.Model("lamp.ndo", node, b.Anim(0))}}))));
    EXPECT_NE(Log().find("Whoops, texture 'ABCD' not found!"), std::string::npos);
    EXPECT_EQ(Find("lamp.ndo")->root->sprites[0].texture, nullptr);
}

TEST_F(BankTest, BothShapesOfTheExportBodyAreRead) {
    for (ExportBody body : {ExportBody::Optimised, ExportBody::Frame}) {
        BankFixture b;
        ModuleOptions o;
        o.body = body;
        ASSERT_TRUE(Load(b.Write(b.Table({{"ball.ndo", b.SimpleModel("ball.ndo")}}), o)));
        EXPECT_NE(Find("ball.ndo"), nullptr);
        // Frees the bank before the next shape is tried. Otherwise the first bank would keep the
        // lower slot and answer the next lookup, hiding a second load that found nothing.
        FreeObjectBanks();
    }
}

// An empty table is a valid bank and not a failure: it takes a slot with an objectCount of 0, and
// a lookup passes through it and ends in null.
TEST_F(BankTest, TableWithNoEntriesIsAnEmptyBank) {
    BankFixture b;
    ASSERT_TRUE(Load(b.Write(b.Table({}))));
    EXPECT_EQ(UsedSlots(), 1);
    EXPECT_EQ(gObjectBanks[0].objectCount, 0);
    EXPECT_EQ(Find("ball.ndo"), nullptr);
}

// Each bad module is refused with its own line and takes no slot.
TEST_F(BankTest, BadModulesAreRefused) {
    // Each make function builds a complete module with one defect, and line is the fragment of the
    // log that must name it. The functions are plain pointers, so their lambdas can capture
    // nothing and create their own fixture.
    struct Case {
        const char* name;
        std::vector<uint8_t> (*make)();
        const char* line;
    };
    const Case cases[] = {
        {"not a module", [] { return std::vector<uint8_t>(300, 'x'); }, "not a Windows module"},
        {"empty file", [] { return std::vector<uint8_t>(); }, "not a Windows module"},
        {"truncated headers",
         [] {
             BankFixture b;
             auto f = b.Write(b.Table({{"ball.ndo", b.SimpleModel("ball.ndo")}}));
             f.resize(0x100);
             return f;
         },
         "truncated or not a PE32 optional header"},
        {"truncated section",
         [] {
             BankFixture b;
             auto f = b.Write(b.Table({{"ball.ndo", b.SimpleModel("ball.ndo")}}));
             // Keeps enough bytes for the headers to be read, unlike the cut to 0x100 above, so
             // the refusal comes from the section data that the headers promise and the file no
             // longer holds.
             f.resize(0x300);
             return f;
         },
         "truncated section"},
        {"no export",
         [] {
             BankFixture b;
             ModuleOptions o;
             o.exportName = "";
             return b.Write(b.Table({{"ball.ndo", b.SimpleModel("ball.ndo")}}), o);
         },
         "Unable to load object bank TEST"},
        {"export of another name",
         [] {
             BankFixture b;
             ModuleOptions o;
             // Differs from the GetbankAddress that the loader's callers look up only in the
             // capital B, so the case also shows that export names are matched with regard to
             // case.
             o.exportName = "GetBankAddress";
             return b.Write(b.Table({{"ball.ndo", b.SimpleModel("ball.ndo")}}), o);
         },
         "Unable to load object bank TEST"},
        {"export body of another shape",
         [] {
             BankFixture b;
             ModuleOptions o;
             o.body = ExportBody::Other;
             return b.Write(b.Table({{"ball.ndo", b.SimpleModel("ball.ndo")}}), o);
         },
         "does not simply return an address"},
        {"table outside the image",
         [] {
             BankFixture b;
             ModuleOptions o;
             o.returnRaw = true;
             o.rawReturn = 0x7FFF0000;
             return b.Write(b.Table({}), o);
         },
         "bank table runs out of the module"},
        {"table without an end",
         [] {
             BankFixture b;
             uint32_t model = b.SimpleModel("ball.ndo");
             uint32_t t = b.d.Add(5000 * 8);
             // A table entry is eight bytes with the model address in its second word. All 5000
             // entries get a valid address, so no entry ends the table and the reader has to stop
             // at a limit of its own.
             for (uint32_t i = 0; i < 5000; i++) b.d.PutAddress(t + i * 8 + 4, model);
             return b.Write(t);
         },
         "bank table has no end"},
        {"model address outside the image",
         [] {
             BankFixture b;
             uint32_t t = b.d.Add(16);
             b.d.Put32(t + 4, 0x7FFF0000);  // no relocation: a word that names nothing of the image
             return b.Write(t);
         },
         "model outside the module"},
        {"child and sibling cycle",
         [] {
             BankFixture b;
             uint32_t keys = b.Keys({0});
             uint32_t root = b.Node("root", b.Mesh(0), keys);
             uint32_t a = b.Node("a", b.Mesh(0), keys), c = b.Node("c", b.Mesh(0), keys);
             b.Child(root, a);
             b.Sibling(a, c);
             // The path root, a, c, a uses a child link and a sibling link, so a check that
             // follows only one kind of link would miss this loop.
             b.Child(c, a);  // back to an earlier node
             return b.Write(b.Table({{"loop.ndo", b.Model("loop.ndo", root, b.Anim(0))}}));
         },
         "node tree links loop"},
        {"node that is its own child",
         [] {
             BankFixture b;
             uint32_t root = b.Node("root", b.Mesh(0), b.Keys({0}));
             b.Child(root, root);
             return b.Write(b.Table({{"loop.ndo", b.Model("loop.ndo", root, b.Anim(0))}}));
         },
         "node tree links loop"},
        {"key frames that do not rise",
         [] {
             BankFixture b;
             // Two keys share frame 5, so frames have to rise strictly: equal neighbours are
             // refused just like falling ones.
             uint32_t root = b.Node("root", b.Mesh(1), b.Keys({0, 5, 5}), 3);
             return b.Write(b.Table({{"keys.ndo", b.Model("keys.ndo", root, b.Anim(0))}}));
         },
         "key frames do not rise"},
        {"track without keys",
         [] {
             BankFixture b;
             uint32_t root = b.Node("root", b.Mesh(1), b.Keys({0}), 0);
             return b.Write(b.Table({{"keys.ndo", b.Model("keys.ndo", root, b.Anim(0))}}));
         },
         "key track without keys"},
        {"key count past the data",
         [] {
             BankFixture b;
             uint32_t root = b.Node("root", b.Mesh(1), b.Keys({0}), 30000);
             return b.Write(b.Table({{"keys.ndo", b.Model("keys.ndo", root, b.Anim(0))}}));
         },
         "key track outside the module"},
        {"corner index past the vertices",
         [] {
             BankFixture b;
             uint32_t mesh = b.Mesh(1);
             // The mesh was built with one triangle, whose three distinct corners need indices up
             // to at least 2. Lowering the vertex count to 2 leaves only 0 and 1 valid, without
             // touching the corner data.
             b.d.Put16(mesh + ME_VERTS, 2);
             uint32_t root = b.Node("root", mesh, b.Keys({0}));
             return b.Write(b.Table({{"mesh.ndo", b.Model("mesh.ndo", root, b.Anim(0))}}));
         },
         "mesh corner past the vertices"},
        {"triangles without positions",
         [] {
             BankFixture b;
             uint32_t mesh = b.Mesh(0);
             b.d.Put16(mesh + ME_TRIS, 4);
             b.d.Put16(mesh + ME_VERTS, 3);
             uint32_t root = b.Node("root", mesh, b.Keys({0}));
             return b.Write(b.Table({{"mesh.ndo", b.Model("mesh.ndo", root, b.Anim(0))}}));
         },
         "mesh positions outside the module"},
        {"node without a mesh",
         [] {
             BankFixture b;
             uint32_t root = b.Node("root", 0, b.Keys({0}));
             // The fixture records each address word in a list, and an offset of 0 recorded there
             // would still name the start of the data. Removing the entry leaves a true null. This
             // relies on the mesh address being the first one recorded, so nothing that records an
             // address may be built before this node.
             b.d.addresses.erase(b.d.addresses.begin());  // drop the mesh address
             return b.Write(b.Table({{"mesh.ndo", b.Model("mesh.ndo", root, b.Anim(0))}}));
         },
         "node without a mesh"},
        {"model without an animation state",
         [] {
             BankFixture b;
             uint32_t root = b.Node("root", b.Mesh(0), b.Keys({0}));
             uint32_t m = b.d.Add(OBJECT_MODEL_SIZE);
             b.d.PutAddress(m + OM_ROOT, root);
             return b.Write(b.Table({{"anim.ndo", m}}));
         },
         "model without an animation state"},
        {"animations without a table",
         [] {
             BankFixture b;
             uint32_t anim = b.d.Add(ANIM_STATE_SIZE);
             b.d.Put16(anim + AS_COUNT, 16);
             return b.Write(b.Table({{"anim.ndo", b.Model("anim.ndo", b.Node("root", b.Mesh(0), b.Keys({0})), anim)}}));
         },
         "animation table outside the module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases share one captured log. Without this, the general refusal line of an
        // earlier case would satisfy the check for a later one.
        log.Clear();
        EXPECT_FALSE(Load(c.make()));
        // From here on the name log means this copy of the text and hides the fixture's capture
        // object, which is why Clear is called before it.
        std::string log = Log();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // Each refusal must give both its own reason and the general line with the bank's name.
        // For the two export name cases, the general line is the only one expected.
        EXPECT_NE(log.find("Unable to load object bank TEST"), std::string::npos) << log;
        EXPECT_EQ(UsedSlots(), 0);
    }
}

// The data offset an address word of the fixture names.
uint32_t Target(const BankFixture& b, uint32_t word) {
    for (const auto& [at, target] : b.d.addresses)
        if (at == word) return target;
    // Zero is also what a word without an address yields, and the callers do not test for it. Ask
    // only for words that the fixture has filled with an address, or the poke lands at the start
    // of the data.
    return 0;
}

TEST_F(BankTest, ValuesThatAreNotFiniteAreMadeHarmlessAndTheBankLoads) {
    const float nan = std::nanf(""), inf = std::numeric_limits<float>::infinity();
    // The poke function damages the fixture after its records are built, and the check function
    // reads the loaded result. Most checks also look at an undamaged neighbour, so a loader that
    // cleared too much would fail as well.
    struct Case {
        const char* name;
        uint16_t drawFlags;
        void (*poke)(BankFixture* b, uint32_t mesh, uint32_t keys, uint32_t anim, float bad);
        float bad;
        const char* line;
        void (*check)(const ModelNode* n, const AnimState* a);
    };
    const Case cases[] = {
        {"a vertex position", 0,
         [](BankFixture* b, uint32_t mesh, uint32_t, uint32_t, float bad) { b->d.PutF32(Target(*b, mesh + ME_POSITIONS) + 4 * 4, bad); }, nan,
         "Bad object bank TEST: 1 mesh position values not finite, made 0",
         [](const ModelNode* n, const AnimState*) {
             // The poke hit float 4 of the positions. With three floats to a vertex, 4 = 1 * 3 +
             // 1, which is y of vertex 1. Its neighbours x and z must keep the fixture's 3 and 5.
             EXPECT_EQ(n->mesh->positions[1].x, 3.0f);
             EXPECT_EQ(n->mesh->positions[1].y, 0.0f);
             EXPECT_EQ(n->mesh->positions[1].z, 5.0f);
         }},
        {"a vertex normal", 0,
         [](BankFixture* b, uint32_t mesh, uint32_t, uint32_t, float bad) {
             uint32_t shade = Target(*b, mesh + ME_SHADE);
             b->d.PutF32(shade, bad);
             b->d.PutF32(shade + 4, 0.5f);
         },
         -inf, "1 mesh colour or normal values not finite, made 0",
         [](const ModelNode* n, const AnimState*) {
             EXPECT_EQ(n->mesh->shade[0], 0.0f);
             EXPECT_EQ(n->mesh->shade[1], 0.5f);
         }},
        {"an unlit corner's colour", kNodeUnlit,
         [](BankFixture* b, uint32_t mesh, uint32_t, uint32_t, float bad) {
             uint32_t shade = Target(*b, mesh + ME_SHADE);
             // Two floats are damaged and the expected line counts 2, so the tally is of single
             // values and not of meshes or triangles.
             b->d.PutF32(shade + 8 * 4, bad);
             b->d.PutF32(shade + 7 * 4, bad);
         },
         inf, "2 mesh colour or normal values not finite, made 0",
         [](const ModelNode* n, const AnimState*) {
             EXPECT_EQ(n->mesh->shade[7], 0.0f);
             EXPECT_EQ(n->mesh->shade[8], 0.0f);
         }},
        {"the second key of every track", 0,
         [](BankFixture* b, uint32_t, uint32_t keys, uint32_t, float bad) { b->d.PutF32(keys + KEYFRAME_SIZE + KF_Y, bad); }, nan,
         "1 keys not finite, made the track's rest key",
         [](const ModelNode* n, const AnimState*) {
             // The first key is kept; the second keeps its frame and holds the track's rest.
             EXPECT_EQ(n->posKeys[0].w, 1.0f);
             EXPECT_EQ(n->scaleKeys[1].frame, 8);
             // The node was built with one key array for all three tracks, so one poke damages
             // them all. After loading, the same key holds a different rest in each track, so the
             // loaded tracks cannot share storage.
             const Keyframe* tracks[3] = {n->scaleKeys, n->posKeys, n->rotKeys};
             // The rows follow the order of tracks: scale 1, position 0, and the rotation that
             // turns nothing. Only y was damaged, yet all four values are replaced, because mixing
             // old and new parts would give a key that belongs to neither.
             const float rest[3][4] = {{1, 1, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
             for (int t = 0; t < 3; t++) {
                 const Keyframe& k = tracks[t][1];
                 EXPECT_EQ(k.x, rest[t][0]) << t;
                 EXPECT_EQ(k.y, rest[t][1]) << t;
                 EXPECT_EQ(k.z, rest[t][2]) << t;
                 EXPECT_EQ(k.w, rest[t][3]) << t;
                 EXPECT_EQ(k.frame, 8) << t;
             }
         }},
        {"an animation speed", 0,
         [](BankFixture* b, uint32_t, uint32_t, uint32_t anim, float bad) { b->d.PutF32(Target(*b, anim + AS_TABLE) + ANIM_RANGE_SIZE + AR_SPEED, bad); },
         inf, "1 animation speeds not finite, made 0",
         [](const ModelNode*, const AnimState* a) {
             EXPECT_EQ(a->ranges[0].speed, 0.6667f);
             EXPECT_EQ(a->ranges[1].speed, 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Each case names its model bad.ndo and the lowest slot wins a lookup, so a bank left from
        // the previous case would be the one checked.
        FreeObjectBanks();
        BankFixture b;
        uint32_t mesh = b.Mesh(1), keys = b.Keys({0, 8}), anim = b.Anim(2);
        uint32_t root = b.Node("root", mesh, keys, 2);
        b.d.Put16(root + MN_FLAGS, c.drawFlags);
        // Has to come after the records exist, since it writes into their offsets, and before
        // b.Write turns the data into module bytes.
        c.poke(&b, mesh, keys, anim, c.bad);
        ASSERT_TRUE(Load(b.Write(b.Table({{"bad.ndo", b.Model("bad.ndo", root, anim)}}))));
        std::string text = Log();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        EXPECT_EQ(text.find("Unable to load object bank"), std::string::npos) << text;
        ObjectModel* m = Find("bad.ndo");
        ASSERT_NE(m, nullptr);
        c.check(m->root, m->defaultAnim);
    }
}

TEST_F(BankTest, MissingModuleIsReported) {
    EXPECT_FALSE(LoadObjectBankFile((dir / "NONE.O").c_str(), "NOWHERE"));
    EXPECT_NE(Log().find("Unable to load object bank NOWHERE"), std::string::npos);
    EXPECT_EQ(UsedSlots(), 0);
}

// Five banks fill the slots and a sixth is refused without disturbing them. Every load rewrites
// the same TEST.O, so finding n0 afterwards also shows that a loaded bank does not depend on its
// file staying unchanged.
TEST_F(BankTest, SixthBankFindsNoSlotAndEarlierBanksWinLookups) {
    for (int i = 0; i < 5; i++) {
        BankFixture b;
        // Every bank has "shared.ndo"; bank i's root node is named after it.
        std::string node = "n" + std::to_string(i);
        ASSERT_TRUE(Load(b.Write(b.Table({{"own.ndo", b.SimpleModel("own.ndo")}, {"shared.ndo", b.SimpleModel("shared.ndo", node.c_str())}}))));
    }
    BankFixture b;
    EXPECT_FALSE(Load(b.Write(b.Table({{"late.ndo", b.SimpleModel("late.ndo")}}))));
    EXPECT_NE(Log().find("ERROR:too many object banks"), std::string::npos);
    EXPECT_EQ(UsedSlots(), 5);
    EXPECT_EQ(Find("late.ndo"), nullptr);
    // The lower slot wins, and within a bank the lower table index.
    EXPECT_EQ(Find("shared.ndo")->root->hash, NameHash("n0"));
    // Compares the pointer itself, because each of the five banks holds an own.ndo with the same
    // contents and the hash could not tell them apart.
    EXPECT_EQ(Find("own.ndo"), gObjectBanks[0].table[0].model);
}

// With a last argument of 0, a miss is silent if a name is given and logs the hash if not. With 1,
// the object is required: a miss also writes the error text and changes the game state to 13.
TEST_F(BankTest, MissingObjectsLogByHowTheyWereAskedFor) {
    ObjectModel* m = nullptr;
    FindObject(&m, 0x1234ABCD, "quiet.ndo", 0);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(Log(), "");

    FindObject(&m, 0x1234ABCD, nullptr, 0);
    EXPECT_NE(Log().find("Whoops, object '1234ABCD' not found!"), std::string::npos);

    // Clears the text and sets a state other than 13, so the checks below can only pass if this
    // FindObject call writes both.
    gErrorText[0] = 0;
    gGameState = 4;
    FindObject(&m, NameHash("needed.ndo"), "needed.ndo", 1);
    EXPECT_NE(Log().find("Object 'needed.ndo' not found"), std::string::npos);
    EXPECT_STREQ(gErrorText, "LEVEL UNPLAYABLE - needed.ndo MISSING");
    EXPECT_EQ(gGameState, 13);

    FindObject(&m, 0x55, nullptr, 1);
    EXPECT_STREQ(gErrorText, "LEVEL UNPLAYABLE - OBJECT MISSING");
    gGameState = 0;
}

// Everything a loaded bank's records hold, as text, so two loads can be compared.
void DumpNode(const ModelNode* n, std::string* out) {
    // Siblings are walked by the loop and children by recursion, so the call depth grows with the
    // depth of the tree and not with its width. A looped tree would not end here, which is why the
    // loader's refusal of loops matters.
    for (; n; n = n->sibling) {
        char line[256];
        const Mesh* m = n->mesh;
        snprintf(line, sizeof line, "%08X %s %u %u %d/%d/%d %u tris %d verts %d box %u %p %p %p sprites %d:", n->hash, n->name, n->runtime,
                 n->alpha, n->scaleKeyCount, n->posKeyCount, n->rotKeyCount, n->drawFlags, m->triCount, m->vertCount, m->boxBuilt,
                 (void*)m->box, (void*)m->uvCopy, (void*)n->sphere, n->spriteCount);
        *out += line;
        // Takes the handle of every triangle but only its third corner, a sample that keeps the
        // text short.
        for (int i = 0; i < m->triCount; i++) *out += " t" + std::to_string(m->textures[i]) + " c" + std::to_string(m->corners[i * 3 + 2]);
        for (int i = 0; i < n->spriteCount; i++) {
            const ModelSprite& s = n->sprites[i];
            snprintf(line, sizeof line, " s%p %p %d %d %u", (void*)s.texture, (void*)s.sprite, s.width, s.height, s.flags);
            *out += line;
        }
        *out += "\n";
        DumpNode(n->child, out);
    }
}

// Walks the slots in order and relies on an unused slot having an objectCount of 0, in which case
// its table is not touched. Pointers go into the text as addresses, so two dumps match only where
// these are null or lead to the same object.
std::string DumpBanks() {
    std::string out;
    for (const ObjectBankSlot& s : gObjectBanks)
        for (int i = 0; i < s.objectCount; i++) {
            const AnimState* a = s.table[i].model->defaultAnim;
            out += "model " + std::to_string(s.table[i].hash) + " anims " + std::to_string(a->animCount) + " cur " + std::to_string(a->current) +
                   " frame " + std::to_string(a->frame) + "\n";
            DumpNode(s.table[i].model->root, &out);
        }
    return out;
}

TEST_F(BankTest, ReloadedBankStartsFresh) {
    BankFixture b;
    uint32_t keys = b.Keys({0});
    uint32_t root = b.Node("hull", b.Mesh(2, gTexHashA), keys);
    uint32_t mast = b.Node("mast", b.Mesh(1, gTexHashB), keys);
    b.Child(root, mast);
    b.Sprite(mast, gTexHashB);
    std::string path = Write(b.Write(b.Table({{"boat.ndo", b.Model("boat.ndo", root, b.Anim(16))}})));

    ASSERT_TRUE(LoadObjectBankFile(path.c_str(), "TEST"));
    std::string first = DumpBanks();
    // Run-time writes of the drawing, sprite and animation code.
    ObjectModel* m = Find("boat.ndo");
    m->root->mesh->boxBuilt = 1;
    m->root->child->sprites[0].flags |= kSpriteSized;
    m->root->child->sprites[0].width *= 2;
    m->root->runtime = 3;
    m->defaultAnim->current = 5;
    m->defaultAnim->frame = 12.5f;
    // Proves that the dump sees the changes made above. Without it, the final comparison could
    // pass simply because the text leaves those fields out.
    ASSERT_NE(DumpBanks(), first);

    FreeObjectBanks();
    EXPECT_EQ(UsedSlots(), 0);
    ASSERT_TRUE(LoadObjectBankFile(path.c_str(), "TEST"));
    EXPECT_EQ(DumpBanks(), first);
}

TEST_F(BankTest, BankIdsNameTheirModules) {
    fs::create_directories(dir / "data" / "objects");
    BankFixture b;
    auto bytes = b.Write(b.Table({{"ring.ndo", b.SimpleModel("ring.ndo")}}));
    std::ofstream(dir / "data" / "objects" / "TREVAIN.O", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PlatFlushPathCache();
    // The install directory is given with its trailing slash, and the bank files are expected in
    // data/objects below it.
    snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
    // Bank 11 ties the file TREVAIN to the display name ASSAULT COURSE. The log uses the display
    // name, so a message cannot be searched for by file name.
    LoadObjectBank(11);
    EXPECT_NE(Log().find("Loaded object bank ASSAULT COURSE"), std::string::npos);
    EXPECT_NE(Find("ring.ndo"), nullptr);
    LoadObjectBank(19);  // not installed here
    EXPECT_NE(Log().find("Unable to load object bank CARNIVAL_SHARED"), std::string::npos);
    gInstallDir[0] = 0;

    int withFile = 0;
    // An id without a module gives a null file name, as 16 does, so callers must test the result
    // before using it. Of the 80 ids, 56 have a file and 24 do not.
    for (uint32_t id = 0; id < 80; id++) withFile += BankFileName(id) != nullptr;
    EXPECT_EQ(withFile, 56);
    EXPECT_STREQ(BankFileName(54), "PREHIST_BONUS");
    EXPECT_STREQ(BankDisplayName(70), "TITLE_BANK");
    EXPECT_STREQ(BankDisplayName(1), "GENERIC");
    EXPECT_EQ(BankFileName(16), nullptr);
}

// A global, because the service lambdas below capture nothing and so cannot reach the test's own
// variables. Each service appends its mark, which makes the string a record of both the calls and
// their order.
std::string gServiceCalls;

TEST_F(BankTest, SystemBankLoadsItsTexturesFirstAndMakesTheFadeObjects) {
    fs::create_directories(dir / "data" / "objects");
    snprintf(gInstallDir, sizeof gInstallDir, "%s/", dir.c_str());
    gServiceCalls.clear();
    gBankServices.loadTextureBank = [](int bank) { gServiceCalls += "textures " + std::to_string(bank) + ";"; };
    gBankServices.findTexture = [](uint32_t hash, uint8_t) -> TextureRecord* {
        gServiceCalls += "find;";
        return nullptr;
    };
    gBankServices.createFadeObjects = [] { gServiceCalls += "fade;"; };
    LoadObjectBank(0);  // not installed: no fade objects
    // Texture bank 18 is asked for before the object bank is opened, so the call is made even
    // though the module is missing. The fade objects depend on the bank's models and are not made.
    EXPECT_EQ(gServiceCalls, "textures 18;");
    EXPECT_NE(Log().find("Unable to load object bank SYSTEM"), std::string::npos);

    BankFixture b;
    uint32_t plane = b.Node("fadeplane", b.Mesh(1, gTexHashA), b.Keys({0}));
    auto bytes = b.Write(b.Table({{"fadeplane.ndo", b.Model("fadeplane.ndo", plane, b.Anim(0))}}));
    std::ofstream(dir / "data" / "objects" / "SYSTEM.O", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    PlatFlushPathCache();
    gServiceCalls.clear();
    LoadObjectBank(0);
    // The plane's one triangle causes the one find. It comes after the textures are loaded, as it
    // must to see them, and before the fade objects are made. The null it returns does not stop
    // the load.
    EXPECT_EQ(gServiceCalls, "textures 18;find;fade;");
    gInstallDir[0] = 0;
}

// An id that names no module ends the process with code 1, whereas a known id whose file is
// missing only logs. EXPECT_EXIT runs the call in a child process, so the exit does not take the
// other tests with it.
TEST_F(BankTest, BankIdWithoutAModuleIsFatal) {
    EXPECT_EXIT(LoadObjectBank(22), testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// A small module that still covers much of the format: two models, a child node, a name longer
// than seven letters, tracks of three keys, a sprite and animations. Both tests below start from
// these bytes.
std::vector<uint8_t> SmallBank() {
    BankFixture b;
    uint32_t keys = b.Keys({0, 3, 8});
    uint32_t root = b.Node("hull", b.Mesh(2, 0x11), keys, 3);
    uint32_t mast = b.Node("mastlong", b.Mesh(1), keys, 3);
    b.Child(root, mast);
    b.Sprite(mast, 0x22);
    return b.Write(b.Table({{"boat.ndo", b.Model("boat.ndo", root, b.Anim(4))}, {"ball.ndo", b.SimpleModel("ball.ndo")}}));
}

TEST_F(BankTest, EveryCutOfAModuleIsRefused) {
    std::vector<uint8_t> whole = SmallBank();
    gLogEnabled = 0;  // a line per cut would swamp the log
    for (size_t n = 0; n < whole.size(); n++) {
        // The copy has a buffer of exactly n bytes, so a read past the cut leaves the allocation
        // and the sanitizers can report it. Passing the whole buffer with a smaller size would
        // hide such a read.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(n));
        PeModule* m = PeLoadModuleFromMemory(cut.data(), cut.size(), "cut");
        EXPECT_EQ(m, nullptr) << "cut at " << n;
        // On each pass that goes as expected the pointer is null, so PeFreeModule has to accept
        // null.
        PeFreeModule(m);
    }
    // The uncut bytes must load, or the refusals above would say nothing about the cuts.
    PeModule* m = PeLoadModuleFromMemory(whole.data(), whole.size(), "whole");
    EXPECT_NE(m, nullptr);
    PeFreeModule(m);
}

// Damaged modules load or are refused, and never fault (this runs under the sanitizers).
TEST_F(BankTest, DamagedModulesNeverFault) {
    const std::vector<uint8_t> whole = SmallBank();
    gLogEnabled = 0;
    // A fixed start makes every run apply the same damage, so a failure can be repeated. It must
    // not be 0, since the shifts and exclusive ors below would then give 0 for ever.
    uint32_t seed = 398623;
    int loaded = 0;
    for (int round = 0; round < 1500; round++) {
        std::vector<uint8_t> bytes = whole;
        // Makes one to four hits, by round: round 0 makes 1, round 3 makes 4, round 4 makes 1
        // again. Every fifth round, 300 of the 1500, may hit anywhere in the file, and the others
        // stay at 0x300 and above.
        for (int hits = 1 + round % 4; hits > 0; hits--) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            // Mostly the bank data, sometimes the headers.
            size_t at = (seed >> 8) % (round % 5 == 0 ? bytes.size() : bytes.size() - 0x300) + (round % 5 == 0 ? 0 : 0x300);
            // The place came from the seed shifted right by 8 and the value is its low byte, so
            // the two do not use the same bits directly. The new value can equal the old one,
            // which leaves that byte undamaged.
            bytes[at] = uint8_t(seed);
        }
        PeModule* m = PeLoadModuleFromMemory(bytes.data(), bytes.size(), "damaged");
        if (!m) continue;
        uint32_t entry = PeFindExport(m, "GetbankAddress"), table = 0;
        // The results are not checked: the aim is only to run the export lookup and the reading of
        // its body on damaged bytes, also where the bank load that follows would give up earlier.
        if (entry) PeReturnedAddress(m, entry, &table);
        PeFreeModule(m);
        if (LoadObjectBankFile(Write(bytes).c_str(), "DAMAGED")) {
            loaded++;
            for (int i = 0; i < gObjectBanks[0].objectCount; i++) {
                ObjectModel* model = gObjectBanks[0].table[i].model;
                // The hash is not expected to match, so the search visits the whole tree and
                // touches every child and sibling link that the loader accepted. The result itself
                // is of no interest.
                FindModelNode(model->root, 0xDEAD);
                for (int a = 0; a < model->defaultAnim->animCount; a++) EXPECT_NE(model->defaultAnim->ranges, nullptr);
            }
        }
        // Empties the slots so that the next bank to load goes into slot 0, the one examined
        // above, and so that the five slots do not run out.
        FreeObjectBanks();
    }
    EXPECT_GT(loaded, 0);  // some damage falls on numbers that any value suits
}

}  // namespace
