// The menus' foreground objects: bank models placed in front of the camera, their drop-in and
// slide-out motions, published for drawing.
#pragma once
#include <cstdint>

#include "core/actor.h"

constexpr int kMaxFGObjs = 32;
constexpr int kFGMoving = 4;  // the first objects, which the shared motions move
extern Actor* gFGObjs[kMaxFGObjs];  // the front end's foreground actors
extern int32_t gFGObjCount;

// The motion of the first four objects: the offset from rest (300 when an entry starts, 0 at
// rest), its speed and bounce stage; direction 0 up, 1 down, 2 left, 3 right.
extern float gFGSlide[kFGMoving];
extern float gFGSlideSpeed[kFGMoving];
extern int32_t gFGSlideStage[kFGMoving];
extern uint32_t gFGSlideDir[kFGMoving];
extern int32_t gFGSlideDelay[kFGMoving];
extern float gFGBounce[kFGMoving];
extern int32_t gFGSlideTicks;
extern uint8_t gMenuInputOn;  // select and back are read only once the objects have settled

// Adds an object of the model (file name) at a place, turned, scaled, with an alpha 0..255;
// null (logged) when the list is full or the model is missing.
Actor* MenuAddFGObj(const char* model, float x, float y, float z, float pitch, float yaw, float roll, float sx,
                    float sy, float sz, int32_t alpha);
void MenuFreeFGObjs();
// Entry and exit of objects 0..n-1 (n at most 4).
void MenuFGEnter(int32_t n);
void MenuFGEnterStep(int32_t n);
void MenuFGLeave(int32_t n);
void MenuFGLeaveStep(int32_t n);
// Every object's rotation from its angles.
void MenuFGTurnAll();
// A model's draw flag, changed with drawing stopped (the render thread reads it).
void SetModelRootFlag(Actor* actor, uint16_t flag);
// Whether a bank holds the model; a missing one is logged, never fatal in a menu.
bool MenuModelLoaded(const char* model);
// Back to the motion state of a fresh program.
void ResetFGMotion();

struct RenderSnapshot;
// Game thread: the foreground actors into the stage, seen from no distance.
void PublishForeground(RenderSnapshot* stage);
