// The title's picture once its waves have settled, through the real tick and the real frame.
#include "frontend/menu_fixture.h"
#include "render/fonts.h"
#include "render/raster_fixture.h"

namespace {

// Walks the menu by key presses through the running game and compares presented frames with stored
// pictures. The fonts have to be loaded before a page is reached: the title test does this itself,
// while MenuPages does it in SetUp and frees them before the base fixture is torn down. Its Golden
// lets 20 more steps pass before comparing, so the picture is taken well after the page has
// changed.
TEST_F(Menus, TheTitleOnceItsWavesHaveSettled) {
    ASSERT_EQ(LoadFonts(), nullptr);
    RunUntilPage(kPageTitle);
    Run(30);
    PresentedFrame frame;
    ASSERT_TRUE(DDCopyPresentedFrame(&frame));
    // Shows that a frame was really presented before its pixels are compared.
    ASSERT_GT(frame.serial, 0u);
    ExpectGolden("menu_title", frame.width, frame.height, frame.rgb);
    FreeFonts();
}

struct MenuPages : Menus {
    void Golden(const char* name) {
        Run(20);
        ExpectPresentedGolden(name);
    }
    void SetUp() override {
        Menus::SetUp();
        ASSERT_EQ(LoadFonts(), nullptr);
    }
    void TearDown() override {
        FreeFonts();
        Menus::TearDown();
    }
};

TEST_F(MenuPages, TheNewGamePages) {
    RunUntilPage(kPageTitle);
    Press(VK_SPACE);
    RunUntilPage(kPageSlots);
    Golden("menu_slots");
    Press(VK_DOWN);
    Press(VK_SPACE);
    Run(2);
    Press(VK_SPACE);
    RunUntilPage(kPageName);
    Press('A');
    Press('B');
    Golden("menu_name_entry");
    Press(VK_RETURN);
    RunUntilPage(kPageDifficulty);
    Golden("menu_difficulty");
}

TEST_F(MenuPages, TheOptionsRecordsAndCredits) {
    RunUntilPage(kPageTitle);
    for (int i = 0; i < 2; i++) {
        Press(VK_DOWN);
        Run(7);
    }
    Press(VK_SPACE);
    RunUntilPage(kPageAudio);
    Golden("menu_options");
    for (int i = 0; i < 3; i++) {
        Press(VK_DOWN);
        Run(7);
    }
    Press(VK_SPACE);
    RunUntilPage(kPageRecords);
    Golden("menu_records");
    Press('X');  // back to the options
    RunUntilPage(kPageAudio);
    Press(VK_UP);
    Run(7);
    Press(VK_SPACE);
    // The wait ends after 200 steps at most, so a page that does not come fails the assertion
    // below instead of hanging the test.
    for (int i = 0; i < 200 && gMenuPage != kPageCredits; i++) Run(1);
    ASSERT_EQ(gMenuPage, kPageCredits);
    Run(100);
    Golden("menu_credits");
}

}  // namespace
