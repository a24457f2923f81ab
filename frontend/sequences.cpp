// The intro and outro levels' own sequences, timed by the main actor's animation and the tick
// counter, and the game-complete screen that follows the outro. Game thread.
#include "frontend/sequences.h"

#include <cstdio>
#include <cstring>

#include "core/config.h"
#include "core/drawsync.h"
#include "core/gamestate.h"
#include "core/jalloc.h"
#include "core/keyboard.h"
#include "core/maths.h"
#include "core/namehash.h"
#include "core/pads.h"
#include "core/progress.h"
#include "core/view.h"
#include "frontend/debris.h"
#include "frontend/menu.h"
#include "frontend/savefiles.h"
#include "frontend/states.h"
#include "frontend/video.h"
#include "level/level.h"
#include "render/backdrops.h"
#include "render/lights.h"
#include "render/screenpass.h"
#include "render/sprites.h"
#include "render/texbank.h"
#include "render/text.h"
#include "world/actorlist.h"
#include "world/anim.h"

const Caption gIntroCaptions[] = {{88, 30}, {268, 30}, {473, 30}, {756, 30}, {873, 30}, {1018, 30}, {1139, 30}, {0, 0}};
int16_t gCaptionTime = 0;
TextItem* gCaptionText = nullptr;
int32_t gCaptionNext = 0;
int32_t gEndPicture = 0;
uint8_t gEndingDone = 0;
int16_t gSequenceCounter = 0;

namespace {

const char* const kCaptionTexts[7][kLanguages] = {
    {"THE CASTLE", "LE MANOIR", "DAS SCHLOSS", "IL CASTELLO", "HET KASTEEL", "EL CASTILLO", "BORGEN"},
    {"THE WIZARD", "LE MAGICIEN", "DER ZAUBERER", "IL MAGO", "DE TOVENAAR", "EL MAGO", "TROLLKARLEN"},
    {"THE ACCIDENT", "L'ACCIDENT", "DER UNFALL", "L'INCIDENTE", "HET ONGELUK", "EL ACCIDENTE", "OLYCKAN"},
    {"THE CRYSTALS", "LES CRISTAUX", "DIE KRISTALLE", "I CRISTALLI", "DE KRISTALLEN", "LOS CRISTALES", "KRYSTALLERNA"},
    {"THE TRANSFORMATION", "LA TRANSFORMATION", "DIE VERWANDLUNG", "LA TRASFORMAZIONE", "DE TRANSFORMATIE",
     "LA TRANSFORMACI\xD3N", "F\xD6RVANDLINGEN"},
    {"BRISKO", "BRISKO", "BRISKO", "BRISKO", "BRISKO", "BRISKO", "BRISKO"},
    {"VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL", "VORN-TASSELL"},
};

int Lang() { return gLanguage >= 0 && gLanguage < kLanguages ? gLanguage : 0; }

float MainFrame() {
    const Actor* main = FirstActiveActor();
    return main && main->anim ? main->anim->frame : 0.0f;
}

void StepCaptions() {
    if (gCaptionTime > 0) {
        if (gCaptionTime <= 10 && gCaptionText) gCaptionText->a = (uint8_t)(gCaptionText->a > 25 ? gCaptionText->a - 25 : 0);
        if (--gCaptionTime == 0 && gCaptionText) {
            FreeText(gCaptionText);
            gCaptionText = nullptr;
        }
        return;
    }
    // A caption reached while another showed waits for it: they never overlap.
    const Caption& c = gIntroCaptions[gCaptionNext];
    if (c.frame == 0 || MainFrame() < (float)c.frame) return;
    SetFade(255, 255, 255, 280);
    gCaptionText = PrintText(160, 200, -1, -1, -1, -1, 0.8f, 0.8f, 0, kCaptionTexts[gCaptionNext][Lang()], true, false);
    gCaptionTime = (int16_t)(c.duration + 10);
    gCaptionNext++;
}

void ScaleLights(float f) {
    for (float& a : gAmbientRGB) a *= f;
    for (Light* l = gLights.head.next; l && l != &gLights.head; l = l->next)
        for (float& c : l->colour) c *= f;
}

}  // namespace

void RunIntroSequence() {
    const uint32_t t = gFrameCount;
    if (t < 2) {
        gCaptionTime = 0;
        gCaptionText = nullptr;  // a level's texts go with it
        gCaptionNext = 0;
    }
    StepCaptions();
    const Actor* main = FirstActiveActor();
    for (float f : {777.0f, 778.0f, 779.0f})
        if (AnimPassedFrame(main, f)) SetFade(255, 0, 0, 255);
    if (AnimPassedFrame(main, 779.0f)) {
        gFogColour = 164u << 16 | 16u << 8 | 2u;
        gFogStart = 980.0f / 1000.0f;
        gDrawDistance = 3000.0f;
        if (gBackdrops.head.next && gBackdrops.head.next != &gBackdrops.head)
            FindTexture(&gBackdrops.head.next->texture, NameHash("hubevil.bmp"), 1);
    }
    // The scene darkens, then takes its evening light.
    if (t > 530 && t < 551) ScaleLights(0.85f);
    if (t == 551) {
        gAmbientRGB[0] = 110.0f;
        gAmbientRGB[1] = 110.0f;
        gAmbientRGB[2] = 150.0f;
        int i = 0;
        for (Light* l = gLights.head.next; l && l != &gLights.head; l = l->next, i++) {
            l->colour[0] = l->colour[1] = 160.0f;
            l->colour[2] = 160.0f + 60.0f * (float)i;
        }
    }
}

