#pragma once

void UpdateProjectiles();
