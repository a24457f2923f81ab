// The pause menu: its opening, its pane, items, controls diagram, checkpoint choice and YES / NO
// questions; and the volume easing every screen with music runs through it. Game thread.
#include "frontend/pause.h"

#include <cstdio>

#include "audio/sound.h"
#include "core/config.h"
#include "core/gamestate.h"
#include "core/keyboard.h"
#include "core/levels.h"
#include "core/maths.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/transitions.h"
#include "enemies/enemies.h"
#include "enemies/levelscripts.h"
#include "frontend/cheats.h"
#include "frontend/debris.h"
#include "frontend/hud.h"
#include "frontend/states.h"
#include "level/level.h"
#include "level/restart.h"
#include "player/hand.h"
#include "player/playerblock.h"
#include "render/bitmaps.h"
#include "render/screenpass.h"
#include "render/text.h"
#include "level/tips.h"
#include "world/platforms.h"

// Runs the pause menu as a sequence counted by gPauseStep, and eases the music and effects levels
// on every call, menu or not. UpdatePauseMenu drives it: step 0 calls Build, steps 0 to 5 grow the
// pane, 6 to 11 fade the text in, and input counts from 13. The count then rests at 100 until
// Close or Choose sets 1000, from where the same motions run backwards to 1012. Choose acts on the
// item under gPauseCursor, and while gPauseConfirm is not 0 the stick moves the YES / NO signs
// instead of the cursor.
int32_t gPauseStep = 0;
// Filled by Build on each opening, in screen order; two or three entries are used.
uint8_t gPauseItems[4];
int8_t gPauseItemCount = 0;
uint8_t gPauseShowCheckpoint = 0;
int8_t gPauseCursor = 0;
// 0 when no question is up, 1 with YES chosen, 2 with NO.
uint8_t gPauseConfirm = 0;
// Set by a cursor move and held until the stick comes back to the middle, so one push moves one
// line.
uint8_t gPauseStickHeld = 0;
uint8_t gPauseAlpha = 0;
int8_t gPauseTop = 0;
ScreenParticle* gPauseYesSign = nullptr;
ScreenParticle* gPauseNoSign = nullptr;
int32_t gCheckpointCount = 0;
int32_t gCheckpointIndex = 0;
Platform* gCheckpointChoice = nullptr;
// Ticks left before the stick may step the checkpoint again.
int32_t gCheckpointRepeat = 0;

namespace {

int32_t gPausePaneW = 0, gPausePaneH = 0;
ScreenBitmap gPausePane;  // the hint texts' pane picture

const char* const kTitle[kLanguages] = {"PAUSE", "PAUSE", "PAUSE", "PAUSA", "PAUZE", "PAUSA", "PAUS"};
const char* const kContinue[kLanguages] = {"CONTINUE", "CONTINUER", "WEITER", "CONTINUA", "DOORGAAN", "CONTINUAR",
                                           "FORTS\xC4TT"};
const char* const kCheckpoint[kLanguages] = {"CHECKPOINT", "REGENERATEUR", "CHECKPUNKT",   "CHECKPOINT",
                                             "CONTROLEPUNT", "PUNTO DE CONTROL", "KONTROLL"};
const char* const kRestart[kLanguages] = {"RESTART", "RELANCER", "RESET", "RIPARTI", "HERSTARTEN", "REINICIAR", "OMSTART"};
const char* const kQuit[kLanguages] = {"QUIT GAME",      "QUITTER LE JEU",     "SPIEL BEENDEN", "FINE DEL GIOCO",
                                       "SPEL VERLATEN", "ABANDONAR EL JUEGO", "AVSLUTA"};

struct Glyph {
    char glyph;
    int16_t x, y;
};
constexpr Glyph kControls[] = {
    {'\xA3', 36, 19},  {'\xA3', 237, 19}, {'\xA3', 36, 168}, {'\xA4', 136, 19},  {'\xA4', 284, 92}, {'\xA4', 202, 198},
    {'\xA4', 202, 216}, {'\xA4', 202, 234}, {'\xA9', 284, 172}, {'\xA5', 36, 185}, {'\xA5', 36, 87},
};

// An index outside the tables falls back to language 0 rather than reading past them.
int Lang() { return gLanguage >= 0 && gLanguage < kLanguages ? gLanguage : 0; }
bool TimeTrialSlot() { return CurrentSlot()->difficulty == kTimeTrial; }
bool Pressed(int button) {
    const Pad* p = ActivePadOrNull();
    return p && p->pressed[button];
}
// With no active pad the stick reads as centred, so callers need no test.
int StickX() { return ActivePadOrNull() ? ActivePadOrNull()->stickX : 0; }
int StickY() { return ActivePadOrNull() ? ActivePadOrNull()->stickY : 0; }
bool HardwareAlpha() { return gRenderMode == 0 && gAlphaTextures; }

// Restart points the menu may offer: every one, but those not reached yet while the
// checkpoint cheat is off.
bool Offered(const Platform* p) { return p->restart && (!RestartPointArmed(p) || (gCheatMask & 4u)); }

// Walks the platforms in the same order and with the same test as Build's count, so the indices
// agree. Null when fewer are offered than index needs.
Platform* OfferedAt(int32_t index) {
    int32_t n = 0;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p))
        if (Offered(p) && n++ == index) return p;
    return nullptr;
}

