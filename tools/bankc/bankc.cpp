// The bank compiler: a glTF 2.0 model file and its side file become the C source of a bank
// module, its records in the exact 32-bit layout, for the i686 cross compiler.
//
//   bankc <bank side file .json> <out.c>
//
// glTF gives the node trees (each model's root is a node of the file), TRS tracks, meshes with
// normals, texture coordinates and vertex colours; a primitive's material name is the texture's
// file name. The side file gives what glTF lacks: the object file names, node draw flags and
// alpha, sprite attachments and each model's animation table.
#include <tiny_gltf.h>  // its reader is compiled once, in gltf_reader.cpp

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/namehash.h"

using nlohmann::json;

namespace {

// Reads a JSON side file and the glTF model it names, and writes C arrays that link to each other
// by address. main walks the listed models with EmitNode, which goes down the tree and uses
// EmitMesh, Track and EmitKeys. The per-node arrays go straight to the output file, while the mesh
// and node records gather as text in the shared Out, because they belong to two big arrays printed
// after the last model. Links that are not known yet stand in that text as marks and are replaced
// later. A failed check ends the run through Die.
constexpr double kFramesPerSecond = 30.0;  // glTF key times are frame / 30 seconds

// One keyframe. Scale and translation fill v[0] to v[2]; rotation fills all four in glTF's order
// x, y, z, w.
struct Key {
    float v[4];
    int frame;
};

// The state shared by the whole run. The counters hand out the indices into gMeshes and gNodes, so
// a record must enter its text in the same order as its index was taken.
struct Out {
    FILE* f;
    int nodes = 0, meshes = 0, models = 0;
    // Records wait here because the arrays they name have to be printed before the table that
    // points to them.
    std::string nodeText, meshText;
};

// Does not return, so callers carry on after a check without an error path of their own.
[[noreturn]] void Die(const std::string& why) {
    fprintf(stderr, "bankc: %s\n", why.c_str());
    exit(1);
}

// Hexadecimal float text is exact, so the C compiler reads back the same bits: 1.0f is printed as
// 0x1p+0 and 0.1f loses no digits to rounding.
std::string F(float v) {
    char b[48];
    snprintf(b, sizeof b, "%a", double(v));
    return b;
}

// Floats of an accessor, comps per element.
std::vector<float> ReadFloats(const tinygltf::Model& g, int accessor, int comps) {
    // at() throws on an index out of range, and an absent reference of -1 turns into a huge index,
    // so neither can read outside the lists.
    const tinygltf::Accessor& a = g.accessors.at(accessor);
    const tinygltf::BufferView& bv = g.bufferViews.at(a.bufferView);
    const tinygltf::Buffer& buf = g.buffers.at(bv.buffer);
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) Die("accessor is not float");
    // Interleaved vertex data steps by the view's stride; packed data steps by the element itself.
    // Three packed floats give 12, while a view with stride 32 puts element 2 at 64 bytes past the
    // start.
    size_t stride = a.ByteStride(bv) > 0 ? size_t(a.ByteStride(bv)) : comps * 4;
    std::vector<float> out;
    for (size_t i = 0; i < a.count; i++) {
        size_t at = bv.byteOffset + a.byteOffset + i * stride;
        // The whole element has to fit, not just its first byte, since the loop below copies all
        // its components.
        if (at + comps * 4 > buf.data.size()) Die("accessor past its buffer");
        for (int c = 0; c < comps; c++) {
            float v;
            // Copied as bytes because the offset need not be aligned for a float.
            memcpy(&v, buf.data.data() + at + c * 4, 4);
            out.push_back(v);
        }
    }
    return out;
}

// Widens indices of one, two or four bytes to 32 bits. They are taken as tightly packed, so the
// step is the index size itself.
std::vector<uint32_t> ReadIndices(const tinygltf::Model& g, int accessor) {
    const tinygltf::Accessor& a = g.accessors.at(accessor);
    const tinygltf::BufferView& bv = g.bufferViews.at(a.bufferView);
    const tinygltf::Buffer& buf = g.buffers.at(bv.buffer);
    int size = a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2 : a.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT ? 4 : 1;
    std::vector<uint32_t> out;
    for (size_t i = 0; i < a.count; i++) {
        size_t at = bv.byteOffset + a.byteOffset + i * size;
        if (at + size > buf.data.size()) Die("indices past their buffer");
        // Starts at zero because the copy fills just the low bytes on a little-endian host: the
        // two bytes 34 12 become 0x1234 with the upper half still clear.
        uint32_t v = 0;
        memcpy(&v, buf.data.data() + at, size);
        out.push_back(v);
    }
    return out;
}

