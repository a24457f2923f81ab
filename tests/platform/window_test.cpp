// Tests of the async key state: the down and pressed-since-asked bits, taps between asks, shift.
#include "platform/plat_window.h"

#include <gtest/gtest.h>

#include "platform/plat_keys.h"

namespace {

TEST(Keys, AsyncStateHasDownAndPressedSinceAsked) {
    PlatResetKeys();
    EXPECT_EQ(PlatGetAsyncKeyState(VK_RETURN), 0);
    PlatSetKey(VK_RETURN, true);
    EXPECT_EQ((uint16_t)PlatGetAsyncKeyState(VK_RETURN), 0x8001);
    EXPECT_EQ((uint16_t)PlatGetAsyncKeyState(VK_RETURN), 0x8000);  // pressed bit taken once
    PlatSetKey(VK_RETURN, false);
    EXPECT_EQ(PlatGetAsyncKeyState(VK_RETURN), 0);
    // A tap between two asks still shows as pressed.
    PlatSetKey('A', true);
    PlatSetKey('A', false);
    EXPECT_EQ(PlatGetAsyncKeyState('A'), 1);
    EXPECT_EQ(PlatGetAsyncKeyState('A'), 0);
    // Either shift key is the shift key.
    PlatSetKey(VK_RSHIFT, true);
    EXPECT_TRUE(PlatGetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(PlatAnyKeyDown());
    PlatResetKeys();
    EXPECT_FALSE(PlatAnyKeyDown());
    EXPECT_EQ(PlatGetAsyncKeyState(0), 0);
    EXPECT_EQ(PlatGetAsyncKeyState(300), 0);
}

}  // namespace
