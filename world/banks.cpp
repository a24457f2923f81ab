// Reading a bank module's records into models, node trees, meshes and keys; loading and freeing the
// slots; finding models, nodes and textures.
#include "world/banks.h"

#include "core/bytes.h"

#include "world/fadeobjects.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "banks/bankformat.h"
#include "core/jalloc.h"
#include "core/gamestate.h"
#include "core/log.h"
#include "core/drawsync.h"
#include "core/exit.h"
#include "core/install.h"
#include "platform/pe_module.h"
#include "render/texbank.h"

// Turns a bank module's 32-bit records into native models and keeps up to kObjectBankSlots banks
// for lookup by hash. Loading finds the module's table, and ReadBank works down from there through
// models, node trees, meshes, keys and animation tables, checking addresses and counts as it goes.
// The native records come from one arena per bank, so a failure at any depth just returns false
// and the half-built bank is dropped whole. Texture hashes are resolved after a bank has been
// read, through gBankServices, so InitBankServices has to run before the first load for textures
// to be found.
ObjectBankSlot gObjectBanks[kObjectBankSlots];
char gObjectBankName[64];
BankServices gBankServices = {nullptr, nullptr, nullptr, CreateFadeObjects};
uint8_t gLowDetailHand = 0;
uint8_t gSpriteBall = 0;

// Fills in the texture services, which are null until then; their users test for that. The lambdas
// capture nothing, so they can be stored as plain function pointers.
void InitBankServices() {
    gBankServices.loadTextureBank = [](int bank) { LoadTextureBank(uint32_t(bank)); };
    gBankServices.findTexture = [](uint32_t hash, uint8_t warn) {
        // Starts as null so that a lookup that sets nothing reports no texture.
        TextureRecord* r = nullptr;
        FindTexture(&r, hash, warn);
        return r;
    };
    gBankServices.textureHandle = [](const TextureRecord* r) { return r ? r->palette : 0u; };
}

namespace {

// Limits that keep a bad module from asking for unbounded work.
constexpr int32_t kMaxBankObjects = 4096;
// Also sizes the stack in ReadTree, whose bound depends on it.
constexpr int32_t kMaxModelNodes = 4096;
constexpr int32_t kMaxNodeSprites = 64;
constexpr int16_t kMaxAnims = 256;
constexpr int32_t kMaxBankNodes = 65536;       // models may share nodes, so the bank has its own limit
constexpr size_t kMaxBankBytes = 256u << 20;   // native records of one bank

struct BankName {
    const char* file;
    const char* display;  // null: the file name
};

// Indexed by bank id, so the empty entries must stay to keep later ids in place. Id 2 is file
// HUB1, shown as HUB_PART1; id 16 has no file.
constexpr BankName kBankNames[kBankIds] = {
    {"SYSTEM", nullptr}, {"GENERIC", nullptr},
    {"HUB1", "HUB_PART1"}, {"HUB2", "HUB_PART2"}, {"HUB3", "HUB_PART3"}, {"HUB4", "HUB_PART4"},
    {"HUB5", "HUB_PART5"}, {"HUB6", "HUB_PART6"}, {"HUB7", "HUB_PART7"}, {"HUB8", "HUB_PART8"},
    {"CAVE", nullptr}, {"TREVAIN", "ASSAULT COURSE"}, {"AT_SHARED", "ATLANTIS_SHARED"},
    {"ATLANTIS_LEVEL1", "ATLANTIS_L1"}, {"ATLANTIS_LEVEL2", "ATLANTIS_L2"}, {"ATLANTIS_LEVEL3A", "ATLANTIS_L3A"},
    {nullptr, nullptr}, {"ATLANTIS_BOSS", nullptr}, {"ATLANTIS_BONUS", nullptr},
    {"KELBAROSK", "CARNIVAL_SHARED"}, {"CARNIVAL_LEVEL1", "CARNIVAL_L1"}, {"CARNIVAL_ZINTARO", "CARNIVAL_L2A"},
    {nullptr, nullptr}, {"CARNIVAL_LEVEL3A", "CARNIVAL_L3A"}, {nullptr, nullptr},
    {"CARNIVAL_BOSS", nullptr}, {"CARNIVAL_BONUS", nullptr}, {"OW_SHARED", "OOTW_SHARED"}, {nullptr, nullptr},
    {"OOTW_ZINTARO", "OOTW_L2A"}, {"OOTW_LEVEL2B", "OOTW_L2B"}, {"OOTW_LEVEL3", "OOTW_L3"}, {nullptr, nullptr},
    {"OOTW_BOSS1", nullptr}, {nullptr, nullptr}, {"OOTW_BONUS", nullptr}, {nullptr, nullptr}, {nullptr, nullptr},
    {"PC_SHARED", "PIRATES_SHARED"}, {"PIRATES_LEVEL1", "PIRATES_L1"}, {"PIRATES_ZINTARO", "PIRATES_L2A"},
    {nullptr, nullptr}, {nullptr, nullptr}, {"PIRATES_LEVEL3B", "PIRATES_L3B"}, {"PIRATES_BOSS", nullptr},
    {"PIRATES_BONUS", nullptr}, {"PIMARDULE", "PREHISTORIC_SHARED"}, {"PREHIST_LEVEL1A", "PREHISTORIC_L1A"},
    {nullptr, nullptr}, {"PREHIST_ZINTARO", "PREHISTORIC_L2A"}, {nullptr, nullptr}, {nullptr, nullptr},
    {"PREHIST_LEVEL3B", "PREHISTORIC_L3B"}, {"PREHIST_BOSS", "PREHISTORIC_BOSS"},
    {"PREHIST_BONUS", "PREHISTORIC_BONUS"}, {"FF_SHARED", "FORTRESS_SHARED"}, {"FORTRESS_LEVEL1A", "FORTRESS_L1A"},
    {nullptr, nullptr}, {"FORTRESS_ZINTARO", "FORTRESS_L2A"}, {nullptr, nullptr}, {nullptr, nullptr},
    {"FORTRESS_LEVEL3B", "FORTRESS_L3B"}, {"FORTRESS_BOSS", nullptr}, {"FORTRESS_BONUS", nullptr},
    {"WEXILLOMAR", nullptr}, {"INTRO", nullptr}, {"OUTRO", nullptr}, {"WAYROOM", nullptr},
    {"PRESENT", "PRESENTATION"}, {"FLYTHRU", nullptr}, {"TITLE", "TITLE_BANK"}, {"TWEEN", nullptr},
};

}  // namespace

