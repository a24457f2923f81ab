// The state machine: the transition table, the level-end and hub-exit rules, and the per-state
// screen steps.
#include "frontend/states.h"
#include "frontend/fgobjs.h"
#include "player/steering.h"
#include "core/view.h"

#include <cmath>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/gamestate.h"
#include "core/keyboard.h"
#include "core/log.h"
#include "core/pads.h"
#include "core/exit.h"
#include "enemies/levelscripts.h"
#include "frontend/levelflow.h"
#include "frontend/cheats.h"
#include "frontend/debris.h"
#include "frontend/hud.h"
#include "frontend/results.h"
#include "frontend/savefiles.h"
#include "frontend/sequences.h"
#include "core/maths.h"
#include "player/camera.h"
#include "player/hand.h"
#include "player/movement.h"
#include "world/effects.h"
#include "level/powerups.h"
#include "world/platforms.h"
#include "world/worldfx.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "world/anim.h"
#include "core/components.h"
#include "core/model.h"
#include "level/level.h"
#include "level/cameos.h"
#include "level/gems.h"
#include "level/tips.h"

int8_t gPendingTransition = 0;
int8_t gPrevLevel = 0;
int8_t gPrevWorld = 0;
uint8_t gWorldDone[7];
float gLevelTime = 0.0f;
uint32_t gMenuFrameCount = 0;
int32_t gMenuPage = 1;
uint32_t gMenuPhase = 0;
uint32_t gEndScreenFrame = 0;
uint32_t gGameOverFrame = 0;
uint32_t gQuitConfirm = 0;
int16_t gExitDelay = 0;
int16_t gExitCountdown = 0;
Platform* gExitPlatform = nullptr;
float gExitSparkAngle = 0.0f;
uint32_t gOutroReached = 0;
uint32_t gPracticeMode = 0;
uint8_t gTitleBanksLoaded = 0;
uint8_t gFlyThrough = 0;

// The language comes from the configuration: the state opens the title at once.
void sellang() {
    gGameState = GS_MENU;
    gTotalFrames = gFrameCount = gMenuFrameCount = 0;
    gMenuPage = 1;
    gMenuPhase = 0;
    gTitleBanksLoaded = 0;
    gFlyThrough = 0;
}

