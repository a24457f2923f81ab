// The order of the publishing and of the applying of the hand-over; the owners do the work.
#include "loop/publish.h"

#include "core/snapshot.h"
#include "enemies/projectiles.h"
#include "frontend/fgobjs.h"
#include "frontend/hud.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "player/decals.h"
#include "player/hand.h"
#include "player/shadows.h"
#include "render/backdrops.h"
#include "render/bitmaps.h"
#include "render/debugoverlay.h"
#include "render/device.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/text.h"
#include "world/actorlist.h"
#include "world/bolts.h"
#include "world/effects.h"
#include "world/worldfx.h"
#include "world/platforms.h"

void PublishSnapshot() {
    // The crack pieces take their places on the ball before anything is copied.
    if (gBallCracks) PlaceBallCrackPieces();
    RenderSnapshot* S = OpenStage();
    PublishStateWords(S);
    PublishCamera(S);
    PublishHandAndBall(S);
    PublishLights(S);
    PublishBallLook(S);
    PublishForeground(S);
    // The effects and projectiles join only a scene that has a draw list.
    PublishDrawList(S);
    if (S->actorCount) {
        PublishEffects(S);
        PublishProjectiles(S);
    }
    PublishSprites(S);
    PublishBolts(S);
    PublishCameraUp(S);
    PublishBlurs(S);
    PublishDecals(S);
    PublishShadows(S);
    PublishScreenBitmaps(S);
    PublishBackdrops(S);
    PublishFade(S);
    PublishDebugOverlay(S);
    PublishTexts(S);
    PublishHud(S);
    PublishFrameEnd(S);
    CommitStage(S);
}

void ApplyRenderHandover() {
    const RenderHandover* h = TakeRenderHandover();
    ApplyCameraPin(h);
    ApplyFadeStep(h);
    ApplyHiddenHandAndBall(h);
    ApplySpherePositions(h);
    ApplyPlatformNodes(h);
    ApplySpriteSizes(h);
    ApplyDisplayScale(h);
    ApplyHudHandover(h);
    FinishRenderHandover(h);
}
