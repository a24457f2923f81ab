// Small bank modules written in code, record by record, for the loader tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "banks/bankformat.h"
#include "core/namehash.h"
#include "tools/lib/pe_writer.h"

// Builds a module from the inside out: each helper appends a record to d and returns its offset,
// which the enclosing record then stores as an address. Keys and meshes therefore come before
// nodes, nodes before models and models before the table; Write comes last. Child and Sibling may
// link nodes at any time once both exist. Fields that are not written rely on Add returning zeroed
// space.
struct BankFixture {
    ModuleData d;

    // A track of keys at the given frames; key i holds (i, 2i, 3i, 1).
    uint32_t Keys(const std::vector<int>& frames) {
        // Values follow a key's index, not its frame: for frames {0, 10} the second key holds (1,
        // 2, 3, 1) at frame 10.
        uint32_t at = d.Add(uint32_t(frames.size()) * KEYFRAME_SIZE);
        for (size_t i = 0; i < frames.size(); i++) {
            uint32_t k = at + uint32_t(i) * KEYFRAME_SIZE;
            d.PutF32(k + KF_X, float(i));
            d.PutF32(k + KF_Y, float(2 * i));
            d.PutF32(k + KF_Z, float(3 * i));
            d.PutF32(k + KF_W, 1.0f);
            d.Put32(k + KF_FRAME, uint32_t(frames[i]));
        }
        return at;
    }
    // A mesh of tris triangles over 3 vertices, each triangle with texture hash textureHash;
    // tris 0 gives a mesh with every address 0.
    uint32_t Mesh(int tris, uint32_t textureHash = 0) {
        uint32_t m = d.Add(MESH_SIZE);
        d.Put16(m + ME_TRIS, uint16_t(tris));
        if (tris == 0) return m;
        d.Put16(m + ME_VERTS, 3);
        // Positions and shade are sized per vertex, the rest per triangle: two triangles take 12
        // bytes of corners, 8 of normals and 24 of uvs. Normals, uvs, shade and triangle bytes
        // keep the content Add gave them.
        uint32_t pos = d.Add(3 * 12), corners = d.Add(tris * 6), normals = d.Add(tris * 4), uvs = d.Add(tris * 12);
        uint32_t shade = d.Add(3 * 12), bytes = d.Add(tris), tex = d.Add(tris * 4);
        for (int i = 0; i < 9; i++) d.PutF32(pos + i * 4, float(i));
        for (int t = 0; t < tris; t++) {
            // Every triangle uses the same corners 0, 1 and 2, so the indexes stay in range for
            // any triangle count.
            for (int c = 0; c < 3; c++) d.Put16(corners + t * 6 + c * 2, uint16_t(c));
            d.Put32(tex + t * 4, textureHash);
        }
        d.PutAddress(m + ME_POSITIONS, pos);
        d.PutAddress(m + ME_CORNERS, corners);
        d.PutAddress(m + ME_FACE_NORMALS, normals);
        d.PutAddress(m + ME_UVS, uvs);
        d.PutAddress(m + ME_SHADE, shade);
        d.PutAddress(m + ME_TRI_BYTES, bytes);
        d.PutAddress(m + ME_TEXTURES, tex);
        return m;
    }
    uint32_t Node(const char* name, uint32_t mesh, uint32_t keys, int keyCount = 1) {
        uint32_t n = d.Add(MODEL_NODE_SIZE);
        d.Put32(n + MN_HASH, NameHash(name));
        // The hash covers the whole name but the record keeps only its first seven characters, so
        // longer names can differ in hash and look alike in text.
        for (int i = 0; i < 7 && name[i]; i++) d.Put8(n + MN_NAME + i, uint8_t(name[i]));
        d.Put8(n + MN_ALPHA, 255);
        // Scale, position and rotation share one key track, so keyCount must not exceed the number
        // of keys stored at keys.
        for (uint32_t c : {MN_SCALE_COUNT, MN_POS_COUNT, MN_ROT_COUNT}) d.Put16(n + c, uint16_t(keyCount));
        d.PutAddress(n + MN_MESH, mesh);
        for (uint32_t k : {MN_SCALE_KEYS, MN_POS_KEYS, MN_ROT_KEYS}) d.PutAddress(n + k, keys);
        return n;
    }
    void Child(uint32_t node, uint32_t child) { d.PutAddress(node + MN_CHILD, child); }
    void Sibling(uint32_t node, uint32_t sibling) { d.PutAddress(node + MN_SIBLING, sibling); }
    void Sprite(uint32_t node, uint32_t textureHash) {
        uint32_t s = d.Add(MODEL_SPRITE_SIZE);
        d.Put32(s + MS_TEXTURE, textureHash);
        d.Put16(s + MS_WIDTH, 90);
        d.Put16(s + MS_HEIGHT, 86);
        // The count is fixed at 1, so a second call for the same node replaces its sprite instead
        // of adding one.
        d.Put32(node + MN_SPRITE_COUNT, 1);
        d.PutAddress(node + MN_SPRITES, s);
    }
    uint32_t Anim(int count) {
        uint32_t a = d.Add(ANIM_STATE_SIZE);
        d.Put16(a + AS_COUNT, uint16_t(count));
        if (count) {
            uint32_t t = d.Add(count * ANIM_RANGE_SIZE);
            for (int i = 0; i < count; i++) {
                // Ranges are ten frames long, include both ends and do not overlap: range 2 covers
                // frames 20 to 29.
                d.Put16(t + i * ANIM_RANGE_SIZE + AR_FIRST, uint16_t(i * 10));
                d.Put16(t + i * ANIM_RANGE_SIZE + AR_LAST, uint16_t(i * 10 + 9));
                d.PutF32(t + i * ANIM_RANGE_SIZE + AR_SPEED, 0.6667f);
            }
            d.PutAddress(a + AS_TABLE, t);
        }
        return a;
    }
    uint32_t Model(const char* file, uint32_t root, uint32_t anim) {
        uint32_t m = d.Add(OBJECT_MODEL_SIZE);
        d.Put32(m + OM_HASH, NameHash(file));
        d.PutAddress(m + OM_ROOT, root);
        d.PutAddress(m + OM_ANIM, anim);
        return m;
    }
    // The table: one entry per model, then the closing entry.
    uint32_t Table(const std::vector<std::pair<const char*, uint32_t>>& models) {
        // The extra entry is never written; its zeroed bytes are the closing entry.
        uint32_t t = d.Add(uint32_t(models.size() + 1) * BANK_ENTRY_SIZE);
        for (size_t i = 0; i < models.size(); i++) {
            // The stride of 8 must agree with BANK_ENTRY_SIZE: a 4-byte name hash, then a 4-byte
            // address.
            d.Put32(t + uint32_t(i) * 8, NameHash(models[i].first));
            d.PutAddress(t + uint32_t(i) * 8 + 4, models[i].second);
        }
        return t;
    }
    // A model "ball.ndo" of one node over a 1-triangle mesh, with one key per track.
    uint32_t SimpleModel(const char* file, const char* node = "ball") {
        // C++ does not fix the order in which these arguments are evaluated, so the layout may
        // differ between compilers. Tests should use the returned offsets, not assumed ones.
        return Model(file, Node(node, Mesh(1), Keys({0})), Anim(0));
    }
    std::vector<uint8_t> Write(uint32_t table, ModuleOptions o = {}) {
        // Any returnedOffset set by the caller is overwritten; the other options pass through
        // unchanged.
        o.returnedOffset = table;
        return WriteModule(d, o);
    }
};