namespace {

constexpr int32_t kTimeTrialResults = 5;  // the name-entry page

bool CheatIsOn(int bit) { return (gCheatMask >> bit) & 1u; }

uint32_t ProgressBit(uint8_t level) {
    uint32_t p = level < kLevelCount ? gLevelTable[level].progress : kNoProgress;
    return p < 32 ? 1u << p : 0u;
}

// The world row of the current world; the hub's when gWorld is outside the table.
const WorldInfo* CurrentWorld() {
    if (gWorld < kWorldCount) return &gWorldTable[gWorld];
    DebugPrintf("World %d has no row: hub row used\n", gWorld);
    return &gWorldTable[0];
}

void LeaveLevel() { gPrevLevel = (int8_t)gLevel; }

uint8_t HubLevel() {
    if (CheatIsOn(kCheatHubEight)) return kLevelHub8;
    uint8_t hub = CurrentSlot()->hubLevel;
    return hub <= kMaxHubLevel ? hub : 0;
}

void ToHub() {
    gPrevWorld = (int8_t)gWorld;
    gWorld = 0;
}

// The ball stays where it was left when the player walks through a world's door.
void RememberBall(bool always) {
    if (gBall.holder != &gHand && gBallAway == 0) {
        gBallLeftPos = gBall.position;
        gBallLeftLevel = gLevel;
    } else if (always || gBallLeftLevel != kLevelWayroom) {
        gBallLeftLevel = -1;
    }
}

int8_t LevelDone(int8_t next) {
    LeaveLevel();
    gLevel++;
    gBallLeftLevel = -1;
    return next;
}

int8_t NextLevel(int8_t next) {
    bool leavingBoss = gLevel == kLevelSpaceBoss1;
    LevelDone(next);
    if (leavingBoss) gDemoMode = 2;  // level 39 plays back its recorded demo
    return next;
}

int8_t BossDone(int8_t next) {
    SaveSlot* slot = CurrentSlot();
    const WorldInfo* w = CurrentWorld();
    if (!(slot->completed & ProgressBit(w->levels[kWorldBoss])) && slot->hubProgress < kMaxHubLevel)
        slot->hubProgress++;
    if (gWorld < kWorldCount) gWorldDone[gWorld] = 1;
    gBallLeftLevel = -1;
    LeaveLevel();
    gPrevWorld = (int8_t)gWorld;
    if (IsBonusUnlocked()) {
        gLevel = kLevelWayroom;
    } else {
        gLevel = HubLevel();
        gWorld = 0;
    }
    return next;
}

int8_t ToBonus(int8_t next) {
    LeaveLevel();
    gLevel = CurrentWorld()->levels[kWorldBonus];
    gBallLeftLevel = -1;
    return next;
}

int8_t LifeLost(int8_t next) {
    gBallLeftLevel = -1;
    gPlayerStats.lives--;
    if (gPlayerStats.lives == -1) {
        gMenuFrameCount = 0;
        gFrameCount = 0;
        return GS_MENU;
    }
    return next;
}

int8_t EnterWorld(int8_t next) {
    int world = gPendingTransition - (TR_ENTER_WORLD_1 - 1);
    RememberBall(false);
    LeaveLevel();
    gLevel = kLevelWayroom;
    gPrevWorld = (int8_t)gWorld;
    gWorld = (uint8_t)world;
    return next;
}

int8_t EnterCave(int8_t next) {
    bool remembered = gBall.holder != &gHand && gBallAway == 0;
    RememberBall(true);
    LeaveLevel();
    gLevel = kLevelCave;
    gPrevWorld = 0;
    SaveSlot* slot = CurrentSlot();
    if (slot->hubProgress == 0) slot->hubProgress = 1;
    // A ball left by the cave's entrance is put back further in.
    const Box mouth = {-82.0f, -66.0f, -150.0f, 164.0f, 100.0f, 440.0f};
    Vec3& p = gBallLeftPos;
    if (remembered && p.x >= mouth.minX && p.x <= mouth.minX + mouth.sizeX && p.y >= mouth.minY && p.y <= mouth.minY + mouth.sizeY &&
        p.z >= mouth.minZ && p.z <= mouth.minZ + mouth.sizeZ)
        p.z = 290.0f;
    return next;
}

int8_t ReturnToHub(int8_t next) {
    if (gLevel == kLevelWayroom) {
        if (HandHoldingBall() || gBallAway) {
            if (gBallAway == 0) gBallLeftLevel = -1;
        } else {
            gBallLeftPos = gBall.position;
            gBallLeftLevel = kLevelWayroom;
        }
    }
    // The result is recorded with the left level's gem total (the recording clears it), so a
    // bonus level left by its exit can still earn its every-gem bit.
    LeaveLevel();
    gLevel = HubLevel();
    ToHub();
    RecordLevelResult();
    return gPracticeMode ? (int8_t)GS_MENU : next;
}

int8_t EndIntro(int8_t next) {
    if (gLevel != kLevelIntro) return next;
    LeaveLevel();
    gLevel = 0;
    ToHub();
    return next;
}

int8_t ToMenu(int8_t next) {
    gMenuFrameCount = 0;
    gFrameCount = 0;
    return next;
}

int8_t WorldLevel(int8_t next) {
    gBallLeftLevel = -1;
    LeaveLevel();
    gLevel = CurrentWorld()->levels[gPendingTransition - TR_WORLD_LEVEL_1];
    return next;
}

int8_t WorldBonus(int8_t next) {
    LeaveLevel();
    gLevel = CurrentWorld()->levels[kWorldBonus];
    return next;
}

int8_t AssaultCourse(int8_t next) {
    LeaveLevel();
    ToHub();
    gLevel = kLevelAssaultCourse;
    return next;
}

int8_t Outro(int8_t next) {
    gOutroReached = 1;
    LeaveLevel();
    gLevel = kLevelOutro;
    return next;
}

int8_t Keep(int8_t next) { return next; }

constexpr TransitionRow kTransitions[] = {
    {1, "TR_LEVEL_DONE", GS_END_OF_LEVEL, LevelDone},
    {2, "TR_NEXT_LEVEL", GS_NEXT_LEVEL, NextLevel},
    {3, "TR_BOSS_DONE", GS_END_OF_WORLD, BossDone},
    {4, "TR_TO_BONUS", GS_END_OF_LEVEL, ToBonus},
    {5, "TR_LIFE_LOST", GS_NEXT_LEVEL, LifeLost},
    {6, "TR_ENTER_WORLD_1", GS_ENTER_WORLD, EnterWorld},
    {7, "TR_ENTER_WORLD_2", GS_ENTER_WORLD, EnterWorld},
    {8, "TR_ENTER_WORLD_3", GS_ENTER_WORLD, EnterWorld},
    {9, "TR_ENTER_WORLD_4", GS_ENTER_WORLD, EnterWorld},
    {10, "TR_ENTER_WORLD_5", GS_ENTER_WORLD, EnterWorld},
    {11, "TR_ENTER_WORLD_6", GS_ENTER_WORLD, EnterWorld},
    {12, "TR_ENTER_CAVE", GS_NEXT_LEVEL, EnterCave},
    {13, "TR_RETURN_TO_HUB", GS_NEXT_LEVEL, ReturnToHub},
    {14, "TR_END_INTRO", GS_NEXT_LEVEL, EndIntro},
    {15, "TR_TO_MENU", GS_MENU, ToMenu},
    {16, "TR_WORLD_LEVEL_1", GS_NEXT_LEVEL, WorldLevel},
    {17, "TR_WORLD_LEVEL_2", GS_NEXT_LEVEL, WorldLevel},
    {18, "TR_WORLD_LEVEL_3", GS_NEXT_LEVEL, WorldLevel},
    {19, "TR_WORLD_BOSS", GS_NEXT_LEVEL, WorldLevel},
    {20, "TR_WORLD_BONUS", GS_NEXT_LEVEL, WorldBonus},
    {21, "TR_ASSAULT_COURSE", GS_NEXT_LEVEL, AssaultCourse},
    {22, "TR_OUTRO", GS_NEXT_LEVEL, Outro},
    {23, "TR_TIME_UP", kStateUnchanged, Keep},
    {24, "TR_RESTART", GS_NEXT_LEVEL, Keep},
};

// The time-trial end of a level: a record goes to name entry, anything else back to the
// time-trial screen.
void TimeTrialEnd(uint8_t leftLevel) {
    gMenuFrameCount = 0;
    gFrameCount = 0;
    uint32_t progress = leftLevel < kLevelCount ? gLevelTable[leftLevel].progress : kNoProgress;
    BestTime* best = progress < (uint32_t)kBestTimes ? &gBestTimes[progress] : nullptr;
    if ((gTransitionFlags & kTransitionCompleted) && best && (float)best->seconds > gLevelTime) {
        best->seconds = (uint16_t)(gLevelTime < 0.0f ? 0.0f : gLevelTime);
        gGameState = GS_MENU;
        gMenuPage = kTimeTrialResults;
        gMenuPhase = 0;
        gFrameCount = gMenuFrameCount = 0;
        SetMusicTrack(25);
    } else {
        ResetWorld();
        gGameState = GS_TIME_TRIAL;
        if (gRenderMode == 0) loadlevel(1);  // the time-trial screen's backdrop
    }
}

void ChangeLevel() {
    const TransitionRow* row = FindTransition(gPendingTransition);
    if (!row) {
        // Freeing the level with nowhere to go would leave the game on a black screen.
        DebugPrintf("Transition %d has no row: refused, the level goes on\n", gPendingTransition);
        gTransitionFlags &= (uint8_t)~kTransitionPending;
        gPaused = 0;
        StartFadeIn();
        return;
    }
    uint8_t leftLevel = gLevel;
    gLevelTime = (float)gPlayerStats.frames / 20.0f;
    FreeLevel();
    gTransitionFlags &= (uint8_t)~kTransitionPending;
    // The exit they point at went with the level.
    gExitPlatform = nullptr;
    gExitDelay = 0;
    gExitCountdown = 0;
    int8_t state = row->apply(row->nextState);
    if (state != kStateUnchanged) gGameState = state;
    if (gLevel >= kLevelCount) {
        DebugPrintf("Transition %s led to level %d: level %d kept\n", row->name, gLevel, leftLevel);
        gLevel = leftLevel;
    }
    if (gLevel == kLevelFlyThrough || gLevel == kLevelFlyThrough2) {
        gGameState = GS_MENU;
        gMenuPage = 1;
        gTitleBanksLoaded = 0;
        gFlyThrough = 0;
    }
    if (gLevel == kLevelPresent) {
        gGameState = GS_LANGUAGE;
        gFrameCount = 0;
    }
    if (CurrentSlot()->difficulty == kTimeTrial && row->code != TR_TO_MENU && row->code != TR_RESTART)
        TimeTrialEnd(leftLevel);
    // The level is gone: a state that would go on playing it starts it again instead.
    if (gGameState == GS_PLAY || gGameState == GS_PLAY_SKIPPABLE) {
        DebugPrintf("Transition %s left no level to play: level %d restarts\n", row->name, gLevel);
        gGameState = GS_NEXT_LEVEL;
    }
}

// The celebration after a level exit: it ends in the pending transition when the hand's
// victory animation has played, the wait runs out, or the player presses on.
void EaseTowardExit(Actor* a) {
    VecBlendXZ(&a->position, &a->position, 0.8f, &gExitPlatform->actor.position, 0.2f);
}

void WinJingle() { SetMusicTrack(32 + 4 * gWorld + (int32_t)Random(2)); }

void RunExitCelebration() {
    if (gExitPlatform) {
        EaseTowardExit(&gBall);
        EaseTowardExit(&gHand);
    }
    TurnActorAngle(&gHand, 1);
    // The victory animation: the ball is tossed up, then vanishes with the win jingle.
    if (gHand.anim && gHand.anim->current == 3) {
        if (AnimPassedFrame(&gHand, 1163.0f)) {
            if (gHand.stats) gHand.stats->handState = 41;
            gBall.velocity.y = 9.0f;
        }
        if (AnimPassedFrame(&gHand, 1177.0f)) {
            WinJingle();
            PlaySfxAt(165, &gHand.position, 100, 140);
            EffectRingOfKind(&gBall.position, 5, 19);
            // Letting go shows the ball again, so it vanishes after.
            DropBall();
            gBall.alpha = 0;
            gBall.position.y = -8000.0f;
            gBall.flags &= ~1u;
        }
        if (gHand.anim->frame > 1275.0f) {
            gHand.scale.x *= 0.8f;
            gHand.scale.y *= 0.8f;
            gHand.scale.z *= 0.8f;
        }
    }
    bool done = gHand.anim && gHand.anim->finished == 4;
    if (!done) {
        bool rawA = gActivePad >= 0 && gActivePad < kPads && (gPadInput[gActivePad].buttons & kPadA);
        done = --gHandTransitionsFrozen == 0 || rawA || gKeyEnterPressed;
    }
    if (done) RequestState(gPendingTransition, 1, 1);
}

// The boss exit: a countdown with two calls before the world is left.
void RunBossExit() {
    if (gExitPlatform) {
        EaseTowardExit(&gBall);
        gBall.position.y = gExitPlatform->actor.position.y + gBall.radius + 6.0f;
        if (gHand.stats) gHand.stats->handState = HS_HOLD_BALL;
    }
    gExitCountdown--;
    if (gExitCountdown == 40) PlaySfxAt(334, &gHand.position, 100, 155);
    if (gExitCountdown == 20) PlaySfxAt(334, &gHand.position, 100, 180);
    if (gExitCountdown == 0) RequestState(TR_BOSS_DONE, 0, 1);
}

}  // namespace

