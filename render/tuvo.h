#pragma once

void TUVO_Init();
