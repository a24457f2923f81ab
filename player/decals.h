#pragma once

void UpdateDecals();
