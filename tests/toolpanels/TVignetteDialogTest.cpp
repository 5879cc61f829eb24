// The one-value pixel dialog on the headless display: its designed size, its value kept within a
// range that the caller may raise.
#include "TVignetteDialog.h"

#include "GcButton.h"
#include "GcNumEdit.h"
#include "GuiTestSupport.h"
#include "RStr.h"
#include "TGroupBox.h"

namespace
{

class VignetteDialogTest : public guitest::GuiFixture
{
};

TEST_F(VignetteDialogTest, LooksAsDesignedAndKeepsItsValueWithinTheRange)
{
    TVignetteDialog dialog(m_host.get());
    EXPECT_EQ(dialog.GetCaption(), LoadRStrGString(50157));
    EXPECT_EQ(dialog.GetPixels(), 0);
    dialog.SetMaxPixels(99);
    dialog.SetPixels(10);
    dialog.GroupBox->SetCaption(LoadRStrGString(49264).GetData());
    dialog.SetCaption(LoadRStrGString(49722));
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.GetClientWidth(), 166);
    EXPECT_EQ(dialog.GetClientHeight(), 112);
    EXPECT_EQ(dialog.GetPixels(), 10);
    // Within its range: 100 before the maximum is raised gives 63, after it 99.
    TVignetteDialog fresh(m_host.get());
    fresh.SetPixels(100);
    EXPECT_EQ(fresh.GetPixels(), 63);
    fresh.SetMaxPixels(99);
    fresh.SetPixels(100);
    EXPECT_EQ(fresh.GetPixels(), 99);
    fresh.SetPixels(-4);
    EXPECT_EQ(fresh.GetPixels(), 0);
    UpdateWindow(dialog.GetHandle());
    Pump();
    Save(win32::ReadWindowPixels(dialog.GetHandle()), "vignette-dialog");
    dialog.Hide();
}

} // namespace