// Gives the accessor index of a vertex attribute, or -1 when the primitive lacks it, so the caller
// can choose between a default and an error.
int Attr(const tinygltf::Primitive& p, const char* name) {
    auto it = p.attributes.find(name);
    return it == p.attributes.end() ? -1 : it->second;
}

// Joins the values for a C initialiser with a line break after every eighth. The comma after the
// last value is legal C, so it needs no special case.
template <typename T>
std::string List(const std::vector<T>& v, std::string (*fmt)(T)) {
    std::string s;
    for (size_t i = 0; i < v.size(); i++) {
        s += fmt(v[i]);
        s += (i % 8 == 7) ? ",\n" : ",";
    }
    return s;
}
std::string FmtF(float v) { return F(v); }
// The suffix keeps hashes above 2147483647 unsigned constants in the generated C.
std::string FmtU(uint32_t v) { return std::to_string(v) + "u"; }
std::string FmtI(int v) { return std::to_string(v); }

// Emits a node's mesh arrays and record; returns the mesh index.
int EmitMesh(Out* o, const tinygltf::Model& g, const tinygltf::Node& n, uint16_t flags) {
    // A record is made for a node without a mesh too. EmitNode calls this once for each node, so
    // the mesh index runs in step with the node index.
    int id = o->meshes++;
    // shade holds one of two things, by flag 0x8: a normal for each vertex when it is clear, a
    // colour for each triangle corner when it is set.
    std::vector<float> pos, shade;
    std::vector<uint32_t> corners, textures;
    std::vector<int> faceNormals, uvs, triBytes;
    if (n.mesh >= 0) {
        for (const tinygltf::Primitive& p : g.meshes.at(n.mesh).primitives) {
            if (p.mode != TINYGLTF_MODE_TRIANGLES) Die("only triangle primitives are understood");
            int pa = Attr(p, "POSITION");
            if (pa < 0 || p.indices < 0) Die("primitive without positions or indices");
            std::vector<float> ppos = ReadFloats(g, pa, 3);
            // All primitives of the mesh merge into one vertex list, so their own indices are
            // shifted by the vertices already there. After a first primitive of 24 vertices, index
            // 0 of the second is stored as 24.
            size_t verts = ppos.size() / 3, base = pos.size() / 3;
            // Missing normals and texture coordinates become zeros of full length, so the arrays
            // stay parallel to the positions.
            std::vector<float> nrm = Attr(p, "NORMAL") >= 0 ? ReadFloats(g, Attr(p, "NORMAL"), 3) : std::vector<float>(verts * 3, 0.0f);
            std::vector<float> uv = Attr(p, "TEXCOORD_0") >= 0 ? ReadFloats(g, Attr(p, "TEXCOORD_0"), 2) : std::vector<float>(verts * 2, 0.0f);
            std::vector<float> col;
            if (int ca = Attr(p, "COLOR_0"); ca >= 0) {
                // The component count must match the accessor for packed data to step correctly; a
                // fourth component is read and then dropped.
                int comps = g.accessors.at(ca).type == TINYGLTF_TYPE_VEC4 ? 4 : 3;
                std::vector<float> c = ReadFloats(g, ca, comps);
                // A corner colour is stored blue first, then green, then red.
                for (size_t i = 0; i < verts; i++)
                    for (int k = 2; k >= 0; k--) col.push_back(c[i * comps + k]);
            } else {
                // Without vertex colours each vertex is full white.
                col.assign(verts * 3, 1.0f);
            }
            std::vector<uint32_t> idx = ReadIndices(g, p.indices);
            uint32_t tex = 0;
            // Texture 0 stands for a primitive with no material or one without a name.
            if (p.material >= 0 && !g.materials.at(p.material).name.empty()) tex = NameHash(g.materials[p.material].name.c_str());
            pos.insert(pos.end(), ppos.begin(), ppos.end());
            // Normals go in once per vertex, colours once per corner in the loop below. A quad of
            // 4 vertices and 2 triangles therefore yields 12 floats of normals or 18 floats of
            // colours.
            if (!(flags & 0x8)) shade.insert(shade.end(), nrm.begin(), nrm.end());
            // An incomplete triple at the end is dropped: 7 indices give two triangles.
            for (size_t t = 0; t + 2 < idx.size(); t += 3) {
                float e[2][3], fn[3];
                for (int c = 0; c < 3; c++) {
                    uint32_t v = idx[t + c];
                    // All three corners pass this test before the edges below use the same indices
                    // on the positions.
                    if (v >= verts) Die("index past the vertices");
                    corners.push_back(uint32_t(base + v));
                    // Texture coordinates are stored in 1/1024 steps and held to 16 unsigned bits:
                    // 0.5 becomes 512, a negative value 0, and 64.0 would be 65536 and is held at
                    // 65535.
                    for (int k = 0; k < 2; k++) uvs.push_back(int(std::lround(std::fmax(0.0, std::fmin(65535.0, uv[v * 2 + k] * 1024.0)))));
                    if (flags & 0x8)
                        for (int k = 0; k < 3; k++) shade.push_back(col[v * 3 + k]);
                }
                for (int k = 0; k < 3; k++) {
                    // Both edges start at the first corner. They use the primitive's own indices,
                    // because ppos does not hold the earlier primitives.
                    e[0][k] = ppos[idx[t + 1] * 3 + k] - ppos[idx[t] * 3 + k];
                    e[1][k] = ppos[idx[t + 2] * 3 + k] - ppos[idx[t] * 3 + k];
                }
                // The cross product of the two edges, so the winding order of the corners decides
                // which side the normal points to.
                fn[0] = e[0][1] * e[1][2] - e[0][2] * e[1][1];
                fn[1] = e[0][2] * e[1][0] - e[0][0] * e[1][2];
                fn[2] = e[0][0] * e[1][1] - e[0][1] * e[1][0];
                float len = std::sqrt(fn[0] * fn[0] + fn[1] * fn[1] + fn[2] * fn[2]);
                // Scaled to fit a signed byte: a unit normal of (0, 0.6, 0.8) is stored as 0, 76,
                // 102. A triangle without area has length 0 and gets a zero normal instead of a
                // division by zero.
                for (int k = 0; k < 3; k++) faceNormals.push_back(len > 0 ? int(std::lround(fn[k] / len * 127.0f)) : 0);
                // A fourth byte fills each face normal up to four bytes.
                faceNormals.push_back(0);
                triBytes.push_back(0);
                textures.push_back(tex);
            }
        }
    }
    size_t tris = corners.size() / 3, verts = pos.size() / 3;
    // Keeps both counts within a signed 16-bit number, which also means that each corner index
    // fits the uint16_t array below.
    if (tris > 32767 || verts > 32767) Die("mesh too large for one node");
    // The mesh index in the name keeps the arrays of different nodes apart. They are printed at
    // once and so stand ahead of gMeshes, which points to them.
    auto arr = [&](const char* type, const char* name, const std::string& body) {
        fprintf(o->f, "static const %s m%d_%s[] __attribute__((aligned(8))) = {\n%s};\n", type, id, name, body.c_str());
    };
    char rec[512];
    // With no triangles there are no arrays to name, so the record holds zeros in place of the
    // pointers.
    if (tris == 0) {
        snprintf(rec, sizeof rec, "  {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {0}, 0, {0}},\n");
    } else {
        arr("float", "pos", List(pos, FmtF));
        std::vector<int> c(corners.begin(), corners.end());
        arr("uint16_t", "idx", List(c, FmtI));
        arr("int8_t", "fn", List(faceNormals, FmtI));
        arr("uint16_t", "uv", List(uvs, FmtI));
        arr("float", "shade", List(shade, FmtF));
        arr("uint8_t", "tb", List(triBytes, FmtI));
        arr("uint32_t", "tex", List(textures, FmtU));
        snprintf(rec, sizeof rec,
                 "  {%zu, %zu, m%d_pos, m%d_idx, m%d_fn, m%d_uv, 0, m%d_shade, m%d_tb, m%d_tex, 0, {0}, 0, {0}},\n", tris, verts, id, id,
                 id, id, id, id, id);
    }
    o->meshText += rec;
    return id;
}

