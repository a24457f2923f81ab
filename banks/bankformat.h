/* The bank module layout: the records of an object bank exactly as a 32-bit module holds them.
 * Shared by the module sources (built by the i686 cross compiler, where the address fields are
 * real pointers and the linker emits a base relocation for each) and by the game's reader,
 * which uses only the offsets below. All numbers little-endian. */
#ifndef BRISKO_BANKFORMAT_H
#define BRISKO_BANKFORMAT_H
#include <stddef.h>
#include <stdint.h>

/* Record sizes and field offsets, the same on every machine. */
enum {
    /* Entries lie back to back, eight bytes each: a hash, then the 32-bit address of a model
       record. In entry 3 the model address is at 3 * 8 + 4 = 28 bytes from the table's start. */
    BANK_ENTRY_SIZE = 8,
    BE_HASH = 0, BE_MODEL = 4,

    OBJECT_MODEL_SIZE = 32,
    OM_HASH = 0, OM_ROOT = 12, OM_ANIM = 24,

    /* An address takes four bytes here, so on a 64-bit machine a struct with native pointers would
       not match these offsets; code there has to read the fields by number. */
    MODEL_NODE_SIZE = 64,
    MN_HASH = 0, MN_NAME = 4, MN_RUNTIME = 12, MN_ALPHA = 13, MN_SCALE_COUNT = 14, MN_POS_COUNT = 16,
    MN_ROT_COUNT = 18, MN_MESH = 20, MN_DRAWLIST = 24, MN_SCALE_KEYS = 28, MN_POS_KEYS = 32,
    MN_ROT_KEYS = 36, MN_SPRITE_COUNT = 40, MN_SPRITES = 44, MN_CHILD_COUNT = 48, MN_FLAGS = 50,
    MN_CHILD = 52, MN_SIBLING = 56, MN_SPHERE = 60,

    /* One key layout serves the scale, position and rotation tracks, so the stride is 20 bytes
       whichever is read: the frame of key 2 is at 2 * 20 + 16 = 56. */
    KEYFRAME_SIZE = 20,
    KF_X = 0, KF_Y = 4, KF_Z = 8, KF_W = 12, KF_FRAME = 16,

    MESH_SIZE = 112,
    ME_TRIS = 0, ME_VERTS = 2, ME_POSITIONS = 4, ME_CORNERS = 8, ME_FACE_NORMALS = 12, ME_UVS = 16,
    ME_UV_COPY = 20, ME_SHADE = 24, ME_TRI_BYTES = 28, ME_TEXTURES = 32, ME_BOX_BUILT = 36,
    ME_BOX = 96,

    MODEL_SPRITE_SIZE = 24,
    MS_TEXTURE = 0, MS_SPRITE = 4, MS_X = 8, MS_Y = 10, MS_Z = 12, MS_WIDTH = 14, MS_HEIGHT = 16,
    MS_PAD1 = 18, MS_PAD2 = 20, MS_FLAGS = 22,

    ANIM_STATE_SIZE = 80,
    AS_COUNT = 0, AS_TABLE = 72, AS_FRAME = 76,

    ANIM_RANGE_SIZE = 12,
    AR_FIRST = 0, AR_LAST = 2, AR_SPEED = 4
};

/* Node draw flags. */
enum {
    /* Each flag is one bit of the node's 16-bit flags field, so they combine: transparent and
       unlit together are 0x2 | 0x8 = 0xA. Bits 0x10 and 0x20 have no name here. */
    NODE_SMOOTH = 0x1,
    NODE_TRANSPARENT = 0x2,
    NODE_KEY_FF = 0x4,
    NODE_UNLIT = 0x8,
    NODE_SPIN_TRACK = 0x40,
    NODE_OVERLAY = 0x80
};

#if defined(__i386__) || defined(_M_IX86)
/* The records themselves, for module sources built as 32-bit code. */
struct BankKeyframe { float x, y, z, w; int32_t frame; };
struct BankAnimRange { int16_t first, last; float speed; uint32_t unused; };
/* runtime fills bytes 2 to 71, which puts table at 2 + 70 = 72; changing its length can move both
   fields after it. */
struct BankAnimState { int16_t count; uint8_t runtime[70]; const struct BankAnimRange* table; float frame; };
struct BankModelSprite {
    uint32_t texture; uint32_t sprite;
    /* pad1 and pad2 hold flags at offset 22; without them it would slide to 18 and the record
       would shrink to 20 bytes. */
    int16_t x, y, z, width, height, pad1, pad2;
    uint16_t flags;
};
struct BankMesh {
    int16_t tris, verts;
    const float* positions; const uint16_t* corners; const int8_t* faceNormals; const uint16_t* uvs;
    /* An integer rather than a pointer, so the linker emits no relocation for it and loading at
       another base leaves the value as stored. */
    uint32_t uvCopy;
    const float* shade; const uint8_t* triBytes; const uint32_t* textures;
    /* The zero words keep box at 40 + 14 * 4 = 96 and fill the record out to 100 + 3 * 4 = 112
       bytes. */
    uint32_t boxBuilt; uint32_t zero40[14]; uint32_t box; uint32_t zero100[3];
};
struct BankModelNode {
    uint32_t hash; char name[8]; uint8_t runtime; uint8_t alpha;
    int16_t scaleCount, posCount, rotCount;
    const struct BankMesh* mesh; uint32_t drawList;
    const struct BankKeyframe* scaleKeys; const struct BankKeyframe* posKeys; const struct BankKeyframe* rotKeys;
    int32_t spriteCount; const struct BankModelSprite* sprites;
    uint16_t childCount, flags;
    const struct BankModelNode* child; const struct BankModelNode* sibling;
    uint32_t sphere;
};
struct BankObjectModel {
    /* root and anim are the only pointers in this record; the zero words between hold them at 12
       and 24. */
    uint32_t hash; uint32_t zero4, zero8; const struct BankModelNode* root;
    uint32_t zero16, zero20; const struct BankAnimState* anim; uint32_t zero28;
};
struct BankEntry { uint32_t hash; const struct BankObjectModel* model; };

