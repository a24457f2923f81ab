// The menu page machine of the title and its menus: the page table, the per-tick step, the
// shared cursor and panels, the background cameras, and the ways from the title into play.
#include "frontend/menu.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "core/config.h"
#include "core/drawsync.h"
#include "core/exit.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/levels.h"
#include "core/log.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "frontend/fades.h"
#include "frontend/fgobjs.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "core/install.h"
#include "level/level.h"
#include "level/levelfile.h"
#include "platform/plat_path.h"
#include "player/ballfx.h"
#include "player/camera.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/texbank.h"
#include "render/text.h"
#include "world/banks.h"

namespace {
// Takes the target and flags before the action, because most items have no action. The braces put
// them back into MenuItem's own field order, where the action precedes the target.
constexpr MenuItem Item(int32_t x, int32_t y, int32_t target, uint32_t flags = 0, void (*action)() = nullptr) {
    return {x, y, action, target, flags};
}
}  // namespace

MenuPage gMenuPages[kMenuPages];

namespace {
// The page table as the game starts with it.
void BuildPages(MenuPage* p) {
    // Clearing first leaves the unlisted phases null, which MenuRunPhase skips. In each row the
    // middle of the three numbers is the item count. It must match the items listed, and the last
    // item carries kItemLast, where the cursor stops moving down.
    memset(p, 0, sizeof(MenuPage) * kMenuPages);
    p[kPageBoot] = {{BootPage}, 0, 1, 0, {Item(100, 100, kPageTitle, kItemLast)}};
    p[kPageTitle] = {{TitleReset, inittitlewait, TitleFirstRun, TitleRun, nullptr, nullptr, donttitleweair}, 0, 5, 0,
                     {Item(50, 230, kPageLevelSelect), Item(145, 36, kPageSlots), Item(118, 86, kPagePractice),
                      Item(120, 139, kPageAudio), Item(102, 188, kPageTimeTrial, kItemLast)}};
    p[kPageSlots] = {{SaveSlotEnter, nullptr, nullptr, SaveSlotRun, nullptr, nullptr, SaveSlotLeave}, 0, 4, 0,
                     {Item(95, 60, kNoPage, 0, MenuNoAction), Item(80, 120, kPageContinue), Item(80, 149, kPageName),
                      Item(78, 184, kNoPage, kItemLast, SlotCopyToggle)}};
    p[kPageAudio] = {{nullptr, AudioOptionsEnter, AudioOptionsStart, AudioOptionsRun, nullptr, nullptr, AudioOptionsLeave}, 0, 4, 0,
                     {Item(116, 65, kNoPage, 0, MenuNoAction), Item(116, 100, kNoPage, 0, MenuNoAction),
                      Item(96, 161, kPageCredits, 0, MenuNoAction), Item(82, 199, kPageRecords, kItemLast)}};
    p[kPageRecords] = {{RecordsEnter, RecordsRun, nullptr, RecordsLeave}, 0, 1, 0, {Item(160, 200, kPageAudio, kItemLast)}};
    p[kPageName] = {{NameEntryEnter, NameEntryRun, NameEntryLeave}, 0, 2, 0,
                    {Item(100, 100, kPageContinue), Item(100, 130, kPageContinue, kItemLast)}};
    p[kPageCredits] = {{CreditsEnter, CreditsRun, CreditsLeave}, 0, 1, 0, {Item(100, 300, kPageTitle, kItemLast)}};
    // The start function sits in phase 3 behind three null phases. MenuRunPhase steps over those
    // within one call, so it runs on the first tick of the page. The other pages that only start
    // something are laid out alike.
    p[kPageAttract] = {{nullptr, nullptr, nullptr, StartAttractDemo}, 0, 1, 0, {Item(100, 100, kPageTitle, kItemLast)}};
    p[kPageContinue] = {{nullptr, nullptr, nullptr, ContinueStart}, 0, 1, 0, {Item(100, 300, kPageTitle, kItemLast)}};
    p[kPageLevelSelect] = {{nullptr, nullptr, nullptr, LevelSelectStart}, 0, 1, 0,
                           {Item(100, 300, kPageTitle, kItemLast)}};
    p[kPageDifficulty] = {{nullptr, nullptr, DifficultyEnter, DifficultyRun, DifficultyLeave}, 0, 2, 0,
                          {Item(75, 93, kPageTitle), Item(57, 132, kPageTitle, kItemLast)}};
    p[kPagePractice] = {{nullptr, nullptr, nullptr, PracticeStart}, 0, 1, 0, {Item(100, 300, kPageTitle, kItemLast)}};
    p[kPageTimeTrial] = {{nullptr, nullptr, nullptr, TimeTrialStart}, 0, 1, 0,
                         {Item(100, 300, kPageTitle, kItemLast)}};
}

float gOrbitAngle = 0.0f;
float gDriftAngle = 0.0f;
float gDriftBaseY = 600.0f;
int32_t gPointerScaleTarget = 1024;
Backdrop* gMenuBackdrop = nullptr;
Light gMenuLight;

bool PadPressed(int button) { return gPads[MenuPad()].pressed[button] != 0; }

// Builds the menu's world from nothing, with drawing stopped until the last line, so no frame is
// drawn from half-filled lists. domenu calls it when gMenuFrameCount is 0.
void BuildMenuScene() {
    StopDrawing("domenu");
    gGameState = GS_MENU;
    gFieldsPerFrame = 2;
    ResetWorld();
    // The lists are empty again: the pictures made before are not on them.
    gMenuPointer = gTitlePicture = nullptr;
    const Vec3 zero = {0.0f, 0.0f, 0.0f};
    gCameraLookAt.position = zero;
    gFogEnable = 0;
    gFogColour = 0;
    StartFadeIn();
    AddScreenLight(&gMenuLight, 255.0f, 200.0f, 255.0f, -0.3f, 0.45f);
    SetTint(0, 0, 0);
    gFadeLevel = 255;
    gFadeTarget = kFadeOut;
    // The boot page goes without banks, music and backdrop.
    if (gMenuPage != kPageBoot) {
        // The flag spares one load when the banks are already in. It is cleared further down
        // whichever way this goes, so the next build loads them again unless the flag is set anew.
        if (!gTitleBanksLoaded) {
            LoadTextureBank(0);
            LoadObjectBank(70);
        }
        SetMusicTrack(60);
        ResetBackdrops();
        gMenuBackdrop = (Backdrop*)Jalloc(sizeof(Backdrop), 1, "Backdrop");
        // Without memory for the backdrop the menu still runs, only without that picture.
        if (gMenuBackdrop) {
            gMenuBackdrop->r = gMenuBackdrop->g = gMenuBackdrop->b = gMenuBackdrop->a = 255;
            FindTexture(&gMenuBackdrop->texture, NameHash("backgr.bmp"), 1);
            gMenuBackdrop->scaleX = gMenuBackdrop->scaleY = 1024;
            AddBackdrop(gMenuBackdrop);
        }
    }
    gTitleBanksLoaded = 0;
    gFogEnable = 1;
    gFogColour = 0;
    gFogStart = 990.0f / 1000.0f;
    gDrawDistance = 2500.0f;
    gFadeLevel = 0;
    gFadeTarget = 0;
    StartFadeIn();
    StartDrawing("domenu");
}

// Reduces pads and keys to one input per tick. Later tests overwrite earlier ones: select gives
// way to back, and both give way to a stick move.
uint32_t ReadMenuInput() {
    uint32_t input = kInNone;
    if (gMenuInputOn && gMenuPage != kPageRecords && gQuitConfirm == 0) {
        bool select = gMenuPage == kPageName ? gKeyEnterPressed != 0
                                             : PadPressed(kButA) || PadPressed(kButStart) || gKeyEnterPressed;
        if (select) input = kInSelect;
    }
    if (gMenuInputOn && gMenuPage != kPageName && gMenuPage != kPageTitle && PadPressed(kButB)) input = kInBack;
    if (gMenuInputOn && gKeyEscapePressed) {
        if (gMenuPage != kPageTitle) {
            // On the title the first Escape only raises the question by setting gQuitConfirm; a
            // second one, while it is still set, quits. Select is ignored in the meantime.
            input = kInBack;
        } else if (gQuitConfirm) {
            RequestQuit();
        } else {
            gQuitConfirm = 2;
        }
    }
    int32_t y = gPads[MenuPad()].stickY;
    // A push past 40 either way moves once and sets the count to 6. Six ticks then count it down,
    // so a held stick moves every seventh tick. Letting go does not shorten the wait.
    if (gMenuStickRepeat == 0 && y != 0) {
        if (y > 40 || y < -40) gMenuStickRepeat = 6;
        if (y > 40) input = kInUp;
        if (y < -40) input = kInDown;
    } else if (gMenuStickRepeat > 0) {
        gMenuStickRepeat--;
    }
    return input;
}

// The mark that hides an item sits on the item before it; for item 0 the page's own field zero
// stands in. The test is for equality, so a flag combined with others would not hide anything.
bool Skipped(const MenuPage* page, int32_t item) {
    uint32_t before = item == 0 ? page->zero : page->items[item - 1].flags;
    return before == kItemSkipNext;
}

void Bleep(int32_t sample) { PlaySfx(sample, 100, 128, 128); }
}  // namespace

