#pragma once

void BuzzersUpdate();
void VentsUpdate();
