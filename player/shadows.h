// Blob shadows under the actors: their heights over the floor, and their drawing.
#pragma once

void UpdateShadowHeights();
