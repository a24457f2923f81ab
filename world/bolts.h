// Bolts: short-lived jagged beams between two points, aged each tick and drawn by the render thread.
#pragma once

void AgeBolts();