int32_t gMenuNextPage = kNoPage;
float gMenuTime = 0.0f;
uint8_t gMenuReady = 1;
uint8_t gMenuFadeWithSlide = 0;
int32_t gMenuStickRepeat = 0;
int32_t gMenuFirstItem = 0;
int32_t gMenuItemLimit = 0;
ScreenBitmap* gMenuPointer = nullptr;
float gMenuPointerDX = 0.0f;
uint32_t gTitleWaveFreeze = 31;
float gTitleWaveSpin[4];
MenuPanels gMenuPanels;

// Fills the table during static initialisation, so the pages exist before the first domenu call.
// ResetMenus builds them again.
[[maybe_unused]] const bool gMenuPagesBuilt = [] {
    BuildPages(gMenuPages);
    return true;
}();

// One menu tick. A frame count of 0 asks for the scene to be built, which is why the ways out of
// the menu set it back to 0. The page runs before the panels move, so the gMenuReady it reads
// comes from the previous tick's slide.
void domenu() {
    if (gMenuFrameCount == 0) BuildMenuScene();
    gMenuFrameCount++;
    uint32_t input = ReadMenuInput();
    MenuCameraOrbit();
    MenuRunPhase(&input);
    MenuSlideStep();
}

// Runs one phase of the current page and moves on when the phase reports that it is done. A phase
// that returns false is called again on the next tick. The input goes by pointer, so a phase can
// consume it.
int32_t MenuRunPhase(uint32_t* input) {
    if (gMenuPage < 0 || gMenuPage >= kMenuPages) {
        DebugPrintf("Menu page %d does not exist: the title instead\n", gMenuPage);
        gMenuPage = kPageTitle;
        gMenuPhase = 0;
    }
    MenuPage* page = &gMenuPages[gMenuPage];
    // The whole page is the default range on each tick; a phase that wants a narrower one has to
    // set it again every time. MenuMoveCursor uses the two limits for its sound only.
    gMenuFirstItem = 0;
    gMenuItemLimit = page->count;
    // KillTitle leaves the phase at kMenuPhases, one past the end of the array, so it is brought
    // back before it is used as an index.
    if (gMenuPhase >= kMenuPhases) gMenuPhase = 0;
    // Null phases are skipped, never past the page's end.
    for (int n = 0; n < kMenuPhases && !gMenuPages[gMenuPage].phases[gMenuPhase]; n++) MenuNextPhase(&gMenuPhase);
    // Skipping null phases may have run off the end of the page and changed gMenuPage, so the
    // pointer is fetched again.
    page = &gMenuPages[gMenuPage];
    int32_t done = 0;
    if (MenuPhase phase = page->phases[gMenuPhase]) {
        done = phase(input, page) ? 1 : 0;
        if (done) MenuNextPhase(&gMenuPhase);
    }
    gMenuTime += 1.0f;
    return done;
}

