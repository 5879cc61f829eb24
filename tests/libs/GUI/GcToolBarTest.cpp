// The skinned tool bar: the room it asks for, where it puts its buttons, and its pixels compared
// with the skin pieces it is drawn from.
#include "GcToolBar.h"
#include "BorderLayout.h"
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcContainer.h"
#include "GcToolWinPanel.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "LoadSkin.h"
#include "SkinFixtures.h"
#include "SkinsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Where the test skin's pieces lie on its image (every image pixel is distinct).
constexpr int kLeftEndX = 0;      // 5 wide
// Each start is the previous start plus the previous width: 0 + 5 = 5, 5 + 7 = 12, 12 + 2 = 14.
// The vertical pieces follow the same rule from row 30: 34, 39, 41. Changing one piece in the skin
// image shifts all those after it.
constexpr int kRightEndX = 5;     // 7 wide
constexpr int kHorzDividerX = 12; // 2 wide
constexpr int kHorzGradientX = 14;
constexpr int kTopEndY = 30;      // 4 high
constexpr int kBottomEndY = 34;   // 5 high
constexpr int kVertDividerY = 39; // 2 high
constexpr int kVertGradientY = 41;
constexpr int kButtonX = 16; // normal phase of the 24 x 22 buttons

// The colour that the loader double gives an image pixel, without its top byte, so that it
// compares directly with PixelAt. As every image pixel is distinct, a match proves both the right
// piece and the right offset in it.
uint32_t Image(int x, int y)
{
    return SkinImageLoaderDouble::PixelOf(x, y) & 0xFFFFFF;
}

class GcToolBarTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        m_skin.reset(LoadSkin(skintest::Fixture("toolbar/ToolBar.skin").c_str()));
        m_bare.reset(LoadSkin(skintest::Fixture("toolbar/Bare.skin").c_str()));
    }
    void TearDown() override
    {
        // The bars go first, while the skins they draw from and the host window they sit in still
        // exist.
        m_top.reset();
        m_bar.reset();
        GuiFixture::TearDown();
    }

    // A bar with n phase buttons, docked in the host at (0, 0) at its preferred size.
    GcToolBar* DockedBar(GSkin* skin, int n)
    {
        m_bar = std::make_unique<GcToolBar>(nullptr, skin);
        AddButtons(m_bar.get(), n);
        m_bar->SetParentWindow(m_host.get());
        // The preferred size depends on the buttons, so they have to be added before this line.
        m_bar->SetBoundsRect(GRect(GPoint(0, 0), m_bar->GetPreferredSize()));
        m_bar->Show();
        m_bar->InvalidateLayout();
        Pump();
        return m_bar.get();
    }

    void AddButtons(GcToolBar* bar, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            auto* button = new GcButton(bar);
            // The phases come from m_skin even when the bar itself uses the bare skin, so the
            // buttons are 24 x 22 in both cases.
            button->SetPhases(m_skin->GetButtonPhases("Button"));
            bar->Add(button);
        }
    }

    static std::vector<GPoint> Positions(const GcContainer& bar)
    {
        std::vector<GPoint> positions;
        for (GcComponent* child : bar.GetChildren())
            positions.push_back(child->GetPosition());
        return positions;
    }

    SkinImageLoaderDouble m_loader;
    std::unique_ptr<GSkin> m_skin;
    std::unique_ptr<GSkin> m_bare;
    std::unique_ptr<GcToolBar> m_bar;
    std::unique_ptr<GcContainer> m_top;
};

TEST_F(GcToolBarTest, HorizontalBarAsksForItsPartsAndPlacesTheButtons)
{
    GcToolBar* bar = DockedBar(m_skin.get(), 3);
    EXPECT_FALSE(bar->IsVertical());
    // Width: caps 5 + 7, gaps 2 + 2, three buttons of 24 and two dividers of 2 make 92. The first
    // button starts after cap and gap at 7, the next ones 26 further each, and (30 - 22) / 2 = 4
    // centres them vertically.
    EXPECT_EQ(bar->GetPreferredSize(), GPoint(92, 30));
    EXPECT_EQ(Positions(*bar), (std::vector<GPoint>{{7, 4}, {33, 4}, {59, 4}}));
}

TEST_F(GcToolBarTest, EmptyBarAsksForCapsAndGaps)
{
    GcToolBar bar(nullptr, m_skin.get());
    // Caps 5 + 7 and gaps 2 + 2; with no buttons there are no dividers.
    EXPECT_EQ(bar.GetPreferredSize(), GPoint(16, 30));
}

