#pragma once

void TipsUpdate();
