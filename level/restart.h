// Restart points and the restart sequence after a lost life.
#pragma once

void UpdateRestart();