bool CheckpointAllowed() {
    // In a time trial this entry is RESTART, which does not depend on the hand, the ball or the
    // level.
    if (TimeTrialSlot()) return true;
    if (gWalkingRobotBeaten) return false;
    static constexpr uint8_t kNoCheckpoint[] = {8, 13, 18, 23, 28, 33};
    for (uint8_t l : kNoCheckpoint)
        if (gLevel == l) return false;
    if (IsBonusLevel() || gLevel == kLevelSpaceBonus) return false;
    if (gCameoRunning) return false;
    const bool handRests = gHand.col && gHand.col->onGround;
    // The hand must stand on the ground, unless it is the one holding the ball.
    if (!handRests && gBall.holder != &gHand) return false;
    if (gHandInvulnerable || gPlayerBlock.pickUpBlock) return false;
    const bool ballRests = gBall.col && gBall.col->onGround;
    const bool floats = (gBall.flags & 0x200000u) && gBall.stats && gBall.stats->waterState;
    // The ball too must be settled: away, on the ground, or floating in water.
    return gBallAway || ballRests || floats;
}

// Run before the signs are updated or placed, so a sign that has ended is no longer steered
// through an old pointer.
void ForgetGoneSigns() {
    if (gPauseYesSign && !gPauseYesSign->inUse) gPauseYesSign = nullptr;
    if (gPauseNoSign && !gPauseNoSign->inUse) gPauseNoSign = nullptr;
}

// Does not remove the sign. It only lifts the protection, and the pointer stays until
// ForgetGoneSigns sees inUse drop.
void Mortal(ScreenParticle* sign) {
    if (sign) sign->flags &= (uint8_t)~kDebrisImmortal;
}

// Step 1000 starts the closing motion; the menu stays open, and the game paused, until
// UpdatePauseMenu reaches 1012.
void Close() {
    gPauseStep = 1000;
    gPauseConfirm = 0;
    Mortal(gPauseYesSign);
    Mortal(gPauseNoSign);
}

void Build() {
    ClearCheatEntry();
    gPauseYesSign = gPauseNoSign = nullptr;
    gPauseItemCount = 0;
    gPauseItems[gPauseItemCount++] = PI_CONTINUE;
    // A checkpoint needs a current restart point among those offered (a time trial's RESTART does not).
    const bool pointListed = gPlayerBlock.gRestartPlatform && Offered(gPlayerBlock.gRestartPlatform);
    gPauseShowCheckpoint = CheckpointAllowed() && (TimeTrialSlot() || pointListed) ? 1 : 0;
    if (gPauseShowCheckpoint) gPauseItems[gPauseItemCount++] = PI_CHECKPOINT;
    gPauseItems[gPauseItemCount++] = PI_QUIT;
    gPauseTop = gPauseItemCount == 2 ? 90 : 80;
    gPauseConfirm = 0;
    gPauseCursor = 0;
    gPaused = 1;
    // Left listed by a quit, the pane's old list went with the level.
    gPausePane.next = gPausePane.prev = nullptr;
    InitScreenBitmap(&gPausePane, nullptr, 0, 0, 1);
    gPausePane.texture = gLevelTextures[kTexTipPane];
    gPausePane.scaleX = gPausePane.scaleY = 0;
    gPausePane.r = 0, gPausePane.g = 200, gPausePane.b = 0;
    gPausePane.a = 200;
    InsertScreenBitmap(&gPausePane);
    gPauseAlpha = 0;
    gCheckpointCount = 0;
    gCheckpointIndex = 0;
    const Platform* current = gPlayerBlock.gRestartPlatform;
    for (Platform* p = NextPlatform(nullptr); p; p = NextPlatform(p)) {
        if (!Offered(p)) continue;
        // If the current point is not offered, the index stays 0.
        if (p == current) gCheckpointIndex = gCheckpointCount;
        gCheckpointCount++;
    }
    gCheckpointChoice = gPlayerBlock.gRestartPlatform;
    gCheckpointRepeat = 0;
}

