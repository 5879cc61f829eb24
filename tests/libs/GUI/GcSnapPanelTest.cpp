// The collapsible section: its size while closed and open, the header click that toggles it, and
// the header's icon from the program's tutor skin in each mouse state.
#include "GcSnapPanel.h"
#include "FlowLayout.h"
#include "GBitmap.h"
#include "GSkin.h"
#include "GcSnapPanelHeader.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "SkinFixtures.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{

using testenv::SkinsFolder;

constexpr int kContentHeight = 100;

class GcSnapPanelTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // A column holding the panel, docked in the host, so that the panel is laid out again.
        m_top = std::make_unique<GcContainer>(nullptr, new FlowLayout(1, 0, 0, 0, 0), 0);
        m_top->SetBackgroundColor(GColor(255, 255, 255, 255));
        m_content = new GcContainer(m_top.get(), nullptr, 0);
        m_content->SetCaption("Sharpen");
        m_content->SetPreferredSize(GPoint(GcSnapPanelHeader::kWidth, kContentHeight));
        m_content->SetBackgroundColor(GColor(90, 160, 90, 255));
        m_panel = new GcSnapPanel(m_top.get(), m_content);
        m_top->Add(m_panel);
        m_top->SetParentWindow(m_host.get());
        m_top->SetBounds(0, 0, GcSnapPanelHeader::kWidth, kHostH);
        m_top->Show();
        m_top->InvalidateLayout();
        Pump();
    }
    void TearDown() override
    {
        m_top.reset();
        SkinSrv::SetInstance(nullptr);
        m_skins.reset();
        m_loader.reset();
        GuiFixture::TearDown();
    }

    // The program's skins, as the Core holds them; false when they are not built.
    bool UseRealSkins()
    {
        const std::string folder = SkinsFolder();
        if (folder.empty() || !std::filesystem::exists(folder + "Tutor.skin"))
            return false;
        m_loader = std::make_unique<JpegSkinLoader>();
        m_skins = std::make_unique<SkinSrv>(GFileName(folder.c_str()));
        SkinSrv::SetInstance(m_skins.get());
        return true;
    }

    // Header points in the host's client coordinates (the panel sits at 0, 0).
    void ClickHeader()
    {
        Press(100, 10);
        Release(100, 10);
        Pump();
    }

    std::unique_ptr<JpegSkinLoader> m_loader;
    std::unique_ptr<SkinSrv> m_skins;
    std::unique_ptr<GcContainer> m_top;
    GcContainer* m_content = nullptr;
    GcSnapPanel* m_panel = nullptr;
};

TEST_F(GcSnapPanelTest, StartsCollapsedWithOnlyTheHeaderCounting)
{
    EXPECT_TRUE(m_panel->IsCollapsed());
    EXPECT_FALSE(m_content->IsVisible());
    EXPECT_EQ(m_panel->GetCaption(), GString("Sharpen"));
    EXPECT_EQ(m_panel->GetPreferredSize(), GPoint(GcSnapPanelHeader::kWidth, GcSnapPanelHeader::kHeight));
    EXPECT_EQ(m_panel->GetHeight(), GcSnapPanelHeader::kHeight);

    m_panel->Expand();
    EXPECT_FALSE(m_panel->IsCollapsed());
    EXPECT_TRUE(m_content->IsVisible());
    // The content's own layout request re-lays out the column above it.
    EXPECT_EQ(m_panel->GetPreferredSize(), GPoint(GcSnapPanelHeader::kWidth, 27 + kContentHeight));
    EXPECT_EQ(m_panel->GetHeight(), 27 + kContentHeight);
    EXPECT_EQ(m_content->GetBoundsRect(), GRect(0, 27, GcSnapPanelHeader::kWidth, 27 + kContentHeight));

    m_panel->Collapse();
    m_panel->Collapse();
    EXPECT_TRUE(m_panel->IsCollapsed());
    EXPECT_FALSE(m_content->IsVisible());
    EXPECT_EQ(m_panel->GetHeight(), GcSnapPanelHeader::kHeight);
}