namespace {

bool EntersWorld(int code) { return code >= TR_ENTER_WORLD_1 && code <= TR_ENTER_WORLD_6; }
bool HubDoor(int code) { return EntersWorld(code) || code == TR_ENTER_CAVE; }
bool BallInHand() { return HandHoldingBall() || gBall.holder == &gHand; }

void ExitSparkles(const Platform* p) {
    const Vec3 up = {2.0f, 12.0f, 0.0f};
    Vec3 v;
    VecRotateY(&v, &up, gExitSparkAngle);
    gExitSparkAngle += 0.4f;
    const Vec3& at = p->actor.position;
    for (int side = 0; side < 2; side++) {
        Vec3 pos = {at.x + 9.0f * v.x, at.y + 4.0f, at.z + 9.0f * v.z};
        SpawnPuff(&pos, &v, 1.0f);
        v.x = -v.x;
        v.z = -v.z;
    }
}

void VictoryCall() { PlaySfxAt(269 + (int32_t)Random(4), &gHand.position, 100, 128); }

void StartBossExit(Platform* p) {
    LockPlayerControl(500);
    gBall.velocity = {0.0f, 0.0f, 0.0f};
    if (gExitCountdown != 0 || (gTransitionFlags & kTransitionPending)) return;
    if (!gHand.stats || gHand.stats->handState != HS_HOLD_BALL) {
        SetHandState(HS_HOLD_BALL);
        gBallLossTimer = 0;
    }
    gCameraWantedEye = gCameraEye.position;
    gCameraWantedEyeOn = 1;
    if (p->path) p->path->wait = 30;
    gExitCountdown = 60;
    VictoryCall();
    PlaySfxAt(334, &gHand.position, 100, 130);
    gExitPlatform = p;
}

void StartCelebration(Platform* p, int code) {
    VictoryCall();
    gHandTransitionsFrozen = 10000;
    EndPowerUp(4);
    gExitPlatform = p;
    LockPlayerControl(10000);
    gHandStateHold = 10000;
    SetHandState(HS_VICTORY);
    gHand.targetAngles.y = WrapAngle(gCameraYaw + (float)kPi);  // it turns to face the camera
    gBall.flags &= ~0x18u;
    gPendingTransition = (int8_t)code;
}

const Platform* gRefusedExit = nullptr;

}  // namespace