void Bleep(int32_t sample) { PlaySfx(sample, 140, 128, 128); }

void StepCheckpoint() {
    if (gCheckpointRepeat == 0 && gPauseCursor == 1 && gCheckpointCount >= 2 && !TimeTrialSlot()) {
        int step = StickX() > 39 ? 1 : StickX() < -39 ? -1 : 0;
        if (step) {
            Bleep(180);
            // Wraps both ways. Adding the count first keeps the left step from going negative:
            // with 3 points, left from 0 gives (3 + 0 - 1) % 3 = 2.
            gCheckpointIndex = step > 0 ? (gCheckpointIndex + 1) % gCheckpointCount
                                        : (gCheckpointCount + gCheckpointIndex - 1) % gCheckpointCount;
            // Counted down in this same call, so a held stick steps once every 5 ticks.
            gCheckpointRepeat = 5;
            gCheckpointChoice = OfferedAt(gCheckpointIndex);
        }
    }
    if (gCheckpointRepeat > 0) gCheckpointRepeat--;
}

void PrintItem(int16_t y, const char* text, bool selected) {
    int32_t a;
    // With hardware alpha the selected item blinks between half and full opacity every 4 frames.
    // Without it text is either shown or not, so the item is hidden for 5 frames in every 10.
    if (HardwareAlpha())
        a = selected && !(gTotalFrames & 4) ? gPauseAlpha / 2 : gPauseAlpha;
    else if (gPauseStep >= 6 && gPauseStep < 1000)
        a = selected && gTotalFrames % 10 >= 5 ? 0 : 255;
    else
        a = 0;
    PrintText(160, y, -1, -1, -1, (int8_t)a, selected ? 1.0f : 0.8f, selected ? 1.0f : 0.8f, 1, text, true, true);
}

void PrintMenu() {
    PrintText(160, gPauseTop, -1, -1, -1, (int8_t)gPauseAlpha, 1.0f, 1.0f, 1, kTitle[Lang()], true, false);
    PrintItem((int16_t)PauseItemLine(0), kContinue[Lang()], gPauseCursor == 0);
    int line = 1;
    if (gPauseShowCheckpoint) {
        char text[48];
        const char* label = TimeTrialSlot() ? kRestart[Lang()] : kCheckpoint[Lang()];
        // The index is shown from 1, so index 1 of 5 reads 2/5. With a single point there is
        // nothing to choose and the numbers are left out.
        if (gCheckpointCount >= 2 && !TimeTrialSlot())
            snprintf(text, sizeof text, "%s %d/%d", label, (int)gCheckpointIndex + 1, (int)gCheckpointCount);
        else
            snprintf(text, sizeof text, "%s", label);
        PrintItem((int16_t)PauseItemLine(line++), text, gPauseItems[gPauseCursor] == PI_CHECKPOINT && gPauseCursor != 0);
    }
    PrintItem((int16_t)PauseItemLine(line), kQuit[Lang()], gPauseItems[gPauseCursor] == PI_QUIT);
}

void Ask() {
    // The signs are made immortal so they last as long as the question does; Mortal ends that. YES
    // is chosen at first.
    gPauseYesSign = AddScreenDebris(0, 0, 0.0f, 0.0f, kDebrisYes, true);
    gPauseNoSign = AddScreenDebris(0, 0, 0.0f, 0.0f, kDebrisNo, true);
    gPauseConfirm = 1;
}

