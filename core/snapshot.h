// The copy of the game's dynamic state that the render thread draws from. At the end of every
// tick the stage is cleared and each owner adds its own records to it; the render thread copies
// the stage into its own buffers at the start of every frame. Both copies hold gSnapshotMutex;
// drawing reads only the render copy and never a live list.
#pragma once
#include <cstdint>
#include <mutex>

#include "core/types.h"
#include "core/actor.h"
#include "core/components.h"

struct TextureRecord;
struct Sprite;
struct Font;

constexpr int kSnapActors = 300;
constexpr int kSnapSprites = 200;
constexpr int kSnapDecals = 200;
constexpr int kSnapBitmaps = 100;
constexpr int kSnapTexts = 100;
constexpr int kSnapLights = 5;
constexpr int kSnapForeground = 32;
constexpr int kSnapBackdrops = 32;
constexpr int kSnapBolts = 50;  // the whole bolt table
constexpr int kSnapShadows = 200;
constexpr int kSnapBlurs = 16;
constexpr int kSnapBlurSegments = 15;
constexpr int kTextChars = 64;  // a text's 63 characters and the terminator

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
    float cameraDistSq;    // the source actor's, when published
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

// A decal riding a platform is already placed where the platform holds it: drawing never reads
// the platform or its triangles.
struct DecalDraw {
    TextureRecord* texture;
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

// A line of the text queue as drawing sees it.
struct TextDraw {
    char text[kTextChars];  // upper-cased
    int32_t x, y;           // top-left in 320 x 240 units
    float scaleX, scaleY;
    uint8_t r, g, b, a;
    int32_t life;  // 2: hidden
    const Font* font;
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

// A live bolt as drawing sees it; its inner points jump on every frame drawn.
struct BoltDraw {
    float from[3], to[3];
    uint8_t r, g, b;
    uint8_t segments;  // 1 to 13
    uint16_t flags;
    float jitter, width;
};

// A blob shadow whose caster is not a drawn actor record (collectibles, hint figures, the wind-up
// preview, the deep lake's shadows on its water), or the hand's on the floor it clings to.
struct ShadowDraw {
    float position[3];
    float normal[3];  // the floor's
    float direction[3];
    float size, drop;
    uint8_t alpha;
};

// A blur trail: its segments from the newest to the oldest, each with its two edge values as
// drawing fades them.
struct BlurDraw {
    float start[kSnapBlurSegments][3], end[kSnapBlurSegments][3];
    uint8_t a[kSnapBlurSegments], b[kSnapBlurSegments];
    uint8_t count;
};

// The fade levels and what drawing them depends on.
struct FadeDraw {
    int16_t level, target, level2, target2;
    uint8_t tint[3];
    uint8_t transitionPending;
    int16_t fieldOfView;
    uint8_t gameLevel;  // the star is never drawn in level 43
    Actor star;         // the fade's star as its owner made it; drawing spins its own copy
};

// The HUD as drawing sees it: the player's values, its pictures, and the nine elements as
// the game last wrote them. Each element's generation moves on when the game writes it (a pop),
// and drawing then takes the game's values into the copy it eases.
constexpr int kHudElements = 9;
constexpr int kPowerUpKinds = 15;
constexpr int kBossBars = 5;
constexpr int kHudTubes = 4;
struct HudElementDraw {
    int32_t scale, targetScale, alpha, targetAlpha;
    uint32_t generation;
    int32_t textIndex;  // the element's text among this tick's texts; -1 none
};
struct HudDraw {
    uint8_t on;  // drawn this frame: in play, a level with a HUD, not hidden, not paused
    uint8_t bossLevel;
    uint8_t framesRun;  // the Gem icon's frames step
    uint8_t bossEnergy;
    uint16_t bossHits;
    int8_t ballLossTimer;
    int32_t score, gems, gemTotal, lives, energy;
    int32_t powerUps[kPowerUpKinds];
    uint32_t frameCount;
    TextureRecord* energyFull;
    TextureRecord* energyEmpty;
    TextureRecord* tube;
    TextureRecord* bar;
    TextureRecord* livesIcon;
    TextureRecord* gemIcon;  // the frame the game stepped to
    uint8_t tubeAlpha;
    uint8_t barColour[kBossBars][3];
    HudElementDraw elements[kHudElements];
};

struct RenderSnapshot {
    uint32_t serial;  // which publish this is; 0 never published
    float screenDepth;
    Actor camera;
    Vec3 lookAt;  // the look-at actor's position
    // What the frame decides by, read from game globals at publish time.
    int8_t gameState;
    uint8_t level;
    uint8_t inGame;
    uint8_t firstActorAnimating;  // the cut-scene pin runs while this is set
    uint32_t renderMode;
    // The level's camera probes: where they were, and which spheres they are, so that drawing
    // knows their node positions when it writes them.
    Vec3 eyeProbe, targetProbe;
    const ColSphere* eyeProbeSphere;
    const ColSphere* targetProbeSphere;
    // The records of the hand and the ball, known by their address only.
    const Actor* handActor;
    const Actor* ballActor;
    // The frame end: a screenshot asked for (F1 with the log on) and the software picture's size.
    uint8_t screenshotKey;
    double displayScaleSetting;
    // Whether the level has a panorama for the software modes (which start it at cameraYaw).
    uint8_t swPanoramaOn;

