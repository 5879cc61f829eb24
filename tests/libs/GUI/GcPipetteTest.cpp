// The colour swatch shows a new colour at once.
#include "GcPipette.h"
#include "GuiTestSupport.h"
#include "TWinControl.h"
#include "windows.h"

namespace
{

class GcPipetteTest : public guitest::GuiFixture
{
};

TEST_F(GcPipetteTest, ANewColourShowsAtOnce)
{
    GcPipette swatch(nullptr);
    swatch.SetParentWindow(m_host.get());
    swatch.SetBounds(20, 30, 24, 16);
    swatch.Show();
    Pump();
    EXPECT_EQ(PixelAt(Shot(), 30, 36), 0x000000u);
    swatch.SetColor(ColorVCL(40, 160, 90, 255));
    // Painted by the call itself: no paint request is left waiting.
    EXPECT_FALSE(GetUpdateRect(swatch.GetPeer()->GetHandle(), nullptr, FALSE));
    const raster::OwnedSurface now = win32::ReadWindowPixels(m_host->GetHandle());
    EXPECT_EQ(PixelAt(now, 20 + 23, 30 + 15), 0x28A05Au);
    EXPECT_EQ(PixelAt(now, 20 + 24, 30 + 15), PixelAt(now, 300, 200));
    EXPECT_EQ(swatch.GetColor().GetBGR(), 0x5AA028u);
    Save(now, "pipette");
}

} // namespace