// The native records of one bank: cleared blocks freed together when the bank goes.
struct BankArena {
    // Header at the front of each allocated block. used and size count only the bytes behind it.
    struct Chunk {
        Chunk* next;
        size_t used, size;
    };
    Chunk* chunks;
    // Bytes handed out so far, after rounding; unused chunk tails don't count towards the limit.
    size_t total;
};

namespace {

constexpr size_t kChunkSize = 64 * 1024;

// Hands out cleared memory from the newest chunk. The readers rely on the clearing: links and
// arrays they leave unset must read as null. Returns null when the bank reaches its limit or
// memory runs out.
void* ArenaAlloc(BankArena* a, size_t size) {
    // Rounded up to a multiple of 16, so 20 bytes take 32 and the next record starts aligned.
    size = (size + 15) & ~size_t(15);
    // Written as a subtraction because total never exceeds the limit, so it can't wrap as a sum
    // might.
    if (size > kMaxBankBytes - a->total) return nullptr;
    a->total += size;
    constexpr size_t head = (sizeof(BankArena::Chunk) + 15) & ~size_t(15);
    BankArena::Chunk* c = a->chunks;
    // Older chunks are not searched again; what is left at their ends stays unused.
    if (!c || c->size - c->used < size) {
        // A request above the chunk size gets a chunk of its own: 100000 bytes make one of exactly
        // that size.
        size_t want = size > kChunkSize ? size : kChunkSize;
        c = static_cast<BankArena::Chunk*>(calloc(1, head + want));
        if (!c) return nullptr;
        c->size = want;
        c->next = a->chunks;
        a->chunks = c;
    }
    void* p = reinterpret_cast<char*>(c) + head + c->used;
    c->used += size;
    return p;
}

// Every record of the bank dies here, so pointers to its models, nodes and meshes must no longer
// be used. A null arena is accepted.
void ArenaFree(BankArena* a) {
    if (!a) return;
    for (BankArena::Chunk* c = a->chunks; c;) {
        BankArena::Chunk* next = c->next;
        free(c);
        c = next;
    }
    delete a;
}

// Turns a module image into native records, checking every address word on the way.
struct BankReader {
    const PeModule* module;
    BankArena* arena;
    const char* bank;
    // Module addresses already read for the current model; cleared for each tree.
    std::unordered_set<uint32_t> nodesOfModel;
    // Counts over the whole bank and is not reset per model, since a node shared by several models
    // is read again for each.
    int32_t nodesOfBank;