/* Size alone would miss two swapped fields of equal width: exchanging root and anim still gives 32
   bytes but fails BANK_AT. The size check in turn catches a changed tail, such as a dropped
   zero28, which no offset check would see. */
#define BANK_CHECK(rec, size) _Static_assert(sizeof(struct rec) == (size), #rec " size")
#define BANK_AT(rec, field, off) _Static_assert(offsetof(struct rec, field) == (off), #rec "." #field)
/* These checks compile only for 32-bit x86, so a 64-bit build of the reader does not test a
   changed offset. Build the modules as well after any edit to the enum or the records. */
BANK_CHECK(BankEntry, BANK_ENTRY_SIZE);
BANK_AT(BankEntry, hash, BE_HASH);
BANK_AT(BankEntry, model, BE_MODEL);
BANK_CHECK(BankObjectModel, OBJECT_MODEL_SIZE);
BANK_AT(BankObjectModel, hash, OM_HASH);
BANK_AT(BankObjectModel, root, OM_ROOT);
BANK_AT(BankObjectModel, anim, OM_ANIM);
BANK_CHECK(BankModelNode, MODEL_NODE_SIZE);
BANK_AT(BankModelNode, hash, MN_HASH);
BANK_AT(BankModelNode, name, MN_NAME);
BANK_AT(BankModelNode, runtime, MN_RUNTIME);
BANK_AT(BankModelNode, alpha, MN_ALPHA);
BANK_AT(BankModelNode, scaleCount, MN_SCALE_COUNT);
BANK_AT(BankModelNode, posCount, MN_POS_COUNT);
BANK_AT(BankModelNode, rotCount, MN_ROT_COUNT);
BANK_AT(BankModelNode, mesh, MN_MESH);
BANK_AT(BankModelNode, drawList, MN_DRAWLIST);
BANK_AT(BankModelNode, scaleKeys, MN_SCALE_KEYS);
BANK_AT(BankModelNode, posKeys, MN_POS_KEYS);
BANK_AT(BankModelNode, rotKeys, MN_ROT_KEYS);
BANK_AT(BankModelNode, spriteCount, MN_SPRITE_COUNT);
BANK_AT(BankModelNode, sprites, MN_SPRITES);
BANK_AT(BankModelNode, childCount, MN_CHILD_COUNT);
BANK_AT(BankModelNode, flags, MN_FLAGS);
BANK_AT(BankModelNode, child, MN_CHILD);
BANK_AT(BankModelNode, sibling, MN_SIBLING);
BANK_AT(BankModelNode, sphere, MN_SPHERE);
BANK_CHECK(BankKeyframe, KEYFRAME_SIZE);
BANK_AT(BankKeyframe, x, KF_X);
BANK_AT(BankKeyframe, y, KF_Y);
BANK_AT(BankKeyframe, z, KF_Z);
BANK_AT(BankKeyframe, w, KF_W);
BANK_AT(BankKeyframe, frame, KF_FRAME);
BANK_CHECK(BankMesh, MESH_SIZE);
BANK_AT(BankMesh, tris, ME_TRIS);
BANK_AT(BankMesh, verts, ME_VERTS);
BANK_AT(BankMesh, positions, ME_POSITIONS);
BANK_AT(BankMesh, corners, ME_CORNERS);
BANK_AT(BankMesh, faceNormals, ME_FACE_NORMALS);
BANK_AT(BankMesh, uvs, ME_UVS);
BANK_AT(BankMesh, uvCopy, ME_UV_COPY);
BANK_AT(BankMesh, shade, ME_SHADE);
BANK_AT(BankMesh, triBytes, ME_TRI_BYTES);
BANK_AT(BankMesh, textures, ME_TEXTURES);
BANK_AT(BankMesh, boxBuilt, ME_BOX_BUILT);
BANK_AT(BankMesh, box, ME_BOX);
BANK_CHECK(BankModelSprite, MODEL_SPRITE_SIZE);
BANK_AT(BankModelSprite, texture, MS_TEXTURE);
BANK_AT(BankModelSprite, sprite, MS_SPRITE);
BANK_AT(BankModelSprite, x, MS_X);
BANK_AT(BankModelSprite, y, MS_Y);
BANK_AT(BankModelSprite, z, MS_Z);
BANK_AT(BankModelSprite, pad1, MS_PAD1);
BANK_AT(BankModelSprite, pad2, MS_PAD2);
BANK_AT(BankModelSprite, width, MS_WIDTH);
BANK_AT(BankModelSprite, height, MS_HEIGHT);
BANK_AT(BankModelSprite, flags, MS_FLAGS);
BANK_CHECK(BankAnimState, ANIM_STATE_SIZE);
BANK_AT(BankAnimState, count, AS_COUNT);
BANK_AT(BankAnimState, table, AS_TABLE);
BANK_AT(BankAnimState, frame, AS_FRAME);
BANK_CHECK(BankAnimRange, ANIM_RANGE_SIZE);
BANK_AT(BankAnimRange, first, AR_FIRST);
BANK_AT(BankAnimRange, last, AR_LAST);
BANK_AT(BankAnimRange, speed, AR_SPEED);
#undef BANK_CHECK
#undef BANK_AT

/* The module's one export: the address of the first table entry. */
#define BANK_EXPORT __declspec(dllexport)
#endif

#endif
