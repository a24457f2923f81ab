// The menu page machine: thirteen pages of up to seven phases each, the shared cursor and
// panels, the menu cameras, and the ways from the title into play.
#pragma once
#include <cstdint>

#include "render/bitmaps.h"

constexpr int kMenuPages = 13;
constexpr int32_t kNoPage = 13;      // an item leading nowhere; no page pending
constexpr int32_t kPageHandles = 14;  // the page handles the item itself
constexpr int kMenuPhases = 7;
constexpr int kMenuItems = 9;
constexpr uint32_t kItemLast = 4;     // the cursor does not move past it
constexpr uint32_t kItemSkipNext = 3;  // the item after it is skipped

enum MenuInput : uint32_t { kInDown = 0, kInUp = 1, kInSelect = 4, kInBack = 5, kInNone = 6 };

enum MenuPageId : int32_t {
    kPageBoot, kPageTitle, kPageSlots, kPageAudio, kPageRecords, kPageName, kPageCredits, kPageAttract,
    kPageContinue, kPageLevelSelect, kPageDifficulty, kPagePractice, kPageTimeTrial
};

struct MenuPage;
using MenuPhase = bool (*)(uint32_t* input, MenuPage* page);

struct MenuItem {
    int32_t x, y;  // where the item pointer goes, 320 x 240 units
    void (*action)();
    int32_t target;  // kNoPage none, kPageHandles the page's own
    uint32_t flags;
};

struct MenuPage {
    MenuPhase phases[kMenuPhases];
    int32_t current;
    int32_t count;
    uint32_t zero;  // the flags the cursor reads before item 0
    MenuItem items[kMenuItems];
};

extern MenuPage gMenuPages[kMenuPages];
extern int32_t gMenuNextPage;
extern float gMenuTime;
extern uint8_t gMenuReady;
extern uint8_t gMenuFadeWithSlide;
extern int32_t gMenuStickRepeat;
extern int32_t gMenuFirstItem;
extern int32_t gMenuItemLimit;
extern ScreenBitmap* gMenuPointer;
extern ScreenBitmap* gTitlePicture;  // the software modes' stand-in for the 3D title
extern float gMenuPointerDX;
extern uint32_t gTitleWaveFreeze;
extern float gTitleWaveSpin[4];

// The panels that slide in from the sides and out again.
struct MenuPanels {
    float x[2];
    int32_t direction;  // -1 in, 1 out, 0 still
    float speed;
    int32_t alpha;
    uint8_t exist;
};
extern MenuPanels gMenuPanels;

void domenu();
int32_t MenuRunPhase(uint32_t* input);
uint32_t MenuNextPhase(uint32_t* phase);
bool MenuMoveCursor(uint32_t* input, MenuPage* page);
void MenuSlideIn();
void MenuSlideOut();
void MenuSlideStep();
void MenuPanelsInit();
void MenuPanelsFree();
void MenuCameraOrbit();
void TitleCameraDrift();
void MenuNoAction();
void MenuIdleStep();
void KillTitle();
void ContinueGame();
void CheatStart(int8_t state);
bool PracticeStart(uint32_t* input, MenuPage* page);
bool TimeTrialStart(uint32_t* input, MenuPage* page);
// Whether the install holds the level's file (a missing one ends the game when loaded).
bool LevelFilePresent(uint8_t level);
// The black fade settled at once: the screen stays covered while a page starts a game.
void SettleBlack();
// The texts several pages share, by language.
extern const char* const kMenuYes[7];
extern const char* const kMenuNo[7];
extern const char* const kMenuSure[7];
extern const char* const kMenuBack[7];
// A text of the seven-language tables.
const char* Lang(const char* const texts[7]);
// The active pad, pad 0 when none is; a value as a colour or alpha byte of a text.
int8_t MenuPad();
int8_t MenuByte(int32_t v);
// The pages' fade with their objects' slide: 255 near rest, 0 from an offset of 110.
int32_t MenuSlideAlpha();
// The pulse of the current item: 76..255.
int32_t MenuPulse();
// Back to the menu state of a fresh program (tests restarting the game).
void ResetMenus();