    // Returns false in every case, so a reader can log and give up in one return statement.
    bool Fail(const char* what, uint32_t address) {
        DebugPrintf("Bad object bank %s: %s (at %08X)\n", bank, what, address);
        return false;
    }
    // The length is 64-bit so that a count times a record size arrives unwrapped; one that does
    // not fit 32 bits gives null, like an address outside the module.
    const uint8_t* At(uint32_t address, uint64_t length) {
        return length > 0xFFFFFFFFu ? nullptr : PeAt(module, address, uint32_t(length));
    }
    // A value that is not finite would reach integer conversions when drawn: made a harmless one,
    // so the bank stays usable; one line per array.
    void NotFinite(const char* what, int32_t count, const char* made, uint32_t address) {
        DebugPrintf("Bad object bank %s: %d %s not finite, made %s (at %08X)\n", bank, count, what, made, address);
    }
    template <typename T>
    T* New(size_t count) {
        // Zero items still get room for one, so a null result means only that the arena is
        // exhausted.
        return static_cast<T*>(ArenaAlloc(arena, sizeof(T) * (count ? count : 1)));
    }
};


// The key a track holds at rest: what a key that is not finite becomes.
constexpr Keyframe kScaleRest = {1.0f, 1.0f, 1.0f, 0.0f, 0};
constexpr Keyframe kPosRest = {0.0f, 0.0f, 0.0f, 0.0f, 0};
constexpr Keyframe kRotRest = {0.0f, 0.0f, 0.0f, 1.0f, 0};  // no turn (a zero quaternion divides by 0)

// Reads a track of at least one key. Bad structure fails the bank, while values that are not
// finite are replaced and only logged. The caller's pointer is set only on success.
bool ReadKeys(BankReader* r, uint32_t address, int16_t count, const Keyframe& rest, Keyframe** out) {
    if (count < 1) return r->Fail("key track without keys", address);
    const uint8_t* p = r->At(address, uint64_t(count) * KEYFRAME_SIZE);
    if (!p) return r->Fail("key track outside the module", address);
    Keyframe* keys = r->New<Keyframe>(count);
    if (!keys) return r->Fail("bank too large", address);
    for (int i = 0; i < count; i++, p += KEYFRAME_SIZE) {
        keys[i] = {GetLEF32(p + KF_X), GetLEF32(p + KF_Y), GetLEF32(p + KF_Z), GetLEF32(p + KF_W), int32_t(GetLE32(p + KF_FRAME))};
        // Frames must rise strictly: 0, 5, 5 is refused, since two keys on one frame leave no span
        // to interpolate over.
        if (i > 0 && keys[i].frame <= keys[i - 1].frame) return r->Fail("key frames do not rise", address);
    }
    int32_t bad = 0;
    for (int i = 0; i < count; i++) {
        Keyframe* k = &keys[i];
        // One bad component replaces the whole key, as the rest of a rotation means little without
        // it. The frame number is kept, so the order checked above still holds.
        if (std::isfinite(k->x) && std::isfinite(k->y) && std::isfinite(k->z) && std::isfinite(k->w)) continue;
        *k = {rest.x, rest.y, rest.z, rest.w, k->frame};
        bad++;
    }
    if (bad) r->NotFinite("keys", bad, "the track's rest key", address);
    *out = keys;
    return true;
}

// An array of count items of itemSize bytes at address, copied; 0 bytes of a null address when
// optional.
template <typename T>
bool ReadArray(BankReader* r, uint32_t address, uint64_t items, bool optional, const char* what, T** out) {
    *out = nullptr;
    if (address == 0) return optional ? true : r->Fail(what, address);
    // items is 64-bit, so the product is compared at full width before it is narrowed.
    const uint8_t* p = r->At(address, items * sizeof(T));
    if (!p) return r->Fail(what, address);
    T* a = r->New<T>(items);
    if (!a) return r->Fail("bank too large", address);
    // Little-endian words, read byte by byte.
    for (uint64_t i = 0; i < items; i++, p += sizeof(T)) {
        // The element size picks the read: one byte, two bytes, or four for anything else, so T
        // must be 1, 2 or 4 bytes wide. Copying the bits lets the same code serve floats and
        // integers.
        if constexpr (sizeof(T) == 1) {
            memcpy(&a[i], p, 1);
        } else if constexpr (sizeof(T) == 2) {
            uint16_t v = GetLE16(p);
            memcpy(&a[i], &v, 2);
        } else {
            uint32_t v = GetLE32(p);
            memcpy(&a[i], &v, 4);
        }
    }
    *out = a;
    return true;
}

// Values of a float array that are not finite made 0.
void ZeroNotFinite(BankReader* r, float* a, uint64_t count, const char* what, uint32_t address) {
    // Bad values are counted so that an array gives one log line however many it holds.
    int32_t bad = 0;
    for (uint64_t i = 0; i < count; i++) {
        if (std::isfinite(a[i])) continue;
        a[i] = 0.0f;
        bad++;
    }
    if (bad) r->NotFinite(what, bad, "0", address);
}

// Copies the arrays of one mesh. drawFlags is needed because it decides how many shade values the
// mesh has.
bool ReadMesh(BankReader* r, uint32_t address, uint16_t drawFlags, Mesh** out) {
    const uint8_t* p = r->At(address, MESH_SIZE);
    if (!p) return r->Fail("mesh outside the module", address);
    Mesh* m = r->New<Mesh>(1);
    if (!m) return r->Fail("bank too large", address);
    *out = m;
    m->triCount = GetLEI16(p + ME_TRIS);
    m->vertCount = GetLEI16(p + ME_VERTS);
    // The counts are signed in the record and must be tested before they are widened to unsigned,
    // where a negative one would become huge.
    if (m->triCount < 0 || m->vertCount < 0) return r->Fail("negative mesh count", address);
    if (m->triCount == 0) {
        m->vertCount = 0;  // the arrays of an empty mesh are never read
        return true;
    }
    uint64_t tris = uint64_t(m->triCount), verts = uint64_t(m->vertCount);
    float* positions;
    int8_t* normals;
    // Shade holds nine floats per triangle for an unlit node and three per vertex otherwise: two
    // unlit triangles take 18, four lit vertices 12. Triangle bytes and textures may be absent and
    // then stay null.
    if (!ReadArray(r, GetLE32(p + ME_POSITIONS), verts * 3, false, "mesh positions outside the module", &positions) ||
        !ReadArray(r, GetLE32(p + ME_CORNERS), tris * 3, false, "mesh corners outside the module", &m->corners) ||
        !ReadArray(r, GetLE32(p + ME_FACE_NORMALS), tris * 4, false, "mesh face normals outside the module", &normals) ||
        !ReadArray(r, GetLE32(p + ME_UVS), tris * 6, false, "mesh texture coordinates outside the module", &m->uvs) ||
        !ReadArray(r, GetLE32(p + ME_SHADE), (drawFlags & kNodeUnlit) ? tris * 9 : verts * 3, false,
                   "mesh colours or normals outside the module", &m->shade) ||
        !ReadArray(r, GetLE32(p + ME_TRI_BYTES), tris, true, "mesh triangle bytes outside the module", &m->triBytes) ||
        !ReadArray(r, GetLE32(p + ME_TEXTURES), tris, true, "mesh textures outside the module", &m->textures))
        return false;
    ZeroNotFinite(r, positions, verts * 3, "mesh position values", GetLE32(p + ME_POSITIONS));
    ZeroNotFinite(r, m->shade, (drawFlags & kNodeUnlit) ? tris * 9 : verts * 3, "mesh colour or normal values", GetLE32(p + ME_SHADE));
    // The flat arrays are viewed as one Vec3 per vertex and four bytes per triangle, matching the
    // verts * 3 and tris * 4 read above.
    m->positions = reinterpret_cast<Vec3*>(positions);
    m->faceNormals = reinterpret_cast<int8_t(*)[4]>(normals);
    // Corners index the vertex arrays, so one past the last vertex fails the bank here rather than
    // when the mesh is used.
    for (uint64_t i = 0; i < tris * 3; i++)
        if (m->corners[i] >= m->vertCount) return r->Fail("mesh corner past the vertices", address);
    return true;
}

bool ReadSprites(BankReader* r, ModelNode* n, uint32_t address, int32_t count) {
    if (count < 0 || count > kMaxNodeSprites) return r->Fail("bad sprite count", address);
    // sprites stays null and spriteCount 0, even if the record gave a count with no address.
    if (count == 0 || address == 0) return true;  // no array: nothing to attach
    const uint8_t* p = r->At(address, uint64_t(count) * MODEL_SPRITE_SIZE);
    if (!p) return r->Fail("sprites outside the module", address);
    n->sprites = r->New<ModelSprite>(count);
    if (!n->sprites) return r->Fail("bank too large", address);
    // Set only once the array exists, so the count doesn't promise sprites that aren't there.
    n->spriteCount = count;
    for (int i = 0; i < count; i++, p += MODEL_SPRITE_SIZE) {
        ModelSprite* s = &n->sprites[i];
        // Only the hash is known at this point; LoadModelTextures fills in the texture pointer
        // later.
        s->textureHash = GetLE32(p + MS_TEXTURE);
        s->x = GetLEI16(p + MS_X);
        s->y = GetLEI16(p + MS_Y);
        s->z = GetLEI16(p + MS_Z);
        s->width = GetLEI16(p + MS_WIDTH);
        s->height = GetLEI16(p + MS_HEIGHT);
        s->pad1 = GetLEI16(p + MS_PAD1);
        s->pad2 = GetLEI16(p + MS_PAD2);
    }
    return true;
}

// Reads one node with its mesh, keys and sprites, but not its links: child and sibling stay null
// from the cleared arena until ReadTree fills them.
bool ReadNode(BankReader* r, uint32_t address, ModelNode** out) {
    const uint8_t* p = r->At(address, MODEL_NODE_SIZE);
    if (!p) return r->Fail("node outside the module", address);
    ModelNode* n = r->New<ModelNode>(1);
    if (!n) return r->Fail("bank too large", address);
    *out = n;
    n->hash = GetLE32(p + MN_HASH);
    memcpy(n->name, p + MN_NAME, 7);
    n->alpha = p[MN_ALPHA];
    n->scaleKeyCount = GetLEI16(p + MN_SCALE_COUNT);
    n->posKeyCount = GetLEI16(p + MN_POS_COUNT);
    n->rotKeyCount = GetLEI16(p + MN_ROT_COUNT);
    n->displayList = GetLE32(p + MN_DRAWLIST);
    n->childCount = GetLE16(p + MN_CHILD_COUNT);
    // Read before the mesh, which needs the unlit flag to size its shade array.
    n->drawFlags = GetLE16(p + MN_FLAGS);
    if (GetLE32(p + MN_MESH) == 0) return r->Fail("node without a mesh", address);
    // The chain stops at the first failure. Each of the three tracks must have at least one key,
    // so a node that was read in can be sampled without testing for empty tracks.
    return ReadMesh(r, GetLE32(p + MN_MESH), n->drawFlags, &n->mesh) && ReadKeys(r, GetLE32(p + MN_SCALE_KEYS), n->scaleKeyCount, kScaleRest, &n->scaleKeys) &&
           ReadKeys(r, GetLE32(p + MN_POS_KEYS), n->posKeyCount, kPosRest, &n->posKeys) &&
           ReadKeys(r, GetLE32(p + MN_ROT_KEYS), n->rotKeyCount, kRotRest, &n->rotKeys) &&
           ReadSprites(r, n, GetLE32(p + MN_SPRITES), int32_t(GetLE32(p + MN_SPRITE_COUNT)));
}

// The whole tree at a root, without recursion: a node met twice means the links loop.
bool ReadTree(BankReader* r, uint32_t rootAddress, ModelNode** root) {
    // A node still to be read, and the link field that will receive its native copy. Arena records
    // don't move, so the field's address stays good.
    struct Pending {
        uint32_t address;
        ModelNode** slot;
    };
    // Kept off the call stack because of its size. A node takes one entry off and adds at most
    // two, so after the 4096 nodes allowed the depth is at most 4097, within the array.
    static thread_local Pending stack[kMaxModelNodes + 2];
    int depth = 0;
    r->nodesOfModel.clear();
    stack[depth++] = {rootAddress, root};
    while (depth > 0) {
        Pending at = stack[--depth];
        // This also refuses a node reached by two paths without a loop, so within one model each
        // node has exactly one native copy.
        if (!r->nodesOfModel.insert(at.address).second) return r->Fail("node tree links loop", at.address);
        if (int32_t(r->nodesOfModel.size()) > kMaxModelNodes) return r->Fail("too many nodes in one model", at.address);
        if (++r->nodesOfBank > kMaxBankNodes) return r->Fail("too many nodes in the bank", at.address);
        ModelNode* n;
        if (!ReadNode(r, at.address, &n)) return false;
        *at.slot = n;
        const uint8_t* p = r->At(at.address, MODEL_NODE_SIZE);
        // The sibling goes on first, so the child comes off first and its whole subtree is read
        // before the sibling.
        if (uint32_t sibling = GetLE32(p + MN_SIBLING)) stack[depth++] = {sibling, &n->sibling};
        if (uint32_t child = GetLE32(p + MN_CHILD)) stack[depth++] = {child, &n->child};
    }
    return true;
}

// Reads a model's default animation state. Only the count and table come from the module; the
// other fields stay cleared until InitAnimState sets up an actor's copy.
bool ReadAnimState(BankReader* r, uint32_t address, AnimState** out) {
    const uint8_t* p = r->At(address, ANIM_STATE_SIZE);
    if (!p) return r->Fail("animation state outside the module", address);
    AnimState* a = r->New<AnimState>(1);
    if (!a) return r->Fail("bank too large", address);
    *out = a;
    a->animCount = GetLEI16(p + AS_COUNT);
    if (a->animCount < 0 || a->animCount > kMaxAnims) return r->Fail("bad animation count", address);
    // ranges stays null, and the animation player refuses to play such a state.
    if (a->animCount == 0) return true;
    uint32_t table = GetLE32(p + AS_TABLE);
    const uint8_t* t = r->At(table, uint64_t(a->animCount) * ANIM_RANGE_SIZE);
    if (!t) return r->Fail("animation table outside the module", table);
    a->ranges = r->New<AnimRange>(a->animCount);
    if (!a->ranges) return r->Fail("bank too large", table);
    int32_t bad = 0;
    for (int i = 0; i < a->animCount; i++, t += ANIM_RANGE_SIZE) {
        a->ranges[i] = {GetLEI16(t + AR_FIRST), GetLEI16(t + AR_LAST), GetLEF32(t + AR_SPEED)};
        if (!std::isfinite(a->ranges[i].speed)) {
            a->ranges[i].speed = 0.0f;  // held still rather than stepped by NaN
            bad++;
        }
    }
    if (bad) r->NotFinite("animation speeds", bad, "0", table);
    return true;
}

// Requires both a root and an animation state, so code that walks a loaded bank can use each
// model's root without testing it.
bool ReadModel(BankReader* r, uint32_t address, ObjectModel** out) {
    const uint8_t* p = r->At(address, OBJECT_MODEL_SIZE);
    if (!p) return r->Fail("model outside the module", address);
    ObjectModel* m = r->New<ObjectModel>(1);
    if (!m) return r->Fail("bank too large", address);
    *out = m;
    m->hash = GetLE32(p + OM_HASH);
    uint32_t root = GetLE32(p + OM_ROOT), anim = GetLE32(p + OM_ANIM);
    if (root == 0) return r->Fail("model without a root node", address);
    if (anim == 0) return r->Fail("model without an animation state", address);
    return ReadTree(r, root, &m->root) && ReadAnimState(r, anim, &m->defaultAnim);
}

// The table and every model of a module as native records; false (after a log line) if any
// record is bad.
bool ReadBank(BankReader* r, uint32_t tableAddress, BankEntry** table, int32_t* count) {
    int32_t n = 0;
    for (;; n++) {
        // Up to 4096 models and the closing entry are accepted; the limit ends the scan of a table
        // whose end mark is missing.
        if (n > kMaxBankObjects) return r->Fail("bank table has no end", tableAddress);
        const uint8_t* e = r->At(tableAddress + uint64_t(n) * BANK_ENTRY_SIZE, BANK_ENTRY_SIZE);
        // At takes a 32-bit address, so a sum past 4 GB would wrap round to a wrong but perhaps
        // readable place. The 64-bit comparison catches that before e is read.
        if (!e || uint64_t(tableAddress) + uint64_t(n) * BANK_ENTRY_SIZE > 0xFFFFFFFFu) return r->Fail("bank table runs out of the module", tableAddress);
        if (GetLE32(e + BE_MODEL) == 0) break;
    }
    // One extra entry stays cleared, so the native table also ends with a null model.
    BankEntry* t = r->New<BankEntry>(n + 1);
    if (!t) return r->Fail("bank too large", tableAddress);
    for (int32_t i = 0; i < n; i++) {
        // No test is needed here, since the counting pass has already reached this entry.
        const uint8_t* e = r->At(tableAddress + uint32_t(i) * BANK_ENTRY_SIZE, BANK_ENTRY_SIZE);
        t[i].hash = GetLE32(e + BE_HASH);
        if (!ReadModel(r, GetLE32(e + BE_MODEL), &t[i].model)) return false;
    }
    *table = t;
    *count = n;
    return true;
}

TextureRecord* FindBankTexture(uint32_t hash, uint8_t warn) {
    if (gBankServices.findTexture) return gBankServices.findTexture(hash, warn);
    if (warn) DebugPrintf("Whoops, texture '%X' not found!\n", hash);
    return nullptr;
}

}  // namespace

