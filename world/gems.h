#pragma once

void UpdateGems();
