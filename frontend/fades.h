#pragma once

// One step of the full-screen fades, once per drawn frame.
void StepFade();