const char* BankFileName(uint32_t id) { return id < kBankIds ? kBankNames[id].file : nullptr; }

// Null for an id out of range and also for an entry with neither name.
const char* BankDisplayName(uint32_t id) {
    if (id >= kBankIds) return nullptr;
    return kBankNames[id].display ? kBankNames[id].display : kBankNames[id].file;
}

bool LoadObjectBankFile(const char* gamePath, const char* displayName) {
    // Set first, because the log lines below and the reader's messages take the bank's name from
    // this buffer.
    snprintf(gObjectBankName, sizeof gObjectBankName, "%s", displayName);
    PeModule* module = PeLoadModule(gamePath);
    uint32_t tableAddress = 0;
    if (module) {
        uint32_t entry = PeFindExport(module, "GetbankAddress");
        // tableAddress stays 0 if the module, its export or the address the export returns is
        // missing, so the one test below covers all three.
        if (entry) PeReturnedAddress(module, entry, &tableAddress);
    }
    if (!tableAddress) {
        DebugPrintf("Unable to load object bank %s\n", gObjectBankName);
        PeFreeModule(module);
        return false;
    }
    DebugPrintf("Loaded object bank %s (size %d)\n", gObjectBankName, int(module->fileSize));
    // A null module marks a free slot.
    int slot = 0;
    while (slot < kObjectBankSlots && gObjectBanks[slot].module) slot++;
    if (slot == kObjectBankSlots) {
        DebugPrintf("ERROR:too many object banks\n");
        PeFreeModule(module);
        return false;
    }
    // Until the slot is filled, this function owns both the module and the arena, so each failing
    // path has to free them.
    BankReader reader{module, new BankArena{}, gObjectBankName, {}, 0};
    BankEntry* table = nullptr;
    int32_t count = 0;
    if (!ReadBank(&reader, tableAddress, &table, &count)) {
        DebugPrintf("Unable to load object bank %s\n", gObjectBankName);
        ArenaFree(reader.arena);
        PeFreeModule(module);
        return false;
    }
    // Ownership of the module and the arena passes to the slot, and FreeObjectBanks releases them.
    ObjectBankSlot* s = &gObjectBanks[slot];
    *s = {module, count, table, reader.arena};
    for (int32_t i = 0; i < count; i++) {
        // Must run once per node: it overwrites texture hashes with handles in place, and a second
        // pass would look the handles up as hashes. Nodes shared between models are no problem, as
        // each model has its own copies.
        FixModelTextures(table[i].model->root);
        LoadModelTextures(table[i].model->root);
    }
    return true;
}