void UpdateExitPortal(Platform* p) {
    if (!p || gGameState != GS_PLAY) return;
    if (!FindTransition((int)p->exitCode)) {
        if (gRefusedExit != p) DebugPrintf("Exit platform with code %u has no transition: inert\n", p->exitCode);
        gRefusedExit = p;
        return;
    }
    const int code = (int)p->exitCode;
    if ((gFrameCount & 1) && (code == TR_LEVEL_DONE || code == TR_BOSS_DONE || gLevel == kLevelAssaultCourse))
        ExitSparkles(p);
    // While the hub level lags the hub progress, the doors of unfinished worlds stay shut.
    const SaveSlot* slot = CurrentSlot();
    if (gBallAway == 0 && gWorld == 0 && gLevel != kLevelCave && gLevel != kLevelAssaultCourse &&
        slot->hubLevel != slot->hubProgress && EntersWorld(code) && !gWorldDone[code - 5])
        return;
    bool handTested = HubDoor(code) || code == TR_ASSAULT_COURSE || (code == TR_RETURN_TO_HUB && gLevel != kLevelAssaultCourse) ||
                      gLevel == kLevelAtlantis3 || gLevel == kLevelAtlantisBonus || gLevel == kLevelCarnival1 || gLevel == kLevelWayroom;
    const Vec3* tested = handTested ? &gHand.position : &gBall.position;
    const bool inside = VecDist(tested, &p->actor.position) < p->actor.radius;
    if (code == TR_BOSS_DONE) {
        if (gBall.col && gBall.col->platformNow == p && HandHoldingBall()) StartBossExit(p);
        return;
    }
    if (gLevel == kLevelWayroom || gLevel == kLevelCave || gLevel == kLevelAtlantis3 || gLevel == kLevelCarnival1 || HubDoor(code)) {
        if (!(gTransitionFlags & kTransitionPending) && inside) {
            if (gLevel == kLevelAtlantis3 || gLevel == kLevelCarnival1) {
                if (gExitDelay == 0) {
                    gExitDelay = 50;
                    WinJingle();
                    gPendingTransition = (int8_t)code;
                }
            } else {
                RequestState(code, 1, 1);
            }
        }
    } else if (gHandTransitionsFrozen == 0 && !(gTransitionFlags & kTransitionPending) && inside) {
        bool accepted = code == TR_ASSAULT_COURSE || gLevel == kLevelWayroom || gLevel == kLevelAtlantisBonus ||
                        (code == TR_RETURN_TO_HUB && (gLevel == kLevelAssaultCourse || slot->hubLevel == slot->hubProgress || gBallAway)) ||
                        (code != TR_RETURN_TO_HUB && BallInHand());
        if (accepted) {
            if (code != TR_LEVEL_DONE && gLevel != kLevelAssaultCourse) RequestState(code, 1, 1);
            else if (gLevel == kLevelSpaceBoss1 || gLevel == kLevelAtlantis3 || gLevel == kLevelCarnival1) RequestState(code, 1, 1);
            else if (gLevel != kLevelAssaultCourse || BallInHand()) StartCelebration(p, code);
        }
    }
    // A ball pushed through a door on its own is taken from the level.
    if (!BallInHand() && HubDoor(code) && !(gTransitionFlags & kTransitionPending) && gBallAway != 2 &&
        VecDist(&gBall.position, &p->actor.position) < p->actor.radius) {
        Vec3 still = {0.0f, 0.0f, 0.0f};
        EffectSpawn(15, &gBall.position, &still, nullptr, nullptr);
        EffectRingOfKind(&gBall.position, 5, 19);
        gBallAway = 2;
        gBall.position = {0.0f, -5000.0f, 0.0f};
        gBallLeftLevel = code == TR_ENTER_CAVE ? 8 : code + 36;
    }
}

