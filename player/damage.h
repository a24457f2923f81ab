#pragma once

void UpdateDamagePoints();