// The pages' phases (the title, the boot and attract pages; the save slots; the new game).
bool BootPage(uint32_t* input, MenuPage* page);
bool TitleReset(uint32_t* input, MenuPage* page);
bool inittitlewait(uint32_t* input, MenuPage* page);
bool TitleFirstRun(uint32_t* input, MenuPage* page);
bool TitleRun(uint32_t* input, MenuPage* page);
bool donttitleweair(uint32_t* input, MenuPage* page);
bool StartAttractDemo(uint32_t* input, MenuPage* page);
bool SaveSlotEnter(uint32_t* input, MenuPage* page);
bool SaveSlotRun(uint32_t* input, MenuPage* page);
bool SaveSlotLeave(uint32_t* input, MenuPage* page);
void SlotCopyToggle();
bool IsSlotEmpty(int32_t slot);
bool NameEntryEnter(uint32_t* input, MenuPage* page);
bool NameEntryRun(uint32_t* input, MenuPage* page);
bool NameEntryLeave(uint32_t* input, MenuPage* page);
bool DifficultyEnter(uint32_t* input, MenuPage* page);
bool DifficultyRun(uint32_t* input, MenuPage* page);
bool DifficultyLeave(uint32_t* input, MenuPage* page);
bool ContinueStart(uint32_t* input, MenuPage* page);
bool LevelSelectStart(uint32_t* input, MenuPage* page);
void StartNewGame();
bool AudioOptionsEnter(uint32_t* input, MenuPage* page);
bool AudioOptionsStart(uint32_t* input, MenuPage* page);
bool AudioOptionsRun(uint32_t* input, MenuPage* page);
bool AudioOptionsLeave(uint32_t* input, MenuPage* page);
bool RecordsEnter(uint32_t* input, MenuPage* page);
bool RecordsRun(uint32_t* input, MenuPage* page);
bool RecordsLeave(uint32_t* input, MenuPage* page);
void DrawWorldTimes(const char* name, int32_t first);
bool CreditsEnter(uint32_t* input, MenuPage* page);
bool CreditsRun(uint32_t* input, MenuPage* page);
bool CreditsLeave(uint32_t* input, MenuPage* page);
// The credits flown in over the last fly-through: reset, then one step a tick.
struct TextItem;
void StartFlyInCredits();
TextItem* UpdateFlyInCredits();
extern int32_t gCreditsTick;
extern int32_t gRecordsSheet;
extern int32_t gFlyCreditRow;
// The level-select and time-trial screens.
extern int32_t gLevelSelCursor;
extern int32_t gTrialLevels[48];
extern int32_t gTrialCount;
extern int32_t gTrialCursor;
extern uint32_t gTrialConfirm;
extern uint32_t gTrialResetDone;
void setflythru();

// The title's state.
extern uint32_t gQuitTextAlpha;
extern uint32_t gFirstTitle;
extern uint32_t gAttractIndex;
extern int32_t gTitleIdle;  // ticks without input on the title before the attract page
extern uint32_t gSlotPageInput;
extern uint32_t gSlotConfirm;  // 1 paste asked, 2 erase asked, 3 erase confirmed
extern char gNameEntry[4];
extern uint32_t gNameDone;
extern uint32_t gDifficultyChosen;

// The game's progress for a new game, or from the current slot.
void NewGameSlot();
void ContinueGameSlot();
// A screen's resources freed, the pool reset and the system bank loaded again.
void freescn();
// A screen's one light, steady, and the screens' ambient colour (100, 80, 80).
struct Light;
void AddScreenLight(Light* light, float r, float g, float b, float yaw, float pitch);
void ResetBackdrops();

// Declared ahead of its owner.
// The second fly-through, which the credits ride and which ends on the title page.
void setflythr2();