TEST_F(GcToolBarTest, PixelRowsAreTheSkinPieces)
{
    GcToolBar* bar = DockedBar(m_skin.get(), 3);
    // The third button asks for no divider before it; its room stays.
    bar->GetChildren()[2]->SetFlags(GcToolBar::kNoDividerFlag);
    bar->Invalidate();
    const raster::OwnedSurface shot = Shot();
    Save(shot, "toolbar-test-skin");
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 92; ++x)
        {
            uint32_t expected;
            // The offset within a step of 26, which is a button of 24 and its divider of 2: x = 33
            // gives 0, the second button's first column, and x = 31 gives 24, a divider column.
            // Points above, below or left of the buttons give -1.
            const int inButton = x >= 7 && y >= 4 && y < 26 ? (x - 7) % 26 : -1;
            // The limit at 85 is needed because the right cap starts there, and (85 - 7) % 26 is
            // 0, which would look like a fourth button.
            if (x < 85 && inButton >= 0 && inButton < 24)
                expected = Image(kButtonX + inButton, y - 4);
            else if (x < 5)
                expected = Image(kLeftEndX + x, y);
            else if (x >= 85)
                expected = Image(kRightEndX + x - 85, y);
            else if (x == 31 || x == 32)
                expected = Image(kHorzDividerX + x - 31, y);
            else
                expected = Image(kHorzGradientX, y); // also the free divider room at 57, 58
            // Every mismatch is counted, but only the first five are written out, so a shifted bar
            // does not flood the log.
            if (PixelAt(shot, x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << std::hex << " is " << PixelAt(shot, x, y)
                              << " not " << expected;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GcToolBarTest, MissingSnippetsDrawNothingAndTakeNoRoom)
{
    GcToolBar* bar = DockedBar(m_bare.get(), 3);
    // Only the gaps at the ends and the buttons.
    EXPECT_EQ(bar->GetPreferredSize(), GPoint(4 + 72, 30));
    // With no cap and no divider the first button follows the gap at 2 and the others touch it: 2
    // + 24 = 26 and 26 + 24 = 50. The last one ends at 74, and the closing gap makes 76.
    EXPECT_EQ(Positions(*bar), (std::vector<GPoint>{{2, 4}, {26, 4}, {50, 4}}));
    const raster::OwnedSurface shot = Shot();
    // Columns 0, 1, 74 and 75 are the two end gaps, where the gradient must show since there are
    // no caps.
    for (int y : {0, 3, 29})
        for (int x : {0, 1, 74, 75})
            EXPECT_EQ(PixelAt(shot, x, y), Image(kHorzGradientX, y)) << x << "," << y;
    EXPECT_EQ(PixelAt(shot, 26, 4), Image(kButtonX, 0));
}

TEST_F(GcToolBarTest, TurnsVerticalInTheWestRegion)
{
    m_top = std::make_unique<GcContainer>(nullptr, new BorderLayout, 0);
    auto* panel = new GcToolWinPanel(m_top.get());
    auto* bar = new GcToolBar(panel, m_skin.get());
    AddButtons(bar, 3);
    panel->Add(bar);
    // Position 1 keeps the bar horizontal and serves as the starting state; the later change to 0
    // must turn the same bar.
    panel->SetLayoutPosition(1);
    m_top->Add(panel);
    m_top->SetBounds(0, 0, 200, 150);
    m_top->SetParentWindow(m_host.get());
    m_top->Show();
    m_top->InvalidateLayout();
    Pump();
    EXPECT_FALSE(bar->IsVertical());
    EXPECT_EQ(bar->GetPreferredSize(), GPoint(92, 30));

    panel->SetLayoutPosition(0);
    m_top->InvalidateLayout();
    Pump();
    ASSERT_TRUE(bar->IsVertical());
    // Width from the skin; caps 4 + 5, gaps 2 + 2, buttons 66, dividers 2 x 2.
    EXPECT_EQ(bar->GetPreferredSize(), GPoint(30, 83));
    EXPECT_EQ(bar->GetSize(), GPoint(30, 83));
    // The first button follows cap and gap at 4 + 2 = 6, and each step is 22 + 2 = 24. Across, (30
    // - 24) / 2 = 3 centres the buttons.
    EXPECT_EQ(Positions(*bar), (std::vector<GPoint>{{3, 6}, {3, 30}, {3, 54}}));

    const raster::OwnedSurface shot = Shot();
    Save(shot, "toolbar-test-vertical");
    // The shot shows the host, so the bar's screen position is turned into host coordinates; the
    // test need not know where the nested layouts put the bar.
    const GPoint origin = bar->ClientToScreen(GPoint(0, 0)) - GPoint(kHostX, kHostY);
    auto at = [&](int x, int y) { return PixelAt(shot, origin.x + x, origin.y + y); };
    for (int x : {0, 2, 29})
    {
        EXPECT_EQ(at(x, 0), Image(x, kTopEndY));
        EXPECT_EQ(at(x, 4), Image(x, kVertGradientY));
        // The first button covers rows 6 to 27, so its divider takes 28 and 29. The second divider
        // takes 52 and 53, and the check at 53 reads its second row. The bottom cap covers 78 to
        // 82, so row 82 is its fifth and last row.
        EXPECT_EQ(at(x, 28), Image(x, kVertDividerY));
        EXPECT_EQ(at(x, 53), Image(x, kVertDividerY + 1));
        EXPECT_EQ(at(x, 82), Image(x, kBottomEndY + 4));
    }
    EXPECT_EQ(at(3, 30), Image(kButtonX, 0));
}

using testenv::SkinsFolder;

// The main window's upper tool bar with the program's own skins.
TEST_F(GcToolBarTest, RealMainToolBar)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "MainTb.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    std::unique_ptr<GSkin> bar(LoadSkin((folder + "MainTb.skin").c_str()));
    std::unique_ptr<GSkin> icons(LoadSkin((folder + "MainTbIcons.skin").c_str()));
    // The lines below use these pieces without a null check, so a missing one has to end the test
    // here.
    for (const char* name : {"LeftEnd", "RightEnd", "HorzDivider", "HorzGradient"})
        ASSERT_NE(bar->GetSnippet(name), nullptr) << name;
    m_bar = std::make_unique<GcToolBar>(nullptr, bar.get());
    const char* commands[] = {"New", "Open", "Save", "Print", "Undo", "Redo", "ZoomOut", "ZoomIn", "Zoom100"};
    std::vector<GcButton*> buttons;
    int widths = 0;
    for (const char* command : commands)
    {
        GButtonPhases* phases = icons->GetButtonPhases(command);
        ASSERT_NE(phases, nullptr) << command;
        auto* button = new GcButton(m_bar.get());
        button->SetPhases(phases);
        m_bar->Add(button);
        buttons.push_back(button);
        widths += button->GetWidth();
    }
    const int n = static_cast<int>(buttons.size());
    const GPoint preferred = m_bar->GetPreferredSize();
    // The same sum as for the test skin, with sizes read from the real one: both caps, 4 for the
    // two end gaps, the buttons, and one divider fewer than there are buttons. The height is the
    // skin's own value.
    EXPECT_EQ(preferred,
              GPoint(bar->GetSnippet("LeftEnd")->GetWidth() + bar->GetSnippet("RightEnd")->GetWidth() + 4 +
                         widths + bar->GetSnippet("HorzDivider")->GetWidth() * (n - 1),
                     bar->GetIntValue("Height")));
    m_bar->SetParentWindow(m_host.get());
    m_bar->SetBounds(10, 10, preferred.x, preferred.y);
    m_bar->Show();
    m_bar->InvalidateLayout();
    // The look of each state, from the left: hot, pressed, down and disabled.
    buttons[1]->MouseMove(TShiftState(), GPoint(3, 3));
    // The buttons get the mouse calls directly, so two of them can look hot and pressed at the
    // same time, which a single real pointer could not do.
    buttons[2]->MouseMove(TShiftState{ssLeft}, GPoint(3, 3));
    buttons[3]->SetDown(true);
    buttons[4]->SetEnabled(false);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "toolbar-main");
    // Caps and the gradient are the skin's pixels as decoded.
    const GBitmap* left = bar->GetSnippet("LeftEnd");
    const GBitmap* gradient = bar->GetSnippet("HorzGradient");
    for (int y : {0, preferred.y / 2, preferred.y - 1})
    {
        EXPECT_EQ(PixelAt(shot, 10 + 1, 10 + y), skintest::PixelAt(*left, 1, y) & 0xFFFFFF);
        // The column just left of the first button is the gap after the cap, where the gradient
        // shows.
        EXPECT_EQ(PixelAt(shot, 10 + buttons[0]->GetLeft() - 1, 10 + y),
                  skintest::PixelAt(*gradient, 0, y) & 0xFFFFFF);
    }
    // Only the normal, down and disabled looks are compared; the hot and pressed buttons appear
    // just in the saved picture.
    for (int i : {0, 3, 4})
    {
        const GBitmap* image = buttons[i]->GetPhases()->Get(i == 0   ? GButtonPhases::Normal
                                                            : i == 3 ? GButtonPhases::Down
                                                                     : GButtonPhases::Disabled);
        // Button positions are relative to the bar, which sits at (10, 10) in the host. The pixel
        // compared is (14, 14) inside the button.
        const GPoint at = buttons[i]->GetPosition() + GPoint(10, 10);
        EXPECT_EQ(PixelAt(shot, at.x + 14, at.y + 14), skintest::PixelAt(*image, 14, 14) & 0xFFFFFF) << i;
    }
}

} // namespace
