#pragma once

// Every screen bitmap with a frame table takes its frame's texture and steps.
void StepScreenBitmapFrames();

void DrawBitmapsBelowText();
void DrawBitmapsAboveText();
