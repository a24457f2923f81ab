#pragma once

void ReadControls();