void LoadObjectBank(uint32_t id) {
    char path[512];
    const char* file = BankFileName(id);
    if (!file) {
        DebugPrintf("ERROR: no object bank specified....\n");
        // The code below uses file without another test, so it counts on this call not returning.
        GameExit(kExitFatal);
    }
    // Loaded ahead of the models, because their texture hashes are looked up as soon as they have
    // been read.
    if (id == 0 && gBankServices.loadTextureBank) gBankServices.loadTextureBank(18);
    char relative[128];
    // Id 2 gives data\objects\HUB1.O.
    snprintf(relative, sizeof relative, "data\\objects\\%s.O", file);
    if (!InstallPath(path, sizeof path, relative)) {
        snprintf(gObjectBankName, sizeof gObjectBankName, "%s", BankDisplayName(id));
        DebugPrintf("Unable to load object bank %s\n", gObjectBankName);
        return;
    }
    // The fade objects are models of bank 0, so they can be made only after it has loaded
    // successfully.
    if (LoadObjectBankFile(path, BankDisplayName(id)) && id == 0 && gBankServices.createFadeObjects) gBankServices.createFadeObjects();
}

// Model pointers obtained from FindObject are dead after this and must be looked up again once
// banks are loaded.
void FreeObjectBanks() {
    for (ObjectBankSlot& s : gObjectBanks) {
        // Comes before ArenaFree, because the walk reads nodes and meshes that lie in the arena.
        for (int32_t i = 0; i < s.objectCount; i++) FreeModelMeshBuffers(s.table[i].model->root);
        PeFreeModule(s.module);
        ArenaFree(s.arena);
        // Clearing the slot marks it free for the next load and makes FindObject pass over it.
        s = {};
    }
    // The fade's two objects are models of the SYSTEM bank, which has just gone.
    ForgetFadeObjects();
}

