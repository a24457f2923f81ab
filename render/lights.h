#pragma once
#include <cstdint>

// A scene light; at most 7 are linked.
struct Light {
    Light* next;  // null while unlinked
    Light* prev;
    uint8_t slot;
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

extern LightList gLights;
extern uint32_t gFogColour;
extern uint8_t gFogEnable;
void UpdateLights();