// Past the last phase the menu changes to gMenuNextPage and starts at phase 0. This is the way
// from one page to the next, so a page must have its target set before its last phase ends;
// without one the title is taken.
uint32_t MenuNextPhase(uint32_t* phase) {
    (*phase)++;
    if (*phase >= (uint32_t)kMenuPhases) {
        if (gMenuNextPage < 0 || gMenuNextPage >= kMenuPages) {
            DebugPrintf("Menu page %d ended with no page to go to: the title instead\n", gMenuPage);
            gMenuNextPage = kPageTitle;
        }
        gMenuPage = gMenuNextPage;
        // The target is used up here, so the next page cannot inherit it by accident.
        gMenuNextPage = kNoPage;
        *phase = 0;
    }
    return *phase;
}

// Moves the pointer picture and handles one input. True means that the page should end, by select
// or by back; a move or no input gives false.
bool MenuMoveCursor(uint32_t* input, MenuPage* page) {
    if (page->count <= 0) return false;
    if (page->current < 0 || page->current >= page->count) page->current = 0;
    if (gMenuPointer) {
        const MenuItem& at = page->items[page->current];
        float tx = (float)(at.x + (int32_t)gMenuPointerDX), ty = (float)at.y;
        // Each call covers a third of the distance left: for a target 90 away the pointer moves
        // 30, then 20, then about 13, slowing as it arrives.
        gMenuPointer->x += (tx - gMenuPointer->x) / 3.0f;
        gMenuPointer->y += (ty - gMenuPointer->y) / 3.0f;
        int32_t s = gMenuPointer->scaleX;
        // The scale moves by 120 a call and the target flips to 1024 once it is below 350. After a
        // select it runs 700, 580, 460, 340, then back up through 460, 580, 700 and 820 to 940.
        // The snap above 909 makes that 1024, so it does not swing around the target.
        s += s < gPointerScaleTarget ? 120 : s > gPointerScaleTarget ? -120 : 0;
        if (s < 350) gPointerScaleTarget = 1024;
        if (s > 909) s = 1024;
        gMenuPointer->scaleX = gMenuPointer->scaleY = s;
    }
    int32_t& cur = page->current;
    switch (*input) {
        case kInDown:
            if (cur < gMenuItemLimit - 1) Bleep(212);
            if (page->items[cur].flags != kItemLast) {
                // Hidden items are passed over. If only hidden ones follow, the search runs to the
                // count and the cursor stays where it is.
                int32_t next = cur + 1;
                while (next < page->count && Skipped(page, next)) next++;
                if (next < page->count) cur = next;
            }
            return false;
        case kInUp:
            if (cur > gMenuFirstItem) Bleep(212);
            if (cur > 0) {
                int32_t prev = cur - 1;
                while (prev > 0 && Skipped(page, prev)) prev--;
                cur = prev;
            }
            return false;
        case kInSelect: {
            int32_t target = page->items[cur].target;
            // For kPageHandles the select is cleared and the page stays open, with no change of
            // target.
            if (target == kPageHandles) {
                Bleep(217);
                *input = kInNone;
                return false;
            }
            // With kNoPage the call still returns true but leaves gMenuNextPage alone, so the
            // calling phase has to decide what the select means.
            if (target != kNoPage) {
                Bleep(216);
                gMenuNextPage = target;
                gTitleWaveFreeze = 31;
            }
            if (gMenuPointer) gMenuPointer->scaleX = gMenuPointer->scaleY = 700;
            gPointerScaleTarget = 300;
            return true;
        }
        case kInBack:
            gMenuNextPage = kPageTitle;
            Bleep(217);
            return true;
        default:
            return false;
    }
}

