// The copy of the game's dynamic state that the render thread draws from. The game thread
// stages it at the end of every tick; the render thread copies the stage into its own buffers
// at the start of every frame. Both copies hold gSnapshotMutex; drawing reads only the render
// copy and never a live list.
#pragma once
#include <cstdint>
#include <mutex>

#include "core/types.h"
#include "player/camera.h"
#include "render/text.h"
#include "core/actor.h"
#include "core/components.h"

struct TextureRecord;
struct Sprite;
struct Platform;
struct CollisionTriangle;

constexpr int kSnapActors = 300;
constexpr int kSnapSprites = 200;
constexpr int kSnapDecals = 200;
constexpr int kSnapBitmaps = 100;
constexpr int kSnapTexts = 100;
constexpr int kSnapLights = 5;
constexpr int kSnapForeground = 32;
constexpr int kSnapBackdrops = 32;

// One actor as drawing sees it.
struct ActorRenderRecord {
    Actor* actor;
    uint16_t type;
    uint16_t alpha;
    float position[3];
    float rotation[4];
    float scale[3];
    ObjectModel* model;
    Act_Shad shadow;  // a copy, when the actor has a shadow
    AnimState* anim;  // the live animation state, not a copy
    float animTime;   // its frame when published (0 without an animation table): drawing's time
    Act_Stats stats;  // a copy; without one only the squash amount is set (0)
    float radius;
    uint32_t flags;
    float shadowPoint[3];  // the centre of the shadow's sphere, when it follows one
};

struct SpriteDraw {
    TextureRecord* texture;
    Sprite* sprite;
    float position[3];
    uint16_t width, height;
    uint8_t r, g, b, alpha, flags;
    int8_t offsetX, offsetY;
};

struct BitmapDraw {
    TextureRecord* texture;
    float x, y;
    uint16_t priority;
    uint16_t frame;
    int32_t scaleX, scaleY;
    uint8_t r, g, b, a;
    uint32_t layer;
};

struct DecalDraw {
    TextureRecord* texture;
    Platform* platform;
    CollisionTriangle* floor;
    float position[3];
    float normal[3];
    uint8_t r, g, b, alpha;
    uint8_t flags;
    float size;
};

struct LightDraw {
    uint8_t type;
    float direction[3];
    float colour[3];
    float yaw, pitch;
};

// The scene's lighting, fog and depth range, and how the ball's meshes are textured.
struct Mesh;
struct SceneDraw {
    float ambient[3];  // 0..255
    uint32_t fogColour;
    uint8_t fogEnable;
    float fogStart, fogStartDiv;
    float drawDistance;
    const Mesh* ballMesh;     // the current ball model's root mesh, or null
    const Mesh* ballBitMesh;  // the root mesh of the ball's shatter pieces, or null
    uint32_t ballTexture;
    uint32_t handShineTexture;  // while the shine power-up runs, else 0
    uint32_t frameCount;        // the tick counter, for spinning node tracks
};

// A listed backdrop; the render thread works out its scroll in this copy.
struct BackdropDraw {
    TextureRecord* texture;
    int32_t parent;  // index of the parent's copy; -1 none
    float x, y;
    int32_t key;
    int16_t scaleX, scaleY;
    int16_t visible, repeats, verticalOffset;
    uint8_t r, g, b, a;
    int32_t offsetX, offsetY, scrollX;  // the scroll's results
};

// The fade levels and what drawing them depends on.
struct FadeDraw {
    int16_t level, target, level2, target2;
    uint8_t tint[3];
    uint8_t transitionPending;
    int16_t fieldOfView;
    uint8_t gameLevel;  // the star is never drawn in level 43
};

struct RenderSnapshot {
    uint32_t serial;  // which publish this is; 0 never published
    float screenDepth;
    Actor camera;
    CameraBlock cameraBlock;
    // What the frame decides by, read from game globals at publish time.
    int8_t gameState;
    uint8_t level;
    uint8_t inGame;
    uint8_t firstActorAnimating;  // the cut-scene pin runs while this is set
    uint32_t renderMode;
    Vec3 eyeProbe, targetProbe;