    uint32_t actorCount;
    ActorRenderRecord actors[kSnapActors];
    uint32_t spriteCount;
    SpriteDraw sprites[kSnapSprites];
    uint32_t decalCount;
    DecalDraw decals[kSnapDecals];
    uint32_t bitmapCount;
    BitmapDraw bitmaps[kSnapBitmaps];
    uint32_t textCount;
    TextDraw texts[kSnapTexts];
    uint32_t lightCount;
    LightDraw lights[kSnapLights];
    SceneDraw scene;
    // The front end's foreground objects, drawn last over everything with no view.
    uint32_t foregroundCount;
    ActorRenderRecord foreground[kSnapForeground];
    uint32_t backdropCount;
    BackdropDraw backdrops[kSnapBackdrops];
    FadeDraw fade;
    // The view's up vector (rolled by the camera shake), the camera's heading that bolts face,
    // the live bolts and their texture handle.
    Vec3 cameraUp;  // (0, 0, 0) before the first publish: drawing then takes (0, 1, 0)
    float cameraYaw;
    uint32_t boltCount;
    BoltDraw bolts[kSnapBolts];
    uint32_t boltTexture;
    // The hand's shadow while it clings to a sticky floor, drawn in place of its actor shadow.
    uint8_t handShadowSticky;
    ShadowDraw handShadow;
    uint32_t shadowCount;
    ShadowDraw shadows[kSnapShadows];
    uint32_t blurCount;
    BlurDraw blurs[kSnapBlurs];
    HudDraw hud;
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
extern TextDraw (&gRenderTexts)[kSnapTexts];
extern uint32_t& gRenderTextCount;

void CreateSnapshotMutex();

// Publishing a tick (game thread): OpenStage numbers the tick, empties the stage's lists and
// holds gSnapshotMutex until CommitStage. In between every owner writes its values into the
// stage and adds its records through the bounded adds below. Nothing done in between may free
// a pool block: Jfree takes the same mutex.
RenderSnapshot* OpenStage();
// Logs each list that lost records, once when its loss starts or changes, and lets go of the mutex.
void CommitStage(RenderSnapshot* stage);
// The bounded adds: the next record of a list, or null when the list is full (the record is
// then not drawn, and counted for the log).
ActorRenderRecord* StageActor(RenderSnapshot* stage, Actor* actor);  // built from the actor
ActorRenderRecord* StageForeground(RenderSnapshot* stage, Actor* actor);
SpriteDraw* StageSprite(RenderSnapshot* stage);
DecalDraw* StageDecal(RenderSnapshot* stage);
BitmapDraw* StageBitmap(RenderSnapshot* stage);
BackdropDraw* StageBackdrop(RenderSnapshot* stage);
TextDraw* StageText(RenderSnapshot* stage);
LightDraw* StageLight(RenderSnapshot* stage);
BoltDraw* StageBolt(RenderSnapshot* stage);
ShadowDraw* StageShadow(RenderSnapshot* stage);
BlurDraw* StageBlur(RenderSnapshot* stage);
// The shared state words: game state, level, in-game, render mode, screen depth, tick counter.
void PublishStateWords(RenderSnapshot* stage);

// Render thread, at the start of a frame: true when the render copy now holds a published
// tick that has not been drawn yet.
bool TakeSnapshot();
// Game thread, once drawing has stopped: the stage may point at records about to be freed,
// so nothing is drawn from it until the next publish.
void InvalidateStage();
// Installed by the loop when it starts the render thread: drops the changes that wait for
// drawing and point into the world (water texture coordinates), as the stage goes stale.
extern void (*gDropQueuedDrawing)();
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
// A platform named by its tag, found by the game thread: its position, its rotation or both.
constexpr uint8_t kHandoverPosition = 1, kHandoverRotation = 2;

struct SphereWrite {
    ColSphere* sphere;
    Vec3 position;
    uint16_t setFlags;
};
struct PlatformWrite {
    Actor* platform;  // or null: the first platform of the tag
    Vec3 position;
    Quat rotation;
    int16_t tag;
    uint8_t what;
};
struct SpriteWrite {
    Sprite* sprite;
    uint16_t width, height;
    uint8_t alpha;
    int8_t onTop;  // -1 leaves the sprite's on-top bit, 0 or 1 sets it
};

struct RenderHandover {
    uint8_t fadeStepped;
    FadeDraw fadeSeen;  // the fade the step was worked out from
    int16_t fadeLevel, fade2Level;
    uint8_t cameraPin;
    Vec3 eye, lookAt;
    uint8_t hideHandAndBall;
    uint8_t displayScaleSet;
    double displayScale;
    // The HUD elements as drawing eased them, with the generation each was eased from.
    uint8_t hudEased;
    int32_t hudScale[kHudElements], hudAlpha[kHudElements];
    uint32_t hudGeneration[kHudElements];
    uint32_t sphereCount, platformCount, spriteCount;
    SphereWrite spheres[kHandoverSpheres];
    PlatformWrite platforms[kHandoverPlatforms];
    SpriteWrite sprites[kHandoverSprites];
    uint32_t dropped;
};

// Render thread, during a frame.
void HandoverCameraPin(const Vec3& eye, const Vec3& lookAt);
void HandoverHideHandAndBall();
void HandoverSpherePosition(ColSphere* sphere, const Vec3& world, uint16_t setFlags);
void HandoverPlatformNode(Actor* platform, const Vec3& position, const Quat& rotation);
void HandoverPlatformTag(int16_t tag, uint8_t what, const Vec3& position, const Quat& rotation);
void HandoverSprite(Sprite* sprite, uint16_t width, uint16_t height, uint8_t alpha, int8_t onTop = -1);
// The fade step of a frame: applied only while the game has not set the fade anew since the
// snapshot it was worked out from.
void HandoverFade(const FadeDraw& seen, int16_t level, int16_t level2);
// The software picture's size in force, as the frame end found it.
void HandoverDisplayScale(double scale);
// The HUD elements drawing eased this frame.
void HandoverHud(const int32_t* scale, const int32_t* alpha, const uint32_t* generation);
// The last fade step this thread handed over and the fade it was worked out from, until
// drawing stops; false when there is none.
bool LastFadeStep(FadeDraw* seen, int16_t* level, int16_t* level2);
// Render thread, at the frame end: hands the frame's values over.
void PostRenderHandover();
// Render thread, when drawing is found off: the pending values belong to a world being rebuilt.
void DropRenderHandover();
// The render thread's latest probe positions, written by the frame that drew them.
bool RenderProbePositions(Vec3* eye, Vec3* target);

// Game thread, at the top of every tick: takes what the render thread handed over and picks
// the pool blocks that no snapshot can still point into. The owners then apply their values.
const RenderHandover* TakeRenderHandover();
void ApplySpherePositions(const RenderHandover* handover);
// Logs a loss, then frees the picked blocks: after the values, so that none of them lands in
// a block handed out again.
void FinishRenderHandover(const RenderHandover* handover);

// Pool blocks freed while a frame may still point into them wait until the render thread has
// taken a newer snapshot. True when the block was kept for later.
bool RetirePoolBlock(void* block);
// Frees every kept block (drawing has stopped, nothing points into them).
void ReleaseRetiredBlocks();
int RetiredBlockCount();
// The whole pool was dropped: the kept blocks are gone with it.
void ForgetRetiredBlocks();
