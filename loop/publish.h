// The end and the top of a tick as drawing sees them: the publishing of the snapshot, in which
// each owner adds its records to the stage, and the applying of what drawing handed back.
#pragma once

// Game thread, at the end of every tick.
void PublishSnapshot();
// Game thread, at the top of every tick (the first call of GameFrame): each owner applies its
// values one tick after drawing wrote them, then the blocks no snapshot points into are freed.
void ApplyRenderHandover();
