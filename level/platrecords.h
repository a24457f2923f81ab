// The landscape parser's platform records and the platforms' part of the pass after parsing.
#pragma once
#include <cstdint>

// A platform record (creation, group, or one for the current platform); false when the tag is
// none of them or needs a platform and there is none.
bool ParsePlatformRecord(int16_t tag, const uint8_t* payload, int32_t bytes);
// Before a level's first record: no ropes, generated tags from 10000.
void StartPlatformRecords();
// After the last record: platforms that can never move are static, unless their record said never.
void MarkStaticPlatforms();
