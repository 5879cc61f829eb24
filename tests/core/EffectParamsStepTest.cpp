// The effect session's side of a parameter change: changes within 350 ms of each other become one
// undo step, made on the session's own timer; the step and its undo and redo tell the layer's
// parameters listener once each (the one notification panels refresh on) and the effect is never
// given back the parameters it already has; a selection or paint-mask change renders the effect
// again where it changed.
#include "ActnChangeFxParams.h"
#include "Core.h"
#include "CoreHost.h"
#include "EffectFactory.h"
#include "EffectModalSession.h"
#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "PixelMemory.h"
#include "Selection.h"
#include "SessionSrv.h"
#include "SessionTestSupport.h"
#include "UndoTestSupport.h"
#include "clock.h"
#include "message.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr EffectId kLevelId = 210;

// Adds its level to the blue channel of every pixel the mask lets through; counts the panel
// refreshes and the parameter sets it is given.
class LevelEffect : public Effect
{
  public:
    int level = 0;
    int panelRefreshes = 0;
    int loads = 0;

    void SaveParamsToSet(GParamSet& params) override { params.SetInt("Level", level); }
    void LoadParamsFromSet(const GParamSet& params) override
    {
        ++loads;
        params.GetInt("Level", level);
    }
    EffectId GetId() override { return kLevelId; }
    GString GetDisplayName() override { return GString("Level"); }
    bool HasParams() override { return true; }
    int Apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
              const PixChannel* mask) override
    {
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x)
            {
                const uint32_t s = *source.GetPixelPtr(x, y);
                const bool through =
                    !mask || mask->GetBits()[size_t(y) * size_t(mask->GetWidth()) + size_t(x)] != 0;
                *destination.GetPixelPtr(x, y) =
                    through ? (s & 0xFFFFFF00u) | ((s + uint32_t(level)) & 0xFF) : s;
            }
        return kEffectDone;
    }
    void UpdatePanel() override { ++panelRefreshes; }
    bool IsNeutral() override { return level == 0; }
    void ProgressEnd() override {}
};

class LevelEffects : public EffectFactory
{
  public:
    Effect* CreateEffect(EffectId id, bool, int) override
    {
        return id == kLevelId ? new LevelEffect : nullptr;
    }
};

// Counts the calls of the layer's parameters listener.
class ParamsListener : public GFunctorBase1_void<BV::Layer*>
{
  public:
    explicit ParamsListener(int& count) : m_count(count) {}
    void Invoke(BV::Layer*) override { ++m_count; }
    bool IsEqual(const GFunctorBase1_void<BV::Layer*>&) const override { return false; }

  private:
    int& m_count;
};

class EffectParamsStepTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        testenv::UsePixelMemory();
        Core::SetSessionSrv(&m_sessions);
        Core::SetEffectSrv(&m_effects);
        m_picture = std::make_unique<BV::Picture>(GPoint(24, 16));
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        sessiontest::PaintPattern(m_picture->GetLayer(0), 3);
        m_layer = m_picture->GetLayer(0);
        ASSERT_TRUE(m_picture->PushModalSession(
            new EffectModalSession(m_picture.get(), m_layer, false, kLevelId, -1)));
        m_session = dynamic_cast<EffectModalSession*>(m_picture->GetTopModalSession());
        ASSERT_NE(m_session, nullptr);
        m_effect = dynamic_cast<LevelEffect*>(m_layer->GetEffect());
        ASSERT_NE(m_effect, nullptr);
        m_layer->SetFxParamsListener(new ParamsListener(m_told));
    }
    void TearDown() override
    {
        m_picture.reset();
        Core::SetEffectSrv(nullptr);
        Core::SetSessionSrv(nullptr);
    }

    // Lets the time pass on the platform's clock in steps of 10 ms, handling the messages.
    void Wait(int ms)
    {
        for (int passed = 0; passed < ms; passed += 10)
        {
            m_clock.Advance(10);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
        }
    }
    // What the effect's panel does: the member, then word to the session.
    void Change(int level)
    {
        m_effect->level = level;
        m_session->ParamsChanged();
    }
    int Steps() const
    {
        int count = 0;
        for (const PictureAction* action : m_session->GetUndoList())
            count += dynamic_cast<const ActnChangeFxParams*>(action) != nullptr;
        return count;
    }
    // The blue channel of a layer pixel over the one before the effect.
    int Added(int x, int y) const
    {
        const uint32_t before = *m_layer->GetPixels(true)->GetPixelPtr(x, y);
        const uint32_t after = *m_layer->GetPixels()->GetPixelPtr(x, y);
        return int((after - before) & 0xFF);
    }

    win32::ManualClock m_clock;
    BV::SessionSrv m_sessions;
    LevelEffects m_effects;
    std::unique_ptr<BV::Picture> m_picture;
    BV::Layer* m_layer = nullptr;
    EffectModalSession* m_session = nullptr;
    LevelEffect* m_effect = nullptr;
    int m_told = 0;
};