// A or Enter: by the item under the cursor. False when the menu is gone for this tick.
bool Choose() {
    Bleep(181);
    if (Pad* p = ActivePadOrNull()) {
        // Marks the press as used and long past, so the button that chose an item is not taken as
        // a fresh press afterwards.
        p->latch[kButA] = 1;
        p->ticksSincePress[kButA] = 99999;
    }
    gPauseStickHeld = 0;
    const uint8_t item = gPauseItems[gPauseCursor];
    if (item == PI_CONTINUE) {
        Close();
        return true;
    }
    if (item == PI_CHECKPOINT && !TimeTrialSlot()) {
        // Offered only with a restart point; the choice may still have gone with its platform.
        if (gCheckpointChoice) {
            gPlayerBlock.gRestartPlatform = gCheckpointChoice;
            StartRestartAt(gCheckpointChoice);
        }
        gPauseStep = 1000;
        return true;
    }
    // QUIT and a time trial's RESTART need two presses: the first only asks, the second acts on
    // the answer.
    if (gPauseConfirm == 0) {
        Ask();
        return true;
    }
    // NO takes the question away and leaves the menu open at the same item.
    if (gPauseConfirm == 2) {
        gPauseConfirm = 0;
        Mortal(gPauseYesSign);
        Mortal(gPauseNoSign);
        return true;
    }
    if (item == PI_CHECKPOINT) {
        gPauseStep = 1000;
        // Only a time trial gets this far with this item, so row 2 of the table gives the lives.
        // The run starts over with energy 3 and no gems or score.
        gPlayerStats.lives = gDifficultyTable[TimeTrialSlot() ? 2 : CurrentSlot()->difficulty % 3].startLives;
        gPlayerStats.energy = 3;
        RequestState(TR_RESTART, 1, 0);
        gGemTotal = 0;
        gPlayerStats.score = 0;
        gPauseConfirm = 0;
        return true;
    }
    RequestState(TR_TO_MENU, 1, 0);
    // Quitting skips the closing motion. Step 0 makes the next opening build the menu anew, and
    // gPaused stays set while the transition runs.
    gPauseStep = 0;
    gPauseMenuOpen = 0;
    SetHudTextAlpha(255);
    gPaused = 1;
    gPauseConfirm = 0;
    gFrameCount = 0;
    gMenuFrameCount = 0;
    return false;
}

void PlaceSigns() {
    ScreenParticle* chosen = gPauseConfirm == 1 ? gPauseYesSign : gPauseNoSign;
    ScreenParticle* other = gPauseConfirm == 1 ? gPauseNoSign : gPauseYesSign;
    const float y = (float)PauseItemLine(gPauseCursor) + 6.0f * SinWave(1.0f, (float)(gTotalFrames / 2), 0);
    // The chosen sign bobs beside the item; the other is set far to the right. Both are placed
    // before the stick is read, so a change shows on the next tick.
    if (chosen) chosen->bitmap.x = 220.0f, chosen->bitmap.y = y;
    if (other) other->bitmap.x = 400.0f, other->bitmap.y = y;
    const int x = StickX(), sy = StickY();
    uint8_t choice = gPauseConfirm;
    // NO is tested first, so a push both right and up, such as 60 and 60, chooses NO. Between -50
    // and 50 on both axes the choice stays.
    if (x >= 51 || sy <= -51) choice = 2;
    else if (x <= -51 || sy >= 51) choice = 1;
    if (choice != gPauseConfirm) {
        PlaySfx(179, 140, 128, 128);
        gPauseConfirm = choice;
    }
}

void MoveCursor() {
    const int sy = StickY();
    if (gPauseStickHeld) {
        // While held, the stick only gets released here; the same tick never also moves the
        // cursor.
        if (sy >= -50 && sy <= 50) gPauseStickHeld = 0;
        return;
    }
    if (sy >= 51 && gPauseCursor > 0) {
        gPauseCursor--;
        PlaySfx(179, 140, 128, 128);
        gPauseStickHeld = 1;
    } else if (sy <= -51 && gPauseCursor < gPauseItemCount - 1) {
        gPauseCursor++;
        PlaySfx(179, 140, 128, 128);
        gPauseStickHeld = 1;
    }
}

}  // namespace

int32_t PauseItemLine(int index) { return gPauseTop + 30 + 20 * index; }

void EaseVolumeLevels() {
    if (!gPaused && !(gTransitionFlags & kTransitionPending)) {
        // Scales a volume of 0 to 160 to a level of 0 to 32767: 80 gives 16383. Each call then
        // closes a tenth of the gap, so from 0 the first step is 1638. The cast drops fractions,
        // so a rising level stops up to 9 short of its target.
        const int32_t music = gMusicVolume * 32767 / 160, sfx = gEffectsVolume * 32767 / 160;
        gMusicLevel = (int16_t)(gMusicLevel + (music - gMusicLevel) * 0.1);
        gSfxLevel = (int16_t)(gSfxLevel + (sfx - gSfxLevel) * 0.1);
        SetVolumeLevel(1, gMusicLevel);
        return;
    }
    // Time running out, an open tip and the game over screen silence the effects but let the music
    // play on.
    const bool keepMusic =
        gLevelTimeOut || gTipOpen || gGameOverFrame || (TimeTrialSlot() && gLevelTimeLeft == 0);
    if (!keepMusic) gMusicLevel = (int16_t)(gMusicLevel * 0.9);
    gSfxLevel = (int16_t)(gSfxLevel * 0.9);
    SetVolumeLevel(1, gMusicLevel);
    ApplySfxLevelToLoops();
}

