// Application menus from the sign-in answer, the hover check, skins, the phone simulator's
// place, the close rule and the state light over time.
#include <gtest/gtest.h>

#include "client/webhost/AppMenus.h"
#include "client/webhost/SkinPalette.h"
#include "client/webhost/StateLight.h"
#include "client/webhost/WindowPlacement.h"

using core::TAPPMenu;
using core::TAppSubMenu;

namespace webhost {
namespace {

// Checks the pure helpers behind the main window: trimming of broken or excess menus, the hover
// rule that keeps, closes or moves an open menu, skin names and the contrast of their palettes,
// where the phone simulator goes, what closing the window does, and the state light's colours over
// time. Each test calls a free function with fixed inputs and compares the result, so none needs a
// window or a running clock.
TEST(AppMenusTest, BrokenMenusAreTrimmedWithAReason) {
    std::vector<TAPPMenu> menus;
    // A menu with an empty name is dropped whole, so the first kept menu is the second one pushed.
    menus.push_back({"", {{"a", "http://a"}}});
    // Of these sub-menus only the last has both a name and an address, which is why exactly one
    // survives.
    menus.push_back({"客户", {{"", "http://x"}, {"列表", ""}, {"新建", "http://n"}}});
    for (int i = 0; i < 300; ++i)
        menus.push_back({"M" + std::to_string(i), {}});
    std::vector<std::string> problems;
    const auto kept = SanitizeAppMenus(menus, problems);
    // The 300 extra menus take the count past kMaxAppMenus, so the result is cut to exactly that
    // size; menus with no sub-menus are still kept.
    ASSERT_EQ(kept.size(), kMaxAppMenus);
    EXPECT_EQ(kept[0].MenuName, "客户");
    ASSERT_EQ(kept[0].SubMenus.size(), 1u);
    EXPECT_EQ(kept[0].SubMenus[0].SubMenuName, "新建");
    EXPECT_EQ(problems.size(), 4u);

    // Sub-menus are capped too: 500 valid entries come back as kMaxAppSubMenus, and empty input
    // gives an empty result with no reason added.
    std::vector<TAPPMenu> many = {{"m", std::vector<TAppSubMenu>(500, {"s", "http://s"})}};
    problems.clear();
    EXPECT_EQ(SanitizeAppMenus(many, problems)[0].SubMenus.size(), kMaxAppSubMenus);
    problems.clear();
    EXPECT_TRUE(SanitizeAppMenus({}, problems).empty());
    EXPECT_TRUE(problems.empty());
}

TEST(AppMenusTest, HoverCheckClosesOutsideAndMovesToTheNextLabel) {
    const TPoint origin{500, 100};
    const std::vector<TRect> labels = {{400, 30, 40, 20}, {340, 30, 40, 20}};
    // The menu origin is fixed at (500,100) with the sizes 100 and 80, the label rectangles are in
    // client coordinates, and the open menu belongs to label 0.
    const auto check = [&](TPoint screen, TPoint client) {
        return HoverCheck(origin, 100, 80, screen, client, labels, 0);
    };
    // Points on or a little past the menu keep it: y 216 still keeps while 217 closes, and y 83
    // above, x 645 to the right and x 491 to the left all close.
    EXPECT_EQ(check({520, 150}, {0, 0}).step, HoverStep::Keep);
    EXPECT_EQ(check({520, 216}, {0, 0}).step, HoverStep::Keep);
    EXPECT_EQ(check({520, 217}, {0, 0}).step, HoverStep::Close) << "16 below the menu";
    EXPECT_EQ(check({520, 83}, {0, 0}).step, HoverStep::Close);
    EXPECT_EQ(check({645, 150}, {0, 0}).step, HoverStep::Close);
    EXPECT_EQ(check({491, 150}, {0, 0}).step, HoverStep::Close);
    // The client point (350,40) lies in label 1, which spans x 340 to 380, so the menu moves to
    // that label instead of closing.
    const THoverDecision move = check({495, 95}, {350, 40});
    EXPECT_EQ(move.step, HoverStep::MoveTo);
    EXPECT_EQ(move.label, 1);
    EXPECT_EQ(check({495, 95}, {410, 40}).step, HoverStep::Keep) << "its own label";

    // A zero first argument means the height is worked out from the item height and count: 13 and
    // 3 items give 54, no items give 0, and a non-zero 120 is returned as given.
    EXPECT_EQ(MenuHeight(0, 13, 3), 54);
    EXPECT_EQ(MenuHeight(0, 13, 0), 0);
    EXPECT_EQ(MenuHeight(120, 13, 3), 120);
}

TEST(AppMenusTest, SkinsHaveTheDefaultFirstAndCaptionsWithoutTheirSuffix) {
    ASSERT_GE(SkinNames().size(), 4u);
    // The default skin comes first; its caption loses the '(internal)' suffix but keeps the space
    // before it, while a hint only loses its '&' marker.
    EXPECT_EQ(SkinNames()[0], "Android OS (internal)");
    EXPECT_EQ(SkinCaption("Android OS (internal)"), "Android OS ");
    EXPECT_EQ(SkinCaption("Classic Grey"), "Classic Grey");
    EXPECT_EQ(SkinFromHint("&Jade (internal)"), "Jade (internal)");
}

TEST(SkinPaletteTest, ContrastRatioAsWcagDefinesIt) {
    EXPECT_DOUBLE_EQ(ContrastRatio("#000000", "#ffffff"), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio("#ffffff", "#000000"), 21.0);
    EXPECT_DOUBLE_EQ(ContrastRatio("#4a78b4", "#4a78b4"), 1.0);
    // These two greys fall either side of 4.5, the bound the readability test below demands.
    EXPECT_NEAR(ContrastRatio("#777777", "#ffffff"), 4.48, 0.01);  // just below AA
    EXPECT_NEAR(ContrastRatio("#767676", "#ffffff"), 4.54, 0.01);  // just above
}

TEST(SkinPaletteTest, EveryTextOfEverySkinIsReadable) {
    // Every text and background pair a skin's palette lists must reach 4.5, and a failure names
    // the skin, the place and both colours.
    for (const std::string& skin : SkinNames())
        for (const TextOnBackground& pair : TextsOnBackgrounds(SkinPaletteOf(skin)))
            EXPECT_GE(ContrastRatio(pair.text, pair.background), 4.5)
                << skin << ": " << pair.where << ", " << pair.text << " on " << pair.background;
}

TEST(WindowPlacementTest, PhoneSimulatorBesideTheWindowButOnTheScreen) {
    // The simulator goes 14 pixels right of the window's right edge (0+800+14 = 814) at the
    // window's top; when that would cross the 1920 width, it is pulled back so its 300 width ends
    // 8 pixels short of the edge (1920-8-300 = 1612).
    EXPECT_EQ(PhoneSimulatorPosition(0, 20, 800, 300, 1920), (TPoint{814, 20}));
    EXPECT_EQ(PhoneSimulatorPosition(0, 20, 1700, 300, 1920), (TPoint{1612, 20}));
    // The anchor gives the same answers for a window at x 100: 100+1000+14 = 1114, while 100+1600
    // is too wide and again yields 1612.
    EXPECT_EQ((TSimulatorAnchor{100, 50, 1000, 1920}.For(300)), (TPoint{1114, 50}));
    EXPECT_EQ((TSimulatorAnchor{100, 50, 1600, 1920}.For(300)), (TPoint{1612, 50}));
}

TEST(WindowPlacementTest, CloseHidesIntoTheTrayOrMinimisesWithoutOne) {
    // With the first flag false, closing hides when the second flag is true and minimises
    // otherwise; a true first flag really closes.
    EXPECT_EQ(DecideCloseAction(false, true), CloseAction::Hide);
    EXPECT_EQ(DecideCloseAction(false, false), CloseAction::Minimize);
    EXPECT_EQ(DecideCloseAction(true, false), CloseAction::Close);
}

TEST(StateLightTest, RingingBlinksEvery500MsAndOtherStatesAreSteady) {
    const TLightRow* ring = LightRow(1);
    ASSERT_NE(ring, nullptr);
    // State 1 alternates in 500 ms halves between the lit red and the off colour: lit from 0 to
    // 499, off from 500, lit again at 1000.
    EXPECT_EQ(ring->lit, (TRgb{255, 0, 0}));
    EXPECT_EQ(ring->off, (TRgb{207, 196, 48}));
    EXPECT_TRUE(LightLitAt(*ring, 0));
    EXPECT_TRUE(LightLitAt(*ring, 499));
    EXPECT_FALSE(LightLitAt(*ring, 500));
    EXPECT_TRUE(LightLitAt(*ring, 1000));
    // Every other known state is still lit at 500 ms, the moment the ringing light goes off, and
    // rows exist only for states 0 to 5.
    for (int state : {0, 2, 3, 4, 5}) {
        ASSERT_NE(LightRow(state), nullptr);
        EXPECT_TRUE(LightLitAt(*LightRow(state), 500)) << state;
    }
    EXPECT_STREQ(LightRow(0)->name, "设备未初始化");
    EXPECT_EQ(LightRow(6), nullptr);
    EXPECT_EQ(LightRow(-1), nullptr);
}

}  // namespace
}  // namespace webhost