TEST_F(EffectParamsStepTest, SeveralChangesMakeOneStepThreeHundredFiftyMillisecondsAfterTheLast)
{
    ASSERT_EQ(EffectModalSession::kParamsStepDelay, 350);
    const int loadsBefore = m_effect->loads;
    Change(5);
    Wait(100);
    Change(9);
    Wait(200);
    Change(12);
    // 349 ms after the last change: nothing yet, though 649 ms passed since the first.
    Wait(340);
    EXPECT_TRUE(m_session->IsParamsStepPending());
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(m_told, 0);
    EXPECT_EQ(Added(3, 3), 0) << "the layer was rendered before the step";
    Wait(10);
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(m_session->IsParamsStepPending());
    EXPECT_EQ(Added(3, 3), 12) << "the step renders the last parameters";
    EXPECT_EQ(m_told, 1) << "the step tells the listener once";
    EXPECT_EQ(m_effect->loads, loadsBefore) << "the effect was given back the parameters it had";
    EXPECT_EQ(m_effect->panelRefreshes, 0) << "the layer refreshes no panel of its own";
    GParamSet stored;
    m_effect->SaveParamsToSet(stored);
    EXPECT_TRUE(m_layer->GetStoredEffectParams() == stored);

    // No second step, however long the wait.
    Wait(2000);
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(m_told, 1);
}

TEST_F(EffectParamsStepTest, UndoAndRedoOfTheStepTellTheListenerOnceEach)
{
    Change(7);
    Wait(350);
    ASSERT_EQ(Steps(), 1);
    ASSERT_EQ(m_told, 1);

    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(m_effect->level, 0);
    EXPECT_EQ(Added(5, 5), 0);
    EXPECT_EQ(m_told, 2);
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(m_effect->level, 7);
    EXPECT_EQ(Added(5, 5), 7);
    EXPECT_EQ(m_told, 3);
    EXPECT_EQ(m_effect->panelRefreshes, 0);
}

TEST_F(EffectParamsStepTest, AChangeTakenBackBeforeItsStepMakesNone)
{
    Change(4);
    Wait(100);
    Change(0);
    Wait(400);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(m_told, 0);
    EXPECT_FALSE(m_session->IsParamsStepPending());
}

TEST_F(EffectParamsStepTest, FlushMakesTheWaitingStepAtOnceAndOnlyThen)
{
    m_session->FlushParamsStep();
    EXPECT_EQ(Steps(), 0) << "nothing waited";
    Change(3);
    m_session->FlushParamsStep();
    EXPECT_EQ(Steps(), 1);
    EXPECT_FALSE(m_session->IsParamsStepPending());
    Wait(400);
    EXPECT_EQ(Steps(), 1) << "the timer was stopped by the flush";
}

TEST_F(EffectParamsStepTest, WhileAStrokeLiesOnTopTheStepWaitsForIt)
{
    Change(6);
    auto* stroke = new undotest::TestSession(m_picture.get(), BV::Session::TypePaintModal);
    ASSERT_TRUE(m_picture->PushModalSession(stroke));
    Wait(400);
    m_session->FlushParamsStep();
    EXPECT_TRUE(stroke->GetUndoList().empty()) << "the step went to the stroke's list";
    EXPECT_TRUE(m_session->IsParamsStepPending());
    ASSERT_TRUE(m_picture->PopModalSession(BV::Picture::PopCancel));
    Wait(350);
    EXPECT_EQ(Steps(), 1);
}

// The session ends through Core: apply and ask make the waiting step first, drop does not.
struct EndCase
{
    const char* name;
    unsigned char mode;
    bool recorded;
};

// Counts the parameter steps the picture reports.
class StepCounter : public BV::PictureChangedCallback
{
  public:
    explicit StepCounter(int& count) : m_count(count) {}
    void Invoke(BV::Picture*, PictureAction* action) override
    {
        m_count += dynamic_cast<ActnChangeFxParams*>(action) != nullptr;
    }

  private:
    int& m_count;
};

class EffectSessionEndTest : public EffectParamsStepTest, public ::testing::WithParamInterface<EndCase>
{
  protected:
    void SetUp() override
    {
        EffectParamsStepTest::SetUp();
        m_previousActive = g_coreHost.activePicture;
        g_coreHost.activePicture = [this] { return m_picture.get(); };
    }
    void TearDown() override
    {
        g_coreHost.activePicture = m_previousActive;
        EffectParamsStepTest::TearDown();
    }