    uint32_t actorCount;
    ActorRenderRecord actors[kSnapActors];
    uint32_t spriteCount;
    SpriteDraw sprites[kSnapSprites];
    uint32_t decalCount;
    DecalDraw decals[kSnapDecals];
    uint32_t bitmapCount;
    BitmapDraw bitmaps[kSnapBitmaps];
    uint32_t textCount;
    TextItem texts[kSnapTexts];
    uint32_t lightCount;
    LightDraw lights[kSnapLights];
    SceneDraw scene;
    // The front end's foreground objects, drawn last over everything with no view.
    uint32_t foregroundCount;
    ActorRenderRecord foreground[kSnapForeground];
    uint32_t backdropCount;
    BackdropDraw backdrops[kSnapBackdrops];
    Vec3 lookAt;      // the look-at actor's position, for the panorama
    FadeDraw fade;
    // The developer console, while it is on.
    uint8_t debugOverlay;
    int16_t debugLine;
    char debugText[20][100];
};

extern std::mutex gSnapshotMutex;
extern RenderSnapshot gStageSnapshot;   // game thread, under the mutex
extern RenderSnapshot gRenderSnapshot;  // render thread only
extern Actor& gRenderCamera;
extern ActorRenderRecord (&gRenderActors)[kSnapActors];
extern uint32_t& gRenderActorCount;
extern TextItem (&gRenderTexts)[kSnapTexts];
extern uint32_t& gRenderTextCount;

void CreateSnapshotMutex();
// Game thread, at the end of every tick.
void PublishSnapshot();
// Render thread, at the start of a frame: true when the render copy now holds a published
// tick that has not been drawn yet.
bool TakeSnapshot();
// Game thread, once drawing has stopped: the stage may point at records about to be freed,
// so nothing is drawn from it until the next publish.
void InvalidateStage();
void BuildActorRenderRecord(ActorRenderRecord* record, Actor* actor);

// Serial of the last tick drawn and of the last taken (render thread), for the handshake.
uint32_t LastDrawnSerial();
// Empties both copies, the hand-over and the kept blocks; no render thread may run.
void ResetSnapshots();

// Values the render thread writes back into game records. They wait in a hand-over record
// and the game thread applies them at the start of its next tick.
constexpr int kHandoverSpheres = 64;
constexpr int kHandoverPlatforms = 32;
constexpr int kHandoverSprites = 128;
// Render thread, during a frame.
void HandoverCameraPin(const Vec3& eye, const Vec3& lookAt);
void HandoverHideHandAndBall();
void HandoverSpherePosition(ColSphere* sphere, const Vec3& world, uint16_t setFlags);
void HandoverPlatformNode(Actor* platform, const Vec3& position, const Quat& rotation);
// A platform named by its tag, found by the game thread: its position, its rotation or both.
constexpr uint8_t kHandoverPosition = 1, kHandoverRotation = 2;
void HandoverPlatformTag(int16_t tag, uint8_t what, const Vec3& position, const Quat& rotation);
// onTop: -1 leaves the sprite's on-top bit, 0 or 1 sets it.
void HandoverSprite(Sprite* sprite, uint16_t width, uint16_t height, uint8_t alpha, int8_t onTop = -1);
// The fade step of a frame: applied only while the game has not set the fade anew since the
// snapshot it was worked out from.
void HandoverFade(const FadeDraw& seen, int16_t level, int16_t level2);
// Render thread, at the frame end: hands the frame's values over.
void PostRenderHandover();
// Render thread, when drawing is found off: the pending values belong to a world being rebuilt.
void DropRenderHandover();
// The render thread's latest probe positions, written by the frame that drew them.
bool RenderProbePositions(Vec3* eye, Vec3* target);
// Game thread, at the top of every tick: applies what the render thread handed over and
// frees the pool blocks that no snapshot can still point into.
void ApplyRenderHandover();

// Pool blocks freed while a frame may still point into them wait until the render thread has
// taken a newer snapshot. True when the block was kept for later.
bool RetirePoolBlock(void* block);
// Frees every kept block (drawing has stopped, nothing points into them).
void ReleaseRetiredBlocks();
int RetiredBlockCount();
// The whole pool was dropped: the kept blocks are gone with it.
void ForgetRetiredBlocks();
