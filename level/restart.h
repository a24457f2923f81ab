#pragma once

void UpdateRestart();
