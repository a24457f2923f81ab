// Showing the software modes' frame: the software frame buffer copied into the back buffer each drawn frame.
#pragma once

void PresentSoftwareFrame();