// One track: the node's keys from the file's animations, or its rest value as one key.
std::vector<Key> Track(const tinygltf::Model& g, int node, const char* path, const float rest[4]) {
    // Keyed by frame, so the track comes out in time order whatever the order of animations and
    // channels in the file.
    std::map<int, Key> keys;
    for (const tinygltf::Animation& a : g.animations)
        for (const tinygltf::AnimationChannel& ch : a.channels) {
            if (ch.target_node != node || ch.target_path != path) continue;
            const tinygltf::AnimationSampler& s = a.samplers.at(ch.sampler);
            int comps = std::string(path) == "rotation" ? 4 : 3;
            std::vector<float> in = ReadFloats(g, s.input, 1), out = ReadFloats(g, s.output, comps);
            if (out.size() < in.size() * comps) Die("animation output shorter than its input");
            for (size_t i = 0; i < in.size(); i++) {
                // Rounded to the nearest frame, since times in the file are inexact: 0.0333
                // seconds gives 0.999 and becomes frame 1.
                Key k{{0, 0, 0, 0}, int(std::lround(in[i] * kFramesPerSecond))};
                for (int c = 0; c < comps; c++) k.v[c] = out[i * comps + c];
                // Two keys that round to the same frame leave the one read last.
                keys[k.frame] = k;
            }
        }
    std::vector<Key> v;
    for (auto& [f, k] : keys) v.push_back(k);
    // A node that is not animated gets a single key, so a track has at least one and v[0] below
    // exists.
    if (v.empty()) v.push_back({{rest[0], rest[1], rest[2], rest[3]}, 0});
    // The keys are sorted, so testing the first one is enough.
    if (v[0].frame != 0) Die("a track must start at frame 0");
    return v;
}