TEST_F(GcSnapPanelTest, HeaderClickTogglesAndAReleaseOutsideDoesNothing)
{
    ClickHeader();
    EXPECT_FALSE(m_panel->IsCollapsed());
    EXPECT_TRUE(m_content->IsVisible());
    ClickHeader();
    EXPECT_TRUE(m_panel->IsCollapsed());

    // Pressed on the header, released below it.
    Press(100, 10);
    Move(100, 200);
    Release(100, 200);
    Pump();
    EXPECT_TRUE(m_panel->IsCollapsed());
    m_panel->Expand();
    Press(100, 10);
    Move(300, 10);
    Release(300, 10);
    Pump();
    EXPECT_FALSE(m_panel->IsCollapsed());

    // A click on the content is not a header click.
    Press(100, 60);
    Release(100, 60);
    Pump();
    EXPECT_FALSE(m_panel->IsCollapsed());
}

TEST_F(GcSnapPanelTest, HeaderShowsTheTutorSkinIconOfEachState)
{
    if (!UseRealSkins())
        GTEST_SKIP() << "the generated skin set is not built";
    GSkin* tutor = m_skins->GetTutorSkin();
    const GBitmap* open = tutor->GetSnippet("SnapOpen");
    const GBitmap* closed = tutor->GetSnippet("SnapClosed");
    const GBitmap* over = tutor->GetSnippet("SnapMouseOver");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_NE(over, nullptr);
    GcSnapPanelHeader* header = m_panel->GetHeader();
    header->Invalidate(); // first drawn before the skins were there

    // Which snippet the header shows, told by its pixels at (2, 2).
    auto shows = [&](const GBitmap* icon, const std::string& shotName)
    {
        const raster::OwnedSurface shot = Shot();
        if (!shotName.empty())
            Save(shot, shotName);
        int wrong = 0;
        for (int y = 0; y < icon->GetHeight(); ++y)
            for (int x = 0; x < icon->GetWidth(); ++x)
                wrong += PixelAt(shot, 2 + x, 2 + y) != (skintest::PixelAt(*icon, x, y) & 0xFFFFFF);
        return wrong == 0;
    };
    // The three looks differ, so the pixels tell them apart.
    ASSERT_FALSE(shows(open, "") && shows(closed, ""));

    Move(200, 200);
    Pump();
    EXPECT_STREQ(header->GetIconName(), "SnapClosed");
    EXPECT_TRUE(shows(closed, "snappanel-closed"));
    EXPECT_FALSE(shows(over, ""));

    Move(150, 12);
    Pump();
    EXPECT_STREQ(header->GetIconName(), "SnapMouseOver");
    EXPECT_TRUE(shows(over, "snappanel-hover"));

    Press(150, 12);
    Pump();
    EXPECT_STREQ(header->GetIconName(), "SnapOpen");
    EXPECT_TRUE(shows(open, "snappanel-pressed"));
    EXPECT_TRUE(m_panel->IsCollapsed());

    Release(150, 12);
    Pump();
    EXPECT_FALSE(m_panel->IsCollapsed());
    Move(200, 200);
    Pump();
    EXPECT_STREQ(header->GetIconName(), "SnapOpen");
    EXPECT_TRUE(shows(open, "snappanel-open"));

    // The bar's colour and a title written in dark grey right of the icon.
    const raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 270, 24), 0xEDF2F9u);
    int ink = 0;
    for (int y = 6; y < 22; ++y)
        for (int x = 30; x < 120; ++x)
            ink += PixelAt(shot, x, y) != 0xEDF2F9u;
    EXPECT_GT(ink, 20);

    m_panel->Collapse();
    Move(150, 12);
    Pump();
    EXPECT_STREQ(header->GetIconName(), "SnapMouseOver");
    Move(200, 200);
    Pump();
    EXPECT_STREQ(header->GetIconName(), "SnapClosed");
}

TEST_F(GcSnapPanelTest, HeaderWithoutSkinsDrawsTheBarAlone)
{
    ASSERT_EQ(SkinSrv::GetInstance(), nullptr);
    const raster::OwnedSurface shot = Shot();
    EXPECT_EQ(PixelAt(shot, 4, 4), 0xEDF2F9u);
}

} // namespace