    decltype(CoreHost::activePicture) m_previousActive;
};

TEST_P(EffectSessionEndTest, AWaitingChangeIsRecordedUnlessTheEffectIsDropped)
{
    int recorded = 0;
    m_picture->SetPictureChangedCallback(new StepCounter(recorded));
    Change(8);
    ASSERT_TRUE(Core::EndEffectSession(GetParam().mode, false));
    EXPECT_EQ(recorded, GetParam().recorded ? 1 : 0);
    Wait(400);
    EXPECT_EQ(recorded, GetParam().recorded ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, EffectSessionEndTest,
                         ::testing::Values(EndCase{"Apply", Core::EndApply, true},
                                           EndCase{"Drop", Core::EndDrop, false}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// An action of the tests that only reports: the target and rectangle given, and whether it
// changes a paint mask.
class ReportAction : public PictureAction
{
  public:
    ReportAction(BV::Picture* picture, OperationTarget target, const ClipRect& rect, bool paintMask)
        : PictureAction(picture), m_paintMask(paintMask)
    {
        m_targets[target] = rect;
    }
    GString GetName() const override { return GString("Report"); }
    bool Prepare() override { return true; }
    bool Toggle() override
    {
        m_done = !m_done;
        return true;
    }
    bool Apply(bool) override { return true; }
    OperationTargetRects GetTargetRects() const override { return m_targets; }
    LayersChanges GetLayersChanges() const override { return LayersChanges(); }
    bool ChangesPictureSize() const override { return false; }
    bool ChangesPaintMask() const override { return m_paintMask; }

  private:
    OperationTargetRects m_targets;
    bool m_paintMask;
};

struct RenderAgainCase
{
    const char* name;
    bool paintMode;
    OperationTarget target;
    bool paintMask;
    bool rendered;
};

class RenderAgainTest : public EffectParamsStepTest, public ::testing::WithParamInterface<RenderAgainCase>
{
};

TEST_P(RenderAgainTest, TheEffectFollowsTheChangedAreaOfWhatLimitsIt)
{
    const RenderAgainCase& c = GetParam();
    m_effect->level = 20;
    // In paint mode the effect shows where it was painted on: everywhere here.
    if (c.paintMode)
    {
        ASSERT_TRUE(m_layer->GetPaintMask()->SelectAll());
    }
    m_layer->SetFxPaintMode(c.paintMode ? 1 : 0);
    m_layer->ApplyEffectToRect(GRect::FromSize(m_layer->GetSize()));
    // The pixels under the effect change behind its back, inside and outside the area to come.
    for (const GPoint& p : {GPoint(2, 2), GPoint(15, 12)})
        *m_layer->GetPixels(true)->GetPixelPtr(p.x, p.y) = 0xFF101010u;
    const uint32_t inside = *m_layer->GetPixels()->GetPixelPtr(2, 2);
    const uint32_t outside = *m_layer->GetPixels()->GetPixelPtr(15, 12);
    m_picture->ClearChangedArea();

    ASSERT_TRUE(
        m_picture->Execute(new ReportAction(m_picture.get(), c.target, ClipRect(0, 0, 10, 10), c.paintMask)));
    EXPECT_EQ(*m_layer->GetPixels()->GetPixelPtr(2, 2), c.rendered ? 0xFF101010u + 20 : inside);
    EXPECT_EQ(*m_layer->GetPixels()->GetPixelPtr(15, 12), outside);
    EXPECT_TRUE(m_picture->GetChangedArea().Contains(GPoint(5, 5))) << "the windows are not told";
}

// The whole layer shows the effect (no selection limits it outside paint mode; in paint mode it is
// painted on everywhere): a render in the changed area gives the new pixel with the level added.
INSTANTIATE_TEST_SUITE_P(
    Rules, RenderAgainTest,
    ::testing::Values(RenderAgainCase{"SelectionOutsidePaintMode", false, otSelection, false, true},
                      RenderAgainCase{"SelectionInPaintMode", true, otSelection, false, false},
                      RenderAgainCase{"PaintMaskInPaintMode", true, otLayer, true, true},
                      RenderAgainCase{"PaintMaskOutsidePaintMode", false, otLayer, true, false},
                      RenderAgainCase{"LayerWithoutMask", true, otLayer, false, false}),
    [](const ::testing::TestParamInfo<RenderAgainCase>& info) { return info.param.name; });

} // namespace
