#pragma once

void LoadObjectBank(int bank);