// Matches by hash alone; name serves only the messages. Slots are searched in order, so if two
// banks hold the same hash the lower slot wins. A missing model sets *out to null even when fatal,
// and the function still returns, so callers must test it.
void FindObject(ObjectModel** out, uint32_t hash, const char* name, uint8_t fatal) {
    for (const ObjectBankSlot& s : gObjectBanks) {
        if (!s.module) continue;
        for (int32_t i = 0; i < s.objectCount; i++) {
            if (s.table[i].hash == hash) {
                *out = s.table[i].model;
                return;
            }
        }
    }
    *out = nullptr;
    // Without a name a miss is logged in any case; with a name and fatal clear it passes silently,
    // which suits models that may be absent.
    if (!name) {
        DebugPrintf("Whoops, object '%X' not found!\n", hash);
        if (fatal) snprintf(gErrorText, sizeof gErrorText, "LEVEL UNPLAYABLE - OBJECT MISSING");
    } else if (fatal) {
        DebugPrintf("Object '%s' not found\n", name);
        snprintf(gErrorText, sizeof gErrorText, "LEVEL UNPLAYABLE - %s MISSING", name);
    }
    if (fatal) {
        // The error state is entered only after drawing has been stopped.
        StopDrawing("fondobj");
        gGameState = GS_ERROR;
    }
}

