// Whether a hint is open; the hints' tick and the button pictures do nothing yet.
#include "world/hints.h"

void TipsUpdate() {}
void TipsFixGlyphs() {}
