#pragma once

void EffectsUpdate();