// Searches a node, then its children, then its siblings, and returns the first match in that
// order. Siblings are looped over, so the recursion goes only as deep as the tree has levels.
ModelNode* FindModelNode(ModelNode* node, uint32_t hash) {
    for (; node; node = node->sibling) {
        if (node->hash == hash) return node;
        if (ModelNode* found = FindModelNode(node->child, hash)) return found;
    }
    return nullptr;
}

void FixModelTextures(ModelNode* node) {
    if (!node) return;
    FixModelTextures(node->sibling);
    FixModelTextures(node->child);
    Mesh* m = node->mesh;
    if (!m || !m->textures) return;
    for (int i = 0; i < m->triCount; i++) {
        // 0 means no texture for that triangle. A hash that isn't found also ends as 0, without a
        // warning, so the triangle then counts as untextured.
        TextureRecord* t = m->textures[i] ? FindBankTexture(m->textures[i], 0) : nullptr;
        m->textures[i] = t && gBankServices.textureHandle ? gBankServices.textureHandle(t) : 0;
    }
}

void LoadModelTextures(ModelNode* node) {
    if (!node) return;
    for (int i = 0; i < node->spriteCount && node->sprites; i++)
        node->sprites[i].texture = FindBankTexture(node->sprites[i].textureHash, 1);
    LoadModelTextures(node->child);
    LoadModelTextures(node->sibling);
}

// Releases what was attached to the meshes after loading and does not belong to the arena. The two
// kinds come from different allocators, so each needs its own call.
void FreeModelMeshBuffers(ModelNode* node) {
    if (!node) return;
    FreeModelMeshBuffers(node->child);
    FreeModelMeshBuffers(node->sibling);
    if (node->mesh && node->mesh->uvCopy) Jfree(&node->mesh->uvCopy);
    // The bounding box drawing built on the mesh's first draw.
    if (node->mesh && node->mesh->box) {
        free(node->mesh->box);
        node->mesh->box = nullptr;
        // Cleared with the pointer, so the mesh doesn't claim a box it no longer has.
        node->mesh->boxBuilt = 0;
    }
}