// Parks the pair outside both sides. The two positions add up to 300 here and in both slides, and
// MenuSlideStep moves them by equal and opposite amounts, so they stay mirror images.
void MenuPanelsInit() {
    memset(&gMenuPanels, 0, sizeof gMenuPanels);
    gMenuPanels.x[0] = -250.0f;
    gMenuPanels.x[1] = 550.0f;
    gMenuPanels.exist = 1;
}

// Starts the panels moving towards the middle. MenuSlideStep reports ready once the first one has
// reached 160, which takes about 27 steps from -220 at this speed.
void MenuSlideOut() {
    if (gMenuFadeWithSlide) StartFadeOut();
    if (!gMenuPanels.exist) MenuPanelsInit();
    gMenuPanels.x[0] = -220.0f;
    gMenuPanels.x[1] = 520.0f;
    gMenuPanels.direction = 1;
    gMenuPanels.speed = 1.2f;
    gMenuPanels.alpha = 255;
}

// Starts the pair near the middle and sends it back outwards, until the first panel is at -250 or
// beyond.
void MenuSlideIn() {
    if (gMenuFadeWithSlide) StartFadeIn();
    if (!gMenuPanels.exist) MenuPanelsInit();
    gMenuPanels.x[0] = 178.0f;
    gMenuPanels.x[1] = 122.0f;
    gMenuPanels.direction = -1;
    gMenuPanels.speed = 1.5f;
}

