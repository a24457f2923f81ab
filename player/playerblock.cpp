// The player block and the hand globals beside it.
#include "player/playerblock.h"

PlayerBlock gPlayerBlock;
Projectile* gHandTongue = nullptr;
int32_t gLedgeEdge = 0;
Vec3 gGripPoint;
Vec3 gSummonTarget;
Vec3 gSummonPoint;
float gHandGroundDrag = 0.6f;
Quat gHandTargetQuat;
uint32_t gTongueCaught = 0;
uint8_t gCameraFallFlag = 0;
