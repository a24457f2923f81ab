// The music and effects sliders of the options page, full until the player moves them.
#include "audio/sound.h"

int32_t gMusicVolume = 160;
int32_t gEffectsVolume = 160;
