#pragma once

void PresentSoftwareFrame();