const TransitionRow* FindTransition(int code) {
    for (const TransitionRow& row : kTransitions)
        if (row.code == code) return &row;
    return nullptr;
}

void RequestState(int code, int freeze, int completed) {
    if (!FindTransition(code)) {
        DebugPrintf("RequestState %d: no such transition, refused\n", code);
        return;
    }
    if ((gTransitionFlags & kTransitionPending) && code != TR_TO_MENU) return;
    gTransitionFlags |= (uint8_t)(kTransitionPending | (completed ? kTransitionCompleted : 0));
    gPendingTransition = (int8_t)code;
    if (gFadeTarget == 0) StartFadeOut();
    gEndScreenFrame = 0;
    gLevelTime = (float)gPlayerStats.frames / 20.0f;
    if (freeze) gPaused = 1;
    if (code == TR_TO_MENU) InsertHiScore(gPlayerStats.score);
}

// The core floor's demo playback asks for its state changes through this hook; it is in force
// from start-up in every program that links the front end.
[[maybe_unused]] const bool gRequestStateHookInstalled = [] {
    gRequestStateHook = RequestState;
    // The weather's rain and snow are the front end's screen particles.
    gAddScreenParticle = AddScreenDebris;
    gSetScreenParticle = SetWeatherParticle;
    // A level's start makes the screen debris and the HUD afresh; its free forgets the HUD's texts.
    gLevelStartFrontEndHook = [](uint8_t level) {
        InitScreenDebris();
        SetupHud(level);
        ApplyLevelCheats();
    };
    gLevelFreeFrontEndHook = [] {
        MenuFreeFGObjs();  // a level's foreground objects (the cockpit's) live in its pool
        ForgetHud();
        ForgetResultTexts();
        gCheatText = nullptr;
        gCaptionText = nullptr;
    };
    return true;
}();

