#include "render/fonts.h"

const char* LoadFonts() { return nullptr; }
