#pragma once

void UpdatePlatforms();
