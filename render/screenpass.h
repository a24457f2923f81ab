#pragma once

// The fade quad over the whole screen.
void DrawScreenPass();
