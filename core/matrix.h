#pragma once

void InitMatrixStacks();
