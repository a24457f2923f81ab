#pragma once

// Every sprite whose animation mode byte is set steps its animation.
void UpdateAnimatedSprites();