void UpdatePauseMenu() {
    EaseVolumeLevels();
    if (!gPauseMenuOpen) return;
    // Build sets gPaused, so the volumes begin to fall on the next call.
    if (gPauseStep == 0) Build();
    ForgetGoneSigns();
    if (gPauseYesSign) UpdateScreenDebrisOne(gPauseYesSign);
    if (gPauseNoSign) UpdateScreenDebrisOne(gPauseNoSign);
    for (const Glyph& g : kControls) {
        // The text routines take a string, so the single glyph gets its own terminator.
        const char text[2] = {g.glyph, 0};
        DrawWrappedText(text, 255, g.x, g.y);
        PrintText(g.x, g.y, -1, -1, -1, -1, 1.0f, 1.0f, 1, text, true, true);
    }
    if (gRenderMode != 0) {
        gPausePaneW = 150;
        gPausePaneH = 125;
    } else {
        gPausePaneW = 1400;
        // The pane's height follows the item count: 768 for two items, 896 for three.
        gPausePaneH = (1024 + 256 * gPauseItemCount) / 2;
    }
    if (gPauseStep >= 7 && gPauseStep < 1000 && !IsBonusLevel() && gLevel != kLevelSpaceBoss2 && ReadCheatInput()) Close();
    StepCheckpoint();
    if (gPauseStep < 6) {
        // Six steps carry the pane from 0 to 156, 108. The next stage sets it to exactly 160, 110
        // and full scale, which also makes up for the division: 5600 / 6 gives 933, and six of
        // those only 5598.
        gPausePane.x += 26.0f;
        gPausePane.y += 18.0f;
        gPausePane.scaleX += 4 * gPausePaneW / 6;
        gPausePane.scaleY += 4 * gPausePaneH / 6;
    } else if (gPauseStep < 12) {
        // Six additions of 42 reach 252, which still fits the byte.
        gPauseAlpha = (uint8_t)(gPauseAlpha + 42);
        gPausePane.x = 160.0f;
        gPausePane.y = 110.0f;
        gPausePane.scaleX = 4 * gPausePaneW;
        gPausePane.scaleY = 4 * gPausePaneH;
    }
    // Without hardware alpha the fade is replaced by a plain switch between 0 and 255.
    if (!HardwareAlpha()) gPauseAlpha = gPauseStep >= 6 && gPauseStep < 1000 ? 255 : 0;
    PrintMenu();
    // Close sets step 1000, so the A and Enter test below fails and one tick cannot both close and
    // choose.
    if (Pressed(kButStart) && gPauseStep >= 13 && gPauseStep < 1000) Close();
    if (gKeyEscapePressed && gPauseStep >= 16) {
        // Escape turns the item under the cursor into CONTINUE and acts as Enter, so Choose closes
        // the menu even with a question open. The next Build restores the list.
        gPauseItems[gPauseCursor] = PI_CONTINUE;
        gKeyEnterPressed = 1;
    }
    if ((Pressed(kButA) || gKeyEnterPressed) && gPauseStep >= 13 && gPauseStep < 1000) {
        // After a quit the step must stay 0. Going on would raise it to 1, and the next opening
        // would skip Build.
        if (!Choose()) return;
    }
    // Stops at 100 while the menu waits, well short of the closing steps, and counts on again from
    // 1000.
    if (gPauseStep < 100 || gPauseStep > 999) gPauseStep++;
    // Steps 1001 to 1006 take the same six lots of 42 off again; the pane shrinks only afterwards,
    // from 1007 to 1012.
    if (gPauseStep > 1000 && gPauseStep <= 1006) gPauseAlpha = (uint8_t)(gPauseAlpha - 42);
    if (gPauseStep > 1006) {
        gPauseAlpha = 0;
        gPausePane.x += 26.0f;
        gPausePane.y += 20.0f;
        gPausePane.scaleX -= 4 * gPausePaneW / 6;
        gPausePane.scaleY -= 4 * gPausePaneH / 6;
        ClearCheatEntry();
    }
    if (gPauseStep >= 1012) {
        SetHudTextAlpha(255);
        gPauseMenuOpen = 0;
        // The game stays paused if a restart or another transition is pending, and otherwise runs
        // on.
        gPaused = (gTransitionFlags & kTransitionPending) ? 1 : 0;
        RemoveScreenBitmap(&gPausePane);
        gPauseStep = 0;
        return;
    }
    if (gPauseConfirm)
        PlaceSigns();
    else
        MoveCursor();
}