// No pause while the game-over sequence or the fly-through runs; the menu opens over the HUD's
// texts and the screen debris, which it hides.
[[maybe_unused]] const bool gPauseHookInstalled = [] {
    gPauseRefusedHook = [] { return gGameOverFrame != 0 || gFlyThrough != 0; };
    gPauseOpenedHook = [] {
        SetHudTextAlpha(0);
        HideScreenDebris();
    };
    return true;
}();

// The collectibles pop the HUD and throw sparkles from its gem card; a hint that opens clears a
// half-entered cheat code.
[[maybe_unused]] const bool gCollectibleHooksInstalled = [] {
    gHudPopHook = PopHudElement;
    gGemCardDebrisHook = SparkleFromGemCard;
    gTipClearsCheatEntry = ClearCheatEntry;
    return true;
}();

// The carnival's turning stage holds the player while it moves under the hand.
[[maybe_unused]] const bool gStandingRuleInstalled = [] {
    gHandHooks.standingRule = CheckLevel16Standing;
    return true;
}();

// The level clock reads the best times and the boss exit, and the last fly-through's script runs.
[[maybe_unused]] const bool gLevelFlowHooksInstalled = [] {
    InstallLevelFlowHooks();
    return true;
}();

// Exit posts run their step from the platform tick, and a freed exit is no longer celebrated.
[[maybe_unused]] const bool gExitHooksInstalled = [] {
    gPlatformExitHook = UpdateExitPortal;
    gBonusUnlockedHook = IsBonusUnlocked;
    // Camera sequences ask for the level exit, and do nothing in the first hub after levels 8 and 9.
    gCameoExitHook = [] {
        gExitCountdown = 1;
        gExitPlatform = nullptr;
    };
    gCameoPrevLevelHook = [] { return (int32_t)gPrevLevel; };
    AddPlatformForgetHook([](const Platform* p) {
        if (gExitPlatform == p) gExitPlatform = nullptr;
        if (gRefusedExit == p) gRefusedExit = nullptr;
    });
    return true;
}();

