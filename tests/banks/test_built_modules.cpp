// The bank modules of the demo install, as a standard tool and the game's own loader read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/namehash.h"
#include "platform/pe_module.h"
#include "world/banks.h"

namespace fs = std::filesystem;

namespace {

// Tests run in <build>/tests; the demo install is <build>/demo.
const fs::path kObjects = fs::path("..") / "demo" / "data" / "objects";

// Runs a command through popen and gathers its standard output until end of stream. A pipe that
// cannot be opened gives an empty string, and the exit status from pclose is dropped, so callers
// can judge a command by its text alone.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Walks the sibling chain in the loop and goes down a level by recursion; a null node counts 0,
// which ends both. A root with two childless children gives 1 + (1 + 1) = 3.
int CountNodes(const ModelNode* n) {
    int c = 0;
    for (; n; n = n->sibling) c += 1 + CountNodes(n->child);
    return c;
}

// What one bank must hold. The file name has no extension, since the tests add ".O" for the path
// and pass the bare name to the loader; nodes is the total over all the bank's objects, not a
// figure per object.
struct Module {
    const char* file;
    uint32_t id;
    int objects;
    int nodes;
};

// The six deliverables, and the banks of our demo install that everything needs.
const Module kModules[] = {
    {"TREVAIN", 11, 57, 74},   {"KELBAROSK", 19, 6, 41},        {"PIMARDULE", 46, 12, 50},
    {"CARNIVAL_ZINTARO", 21, 42, 42}, {"WEXILLOMAR", 64, 10, 78}, {"PREHIST_BONUS", 54, 27, 27},
    {"SYSTEM", 0, 2, 2},       {"GENERIC", 1, 45, 97},          {"TITLE", 70, 4, 15},
};

// The loaded banks are global and outlive a test, so they are freed on both sides of each one. The
// tests that read gObjectBanks[0] rely on this: their bank is in slot 0 only because nothing else
// is loaded.
class BuiltModules : public testing::Test {
protected:
    void SetUp() override { FreeObjectBanks(); }
    void TearDown() override { FreeObjectBanks(); }
};

TEST_F(BuiltModules, AreWindowsDllsExportingOnlyGetbankAddress) {
    // "command -v" prints something only when the tool is found, so empty output means it is not
    // installed and the test is skipped rather than failed.
    if (Shell("command -v i686-w64-mingw32-objdump").empty()) GTEST_SKIP() << "no i686-w64-mingw32-objdump (gcc-mingw-w64-i686)";
    for (const Module& m : kModules) {
        SCOPED_TRACE(m.file);
        fs::path p = kObjects / (std::string(m.file) + ".O");
        ASSERT_TRUE(fs::exists(p)) << p;
        std::string dump = Shell("i686-w64-mingw32-objdump -p '" + p.string() + "'");
        EXPECT_NE(dump.find("file format pei-i386"), std::string::npos);
        EXPECT_NE(dump.find("DLL"), std::string::npos);
        size_t names = dump.find("[Ordinal/Name Pointer] Table");
        // This has to be an ASSERT: the position is used as the start of a substr next, and npos
        // there would throw.
        ASSERT_NE(names, std::string::npos);
        // Cuts the export name table out of the dump, from its heading to the next blank line, so
        // that brackets elsewhere in the dump do not enter the count below.
        std::string exports = dump.substr(names, dump.find("\n\n", names) - names);
        EXPECT_NE(exports.find("] GetbankAddress"), std::string::npos) << exports;
        EXPECT_EQ(std::count(exports.begin(), exports.end(), '['), 2) << exports;  // the heading and one name
        // Without base relocations Windows could not load the DLL anywhere but at its preferred
        // address.
        EXPECT_NE(dump.find("Base Relocation"), std::string::npos);
    }
}

TEST_F(BuiltModules, HoldTheirObjectsAndNodes) {
    for (const Module& m : kModules) {
        SCOPED_TRACE(m.file);
        EXPECT_STREQ(BankFileName(m.id), m.file);
        fs::path p = kObjects / (std::string(m.file) + ".O");
        ASSERT_TRUE(LoadObjectBankFile(p.c_str(), m.file));
        const ObjectBankSlot& s = gObjectBanks[0];
        EXPECT_EQ(s.objectCount, m.objects);
        int nodes = 0;
        for (int i = 0; i < s.objectCount; i++) {
            // The hash is held twice, in the table entry and in the model, and the two must agree.
            EXPECT_EQ(s.table[i].model->hash, s.table[i].hash);
            nodes += CountNodes(s.table[i].model->root);
        }
        EXPECT_EQ(nodes, m.nodes);
        // Frees the bank before the next one is loaded, so that slot 0 is right for every row of
        // the table.
        FreeObjectBanks();
    }
}

// Adds to the caller's totals without clearing them, so one set of counters can run over many
// models. It reads the mesh of every node, so even a node without geometry needs a mesh, one with
// a triCount of 0. It also checks on the way that no node carries more than one sprite.
void CountTree(const ModelNode* n, int* nodes, int* empty, int* sprites) {
    for (; n; n = n->sibling) {
        ++*nodes;
        *empty += n->mesh->triCount == 0;
        *sprites += n->spriteCount;
        EXPECT_LE(n->spriteCount, 1);
        CountTree(n->child, nodes, empty, sprites);
    }
}

TEST_F(BuiltModules, TheSixDeliverablesTogether) {
    int models = 0, nodes = 0, empty = 0, sprites = 0, animated = 0;
    // Takes the first six rows of kModules, so the order of that table matters: a row put in ahead
    // of them would change which banks are summed.
    for (int i = 0; i < 6; i++) {
        const Module& m = kModules[i];
        ASSERT_TRUE(LoadObjectBankFile((kObjects / (std::string(m.file) + ".O")).c_str(), m.file));
        const ObjectBankSlot& s = gObjectBanks[0];
        for (int k = 0; k < s.objectCount; k++) {
            const ObjectModel* model = s.table[k].model;
            models++;
            CountTree(model->root, &nodes, &empty, &sprites);
            // A model counts as animated when its default animation set is not empty, and such a
            // set must then have exactly 16 animations.
            if (model->defaultAnim->animCount) {
                animated++;
                EXPECT_EQ(model->defaultAnim->animCount, 16);
            }
        }
        FreeObjectBanks();
    }
    // The sum of the six object counts in the table: 57 + 6 + 12 + 42 + 10 + 27. The node total
    // below is likewise 74 + 41 + 50 + 42 + 78 + 27 = 312, so a changed bank needs both places
    // updated.
    EXPECT_EQ(models, 154);
    EXPECT_EQ(nodes, 312);  // one mesh each
    EXPECT_EQ(empty, 11);
    EXPECT_EQ(animated, 29);
    EXPECT_EQ(sprites, 9);
}

// Only the address is of use: FindGlove returns it as a texture record and GloveHandle never looks
// inside.
char gGlove[40];
// Knows one texture by the hash of its name and returns null for any other; the second argument is
// ignored.
TextureRecord* FindGlove(uint32_t hash, uint8_t) { return hash == NameHash("glove.bmp") ? reinterpret_cast<TextureRecord*>(gGlove) : nullptr; }
// The fixed handle that the test expects to find in the mesh after a load.
uint32_t GloveHandle(const TextureRecord*) { return 42; }

// Texture hashes become handles on every load, not only the first.
TEST_F(BuiltModules, TextureHandlesAreFixedOnEveryLoad) {
    gBankServices = {nullptr, FindGlove, GloveHandle, nullptr};
    const std::string path = (kObjects / "GENERIC.O").string();
    // Each pass loads and frees the bank, so the second pass sees whether the handles are put in
    // again after a free.
    for (int load = 0; load < 2; load++) {
        SCOPED_TRACE(load);
        ASSERT_TRUE(LoadObjectBankFile(path.c_str(), "GENERIC"));
        ObjectModel* m = nullptr;
        FindObject(&m, NameHash("lopalvo.ndo"), "lopalvo.ndo", 0);
        ASSERT_NE(m, nullptr);
        const Mesh* palm = m->root->mesh;
        // Without a triangle the loop below would check nothing and still pass.
        ASSERT_GT(palm->triCount, 0);
        for (int t = 0; t < palm->triCount; t++) EXPECT_EQ(palm->textures[t], 42u);
        FreeObjectBanks();
    }
    // Takes the two texture functions out again, so later loads in other tests do not call them.
    gBankServices = {};
}

// Hashes the full name, extension included, and looks it up in the loaded banks. The pointer
// starts as null, so a lookup that sets nothing returns null.
ObjectModel* Find(const char* file) {
    ObjectModel* m = nullptr;
    FindObject(&m, NameHash(file), file, 0);
    return m;
}

TEST_F(BuiltModules, HoldEveryModelTheGameLooksUp) {
    for (const char* bank : {"SYSTEM", "GENERIC", "TITLE"})
        ASSERT_TRUE(LoadObjectBankFile((kObjects / (std::string(bank) + ".O")).c_str(), bank));
    const char* names[] = {
        "fadeplane.ndo", "fadestar.ndo", "lopalvo.ndo", "lopalvosw.ndo", "lowest.ndo", "robot.ndo", "hoop.ndo", "gball.ndo",
        "spriteball.ndo", "crystalball.ndo", "ballbit.ndo", "snowbit.ndo", "boulderbit.ndo", "frag.ndo", "explosion.ndo",
        "nmefrog.ndo", "plaster.ndo", "exitpost.ndo", "beach.ndo", "bearing.ndo", "blades.ndo", "boomer.ndo", "bowling.ndo",
        "death.ndo", "fast.ndo", "frogspell.ndo", "hercules.ndo", "power.ndo", "rblades.ndo", "sticky.ndo", "vanish.ndo",
        "bolt.ndo", "bomb.ndo", "boulder.ndo", "bubble1.ndo", "bubble2.ndo", "cancerclaw.ndo", "cannon.ndo", "fireball.ndo",
        "klospie.ndo", "missile.ndo", "pre1tooth.ndo", "snowball.ndo", "spiderbomb.ndo", "sting.ndo", "titleboxb.ndo",
        "titleboxbf.ndo", "newwave.ndo", "newglove.ndo"};
    // EXPECT rather than ASSERT, so that one run names every missing model.
    for (const char* n : names) EXPECT_NE(Find(n), nullptr) << n;

    // The fade plane: two unlit triangles with a colour per corner.
    ObjectModel* plane = Find("fadeplane.ndo");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->root->mesh->triCount, 2);
    EXPECT_TRUE(plane->root->drawFlags & kNodeUnlit);
    // With three floats for each corner, two triangles hold 2 * 3 * 3 = 18 values, and index 17 is
    // the last of them.
    EXPECT_FLOAT_EQ(plane->root->mesh->shade[17], 1.0f);

