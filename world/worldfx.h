#pragma once

void CameraShakeUpdate();
