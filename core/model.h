// Models as the game uses them at run time: native records built from a bank module's data.
// Every run-time word the drawing and actor code writes lives here, so each load starts fresh.
#pragma once
#include <cstdint>

#include "core/types.h"

struct TextureRecord;  // a texture as its texture bank holds it
struct Sprite;
struct ColSphere;

// Node draw flags.
constexpr uint16_t kNodeSmooth = 0x1;
constexpr uint16_t kNodeTransparent = 0x2;
constexpr uint16_t kNodeKeyFF = 0x4;       // software modes: texel 0xFF is see-through
constexpr uint16_t kNodeUnlit = 0x8;       // per-corner colours, no lighting
constexpr uint16_t kNodeSpinTrack = 0x40;  // rotation track runs on the frame counter
constexpr uint16_t kNodeOverlay = 0x80;

// One key of a scale, position or rotation track; rotation keys are quaternions, w last.
struct Keyframe {
    float x, y, z, w;
    int32_t frame;
};

// One animation of a model.
struct AnimRange {
    int16_t first;
    int16_t last;
    float speed;  // default, frames per tick
};

// An actor's animation state; every model carries a default one.
struct AnimState {
    int16_t animCount;
    int16_t current;  // -1 none
    uint32_t finished;  // animation + 1 once a non-looping one ran out
    uint32_t loop;
    float speed;
    uint16_t queued[5];  // 0xFFFF empty
    uint32_t queuedLoop[5];
    float queuedSpeed[5];
    int16_t queueCount;
    AnimRange* ranges;
    float frame;
};

// A camera-facing sprite attached to a node.
struct ModelSprite {
    uint32_t textureHash;    // of the texture's file name, as the bank stores it
    TextureRecord* texture;  // found by that hash when the bank loads
    Sprite* sprite;          // made when an actor on the model is added
    int16_t x, y, z;
    int16_t width, height;  // adjusted once to the texture's size
    int16_t pad1, pad2;
    uint16_t flags;  // 0x8: size adjusted
};
constexpr uint16_t kSpriteSized = 0x8;

struct Mesh {
    int16_t triCount;
    int16_t vertCount;
    Vec3* positions;        // per vertex
    uint16_t* corners;      // 3 per triangle, each below vertCount
    int8_t (*faceNormals)[4];  // x, y, z over 128, then 0
    uint16_t* uvs;          // per corner u then v, 1024 = one texture width
    uint16_t* uvCopy;       // the level loader's copy ("OFTC")
    float* shade;           // unlit: r, g, b per corner; else a unit normal per vertex
    uint8_t* triBytes;
    uint32_t* textures;     // per triangle: texture hash, then the texture handle
    uint32_t boxBuilt;
    Vec3* box;              // 8 corners, built on first draw
};

struct ModelNode {
    uint32_t hash;  // of the full name
    char name[8];   // first 7 characters
    uint8_t runtime;
    uint8_t alpha;
    int16_t scaleKeyCount;
    int16_t posKeyCount;
    int16_t rotKeyCount;
    Mesh* mesh;  // never null; a node without geometry has 0 triangles
    uint32_t displayList;  // non-zero: the node cannot be drawn
    Keyframe* scaleKeys;
    Keyframe* posKeys;
    Keyframe* rotKeys;
    int32_t spriteCount;
    ModelSprite* sprites;
    uint16_t childCount;
    uint16_t drawFlags;
    ModelNode* child;
    ModelNode* sibling;
    ColSphere* sphere;  // drawing writes the node's world position into it
};

// A model of a bank. A per-actor copy copies the whole record.
struct ObjectModel {
    uint32_t hash;  // of the object's file name
    ModelNode* root;
    AnimState* defaultAnim;
};