void MenuSlideStep() {
    gMenuReady = 1;
    // Panels that were never made have nothing to slide.
    if (!gMenuPanels.exist) return;
    MenuPanels& p = gMenuPanels;
    bool finished = true;
    if (p.direction != -1) {
        // While the panels are not moving outwards the music drops by 1000 a step and is held at
        // 0, but only when the fade goes with the slide.
        if (gMenuFadeWithSlide) {
            gMusicLevel = (int16_t)(gMusicLevel - 1000 < 0 ? 0 : gMusicLevel - 1000);
            SetVolumeLevel(1, gMusicLevel);
        }
        if (p.x[0] < 160.0f) {
            p.alpha = p.alpha - 10 < 0 ? 0 : p.alpha - 10;
            finished = false;
        }
    } else if (p.x[0] > -250.0f) {
        finished = false;
    }
    if (!finished) {
        p.x[0] += (float)p.direction * p.speed;
        p.x[1] -= (float)p.direction * p.speed;
        // The speed grows by 16 percent a step, so the slide starts gently and ends fast: 1.2,
        // 1.39, 1.61 and so on.
        p.speed *= 1.16f;
        // A still panel pair never moves: it must not hold the page for ever.
        if (p.direction == 0) finished = true;
    }
    // The start functions of the pages wait for this flag, so a level does not begin before the
    // panels have finished.
    gMenuReady = finished ? 1 : 0;
}

void MenuPanelsFree() { gMenuPanels.exist = 0; }

// The eye circles the vertical axis at a distance of 600 to 1400 and a height of 100 to 700, while
// the point looked at moves between 0 and 800. At 0.005 a call one turn takes about 1257 calls.
void MenuCameraOrbit() {
    float a = gOrbitAngle;
    Vec3 base = {0.0f, 300.0f * sinf(3.0f * a) + 400.0f, 400.0f * sinf(2.4f * a) + 1000.0f};
    Vec3 eye;
    VecRotateY(&eye, &base, a);
    // The camera follows the point it is given, so the point outlives the call.
    static Vec3 look;
    static const Vec3 still = {0.0f, 0.0f, 0.0f};
    look = {0.0f, 400.0f * sinf(a) + 400.0f, 0.0f};
    gOrbitAngle = a + 0.005f;
    SetCameraFlyTo(eye.x, eye.y, eye.z, &look, &still, 5, 0);
}

void TitleCameraDrift() {
    float b = gDriftAngle;
    // The height adds up the sine instead of being set from it. From angle 0 and 600 it therefore
    // swings between 600 and about 767, never below its start by more than rounding. Angle and
    // height belong together and must be reset as a pair.
    gDriftBaseY += sinf(2.4f * b);
    Vec3 base = {0.0f, gDriftBaseY, 900.0f};
    Vec3 eye;
    static Vec3 look;  // followed by the camera after the call
    static const Vec3 still = {0.0f, 0.0f, 0.0f};
    VecRotateY(&eye, &base, b);
    const Vec3 at = {-160.0f, 300.0f, 200.0f};
    VecRotateY(&look, &at, b);
    gDriftAngle = b + 0.005f;
    SetCameraFlyTo(eye.x, eye.y, eye.z, &look, &still, 5, 0);
}

