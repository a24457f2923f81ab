// The game's own geometry pipeline: every mesh is transformed, lit, fogged, culled by its box,
// projected and, when it crosses a bound, clipped here; the device only rasterises the
// transformed vertices it is handed. One mesh or quad is in the pipeline at a time (render
// thread only).
#pragma once
#include <cstdint>

#include "core/types.h"
#include "platform/d3d.h"
#include "core/snapshot.h"
#include "render/lights.h"
#include "swrender/swdraw.h"

struct Mesh;

constexpr int kPipeVerts = 3000;  // view vertices, output vertices
constexpr int kPipeTris = 3000;   // rotated face normals, output triangles
constexpr int kPipeIndices = 3 * kPipeVerts;

// A mesh vertex in view space with its turned normal.
struct ViewVertex {
    float x, y, z;
    float nx, ny, nz;
    float pad[2];
};
static_assert(sizeof(ViewVertex) == 32);

// What the frame's meshes are lit and fogged with, copied from the snapshot at the start of
// the world pass so the game may change the live values meanwhile.
struct RenderScene {
    float focalLength;  // the screen depth: negative, -660 at the normal field of view
    uint32_t lightCount;
    LightDraw lights[kMaxLights];
    SceneDraw scene;
};
extern RenderScene gRenderScene;
// Fills gRenderScene from the render copy of the snapshot.
void LoadRenderScene();

// Pipeline state.
extern float gFocalLength;
extern float gNearZ, gFarZ, gViewDepthBias;
extern float gFogStartZ, gFogEndZ;
extern ViewVertex gViewVerts[kPipeVerts];
extern float gFaceNormals[kPipeTris][3];
extern D3DTLVERTEX gOutVerts[kPipeVerts];
extern uint16_t gOutIndices[kPipeIndices];
extern uint32_t gOutTextures[kPipeTris];
extern uint32_t gOutVertCount, gOutIndexCount, gOutTriCount;

// Set by the object drawing for each node.
extern uint32_t gMeshLighting;  // 0 unlit: corner colours
extern uint8_t gSmoothShading;  // lit: 1 per-vertex normals, 0 face normals
extern uint32_t gTextureOverride;
extern uint8_t gNoDepthTest;
extern uint32_t gCurrentTexture;

// Draws a node's mesh: view-model matrix to view space, normal matrix for its normals,
// alpha 0..255 (low byte used).
void DrawMesh(Mesh* mesh, Matrix viewModel, Matrix normal, int16_t alpha);
void BuildMeshBounds(Mesh* mesh);

// 0 wholly outside, 1 wholly inside, 255 needs clipping.
constexpr uint8_t kCullOut = 0, kCullIn = 1, kCullClip = 255;
// The 8 box corners through the matrix, each projected with the absolute value of its depth.
uint8_t CullBoundingBox(const Vec3 corners[8], const Matrix* viewModel);
// Outcodes of already transformed view-space points projected with their signed depth; each
// corner of a quad counted twice makes 8.
uint8_t CullViewPoints(const ViewVertex* points, int count);

// The view transform of one point (depth bias included).
void ViewTransform(const Matrix* m, const Vec3* p, float out[3]);
// The fog byte of a view depth (255 no fog).
uint32_t FogByte(float z);
// The lit colour and specular of a normal; specular only when smooth.
void LightNormal(const float n[3], uint8_t alpha, bool smooth, uint32_t* colour, uint32_t* specular);
// Colour of an unlit corner (three floats 0..1: blue, green, red).
uint32_t UnlitColour(const float* c, uint8_t alpha);
// The software modes keep a triangle only when its screen corners run counter-clockwise.
bool SwFacesViewer(float ax, float ay, float bx, float by, float cx, float cy);
void ResetOutput();
// Makes room for a piece of the given vertex count, submitting what the mesh has so far
// when the buffers are full.
void MakeOutputRoom(uint32_t verts);
// Submits the mesh's output so far and empties the buffers.
void FlushMesh();
// Submits the output in runs of one texture (one run with an override).
void SubmitRuns(uint32_t overrideTexture, uint32_t flags);
// FOGENABLE with the scene's fog colour and the fog range, or fog off.
void SetFogStates(bool on);
// Far plane and fog range from the scene, as each mesh draw starts.
void SetDepthRange();