    // The hands play every animation number the hand code uses.
    for (const char* h : {"lopalvo.ndo", "lopalvosw.ndo", "lowest.ndo", "robot.ndo"}) {
        ObjectModel* m = Find(h);
        ASSERT_NE(m, nullptr) << h;
        // Animation numbers count from 0, so 81 animations cover 0 to 80.
        EXPECT_GE(m->defaultAnim->animCount, 81) << h;
    }
    // The shine patches the power-ups retexture.
    const std::pair<const char*, const char*> shines[] = {
        {"lopalvo.ndo", "GShinL"}, {"lopalvo.ndo", "GShinR"}, {"lopalvosw.ndo", "swGShin"}, {"lowest.ndo", "loGShin"}};
    // The loop above has already asserted that these models exist, so their root can be read here.
    for (auto [model, node] : shines) EXPECT_NE(FindModelNode(Find(model)->root, NameHash(node)), nullptr) << model << " " << node;
    ObjectModel* robot = Find("robot.ndo");
    for (const char* node : {"bot_foot_R", "bot_foot_L", "bot_sac01", "bot_eye_L", "bot_eye_R", "bot_hed_light", "bot_hed_UFO"})
        EXPECT_NE(FindModelNode(robot->root, NameHash(node)), nullptr) << node;