void MenuNoAction() {}
void MenuIdleStep() {}

// Level and target are made equal, so no fade is left to run, and StepFade is called by hand
// instead of waiting for the next tick.
void SettleBlack() {
    SetTint(0, 0, 0);
    gFadeLevel = kFadeOut;
    gFadeTarget = kFadeOut;
    StepFade();
}

// Emptying the list takes the menu's backdrop off it too, so the pointer is dropped with it.
void ResetBackdrops() {
    InitBackdropList();
    gMenuBackdrop = nullptr;
}

void AddScreenLight(Light* light, float r, float g, float b, float yaw, float pitch) {
    memset(light, 0, sizeof *light);
    const float colour[3] = {r, g, b};
    memcpy(light->colour, colour, sizeof colour);
    // Current and target values start equal, so the light has nothing to ease towards.
    memcpy(light->targetColour, colour, sizeof colour);
    light->angle[0] = light->targetAngle[0] = yaw;
    light->angle[1] = light->targetAngle[1] = pitch;
    light->countdown = -1;
    AddLight(light);
    // The ambient colour is global: each call sets it to the same values, whatever colour the
    // light has.
    gAmbientRGB[0] = 100.0f;
    gAmbientRGB[1] = 80.0f;
    gAmbientRGB[2] = 80.0f;
}

// Texts, pictures and banks go before JallocReset gives back the memory, and the pointers are
// cleared so that nothing keeps an old address. Object bank 0 is loaded last, because
// FreeObjectBanks would drop it again if it came earlier.
void freescn() {
    StopDrawing("freescn");
    ClearTexts();
    MenuFreeFGObjs();
    FreeTextureBanks();
    ForgetBallTextures();
    FreeObjectBanks();
    ResetWorld();
    gMenuPointer = gTitlePicture = nullptr;
    gMenuBackdrop = nullptr;
    JallocReset();
    LoadObjectBank(0);
}

// Takes the title down and leaves the game in GS_PLAY. Callers that want another state or other
// menu values must set them after this call, as CheatStart does.
void KillTitle() {
    gFieldsPerFrame = 3;
    StopDrawing("killtitle");
    if (gRenderMode != 0) {
        SetTint(0, 0, 0);
        gFadeLevel = 255;
    }
    ClearTexts();
    MenuPanelsFree();
    // The pictures come off their list while the pointers are still held; clearing the pointers
    // first would leave them there.
    if (gMenuPointer) RemoveScreenBitmap(gMenuPointer);
    if (gTitlePicture) RemoveScreenBitmap(gTitlePicture);
    gMenuPointer = gTitlePicture = nullptr;
    ResetBackdrops();
    SettleBlack();
    MenuFreeFGObjs();
    gGameState = GS_PLAY;
    gMenuPage = kPageTitle;
    gMenuNextPage = kPageTitle;
    // With the phase past the end, the next step lands on the title either way: MenuNextPhase
    // wraps to gMenuNextPage, and MenuRunPhase resets the phase to 0.
    gMenuPhase = kMenuPhases;
    gMenuFrameCount = 0;
    gTitleWaveFreeze = 31;
    gCameraFlyFrames = 0;
    gFrameCount = 0;
    // The same tear-down as a level's: lists, banks, textures and the pool, the system bank back.
    FreeLevel();
    InitCamera();
}

void ContinueGame() {
    gFlipOnly = 0;
    KillTitle();
    StopDrawing("actcontgame");
    // Must come before stnewlevel, since it fills in gLevel from the save slot.
    ContinueGameSlot();
    stnewlevel(gLevel);
}