void UpdateLevel() {
    if (gGameState != GS_PLAY && gGameState != GS_PLAY_SKIPPABLE) return;
    if (!gPaused) {
        PrintText(160, 234, -1, -1, -1, -1, 1.0f, 1.0f, 1, "PRESS \xAE FOR CONTROLS", true, true);
        if (gExitDelay) {
            if (--gExitDelay == 0) RequestState(gPendingTransition, 1, 1);
        } else if (gHandTransitionsFrozen) {
            RunExitCelebration();
        } else if (gExitCountdown) {
            RunBossExit();
        } else if (gFrameCount > 20u * (uint32_t)(gLevelClockMode < 0 ? 0 : gLevelClockMode) && !gLevelClockStopped) {
            gPlayerStats.frames++;
        }
        if (gLevel == kLevelCave) CaveSequence();
        if (gLevel == kLevelOutro) {
            OutroSequence();
            PlayLevelCues();
        }
        if (gLevel == kLevelIntro) {
            IntroSequence();
            PlayLevelCues();
        }
    }
    if (IsFadedOut() && (gTransitionFlags & kTransitionPending)) ChangeLevel();
}

void StartNextLevel() { stnewlevel(gLevel); }
void StartWorldLevel() { stnewlevel(gLevel); }

bool IsBonusUnlocked() {
    if (CheatIsOn(kCheatBonusOpen)) return true;
    const SaveSlot* slot = CurrentSlot();
    if (slot->difficulty == kEasy) return false;
    int w = gWorld;
    if (w < 1 || w > 6) return false;  // the hub and the cut-scenes have no bonus level
    uint32_t bonus = 1u << (w * 5 - 1);
    uint32_t mains = (1u << (w * 5 - 5)) | (1u << (w * 5 - 4)) | (1u << (w * 5 - 3));
    return (slot->completed & bonus) || (slot->allGems & mains) == mains;
}

bool IsLevelReached(int32_t level) {
    if (level == kLevelAtlantis1) return true;
    if (level < 0 || level >= kLevelCount) return false;
    uint32_t bit = ProgressBit((uint8_t)level);
    for (int i = 0; i < kStoredSlots; i++)
        if (gSaveSlots[i].completed & bit) return true;
    return false;
}
