// Parameter changes of a live effect in the program: a change in the effect's panel reaches the
// effect session through the effect service and the main window's parameter panel; changes within
// 350 ms of each other become one undo step, and the two ends of an effect session record a
// pending change first.
#include "EffectCommandsFixture.h"

#include "ActnChangeFxParams.h"
#include "CoreHost.h"
#include "FxAddNoise.h"
#include "Layer.h"
#include "ModalSession.h"
#include "PictureReactions.h"
#include "TEffectParameterDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class EffectParamsStepTest : public effectstest::EffectCommandsFixture
{
  protected:
    // A picture window whose picture runs Add noise on its background; the picture's parameter
    // changes are recorded (and every action still reaches the window).
    FxAddNoise* StartAddNoise()
    {
        MakeEffectsForm();
        m_picture = OpenPicture(GPoint(48, 32));
        if (!m_picture)
            return nullptr;
        m_picture->SetPictureChangedCallback(
            new GFunctor2_void<EffectParamsStepTest, BV::Picture*, PictureAction*>(
                this, &EffectParamsStepTest::Record));
        if (!Core::StartEffectSession(4, kEffectIdAddNoise, -1))
            return nullptr;
        return dynamic_cast<FxAddNoise*>(m_picture->GetCurrentLayer()->GetEffect());
    }
    void Record(BV::Picture* picture, PictureAction* action)
    {
        // A change recorded once the session is gone would be lost with it.
        if (dynamic_cast<ActnChangeFxParams*>(action))
            m_recorded.push_back(TopEffectSession(picture) ? "change" : "change after the session");
        m_form->Reactions().OnPictureAction(picture, action);
    }
    // The parameter changes on the effect session's undo list.
    int ParameterSteps() const
    {
        int count = 0;
        for (const PictureAction* action : m_picture->GetTopModalSession()->GetUndoList())
            count += dynamic_cast<const ActnChangeFxParams*>(action) != nullptr;
        return count;
    }
    bool StepPending() const
    {
        const EffectModalSession* session = TopEffectSession(m_picture);
        return session && session->IsParamsStepPending();
    }
    // Lets the time pass on the display's clock in small steps, running the message loop.
    void Wait(int ms)
    {
        for (int passed = 0; passed < ms; passed += 10)
        {
            m_clock.Advance(10);
            Pump();
        }
    }
    // What the effect's panel does when the user moves a control: the member, then the report,
    // which the effect service hands to the main window's parameter panel.
    static void Change(FxAddNoise* noise, int amount)
    {
        noise->Amount = amount;
        noise->NotifyParamsChanged();
    }

    BV::Picture* m_picture = nullptr;
    std::vector<std::string> m_recorded;
};

TEST_F(EffectParamsStepTest, TwoChangesAHundredMillisecondsApartMakeOneUndoStep)
{
    FxAddNoise* noise = StartAddNoise();
    ASSERT_NE(noise, nullptr);
    BV::Layer* layer = m_picture->GetCurrentLayer();
    ASSERT_EQ(m_form->EffectParamsPanel->GetLayer(), layer) << "the panel follows the session's layer";
    ASSERT_EQ(noise->Amount, 50);
    EXPECT_FALSE(StepPending());

    Change(noise, 30);
    EXPECT_TRUE(StepPending()) << "the change did not reach the session";
    Wait(100);
    Change(noise, 20);
    // The second change started the 350 ms again: counted from the first they ran out.
    Wait(300);
    EXPECT_EQ(ParameterSteps(), 0);
    EXPECT_TRUE(StepPending());
    Wait(100);
    EXPECT_EQ(ParameterSteps(), 1);
    Wait(1000);
    EXPECT_EQ(ParameterSteps(), 1);
    EXPECT_FALSE(StepPending());
    EXPECT_EQ(m_recorded, std::vector<std::string>{"change"});
    GParamSet now;
    noise->SaveParamsToSet(now);
    EXPECT_TRUE(layer->GetStoredEffectParams() == now) << "the layer took the last change";

    // The step leads back to the parameters from before both changes.
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(noise->Amount, 50);
    EXPECT_EQ(ParameterSteps(), 0);

    // A report that finds nothing changed records nothing.
    noise->NotifyParamsChanged();
    Wait(400);
    EXPECT_EQ(ParameterSteps(), 0);
    EXPECT_FALSE(StepPending());
}

TEST_F(EffectParamsStepTest, AChangeJustBeforeApplyIsRecordedBeforeTheSessionEnds)
{
    FxAddNoise* noise = StartAddNoise();
    ASSERT_NE(noise, nullptr);
    Change(noise, 10);
    Wait(200);
    ASSERT_EQ(ParameterSteps(), 0);
    ASSERT_TRUE(StepPending());
    m_form->Effects().FinishEffectApply();
    EXPECT_EQ(m_recorded, std::vector<std::string>{"change"});
    EXPECT_EQ(TopEffectSession(m_picture), nullptr);
    EXPECT_TRUE(m_picture->CanUndo()) << "the session was applied";
    // Nothing left to tick once the session is gone.
    Wait(400);
    EXPECT_EQ(m_recorded, std::vector<std::string>{"change"});
}

TEST_F(EffectParamsStepTest, ClosingTheEffectRecordsAPendingChangeFirst)
{
    FxAddNoise* noise = StartAddNoise();
    ASSERT_NE(noise, nullptr);
    // The question whether to apply the changed effect: drop it.
    const auto previous = g_coreHost.askApplyEffect;
    int asked = 0;
    g_coreHost.askApplyEffect = [&](const GString&, bool, bool)
    {
        ++asked;
        return int(CoreHost::DoNotApplyEffect);
    };
    Change(noise, 70);
    m_form->Effects().FinishEffectClose();
    g_coreHost.askApplyEffect = previous;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(m_recorded, std::vector<std::string>{"change"});
    EXPECT_EQ(TopEffectSession(m_picture), nullptr);
    Wait(400);
    EXPECT_EQ(m_recorded, std::vector<std::string>{"change"});
}

TEST_F(EffectParamsStepTest, WithoutAnEffectSessionAChangeMakesNoStep)
{
    MakeEffectsForm();
    // No picture at all: the window has nothing to preview.
    m_form->Effects().EffectParamsChanged();
    Wait(400);

    // A picture whose layer carries no effect.
    BV::Picture* picture = OpenPicture(GPoint(8, 8));
    ASSERT_NE(picture, nullptr);
    m_form->Effects().EffectParamsChanged();
    Wait(400);
    EXPECT_FALSE(picture->CanUndo());
}

} // namespace