void CheatStart(int8_t state) {
    StopDrawing("cheatstart");
    KillTitle();
    StopDrawing("cheatstart");
    // Written after KillTitle, which has just set GS_PLAY.
    gGameState = state;
    // The screen's backdrop; an install without its level file shows the screen on black.
    if (gRenderMode == 0) {
        if (LevelFilePresent(1))
            loadlevel(1);
        else
            DebugPrintf("Backdrop level %s missing: the screen has none\n", LevelFileName(1));
    }
    gMenuPage = kPageTitle;
    gMenuNextPage = kNoPage;
    gMenuPhase = 0;
    gMenuFrameCount = 0;
    gTitleWaveFreeze = 31;
}

// Tests by opening the file and closing it again. A level without a name, or a path that
// InstallPath cannot make, counts as absent.
bool LevelFilePresent(uint8_t level) {
    const char* name = LevelFileName(level);
    char relative[96], path[512];
    snprintf(relative, sizeof relative, "data\\Levels\\%s.lev", name ? name : "");
    FILE* f = name && InstallPath(path, sizeof path, relative) ? PlatFopen(path, "rb") : nullptr;
    if (f) fclose(f);
    return f != nullptr;
}

bool PracticeStart(uint32_t*, MenuPage*) {
    // Called every tick until the panels have stopped; only then is anything torn down.
    if (!gMenuReady) {
        MenuIdleStep();
        return false;
    }
    gPracticeMode = 1;
    SettleBlack();
    StopDrawing("practice");
    KillTitle();
    // Practice plays in the scratch slot, wiped first, so the slot chosen before is not written.
    // The difficulty has to be in place before NewGameSlot, which reads the starting lives from
    // it.
    gCurrentSlot = kScratchSlot;
    memset(CurrentSlot(), 0, sizeof(SaveSlot));
    CurrentSlot()->difficulty = kNormal;
    NewGameSlot();
    stnewlevel(kLevelAssaultCourse);
    gMenuPage = kPageTitle;
    gMenuNextPage = kNoPage;
    gMenuPhase = 0;
    gMenuFrameCount = 0;
    gTitleWaveFreeze = 31;
    return true;
}

bool TimeTrialStart(uint32_t*, MenuPage*) {
    if (!gMenuReady) {
        MenuIdleStep();
        return false;
    }
    // The same wait for the panels as in PracticeStart comes first, then the screen is settled on
    // black before CheatStart changes the state.
    SettleBlack();
    CheatStart(GS_TIME_TRIAL);
    return true;
}

// Seven entries in one language order, which the tables below share; Lang indexes them by
// gLanguage, so a new language needs an entry in each at the same place.
const char* const kMenuYes[7] = {"YES", "OUI", "JA", "S\xCC", "JA", "S\xCD", "JA"};
const char* const kMenuNo[7] = {"NO", "NON", "NEIN", "NO", "NEE", "NO", "NEJ"};
const char* const kMenuSure[7] = {"ARE YOU SURE?",     "TU CONFIRMES?",       "BIST DU DIR SICHER?", "SEI SICURO?",
                                  "WEET U HET ZEKER?", "\277EST\xC1S SEGURO?", "\xC4R DU S\xC4KER?"};
// The octal escape is deliberate where a letter from A to F follows: a hexadecimal escape would
// swallow that letter as another digit, while an octal one ends after three.
const char* const kMenuBack[7] = {"\xAE BACK",  "\xB0 RETOUR",     "\xAE ZUR\334CK", "\xAE INDIETRO",
                                  "\xAE TERUG", "\xAE RETROCEDER", "\xAE BACKA"};

// A language number outside the table falls back to the first entry.
const char* Lang(const char* const texts[7]) { return texts[gLanguage >= 0 && gLanguage < 7 ? gLanguage : 0]; }

int8_t MenuPad() { return gActivePad >= 0 && gActivePad < kPads ? gActivePad : 0; }
// Clamps to 0-255 and keeps the bit pattern in a signed byte: 200 comes back as -56, which is the
// same byte when read unsigned.
int8_t MenuByte(int32_t v) { return (int8_t)(uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v); }
// The further the slide, the fainter: below 1 gives 255, 55 gives 127, and from 110 on the result
// is held at 0 instead of going negative.
int32_t MenuSlideAlpha() {
    float s0 = gFGSlide[0];
    return s0 < 1.0f ? 255 : (int32_t)fmaxf(0.0f, 255.0f * (110.0f - s0) / 110.0f);
}