// Prints one track and returns the array's name for the node record. Node 5 with "r" gives n5_r,
// unique because the node index is.
std::string EmitKeys(Out* o, int nodeId, const char* which, const std::vector<Key>& keys) {
    std::string body;
    for (const Key& k : keys) body += "  {" + F(k.v[0]) + ", " + F(k.v[1]) + ", " + F(k.v[2]) + ", " + F(k.v[3]) + ", " + std::to_string(k.frame) + "},\n";
    fprintf(o->f, "static const struct BankKeyframe n%d_%s[] __attribute__((aligned(8))) = {\n%s};\n", nodeId, which, body.c_str());
    return "n" + std::to_string(nodeId) + "_" + which;
}

// Emits the tree at node (depth first: node, its children, then the caller's next sibling);
// returns the node's index in gNodes.
int EmitNode(Out* o, const tinygltf::Model& g, const json& side, int node, int sibling) {
    const tinygltf::Node& n = g.nodes.at(node);
    // Side entries are looked up by the node's index in the glTF file, not by its index in gNodes.
    // A node without an entry gets the defaults.
    json extra = side["nodes"].value(std::to_string(node), json::object());
    uint16_t flags = extra.value("flags", 0);
    int alpha = extra.value("alpha", 255);
    // Taken before any child is emitted, so a parent stands ahead of its whole subtree in gNodes.
    int id = o->nodes++;
    // The slot is filled in order; children are emitted after it.
    o->nodeText += "@" + std::to_string(id) + "@";
    int mesh = EmitMesh(o, g, n, flags);
    // The values used where the file leaves a transform out: unit scale, no translation and the
    // identity rotation, with w last.
    float s[4] = {1, 1, 1, 0}, t[4] = {0, 0, 0, 0}, r[4] = {0, 0, 0, 1};
    if (n.scale.size() == 3) s[0] = float(n.scale[0]), s[1] = float(n.scale[1]), s[2] = float(n.scale[2]);
    if (n.translation.size() == 3) t[0] = float(n.translation[0]), t[1] = float(n.translation[1]), t[2] = float(n.translation[2]);
    if (n.rotation.size() == 4)
        for (int k = 0; k < 4; k++) r[k] = float(n.rotation[k]);
    // The three tracks are independent and may differ in length, so the record carries a key count
    // for each.
    auto sk = Track(g, node, "scale", s), pk = Track(g, node, "translation", t), rk = Track(g, node, "rotation", r);
    for (Key& k : sk) k.v[3] = 0;
    for (Key& k : pk) k.v[3] = 0;
    std::string sn = EmitKeys(o, id, "s", sk), pn = EmitKeys(o, id, "p", pk), rn = EmitKeys(o, id, "r", rk);
    std::string sprites = "0";
    int spriteCount = 0;
    if (extra.contains("sprites")) {
        std::string body;
        for (const json& sp : extra["sprites"]) {
            std::string tex = sp.value("texture", "");
            // A missing offset or size takes the default here; a list that is too short makes at()
            // throw below.
            auto off = sp.value("offset", std::vector<int>{0, 0, 0});
            auto size = sp.value("size", std::vector<int>{90, 86});
            char b[256];
            snprintf(b, sizeof b, "  {%uu, 0, %d, %d, %d, %d, %d, -8, -8, 0},\n", NameHash(tex.c_str()), off.at(0), off.at(1), off.at(2), size.at(0),
                     size.at(1));
            body += b;
            spriteCount++;
        }
        fprintf(o->f, "static const struct BankModelSprite n%d_spr[] __attribute__((aligned(8))) = {\n%s};\n", id, body.c_str());
        sprites = "n" + std::to_string(id) + "_spr";
    }
    // Children: each child's sibling is the next child.
    int firstChild = -1;
    std::vector<int> kids;
    for (size_t c = 0; c < n.children.size(); c++) kids.push_back(n.children[c]);
    int childCount = int(kids.size());
    // Must be read before the loop below, as the first child takes the next free index as soon as
    // its EmitNode call begins.
    if (!kids.empty()) firstChild = o->nodes;  // the next emitted node
    std::vector<int> ids;
    // The returned indices are kept because siblings need not be neighbours: a first child at 5
    // with two descendants puts the next child at 8.
    for (size_t c = 0; c < kids.size(); c++) ids.push_back(EmitNode(o, g, side, kids[c], 0));
    (void)sibling;
    // The record keeps at most seven characters and a zero, so "Platform1" is stored as "Platfor",
    // while the hash below covers the full name.
    char name[8] = {};
    strncpy(name, n.name.c_str(), 7);
    std::string escaped;
    for (int k = 0; k < 7 && name[k]; k++) {
        // A quote or backslash would otherwise break the string literal in the generated C.
        if (name[k] == '"' || name[k] == '\\') escaped += '\\';
        escaped += name[k];
    }
    char rec[1024];
    // The next sibling is known to the parent alone, after all its children are emitted, so the
    // record carries the mark SIB and its own index until then.
    snprintf(rec, sizeof rec, "  {%uu, \"%s\", 0, %d, %zu, %zu, %zu, &gMeshes[%d], 0, %s, %s, %s, %d, %s, %d, %u, %s, SIB%d, 0},\n",
             NameHash(n.name.c_str()), escaped.c_str(), alpha, sk.size(), pk.size(), rk.size(), mesh, sn.c_str(), pn.c_str(), rn.c_str(),
             spriteCount, sprites.c_str(), childCount, flags, firstChild >= 0 ? ("&gNodes[" + std::to_string(firstChild) + "]").c_str() : "0", id);
    std::string slot = "@" + std::to_string(id) + "@";
    // Replaced where it stands, so the records stay in index order although this one is finished
    // after its descendants.
    o->nodeText.replace(o->nodeText.find(slot), slot.size(), rec);
    // Siblings of this node's children.
    for (size_t c = 0; c < ids.size(); c++) {
        // The comma belongs to the mark, so that SIB1 does not match inside SIB12. Children 5, 8
        // and 9 are linked 5 to 8, 8 to 9, and 9 to 0, which ends the chain.
        std::string tag = "SIB" + std::to_string(ids[c]) + ",";
        std::string link = c + 1 < ids.size() ? "&gNodes[" + std::to_string(ids[c + 1]) + "]," : "0,";
        o->nodeText.replace(o->nodeText.find(tag), tag.size(), link);
    }
    return id;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) Die("usage: bankc <bank.json> <out.c>");
    std::ifstream sf(argv[1]);
    if (!sf) Die(std::string("cannot read ") + argv[1]);
    // With exceptions turned off, a syntax error comes back as a discarded value, tested next.
    json side = json::parse(sf, nullptr, false);
    if (side.is_discarded()) Die(std::string("bad JSON in ") + argv[1]);
    std::string dir = argv[1];
    // The glTF path is relative to the side file: "banks/a.json" gives "banks/". Without a slash,
    // npos + 1 wraps to 0 and the directory is empty.
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    tinygltf::Model g;
    tinygltf::TinyGLTF loader;
    std::string err, warn;
    if (!loader.LoadASCIIFromFile(&g, &err, &warn, dir + side.value("gltf", ""))) Die("glTF: " + err);
    // EmitNode reads this key through a const reference, which cannot add it, so it must exist
    // before the first call.
    if (!side.contains("nodes")) side["nodes"] = json::object();

    Out o;
    o.f = fopen(argv[2], "w");
    if (!o.f) Die(std::string("cannot write ") + argv[2]);
    fprintf(o.f, "/* Bank %s, written by bankc from %s. */\n#include \"banks/bankformat.h\"\n\n", side.value("bank", "?").c_str(),
            side.value("gltf", "?").c_str());
    std::vector<int> roots;
    std::string anims, models, table;
    int m = 0;
    for (const json& model : side["models"]) {
        std::string file = model.at("file");
        int root = EmitNode(&o, g, side, model.at("root"), 0);
        // A root has no parent to fill in its sibling link, so its chain is ended here.
        std::string tag = "SIB" + std::to_string(root) + ",";
        o.nodeText.replace(o.nodeText.find(tag), tag.size(), "0,");
        std::string ranges = "0";
        // A model without animations keeps a count of 0 and a zero in place of the range pointer.
        size_t count = model.contains("anims") ? model["anims"].size() : 0;
        if (count) {
            std::string body;
            for (const json& r : model["anims"]) body += "  {" + std::to_string(int(r.at(0))) + ", " + std::to_string(int(r.at(1))) + ", " + F(float(r.at(2))) + ", 0},\n";
            fprintf(o.f, "static const struct BankAnimRange a%d[] __attribute__((aligned(8))) = {\n%s};\n", m, body.c_str());
            ranges = "a" + std::to_string(m);
        }
        anims += "  {" + std::to_string(count) + ", {0}, " + ranges + ", 0},\n";
        // The same hash goes into the model record and the table entry, so the two agree on the
        // object's file name.
        uint32_t hash = NameHash(file.c_str());
        models += "  {" + std::to_string(hash) + "u, 0, 0, &gNodes[" + std::to_string(root) + "], 0, 0, &gAnims[" + std::to_string(m) + "], 0},\n";
        table += "  {" + std::to_string(hash) + "u, &gModels[" + std::to_string(m) + "]},\n";
        m++;
    }
    // The order matters: nodes point to meshes, models to nodes and animation states, and the
    // table to models, and C needs each array declared before its address is used.
    fprintf(o.f, "static const struct BankMesh gMeshes[%d] __attribute__((aligned(8))) = {\n%s};\n", o.meshes, o.meshText.c_str());
    fprintf(o.f, "static const struct BankModelNode gNodes[%d] __attribute__((aligned(8))) = {\n%s};\n", o.nodes, o.nodeText.c_str());
    fprintf(o.f, "static const struct BankAnimState gAnims[%d] __attribute__((aligned(8))) = {\n%s};\n", m, anims.c_str());
    fprintf(o.f, "static const struct BankObjectModel gModels[%d] __attribute__((aligned(8))) = {\n%s};\n", m, models.c_str());
    // The one array that is not static, so other modules can link to it. A zero entry marks its
    // end, as no count is written.
    fprintf(o.f, "const struct BankEntry gBankTable[] __attribute__((aligned(8))) = {\n%s  {0, 0}\n};\n", table.c_str());
    fclose(o.f);
    printf("bankc: %s: %d objects, %d nodes\n", side.value("bank", "?").c_str(), m, o.nodes);
    return 0;
}
