#pragma once

void UpdatePuzzles();