    // Key frames and rest positions survive the trip through glTF.
    ModelNode* index = FindModelNode(Find("lopalvo.ndo")->root, NameHash("index"));
    ASSERT_NE(index, nullptr);
    // Three keys for each of the 81 animations and the rest key make 244, with indices 0 to 243.
    // The key checked at 243 is therefore the last, and its frame 2079 is also where animation 77
    // ends in the table below.
    ASSERT_EQ(index->rotKeyCount, 81 * 3 + 1);  // and the rest key at 0
    EXPECT_EQ(index->rotKeys[2].frame, 38);  // the creep lies lowest
    EXPECT_EQ(index->rotKeys[243].frame, 2079);
    ModelNode* foot = FindModelNode(robot->root, NameHash("bot_foot_R"));
    EXPECT_EQ(foot->posKeyCount, 8);  // it lifts in the walk
    EXPECT_FLOAT_EQ(foot->posKeys[0].x, 220.0f);
    EXPECT_FLOAT_EQ(foot->posKeys[0].y, -480.0f);
    // Key 3 stands 120 above key 0, from -480 to -360.
    EXPECT_FLOAT_EQ(foot->posKeys[3].y, -360.0f);
    EXPECT_FLOAT_EQ(foot->scaleKeys[0].x, 1.0f);
    // In a unit quaternion a w of 1 means no rotation.
    EXPECT_FLOAT_EQ(foot->rotKeys[0].w, 1.0f);
    // The gaits lie over the frames the footsteps listen for, with room after the last step for
    // the fastest speed; the animations whose slots they cover lie past every frame listened for.
    const struct {
        int anim, first, last;
        float lastStep, topSpeed;
    } ranges[] = {{24, 12, 63, 58.0f, 4.2f}, {12, 64, 80, 77.0f, 2.1f}, {58, 81, 93, 91.0f, 1.5f},
                  {2, 1320, 1329, 0.0f, 0.0f},  {9, 1390, 1399, 0.0f, 0.0f},  {10, 100, 109, 0.0f, 0.0f},
                  {27, 1570, 1579, 0.0f, 0.0f}, {77, 2070, 2079, 0.0f, 0.0f}};
    for (const auto& r : ranges) {
        const AnimRange& range = Find("lopalvo.ndo")->defaultAnim->ranges[r.anim];
        EXPECT_EQ(range.first, r.first) << r.anim;
        EXPECT_EQ(range.last, r.last) << r.anim;
        // One more advance from the last step must stay inside the range: 58 + 4.2 = 62.2 against
        // 63 for animation 24, and 77 + 2.1 = 79.1 against 80 for 12. The rows with zeros pass
        // this check by themselves and are there for their first and last frames.
        EXPECT_LE(r.lastStep + r.topSpeed, (float)range.last) << r.anim;
    }

    // The sprite ball is a node of no geometry carrying one sprite.
    ObjectModel* sb = Find("spriteball.ndo");
    EXPECT_EQ(sb->root->mesh->triCount, 0);
    EXPECT_EQ(sb->root->spriteCount, 1);
}

}  // namespace
