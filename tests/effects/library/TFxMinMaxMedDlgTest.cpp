// The median family's panel: it follows the effect through the four value operations, writes what
// the bars and edits are set to, and offers spot removal its own captions and ranges.
#include "TFxMinMaxMedDlg.h"
#include "FxMedian.h"
#include "FxRemoveSpots.h"

#include "GFunctor.h"
#include "Headless.h"
#include "PanelTesting.h"
#include "PixelMemory.h"
#include "SkinColors.h"
#include "TIntEdit.h"
#include "TLabel.h"
#include "TTrackBar.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// The tests here have no fixture, so this gives the listener an object to call and a place to keep
// its count.
struct Counter
{
    void Told(Effect*) { ++calls; }
    int calls = 0;
};

// Has to be the first call in each test, before an effect or a panel is created.
void Prepare()
{
    paneltest::UseLightHeadlessDisplay();
    testenv::UsePixelMemory();
}

TEST(TFxMinMaxMedDlg, FollowsTheEffectAndWritesItsValues)
{
    Prepare();
    FxMedian effect;
    effect.InitParams(false);
    Counter counter;
    effect.SetListener(std::make_unique<GFunctor1_void<Counter, Effect*>>(&counter, &Counter::Told));
    auto* panel = dynamic_cast<TFxMinMaxMedDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Median blur");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Horizontal radius");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Vertical radius");
    // Both radii start at 0 and end at 63 here; spot removal gives the same two bars a lower bound
    // of 1.
    for (TTrackBar* bar : {panel->HorzBar, panel->VertBar})
    {
        EXPECT_EQ(bar->GetMin(), 0);
        EXPECT_EQ(bar->GetMax(), 63);
    }

    // Two different values, so that a panel which swapped the axes would be caught. They are set
    // on the effect directly, and carrying them to the controls must not count as a user's change.
    effect.RadiusX = 7;
    effect.RadiusY = 12;
    effect.UpdatePanel();
    EXPECT_EQ(panel->HorzBar->GetPosition(), 7);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 7);
    EXPECT_EQ(panel->VertBar->GetPosition(), 12);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 12);
    EXPECT_EQ(counter.calls, 0);

    // Each move may change its own radius only, so the other one is checked every time.
    panel->HorzBar->SetPosition(30);
    EXPECT_EQ(effect.RadiusX, 30);
    EXPECT_EQ(panel->HorzEdit->GetPosition(), 30);
    EXPECT_EQ(effect.RadiusY, 12);
    panel->VertBar->SetPosition(1);
    EXPECT_EQ(effect.RadiusY, 1);
    EXPECT_EQ(panel->VertEdit->GetPosition(), 1);
    EXPECT_EQ(effect.RadiusX, 30);
    // One signal for each of the two moves, although the edit beside the bar changes along with
    // it.
    EXPECT_EQ(counter.calls, 2);

    paneltest::ShowAndShoot(panel, "median-panel.png");
}

TEST(TFxMinMaxMedDlg, SpotRemovalOffersRadiusAndThresholdFromOne)
{
    Prepare();
    FxRemoveSpots effect;
    effect.InitParams(false);
    // The same panel class serves another effect, which supplies its own captions: the horizontal
    // bar becomes the radius and the vertical one the threshold.
    auto* panel = dynamic_cast<TFxMinMaxMedDlg*>(effect.GetPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(std::string(panel->GetCaption().c_str()), "Remove spots");
    EXPECT_EQ(std::string(panel->Label2->GetCaption().c_str()), "Radius");
    EXPECT_EQ(std::string(panel->Label1->GetCaption().c_str()), "Threshold");
    EXPECT_EQ(panel->HorzBar->GetMin(), 1);
    EXPECT_EQ(panel->VertBar->GetMin(), 1);
    EXPECT_EQ(panel->VertBar->GetMax(), 63);
    effect.UpdatePanel();
    // The effect's starting values, 5 and 10, which the moves below replace one at a time.
    EXPECT_EQ(panel->HorzBar->GetPosition(), 5);
    EXPECT_EQ(panel->VertBar->GetPosition(), 10);

    // The vertical bar must write the threshold and leave the radius at 5; the horizontal bar then
    // sets the radius to 3 and leaves the threshold at 40.
    panel->VertBar->SetPosition(40);
    EXPECT_EQ(effect.Threshold, 40);
    EXPECT_EQ(effect.Radius, 5);
    panel->HorzBar->SetPosition(3);
    EXPECT_EQ(effect.Radius, 3);
    EXPECT_EQ(effect.Threshold, 40);

    paneltest::ShowAndShoot(panel, "remove-spots-panel.png");
}

} // namespace