void RunOutroSequence() {
    if (gEndingDone) {
        GameCompleteScreen();
        return;
    }
    if (gFrameCount == 1) gEndPicture = 0;
    if (gOutroReached) {
        SmackerPlay("outro.smk");
        // The video leaves drawing stopped; the end picture and the words after it are drawn.
        StartDrawing("outro");
        gEndPicture = 1;
        gOutroReached = 0;
    }
    if (gEndPicture == 0) {
        const Actor* main = FirstActiveActor();
        if (main && main->anim && AnimFinishedWord(main->anim) != 0) gEndPicture = 1;
        if (gEndPicture == 0) return;
    }
    gEndPicture++;
    if (gEndPicture < 4) {
        gFogColour = 0xFFFFFF;
        for (ActorLink* l = gActorList.head.next; l && l != &gActorList.head; l = l->next) {
            Actor* a = ActorOfActiveLink(l);
            if (a == &gCameraEye) continue;
            a->position.y = -8000.0f;
            a->alpha = 0;
        }
        if (gSprites.head.next && gSprites.head.next != &gSprites.head) gSprites.head.next->position[1] = -8000.0f;
        InitBackdropList();
        if (Backdrop* b = static_cast<Backdrop*>(Jalloc(sizeof(Backdrop), 1, "Backdrop"))) {
            b->r = b->g = b->b = 255;
            FindTexture(&b->texture, NameHash("wizend2.bmp"), 1);
            b->scaleX = b->scaleY = 1024;
            AddBackdrop(b);
        }
    }
    const int32_t alpha = 30 * gEndPicture < 255 ? 30 * gEndPicture : 255;
    if (gBackdrops.head.next && gBackdrops.head.next != &gBackdrops.head) gBackdrops.head.next->a = (uint8_t)alpha;
    if (alpha >= 255) {
        gEndingDone = 1;
        gEndPicture = 0;
        gSequenceCounter = 0;
    }
}

namespace {

int32_t gCompleteOffset = 320;
uint8_t gCompleteLeaving = 0;

const char* const kCongratulations[kLanguages] = {"CONGRATULATIONS!", "FELICITATIONS!", "GL\334CKWUNSCH!",
                                                  "CONGRATULAZIONI!", "GEFELICITEERD!", "\241ENHORABUENA!", "GRATTIS!"};
const char* const kMissed[kLanguages] = {"BUT YOU MISSED", "MAIS TU AS MANQUE", "DOCH ES GIBT NOCH", "MA HAI DIMENTICATO ALCUNI",
                                         "MAAR U HEBT", "PERO HAS PERDIDO", "MEN DU MISSADE"};
const char* const kBonusLevels[kLanguages] = {"BONUS LEVELS", "NIVEAUX BONUS", "BONUS LEVELS ZU SEHEN", "LIVELLI DI BONUS",
                                              "BONUSNIVEAUS GEMIST", "NIVELES EXTRA", "BONUSNIV\305ER"};
constexpr float kMissedScale[kLanguages] = {1.0f, 0.9f, 0.9f, 0.65f, 0.9f, 0.9f, 1.0f};

}  // namespace

int32_t MissedBonusLevels() {
    int32_t missing = 0;
    for (int bit : {4, 9, 14, 19, 24, 29}) missing += (CurrentSlot()->completed >> bit & 1u) ? 0 : 1;
    return missing;
}

void GameCompleteScreen() {
    const int16_t n = ++gSequenceCounter;
    if (n == 2) {
        gCompleteOffset = 320;
        gCompleteLeaving = 0;
        StoreSlotProgress();
        InsertHiScore(gPlayerStats.score);
    }
    const bool press = (gActivePad >= 0 && gActivePad < kPads && gPads[gActivePad].pressed[kButA]) || gKeyEnterPressed ||
                       gKeyEscapePressed;
    if (!gCompleteLeaving && ((n >= 20 && press) || n >= 200)) {
        StartFadeOut();
        gCompleteLeaving = 1;
    }
    UpdateScreenDebris();
    if (n >= 21) {
        if (n > 40) {
            int32_t step = gCompleteOffset / 4;
            step = step > 50 ? 50 : step;
            gCompleteOffset -= step;
            if (gCompleteOffset < 1) gCompleteOffset = 1;
        }
        if (n == 21) SetFade(255, 255, 0, 255);
        if (n == 26)
            for (int i = 0; i < 10; i++) AddScreenDebrisRing(8 + 32 * i + (int32_t)Random(8), 30, 4, kDebrisDriftingSparkle);
        PrintText(160, 30, -1, -1, -1, -1, 1.0f, 1.0f, 1, kCongratulations[Lang()], true, false);
        if (const int32_t missing = MissedBonusLevels()) {
            char text[48];
            snprintf(text, sizeof text, "%s %d", kMissed[Lang()], (int)missing);
            const float s = kMissedScale[Lang()];
            PrintText((int16_t)(160 + gCompleteOffset), 85, -1, -1, -1, -1, s, s, 1, text, true, false);
            PrintText((int16_t)(160 - gCompleteOffset), 120, -1, -1, -1, -1, s, s, 1, kBonusLevels[Lang()], true, false);
        }
    }
    if (gCompleteLeaving && IsFadedOut()) {
        gCompleteLeaving = 0;
        gEndingDone = 0;
        FreeLevel();
        freescn();
        gMenuFrameCount = 0;
        setflythr2();
    }
}
