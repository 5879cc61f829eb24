// A form skin's frame settings, its picked pieces and the turned scroll-bar pieces.
#include "GFormSkin.h"
#include "LoadSkin.h"
#include "SkinFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using skintest::CutAt;
using skintest::PixelAt;

// Reads the form fixture through the getters of GFormSkin. Most values are unlike those in
// MissingSettingsGiveTheDefaults, for example 16 against 4 for the bottom border, so a setting
// that was not read would show up as its default.
TEST(GFormSkinTest, SettingsWithDefaultsAndBoolRules)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin(skintest::Fixture("form/Form.skin").c_str()));
    EXPECT_EQ(skin->GetBorderLeft(), 6);
    EXPECT_EQ(skin->GetBorderTop(), 4);
    EXPECT_EQ(skin->GetBorderRight(), 4);
    EXPECT_EQ(skin->GetBorderBottom(), 16);
    EXPECT_EQ(skin->GetMenuBarHeight(), 16);
    EXPECT_EQ(skin->GetTitleBarHeight(), 22);
    EXPECT_EQ(skin->GetButtonGap(), 0); // a text that is no number
    EXPECT_EQ(skin->GetButtonOffsetTop(), 8);
    EXPECT_EQ(skin->GetButtonOffsetRight(), 4);
    // The word "true" counts in any letter case; the text "1" further down gives false.
    EXPECT_TRUE(skin->GetCaptionShow()); // "TRUE"
    EXPECT_EQ(skin->GetCaptionOffsetY(), -2);
    EXPECT_EQ(std::string(skin->GetCaptionFontFamily().GetData()), "DejaVu Sans");
    EXPECT_EQ(skin->GetCaptionFontHeight(), 11);
    EXPECT_EQ(skin->GetCaptionColorActive(), 0);
    EXPECT_EQ(skin->GetCaptionColorInactive(), 0x102030);
    EXPECT_FALSE(skin->GetLogoShow());      // "1" is not true
    EXPECT_TRUE(skin->GetLogoCenter());     // "True"
    EXPECT_FALSE(skin->GetRightLogoShow()); // missing: the default
    EXPECT_EQ(skin->GetRightLogoOffsetY(), 3);
    EXPECT_EQ(skin->GetIconOffsetY(), 4);
    EXPECT_EQ(skin->GetScrollBarSize(), 17);
    EXPECT_EQ(skin->GetScrollButtonWidth(), 19);
    EXPECT_EQ(skin->GetScrollButtonHeight(), 11);
    EXPECT_EQ(skin->GetScrollEndPartSize(), 1);
    EXPECT_EQ(skin->GetScrollGripperEndSize(), 1);
    // No piece of this width is set by hand in the test: it follows the close button's image, and
    // is 0 when the image cannot be decoded, as the last test shows.
    EXPECT_EQ(skin->GetCloseButtonWidth(), 7);
    // CutAt takes the piece and then left, top, width and height in the skin image: here a strip
    // 64 wide and 1 high at row 39.
    EXPECT_TRUE(CutAt(skin->GetMenuBarGradient(), 0, 39, 64, 1));
    ASSERT_NE(skin->GetBorderPiece(GFormSkin::BorderTopLeft), nullptr);
    EXPECT_TRUE(CutAt(skin->GetBorderPiece(GFormSkin::BorderTopLeft)->GetInactive(), 54, 0, 4, 4));
    // A piece the skin does not name is a null pointer, so callers have to test for it before use.
    EXPECT_EQ(skin->GetBorderPiece(GFormSkin::BorderLogo), nullptr);
}

// Loads a skin that lacks these form settings, so the getters return the built-in values. The
// pieces it does have are still picked up, as the close button and the logo show.
TEST(GFormSkinTest, MissingSettingsGiveTheDefaults)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin(skintest::Fixture("syntax/Syntax.skin").c_str()));
    EXPECT_EQ(skin->GetBorderBottom(), 4);
    EXPECT_EQ(skin->GetTitleBarHeight(), 18);
    EXPECT_TRUE(skin->GetCaptionShow());
    EXPECT_EQ(std::string(skin->GetCaptionFontFamily().GetData()), "Arial");
    EXPECT_EQ(skin->GetCaptionColorInactive(), 0x808080);
    EXPECT_TRUE(skin->GetLogoShow());
    EXPECT_FALSE(skin->GetLogoCenter());
    EXPECT_EQ(skin->GetScrollBarSize(), 15);
    // "Close" of this skin has its pressed image 6 wide (the later entry).
    EXPECT_EQ(skin->GetCloseButtonWidth(), 6);
    // "Logo" is a snippet and border phases at once; the form skin picks the border phases.
    ASSERT_NE(skin->GetBorderPiece(GFormSkin::BorderLogo), nullptr);
    // The width tells the two "Logo" entries apart: the snippet is 2 by 2, the border phases are
    // 10 by 4.
    EXPECT_EQ(skin->GetBorderPiece(GFormSkin::BorderLogo)->GetActive()->GetWidth(), 10);
}