// Swings between 76 and 256 about every ten ticks of gMenuTime. The top can lie just above 255, so
// it needs clamping before it goes into a byte.
int32_t MenuPulse() { return (int32_t)(166.0f + 90.0f * sinf(0.65f * gMenuTime)); }

// Clears the slot's progress but keeps its difficulty, which then picks the starting lives; a
// value of 3 or more counts as kNormal. Lives and energy are written after the memset, which would
// wipe them.
void NewGameSlot() {
    SaveSlot* slot = CurrentSlot();
    slot->completed = slot->allGems = slot->started = 0;
    slot->hubProgress = slot->hubLevel = 0;
    memset(gWorldDone, 0, sizeof gWorldDone);
    gWorld = 0;
    gLevel = 0;
    memset(&gPlayerStats, 0, sizeof gPlayerStats);
    gPlayerStats.lives = gDifficultyTable[slot->difficulty < 3 ? slot->difficulty : (uint8_t)kNormal].startLives;
    gPlayerStats.energy = 3;
}

void ContinueGameSlot() {
    const SaveSlot* slot = CurrentSlot();
    memset(gWorldDone, 0, sizeof gWorldDone);
    // Rebuilds the finished worlds from the slot's bits: a boss with progress index 5 is done when
    // bit 5 of completed is set. The test against 32 comes first, because a shift by 32 or more is
    // undefined for a 32-bit value.
    for (int w = 1; w <= 6; w++) {
        uint32_t boss = gLevelTable[gWorldTable[w].levels[kWorldBoss]].progress;
        if (boss < 32 && (slot->completed >> boss & 1u)) gWorldDone[w] = 1;
    }
    gWorld = 0;
    // A hub level beyond the highest one is replaced by 0, so a bad slot cannot start a level
    // outside the hubs.
    gLevel = slot->hubLevel <= kMaxHubLevel ? slot->hubLevel : 0;
    memset(&gPlayerStats, 0, sizeof gPlayerStats);
    // A continued game has at least 3 lives: a slot saved with 1 resumes with 3, one with 8 keeps
    // 8.
    gPlayerStats.lives = slot->lives < 3 ? 3 : slot->lives;
    gPlayerStats.score = slot->score;
    gPlayerStats.energy = 3;
}

// Puts the menu state back to its starting values. Rebuilding the pages also returns each page's
// cursor to its first item. The picture pointers are only cleared, not taken off any list.
void ResetMenus() {
    BuildPages(gMenuPages);
    gMenuNextPage = kNoPage;
    gMenuTime = 0.0f;
    gMenuReady = 1;
    gMenuFadeWithSlide = 0;
    gMenuStickRepeat = 0;
    gMenuPointer = gTitlePicture = nullptr;
    gMenuPointerDX = 0.0f;
    gTitleWaveFreeze = 31;
    memset(gTitleWaveSpin, 0, sizeof gTitleWaveSpin);
    memset(&gMenuPanels, 0, sizeof gMenuPanels);
    gOrbitAngle = gDriftAngle = 0.0f;
    gDriftBaseY = 600.0f;
    gPointerScaleTarget = 1024;
    gMenuBackdrop = nullptr;
    gQuitConfirm = 0;
    gQuitTextAlpha = 0;
    gFirstTitle = 1;
    gAttractIndex = 0;
    gTitleIdle = 0;
    gSlotPageInput = 0;
    gNameDone = gDifficultyChosen = 0;
    memset(gNameEntry, 0, sizeof gNameEntry);
    gMenuPage = kPageTitle;
    gMenuPhase = 0;
    gMenuFrameCount = 0;
    gTitleBanksLoaded = 0;
    MenuFreeFGObjs();
    ResetFGMotion();
}
