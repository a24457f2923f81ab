// The scene's lighting: an ambient colour and up to seven directional lights that fade toward
// a target colour and turn toward target angles; and the scene's fog and draw distance. All
// game thread; the snapshot carries what the meshes are lit with.
#pragma once
#include <cstdint>

struct SceneDraw;
struct RenderSnapshot;

// A scene light; at most 7 are linked.
struct Light {
    Light* next;  // null while unlinked
    Light* prev;
    uint8_t slot;  // how many were linked when it was added
    uint8_t type;
    int16_t countdown;  // above 0 counts down; 0 expiring; below 0 permanent
    float direction[3];
    float turnRate[2];
    float colour[3];  // 0..255
    float targetColour[3];
    float fadeRate;
    float angle[2];  // about x, about y
    float targetAngle[2];
    float dryAngle[2];  // the targets above water
    float maxStep;
};

constexpr int kMaxLights = 7;

struct LightList {
    Light head;
    uint16_t count;
};

struct SceneLighting {
    float ambient[3];  // 0..255
    LightList* lights;
};

extern LightList gLights;
extern SceneLighting gSceneLighting;
extern float (&gAmbientRGB)[3];
extern uint8_t gAmbientColour[3];

// Level fog and depth range.
extern uint32_t gFogColour;
extern uint8_t gFogEnable;
extern float gFogStart, gFogStartDiv;
extern float gDrawDistance;

void InitLights();
// Refused when 7 are linked; a linked light stays where it is.
void AddLight(Light* light);
// Unlinks it when linked and frees its pool block.
void RemoveLight(Light* light);
void SetupLight(Light* light, uint8_t r, uint8_t g, uint8_t b, uint8_t tr, uint8_t tg, uint8_t tb,
                float firstAngle, float secondAngle, float fadeRate);
void SetAmbientLight(SceneLighting* scene, uint8_t r, uint8_t g, uint8_t b);
void UpdateLights();
void TurnLight(Light* light);

// Game thread, when the snapshot is published: the scene values drawing reads, then those and
// the linked lights into the stage.
void PublishScene(SceneDraw* out);
void PublishLights(RenderSnapshot* stage);