// The vertical pieces are reached with the horizontal names: ScrollArrowLeft stands for the up
// arrow and ScrollArrowRight for the down arrow. Each is a bitmap of its own, turned a quarter
// clockwise from the horizontal piece.
TEST(GFormSkinTest, VerticalScrollPiecesAreTurnedCopies)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin(skintest::Fixture("form/Form.skin").c_str()));
    // No "ArrowLeft": neither the left nor the up arrow.
    EXPECT_EQ(skin->GetHorzScrollButton(GFormSkin::ScrollArrowLeft), nullptr);
    EXPECT_EQ(skin->GetVertScrollButton(GFormSkin::ScrollArrowLeft), nullptr);

    const GButtonPhases* right = skin->GetHorzScrollButton(GFormSkin::ScrollArrowRight);
    const GButtonPhases* down = skin->GetVertScrollButton(GFormSkin::ScrollArrowRight);
    ASSERT_NE(right, nullptr);
    ASSERT_NE(down, nullptr);
    // Only three of the five button states have turned copies; the disabled and down states are
    // checked as null below.
    for (int state = 0; state < 3; ++state)
    {
        SCOPED_TRACE(state);
        const GBitmap* source = right->Get(state);
        const GBitmap* turned = down->Get(state);
        ASSERT_NE(turned, nullptr);
        // A 19 by 11 arrow becomes 11 wide and 19 high.
        EXPECT_EQ(turned->GetWidth(), 11);
        EXPECT_EQ(turned->GetHeight(), 19);
        // Source column c, row r lands in column 10 - r, row c: (0, 0) goes to (10, 0), and (18,
        // 10) goes to (0, 18).
        EXPECT_EQ(PixelAt(*turned, 10, 0), PixelAt(*source, 0, 0));
        EXPECT_EQ(PixelAt(*turned, 0, 18), PixelAt(*source, 18, 10));
    }
    // The horizontal button does have a disabled image, so the null on the vertical one is not
    // caused by a gap in the skin.
    EXPECT_NE(right->GetDisabled(), nullptr);
    EXPECT_EQ(down->GetDisabled(), nullptr);
    EXPECT_EQ(down->GetDown(), nullptr);

    const GBitmap* left = skin->GetHorzScrollSnippet(GFormSkin::ScrollBarLeft);
    const GBitmap* top = skin->GetVertScrollSnippet(GFormSkin::ScrollBarLeft);
    EXPECT_TRUE(CutAt(left, 40, 22, 3, 11));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetWidth(), 11);
    EXPECT_EQ(top->GetHeight(), 3);
    // The snippet's top-left pixel, (40, 22) in the skin image, becomes the top-right one after
    // the turn.
    EXPECT_EQ(PixelAt(*top, 10, 0), SkinImageLoaderDouble::PixelOf(40, 22));
    EXPECT_EQ(skin->GetVertScrollSnippet(GFormSkin::ScrollBarGradient), nullptr);
}

TEST(GFormSkinTest, UndecodableImageKeepsTheSettingsWithoutPieces)
{
    SkinImageLoaderDouble loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin(skintest::Fixture("undecodable/Bmp.skin").c_str()));
    // The settings do not depend on the image: they keep the values of the skin's text, while
    // everything cut from the image is null or 0.
    EXPECT_EQ(skin->GetBorderLeft(), 6);
    EXPECT_EQ(skin->GetTitleBarHeight(), 22);
    EXPECT_EQ(skin->GetHorzScrollButton(GFormSkin::ScrollArrowRight), nullptr);
    EXPECT_EQ(skin->GetVertScrollButton(GFormSkin::ScrollArrowRight), nullptr);
    EXPECT_EQ(skin->GetMenuBarGradient(), nullptr);
    EXPECT_EQ(skin->GetCloseButtonWidth(), 0);
}
