// The modal sessions on a picture: the live effect, the paint stroke, the crop and text tools and
// the task-assistant page, with the result actions they leave and the undo history around them.
#include "ActnEffectModalSessionResult.h"
#include "ActnPaintModalSessionResult.h"
#include "Brush.h"
#include "CommandStates.h"
#include "CoreHost.h"
#include "CropModalSession.h"
#include "CropToolMode.h"
#include "DefaultModalSession.h"
#include "EffectModalSession.h"
#include "GTmpFileStream.h"
#include "MainFormSettings.h"
#include "PaintModalSession.h"
#include "SessionServices.h"
#include "TNotFixedDialog.h"
#include "TextToolModalSession.h"
#include "TextToolMode.h"
#include "ToolBarCommands.h"
#include "ToolView.h"
#include "TutorMenuSession.h"
#include "TutorPageModalSession.h"
#include "TutorPages.h"

#include <gtest/gtest.h>

using namespace sessiontest;
using BV::Picture;

namespace
{

// Compared whole with the text of the message box in the two tests that make a commit run out of
// file space, so a change in the program's wording breaks both.
const char kNotKept[] = "Insufficient memory for selected operation.";

// Stands in for the user at the apply-effect question: keeps the question the program's dialog
// would ask and its title, and answers (one of the CoreHost answers) without showing it.
class ApplyQuestionCatcher
{
  public:
    // The previous hook is saved in the initializer, before the body replaces it, so the
    // destructor can put it back. Nested or successive catchers therefore unwind in order.
    explicit ApplyQuestionCatcher(int answer) : m_previous(g_coreHost.askApplyEffect)
    {
        // The hook captures this, so the catcher has to stay where it was built for as long as the
        // hook is installed. A copy would have its questions recorded in the original.
        g_coreHost.askApplyEffect =
            [this, answer](const GString& effectName, bool painted, bool offerKeepPaintLayer)
        {
            // The dialog is built without a parent and only read, so the recorded strings are the
            // ones the real dialog composes from the effect name and the two flags.
            TNotFixedDialog dialog(nullptr, effectName, painted, offerKeepPaintLayer);
            texts.push_back(dialog.GetText().GetData());
            captions.push_back(dialog.GetCaption().GetData());
            return answer;
        };
    }
    ~ApplyQuestionCatcher() { g_coreHost.askApplyEffect = m_previous; }

    // Filled in step with captions: index i in both belongs to the same question. An empty vector
    // means that nothing was asked.
    std::vector<std::string> texts;
    std::vector<std::string> captions;

  private:
    decltype(CoreHost::askApplyEffect) m_previous;
};

// Each test gets a fresh fixture and so a fresh picture of 24 x 16 with one patterned background
// layer. The expected rectangles, crop results and byte counts below are worked out from that
// size.
class ModalSessionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_picture = m_services.OpenPicture(GPoint(24, 16));
        PaintPattern(m_picture->GetLayer(0), 7);
    }

    // Pushes an invert effect without a preset. The cast gives null when the top session is of
    // another type, so callers check the result before they use it. The tests never delete a
    // session they have pushed.
    EffectModalSession* StartEffect(BV::Layer* layer, bool paint)
    {
        EXPECT_TRUE(
            m_picture->PushModalSession(new EffectModalSession(m_picture, layer, paint, kInvertId, -1)));
        return dynamic_cast<EffectModalSession*>(m_picture->GetTopModalSession());
    }

    // The pixels of the layer with the colours inverted inside the rectangle (picture coordinates).
    static std::vector<uint32_t> Inverted(const BV::Layer* layer, const std::vector<uint32_t>& pixels,
                                          const GRect& rect)
    {
        std::vector<uint32_t> result = pixels;
        // The loops run in layer coordinates and the position shifts them into the picture. For an
        // object at (3, 2) of 8 x 6, its pixel (7, 5) is picture pixel (10, 7), the last one
        // inside (3, 2, 11, 8).
        const GPoint size = layer->GetSize(), at = layer->GetPosition();
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                if (x + at.x >= rect.left && x + at.x < rect.right && y + at.y >= rect.top &&
                    y + at.y < rect.bottom)
                    result[size_t(y) * size.x + x] ^= 0x00FFFFFFu;
        return result;
    }

    // Counts the steps of whichever session is on top. While an effect is open this is the
    // effect's own history; after the pop it is the history of the session beneath it.
    size_t UndoCount() const { return m_picture->GetTopModalSession()->GetUndoList().size(); }

    Services m_services;
    Picture* m_picture = nullptr;
};

// ---- Effect sessions

TEST_F(ModalSessionTest, CancellingAnEffectPutsBackPixelsAndSelection)
{
    // Set on the selection itself and not through Execute, so it leaves no undo step. That is why
    // CanUndo must be false at the end although the picture has a selection.
    m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 2, 10, 8), 0);
    const PictureState before = StateOf(m_picture);
    EffectModalSession* session = StartEffect(m_picture->GetLayer(0), false);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetStartSize(), GPoint(24, 16));
    EXPECT_TRUE(m_services.sessions.HasSession(BV::Session::TypeEffectModal));
    EXPECT_TRUE(Core::IsEffectSessionActive());
    // Rendered live over the selection on the background.
    EXPECT_NE(LayerPixels(m_picture->GetLayer(0)), before.layers[0]);

    // The user changes the selection inside the session.
    ASSERT_TRUE(
        m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeAdd, GRect(12, 4, 20, 12))));
    // The change is recorded in the effect session's own list, which goes away with the session,
    // so the cancel has to restore the selection as well as the pixels.
    EXPECT_EQ(session->GetUndoList().size(), 1u);

    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_EQ(m_picture->GetLayer(0)->GetEffect(), nullptr);
    EXPECT_FALSE(m_picture->CanUndo());
    EXPECT_FALSE(Core::IsEffectSessionActive());
    EXPECT_EQ(m_services.sessions.FindSession(BV::Session::TypeEffectModal), nullptr);
}

TEST_F(ModalSessionTest, AnAppliedEffectIsOneUndoStepForPixelsAndSelection)
{
    m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 2, 10, 8), 0);
    // This one goes through Execute and becomes the step below the effect. The selection set
    // directly on the line before it is the state that remains when everything is undone.
    ASSERT_TRUE(m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeAdd, GRect(0, 0, 1, 1))));
    const PictureState before = StateOf(m_picture);
    EffectModalSession* session = StartEffect(m_picture->GetLayer(0), false);
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(
        m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeAdd, GRect(12, 4, 20, 12))));
    ASSERT_TRUE(
        m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeSubtract, GRect(3, 3, 5, 5))));

    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    const PictureState after = StateOf(m_picture);
    EXPECT_NE(after.selection, before.selection);
    EXPECT_NE(after.layers[0], before.layers[0]);
    EXPECT_TRUE(m_picture->IsModified());

    // Exactly one step was added to the default session, named after the effect.
    ASSERT_EQ(UndoCount(), 2u);
    EXPECT_EQ(m_picture->GetUndoName(), GString("Invert(Effect)"));
    const auto* result =
        FindResult<ActnEffectModalSessionResult>(m_picture->GetTopModalSession()->GetUndoList().back());
    ASSERT_NE(result, nullptr);
    // On the background the effect covered the selection's bounds at the end of the session.
    EXPECT_EQ(result->GetLayerArea(), ClipRect(0, 0, 20, 12));
    EXPECT_FALSE(result->GetSelectionArea().IsEmpty());

    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(StateOf(m_picture), before);
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(StateOf(m_picture), after);
    // The step below the effect is still in the history and undoes on top of it.
    ASSERT_TRUE(m_picture->Undo());
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_FALSE(m_picture->CanUndo());
}

TEST_F(ModalSessionTest, AnEffectOnAnObjectCoversTheObjectWhateverTheSelection)
{
    BV::Layer* object = AddObject(m_picture, GPoint(3, 2), GPoint(8, 6), 11);
    ASSERT_NE(object, nullptr);
    // The selection ends at x = 2 and the object begins at x = 3, so they do not touch. If the
    // effect were limited to the selection, the object would stay unchanged and the pixel
    // comparison would fail.
    m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(0, 0, 2, 2), 0);
    const PictureState before = StateOf(m_picture);
    ASSERT_NE(StartEffect(object, false), nullptr);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));

    const auto* result =
        FindResult<ActnEffectModalSessionResult>(m_picture->GetTopModalSession()->GetUndoList().back());
    ASSERT_NE(result, nullptr);
    // The area is in picture coordinates: position (3, 2) plus size (8, 6) gives the exclusive
    // corner (11, 8).
    EXPECT_EQ(result->GetLayerArea(), ClipRect(3, 2, 11, 8));
    // The selection was not changed during the session, so the step has no selection area to
    // restore.
    EXPECT_TRUE(result->GetSelectionArea().IsEmpty());
    // The object is layer 1 in the snapshot and the background is layer 0, which the next check
    // expects to be untouched.
    EXPECT_EQ(LayerPixels(object), Inverted(object, before.layers[1], GRect(3, 2, 11, 8)));
    EXPECT_EQ(StateOf(m_picture).layers[0], before.layers[0]);
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(StateOf(m_picture), before);
}

TEST_F(ModalSessionTest, AnEffectOnTheWholeBackgroundKeepsOnlyTheAreasAndThePixels)
{
    const PictureState before = StateOf(m_picture);
    EffectModalSession* session = StartEffect(m_picture->GetLayer(0), false);
    ASSERT_NE(session, nullptr);
    // The result is built by hand while the session is still open, so that its areas and the data
    // it writes can be examined directly instead of through a commit and an undo.
    ActnEffectModalSessionResult result(m_picture, 0, session, session->GetSelectionBackup());
    EXPECT_EQ(result.GetLayerArea(), ClipRect(0, 0, 24, 16));
    EXPECT_TRUE(result.GetSelectionArea().IsEmpty());
    EXPECT_EQ(result.GetName(), GString("Invert(Effect)"));
    EXPECT_FALSE(result.ChangesPictureSize());
    const OperationTargetRects rects = result.GetTargetRects();
    ASSERT_EQ(rects.count(otPicture), 1u);
    EXPECT_EQ(rects.at(otPicture), ClipRect(0, 0, 24, 16));
    const LayersChanges changes = result.GetLayersChanges();
    ASSERT_EQ(changes.count(0), 1u);
    EXPECT_TRUE(changes.at(0).pixelsChanged);

    GTmpFileStream stream;
    ASSERT_TRUE(result.WriteStateBefore(stream));
    // Two areas and the background's pixels from before the effect, nothing more.
    EXPECT_EQ(stream.Tell(), 16 + 16 + 24 * 16 * 4);
    // Offset 32 is just past the two areas, where the pixels begin.
    ASSERT_TRUE(stream.Seek(32, GStream::SeekStart));
    std::vector<uint32_t> written(24 * 16);
    ASSERT_EQ(stream.Read(written.data(), int(written.size() * 4)), int(written.size() * 4));
    // The effect is being shown live at this point, so the written pixels have to come from the
    // state before it and not from what the layer currently displays.
    EXPECT_EQ(written, before.layers[0]);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
}

TEST_F(ModalSessionTest, APaintModeEffectWithNothingPaintedKeepsOnlyTheAreas)
{
    // In paint mode the effect applies only where something was painted. Without a stroke the
    // layer area is empty, although the same effect outside paint mode covers the whole
    // background.
    EffectModalSession* session = StartEffect(m_picture->GetLayer(0), true);
    ASSERT_NE(session, nullptr);
    ActnEffectModalSessionResult result(m_picture, 0, session, session->GetSelectionBackup());
    EXPECT_TRUE(result.GetLayerArea().IsEmpty());
    EXPECT_TRUE(result.GetSelectionArea().IsEmpty());
    GTmpFileStream stream;
    ASSERT_TRUE(result.WriteStateBefore(stream));
    // Two areas of 16 bytes each are written even when both are empty, and no pixels follow them.
    EXPECT_EQ(stream.Tell(), 32);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
}

TEST_F(ModalSessionTest, AnEffectAppliedWithUndoOffLeavesNoStep)
{
    UndoSettings settings = m_picture->GetUndoSettings();
    // Undo is switched off before the session starts. The commit must still succeed and leave the
    // inverted pixels; only the history step is left out.
    settings.undoOn = false;
    ASSERT_TRUE(m_picture->SetUndoSettings(settings));
    const PictureState before = StateOf(m_picture);
    ASSERT_NE(StartEffect(m_picture->GetLayer(0), false), nullptr);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    EXPECT_FALSE(m_picture->CanUndo());
    EXPECT_EQ(LayerPixels(m_picture->GetLayer(0)),
              Inverted(m_picture->GetLayer(0), before.layers[0], GRect(0, 0, 24, 16)));
}

TEST_F(ModalSessionTest, AnEffectWhoseResultCannotBeKeptIsDroppedAndReported)
{
    m_picture->GetSelection()->SelectRect(Selection::ModeNew, GRect(2, 2, 10, 8), 0);
    // A real step before the session, so that the test can also check that the older history still
    // fits the picture after the failed commit.
    ASSERT_TRUE(m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeAdd, GRect(14, 2, 16, 4))));
    const PictureState before = StateOf(m_picture);
    ASSERT_NE(StartEffect(m_picture->GetLayer(0), false), nullptr);
    ASSERT_TRUE(
        m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeAdd, GRect(12, 4, 20, 12))));

    // Has to exist before the commit, because the message is shown while the session is being
    // popped.
    MessageBoxCatcher boxes;
    {
        // Room for the two areas only: the backup of the pixels cannot be written.
        FileSizeLimit full(40);
        // The pop still returns true: the session does end, and the failure shows only in the
        // message and in the missing step.
        ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], kNotKept);
    // The picture is as the history says: the effect and the selection change are gone, and
    // the step before the session undoes exactly.
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(m_picture->GetLayer(0)->GetEffect(), nullptr);
    ASSERT_TRUE(m_picture->Undo());
    // With the step's rectangle (14, 2, 16, 4) included, the bounds would reach x = 16. Getting
    // the first rectangle alone shows that this step was undone and that nothing of the session's
    // selection change is left.
    EXPECT_EQ(m_picture->GetSelection()->GetBoundingRect(), GRect(2, 2, 10, 8));
}

TEST_F(ModalSessionTest, AFailedEffectStartLeavesThePictureAlone)
{
    const PictureState before = StateOf(m_picture);
    // An effect the registry does not know.
    EXPECT_FALSE(m_picture->PushModalSession(
        new EffectModalSession(m_picture, m_picture->GetLayer(0), false, 199, -1)));
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_EQ(m_picture->GetLayer(0)->GetEffect(), nullptr);
    EXPECT_FALSE(m_services.sessions.HasSession(BV::Session::TypeEffectModal));
    // The one session left is the default session that was there before the push.
    EXPECT_EQ(m_picture->GetModalSessionCount(), 1);
}

// ---- The Core's effect entry points

TEST_F(ModalSessionTest, ASelectionToolOnAnObjectSelectsTheBrushButPaintsNothing)
{
    BV::Layer* object = AddObject(m_picture, GPoint(3, 2), GPoint(8, 6), 11);
    m_picture->SetCurrentLayer(1);
    // Tool 4 is asked for, but the current layer is an object, so tool 13 is selected instead. On
    // the background the same call keeps tool 4, as the next test shows.
    ASSERT_TRUE(Core::StartEffectSession(4, kInvertId, -1));
    EXPECT_EQ(m_services.tools.GetCurrentMode(false)->GetToolModeId(), 13);
    EXPECT_EQ(m_services.mainForm.ToolBars().GetSelectedToolButton(), 13);
    auto* session = dynamic_cast<EffectModalSession*>(m_picture->GetTopModalSession());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetLayer(), object);
    // Selecting tool 13 does not by itself turn the effect into paint mode.
    EXPECT_FALSE(session->IsPaint());
    EXPECT_EQ(Core::GetLastEffect(), kInvertId);

    // The same effect again without a preset goes on; with one it starts anew (after asking).
    EXPECT_TRUE(Core::StartEffectSessionOnLayer(object, false, kInvertId, -1));
    // The same session object and a single request to the effects show that the running effect was
    // kept and not ended and rebuilt.
    EXPECT_EQ(m_picture->GetTopModalSession(), session);
    EXPECT_EQ(m_services.effects.requests.size(), 1u);
    ApplyQuestionCatcher boxes(CoreHost::DoNotApplyEffect);
    // Asking for preset 2 ends the running session, after the question is answered with not
    // applying it, and starts another. The pointer kept in session is not used after this.
    EXPECT_TRUE(Core::StartEffectSessionOnLayer(object, false, kInvertId, 2));
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(m_services.effects.lastPreset, 2);
    EXPECT_EQ(m_services.effects.requests.size(), 2u);
    // The default session and one effect: the new effect has replaced the old one and is not
    // stacked on it.
    EXPECT_EQ(m_picture->GetModalSessionCount(), 2);
    ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, false));
    EXPECT_EQ(m_picture->GetModalSessionCount(), 1);
}

TEST_F(ModalSessionTest, EndingAnEffectAsksOnlyWhenItWouldChangeSomething)
{
    // A selection tool on the background stays the tool; the effect is neutral: no question.
    m_services.effects.neutral = true;
    ASSERT_TRUE(Core::StartEffectSession(4, kInvertId, -1));
    EXPECT_EQ(m_services.tools.GetCurrentMode(false)->GetToolModeId(), 4);
    {
        // This answer would make EndEffectSession return false, as it does further down. An
        // unexpected question would therefore fail the next check as well as the one on the texts.
        ApplyQuestionCatcher boxes(CoreHost::KeepEffectSession);
        ASSERT_TRUE(Core::EndEffectSession(Core::EndAsk, false));
        EXPECT_TRUE(boxes.texts.empty());
    }
    EXPECT_FALSE(m_picture->CanUndo());

    m_services.effects.neutral = false;
    const PictureState before = StateOf(m_picture);
    ASSERT_TRUE(Core::StartEffectSession(4, kInvertId, -1));
    {
        ApplyQuestionCatcher boxes(CoreHost::KeepEffectSession);
        // Keeping the session makes the call return false, which tells the caller that the effect
        // is still open and that whatever was to follow must not go ahead.
        EXPECT_FALSE(Core::EndEffectSession(Core::EndAsk, false));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Do you want to apply the effect 'Invert'?");
        EXPECT_EQ(boxes.captions[0], "Warning!");
        // Cancelled: the session goes on, and no other effect starts over it.
        EXPECT_EQ(m_picture->GetTopModalSession()->GetType(), BV::Session::TypeEffectModal);
        // Starting another effect has to end the open one first and so meets the same answer. The
        // new effect is refused and the old one stays on top.
        EXPECT_FALSE(Core::StartEffectSessionOnLayer(m_picture->GetLayer(0), false, kEffectIdPaint, -1));
        EXPECT_EQ(m_picture->GetTopModalSession()->GetType(), BV::Session::TypeEffectModal);
    }
    {
        ApplyQuestionCatcher boxes(CoreHost::ApplyEffect);
        ASSERT_TRUE(Core::EndEffectSession(Core::EndAsk, false));
    }
    // Only the applied effect counts; the neutral session at the beginning added nothing.
    EXPECT_EQ(UndoCount(), 1u);
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(StateOf(m_picture), before);
    // No effect session is open any more, so there is nothing to end and the call reports false
    // even when told to apply.
    EXPECT_FALSE(Core::EndEffectSession(Core::EndApply, false));
}

TEST_F(ModalSessionTest, TheEffectSessionLendsItsToolBack)
{
    Core::SetToolMode(1, false);
    // Switches to tool 3 and remembers tool 1. Nobody calls PopToolMode before the checks below,
    // so it is the end of the effect session that has to bring tool 1 back.
    ASSERT_TRUE(Core::PushToolMode(3));
    EXPECT_EQ(m_services.tools.GetCurrentMode(false)->GetToolModeId(), 3);
    ASSERT_NE(StartEffect(m_picture->GetLayer(0), false), nullptr);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
    EXPECT_EQ(m_services.tools.GetCurrentMode(false)->GetToolModeId(), 1);
    // Zero means that no tool is remembered, so the tool was given back and will not be given back
    // a second time.
    EXPECT_EQ(Core::GetPushedToolMode(), 0);
    // Without a push nothing happens.
    Core::PopToolMode();
    EXPECT_EQ(m_services.tools.GetCurrentMode(false)->GetToolModeId(), 1);
}

TEST_F(ModalSessionTest, AToolNoToolHasIsNotSelectedAndChangesNothing)
{
    std::vector<ToolModeId> shown;
    const auto savedHook = g_coreHost.toolSelected;
    // Records each report of a selected tool in order, so a report for a refused tool shows up as
    // an extra entry.
    g_coreHost.toolSelected = [&shown](ToolModeId tool) { shown.push_back(tool); };
    // With an object as the current layer, a refused tool that still switched layers would be
    // caught: accepting a selection tool moves the current layer back to the background.
    AddObject(m_picture, GPoint(3, 2), GPoint(8, 6), 11);
    m_picture->SetCurrentLayer(1);
    ASSERT_TRUE(Core::SetToolMode(3, false));
    ASSERT_EQ(shown, std::vector<ToolModeId>{3});
    // 7 and 8 would be selection tools: the object stays current all the same.
    for (bool force : {false, true})
        for (ToolModeId id : {0, 2, 7, 8, 11, 200, 255})
        {
            SCOPED_TRACE(int(id));
            EXPECT_FALSE(Core::SetToolMode(id, force));
            EXPECT_EQ(m_services.tools.GetCurrentModeId(), 3);
            // The mode object is compared as well as the id, so a refusal that updated just one of
            // the two would be noticed.
            EXPECT_EQ(m_services.tools.GetCurrentMode(false), m_services.tools.GetMode(3));
            EXPECT_EQ(m_picture->GetCurrentLayerIndex(), 1);
        }
    EXPECT_EQ(shown, std::vector<ToolModeId>{3}) << "no button is pressed for a missing tool";
    // A known tool still switches, forced or not.
    EXPECT_TRUE(Core::SetToolMode(1, false));
    EXPECT_TRUE(Core::SetToolMode(1, true));
    // The forced selection of tool 1 is reported although tool 1 is already selected, hence the
    // second 1.
    EXPECT_EQ(shown, (std::vector<ToolModeId>{3, 1, 1}));
    g_coreHost.toolSelected = savedHook;
}

TEST_F(ModalSessionTest, ASelectionToolMakesTheBackgroundCurrent)
{
    AddObject(m_picture, GPoint(3, 2), GPoint(8, 6), 11);
    m_picture->SetCurrentLayer(1);
    // Tool 5 is a selection tool, so choosing it leaves the object, layer 1, and makes layer 0
    // current.
    ASSERT_TRUE(Core::SetToolMode(5, false));
    EXPECT_EQ(m_picture->GetCurrentLayerIndex(), 0);
}

// ---- Paint sessions

class PaintSessionTest : public ModalSessionTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the picture that the strokes are painted
        // on.
        ModalSessionTest::SetUp();
        m_brush.SetSize(3);
        g_config.paintColor = GColor(0x40, 0x80, 0xC0, 0xFF);
    }

    // BeginStroke is called only after the push has succeeded, and DrawLine comes after both. A
    // refused push gives null, which the callers' checks turn into a failed test.
    PaintModalSession* StartStroke()
    {
        // The session works with the same brush that the tests pass to DrawLine. The name given
        // here is what the undo step is called after a commit.
        auto* session = new PaintModalSession(m_picture, m_picture->GetCurrentLayer(), kEffectIdPaint,
                                              GParamSet(), &m_brush, GString("Brush"), 0, 0);
        if (!m_picture->PushModalSession(session))
            return nullptr;
        m_brush.BeginStroke();
        return session;
    }

    Brush m_brush;
};

TEST_F(PaintSessionTest, ACommittedStrokeIsOneStepOfItsRectangle)
{
    const PictureState before = StateOf(m_picture);
    ASSERT_NE(StartStroke(), nullptr);
    ASSERT_TRUE(m_picture->DrawLine(GPoint(4, 4), GPoint(12, 6), &m_brush, Brush::DabPaint));
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    const PictureState after = StateOf(m_picture);
    EXPECT_NE(after.layers[0], before.layers[0]);
    // The pop must leave nothing of the stroke behind: neither its points nor the effect that
    // painted it on the layer, or the next session would start with them.
    EXPECT_TRUE(m_picture->GetBrushStroke().empty());
    EXPECT_EQ(m_picture->GetLayer(0)->GetEffect(), nullptr);

    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(m_picture->GetUndoName(), GString("Brush"));
    const auto* result =
        FindResult<ActnPaintModalSessionResult>(m_picture->GetTopModalSession()->GetUndoList().back());
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(GRect(result->GetArea()).IsEmpty());
    EXPECT_EQ(result->GetTargetRects().count(otLayer), 1u);
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(StateOf(m_picture), before);
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(StateOf(m_picture), after);
}

TEST_F(PaintSessionTest, ACancelledStrokeLeavesNoStep)
{
    // Gives the history one step beforehand, so that a stroke wrongly recorded on cancelling would
    // be told apart from it by both the count and the name.
    ASSERT_TRUE(m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeNew, GRect(1, 1, 3, 3))));
    const PictureState before = StateOf(m_picture);
    ASSERT_NE(StartStroke(), nullptr);
    ASSERT_TRUE(m_picture->DrawLine(GPoint(4, 4), GPoint(12, 6), &m_brush, Brush::DabPaint));
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_TRUE(m_picture->GetBrushStroke().empty());
    // Only the selection step from before: the undo that follows takes that one back.
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(m_picture->GetUndoName(), GString("Rectangle mask"));
}

TEST_F(PaintSessionTest, AStrokeOutsideTheLayerGivesNoStep)
{
    ASSERT_NE(StartStroke(), nullptr);
    // The stroke's points lie far outside the layer.
    m_picture->GetBrushStroke().push_back(BrushStrokePoint(GPoint(500, 500), true));
    m_picture->GetBrushStroke().push_back(BrushStrokePoint(GPoint(520, 510), false));
    // The commit succeeds even though there is nothing to record; an empty stroke area means no
    // step, not a failure.
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_TRUE(m_picture->GetBrushStroke().empty());
}

TEST_F(PaintSessionTest, AStrokeWhoseResultCannotBeKeptIsTakenBackAndReported)
{
    const PictureState before = StateOf(m_picture);
    ASSERT_NE(StartStroke(), nullptr);
    ASSERT_TRUE(m_picture->DrawLine(GPoint(4, 4), GPoint(12, 6), &m_brush, Brush::DabPaint));
    MessageBoxCatcher boxes;
    {
        // Eight bytes are too few for the stroke's backup. Since it could then never be undone,
        // the stroke is removed from the layer so that picture and history still agree.
        FileSizeLimit full(8);
        ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    }
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], kNotKept);
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(PaintSessionTest, AStrokeInAnEffectSessionGoesToItsMaskAndItsHistory)
{
    EffectModalSession* effect = StartEffect(m_picture->GetLayer(0), true);
    ASSERT_NE(effect, nullptr);
    PaintModalSession* stroke = StartStroke();
    ASSERT_NE(stroke, nullptr);
    // The layer already carries the effect being painted, so the stroke session adds none of its
    // own and only extends that effect's mask.
    EXPECT_FALSE(stroke->HasOwnEffect());
    ASSERT_TRUE(m_picture->DrawLine(GPoint(4, 4), GPoint(12, 6), &m_brush, Brush::DabPaint));
    const Selection* mask = m_picture->GetLayer(0)->GetPaintMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_FALSE(mask->IsEmpty());
    // Cancelled, the stroke still stays in the effect's mask, so it still has its step there.
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
    EXPECT_FALSE(m_picture->GetLayer(0)->GetPaintMask()->IsEmpty());
    // The step lands in the effect's list and not in the default session's, so it can be undone
    // only while the effect is open.
    EXPECT_EQ(effect->GetUndoList().size(), 1u);

    // A second stroke whose step cannot be kept is left to the effect's own result.
    ASSERT_NE(StartStroke(), nullptr);
    // Drawn well away from the first stroke, so its area is not simply covered by the step already
    // recorded.
    ASSERT_TRUE(m_picture->DrawLine(GPoint(16, 10), GPoint(20, 12), &m_brush, Brush::DabPaint));
    MessageBoxCatcher boxes;
    {
        FileSizeLimit full(8);
        ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    }
    EXPECT_EQ(boxes.texts.size(), 1u);
    // Still one step: unlike a stroke on its own, this one is not taken back. Its place is
    // remembered as the unrecorded area instead.
    EXPECT_EQ(effect->GetUndoList().size(), 1u);
    EXPECT_FALSE(effect->GetUnrecordedArea().IsEmpty());
    ActnEffectModalSessionResult result(m_picture, 0, effect, effect->GetSelectionBackup());
    // A union that equals the layer area means the unrecorded area lies wholly inside it. The
    // effect's own result thus covers the pixels for which no stroke step exists.
    EXPECT_EQ(result.GetLayerArea().Union(effect->GetUnrecordedArea()), GRect(result.GetLayerArea()));
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
}

// Ended because another effect follows, an effect hands its paint layer on only when the settings
// say so (the apply question's check box sets them); ended for itself, the layer never keeps it.
TEST_F(PaintSessionTest, TheNextEffectGetsThePaintLayerOnlyWhenTheSettingSaysSo)
{
    const struct
    {
        // The paint layer is kept only when both switching and setting are true; the four rows are
        // all the combinations of the two.
        bool switching, setting, kept;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    // The setting is global, so its value is saved here and put back after the loop for the tests
    // that follow.
    const bool saved = g_config.keepPaintLayerAtEffectSwitch;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "switching " << c.switching << ", setting " << c.setting);
        ASSERT_NE(StartEffect(m_picture->GetLayer(0), true), nullptr);
        ASSERT_NE(StartStroke(), nullptr);
        ASSERT_TRUE(m_picture->DrawLine(GPoint(4, 4), GPoint(12, 6), &m_brush, Brush::DabPaint));
        ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
        ASSERT_NE(m_picture->GetLayer(0)->GetPaintMask(), nullptr);
        // Set only after the stroke is finished, because it is the value at the end of the effect
        // session that decides.
        g_config.keepPaintLayerAtEffectSwitch = c.setting;
        ASSERT_TRUE(Core::EndEffectSession(Core::EndDrop, c.switching));
        EXPECT_EQ(m_picture->GetLayer(0)->GetPaintMask() != nullptr, c.kept);
    }
    g_config.keepPaintLayerAtEffectSwitch = saved;
}

// ---- Tool sessions

TEST_F(ModalSessionTest, ACropSessionCropsOnlyWhenConfirmedInsideThePicture)
{
    // Declared in the test and handed over by pointer, so it has to outlive both crop sessions.
    CropToolMode crop;
    const PictureState before = StateOf(m_picture);
    auto* session = new CropModalSession(m_picture, &crop);
    EXPECT_EQ(session->GetCloseQuestion(), GString("Do you want to crop the object?"));
    // When the picture has to close the session without asking, the crop is given up. The text
    // session below does the opposite and commits.
    EXPECT_EQ(session->GetAutoCloseMode(), ModalSession::CloseCancel);
    EXPECT_EQ(session->GetTitle(), GString("Crop tool"));
    ASSERT_TRUE(m_picture->PushModalSession(session));
    EXPECT_TRUE(m_services.toolParams.IsOkCancelShown());
    EXPECT_EQ(m_services.toolParams.GetConfirmCaption(), GString("Confirm cropping"));
    EXPECT_EQ(m_services.toolParams.GetCancelCaption(), GString("Cancel cropping"));

    // A crop area beside the picture crops nothing.
    crop.SetCropRect(GRect(30, 0, 40, 10));
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    EXPECT_FALSE(m_services.toolParams.IsOkCancelShown());
    EXPECT_FALSE(crop.HasOverlay());
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_EQ(UndoCount(), 0u);

    ASSERT_TRUE(m_picture->PushModalSession(new CropModalSession(m_picture, &crop)));
    // Reaches past the right edge: clipped to the 24 x 16 picture, it runs from 20 to 24 across
    // and from 4 to 12 down, which gives the size 4 x 8 checked below.
    crop.SetCropRect(GRect(20, 4, 30, 12));
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    EXPECT_EQ(m_picture->GetSize(), GPoint(4, 8));
    ASSERT_EQ(UndoCount(), 1u);
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(StateOf(m_picture), before);
}

// The picture window as the text tool sees it: the picture, and nothing else to ask.
class TextView : public ToolView
{
  public:
    explicit TextView(Picture* picture) : m_picture(picture) {}
    Picture* GetPicture() const override { return m_picture; }
    // Zoom 1 and unscrolled conversions make window and picture coordinates the same, which is why
    // the tests pass one point twice to the mouse calls.
    double GetZoom() const override { return 1.0; }
    GPoint WindowToPicture(const GPoint& w) const override { return w; }
    GPoint PictureToWindow(const GPoint& p) const override { return p; }
    GPoint PictureToWindow(double x, double y) const override { return GPoint(int(x), int(y)); }
    GRect PictureRectToWindow(const GRect& r, bool) const override { return r; }
    GPoint GetSkinClientSize() const override { return GPoint(100, 100); }
    GPoint GetScrollPositions() const override { return GPoint(); }
    void ScrollTo(const GPoint&) override {}
    void SetZoom(double, const GPoint&, bool) override {}
    void InvalidateRect(const GRect&) override {}
    void InvalidateWindowRect(const GRect&) override {}
    void InvalidateAll() override {}
    void FlushDamagedRect() override {}
    void DrawOverlays() override {}
    void SimulateMouseMove(bool) override {}
    void SetSprayRepeat(bool) override {}
    void ShowLayerMenu(const GPoint&, bool) override {}
    void ShowViewMenu(const GPoint&) override {}

  private:
    Picture* m_picture;
};

TEST_F(ModalSessionTest, ATextSessionKeepsItsTextWhenEndedWithoutAsking)
{
    auto* text = new TextToolMode();
    m_services.tools.AddMode(text);
    TextView view(m_picture);
    // Feeds the string to the tool one key press at a time, as typing would, and stops at the
    // terminating zero.
    const auto type = [&](const char* characters)
    {
        for (const char* c = characters; *c; ++c)
            text->OnKeyPress(&view, *c);
    };

    // A click starts the edit in a session that shows the confirmation buttons.
    text->OnMouseDown(&view, GPoint(2, 2), GPoint(2, 2), ToolMode::LeftButton, ToolMode::ButtonLeft);
    ASSERT_TRUE(text->IsEditing());
    auto* session = dynamic_cast<TextToolModalSession*>(m_picture->GetTopModalSession());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetAutoCloseMode(), ModalSession::CloseCommit);
    EXPECT_TRUE(session->GetCloseQuestion().IsEmpty());
    EXPECT_EQ(m_services.toolParams.GetConfirmCaption(), GString("Confirm text edit"));
    type("Hi");
    // Ended without asking, the typed text stays as one step.
    ASSERT_TRUE(m_picture->PopModalSession(session->GetAutoCloseMode()));
    EXPECT_FALSE(text->IsEditing());
    // The background and the new text object, which has become a layer of its own.
    ASSERT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(m_picture->GetLayer(1)->GetKind(), BV::Layer::KindTextObject);
    ASSERT_EQ(UndoCount(), 1u);

    // Dropped, the typed text is gone and nothing is recorded.
    text->OnMouseDown(&view, GPoint(1, 12), GPoint(1, 12), ToolMode::LeftButton, ToolMode::ButtonLeft);
    ASSERT_TRUE(text->IsEditing());
    // The text object is already a layer while it is being edited, so cancelling has to remove it
    // again and bring the count back to 2.
    EXPECT_EQ(m_picture->GetLayerCount(), 3);
    type("Ho");
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
    EXPECT_FALSE(text->IsEditing());
    EXPECT_EQ(m_picture->GetLayerCount(), 2);
    EXPECT_EQ(UndoCount(), 1u);
}

// ---- Task-assistant pages

// The task assistant as the page session sees it: it records what it is asked to show and answers
// what a page would have set.
class RecordingTutor : public TutorPages
{
  public:
    void ShowPage(int page) override { m_page = page; }
    int GetPage() const { return m_page; }
    // The caption is available only while a page is shown. A session that wants it for the undo
    // name has to read it before it hides the page with page 0.
    GString GetPageCaption() const override { return m_page != 0 ? m_caption : GString(); }
    void SetPageCaption(const GString& caption) { m_caption = caption; }
    GString GetPageTitle(int page) const override { return "Page " + GString(page); }
    // The chosen size starts out as the picture's size, so a page on which the user picks nothing
    // leaves the size as it is. It also means that a test must set its own size after the push.
    void SetPictureSize(const GPoint& size) override
    {
        m_pictureSize = size;
        m_chosenSize = size;
    }
    GPoint GetPictureSize() const { return m_pictureSize; }
    GPoint GetChosenSize() const override { return m_chosenSize; }
    void SetChosenSize(const GPoint& size) { m_chosenSize = size; }
    unsigned char GetChosenAnchor() const override { return m_anchor; }
    void SetChosenAnchor(unsigned char anchor) { m_anchor = anchor; }

  private:
    // Zero stands for no page; the tests also use it to see that a session has closed its page.
    int m_page = 0;
    GString m_caption;
    GPoint m_pictureSize;
    GPoint m_chosenSize;
    unsigned char m_anchor = 0;
};

class TutorPageTest : public ModalSessionTest
{
  protected:
    // Every session of these tests is given a pointer to this recorder. It is new for each test,
    // so no page or size carries over.
    RecordingTutor m_tutor;
};

TEST_F(TutorPageTest, AConfirmedCanvasPageIsOneStepThatRestoresTheSize)
{
    const PictureState before = StateOf(m_picture);
    // The push shows the page and hands over the picture's size. Between push and pop the test
    // plays the user, and the commit reads the choices back.
    ASSERT_TRUE(m_picture->PushModalSession(new TutorPageModalSession(m_picture, 19, &m_tutor)));
    EXPECT_EQ(m_tutor.GetPage(), 19);
    EXPECT_EQ(m_tutor.GetPictureSize(), GPoint(24, 16));
    m_tutor.SetPageCaption(GString("Canvas size"));
    m_tutor.SetChosenSize(GPoint(30, 20));
    m_tutor.SetChosenAnchor(4);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    EXPECT_EQ(m_tutor.GetPage(), 0);
    EXPECT_EQ(m_picture->GetSize(), GPoint(30, 20));
    const PictureState after = StateOf(m_picture);

    ASSERT_EQ(UndoCount(), 1u);
    // The caption set above with the suffix added. It can appear here only if it was read while
    // page 19 was still shown.
    EXPECT_EQ(m_picture->GetUndoName(), GString("Canvas size (Task Assistant)"));
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(StateOf(m_picture), before);
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(StateOf(m_picture), after);
}

TEST_F(TutorPageTest, APageWithoutItsDialogIsNamedByItsTitle)
{
    ASSERT_TRUE(m_picture->PushModalSession(new TutorPageModalSession(m_picture, 18, &m_tutor)));
    // The assistant shows no page: it could not build one.
    m_tutor.ShowPage(0);
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCommit));
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(m_picture->GetUndoName(), GString("Page 18 (Task Assistant)"));
}

TEST_F(TutorPageTest, ACancelledPageReadsThePictureBack)
{
    const PictureState before = StateOf(m_picture);
    ASSERT_TRUE(m_picture->PushModalSession(new TutorPageModalSession(m_picture, 18, &m_tutor)));
    // The page works on the picture while it is open.
    ASSERT_TRUE(m_picture->Execute(new SelectRectAction(m_picture, Selection::ModeNew, GRect(1, 1, 5, 5))));
    // A chosen size counts only on commit. After the cancel the picture has to keep 24 x 16 and
    // lose the selection made while the page was open.
    m_tutor.SetChosenSize(GPoint(12, 8));
    ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
    EXPECT_EQ(StateOf(m_picture), before);
    EXPECT_EQ(UndoCount(), 0u);
}

TEST_F(TutorPageTest, PagesOutsideTheStepsDoNotStart)
{
    // The values just outside the range: pages 1 and 19 do start in other tests of this fixture.
    for (unsigned char step : {0, 20})
    {
        EXPECT_FALSE(m_picture->PushModalSession(new TutorPageModalSession(m_picture, step, &m_tutor)));
        EXPECT_EQ(m_picture->GetModalSessionCount(), 1);
        EXPECT_FALSE(m_services.sessions.HasSession(BV::Session::TypeTutorPageModal));
    }
    // An effect page starts its effect over the page (Gamma, here the test effect in its place).
    m_services.effects.standIns.insert(9);
    ASSERT_TRUE(m_picture->PushModalSession(new TutorPageModalSession(m_picture, 3, &m_tutor)));
    EXPECT_EQ(m_services.effects.requests.back(), EffectId(9));
    // The effect is on top and the page session is still beneath it, so both are open at once and
    // the page stays shown.
    EXPECT_EQ(m_picture->GetTopModalSession()->GetType(), BV::Session::TypeEffectModal);
    EXPECT_NE(m_picture->FindModalSession(BV::Session::TypeTutorPageModal), nullptr);
    EXPECT_EQ(m_services.tools.GetCurrentMode(false)->GetToolModeId(), 4);
    EXPECT_EQ(m_tutor.GetPage(), 3);
}

TEST_F(TutorPageTest, AToolPageStartsOnlyWhenItsToolIsThere)
{
    // The test's tools are 1, 3, 4, 5, 6, 13, 101 and 104.
    const struct
    {
        unsigned char step;
        ToolModeId tool;
        bool starts;
    } cases[] = {{1, 101, true},  {6, 6, true},  {9, 11, false},
                 {10, 104, true}, {15, 3, true}, {17, 10, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.step));
        // Each row starts from tool 1, so a refused page can be seen to have left the tool alone.
        ASSERT_TRUE(Core::SetToolMode(1, false));
        // Pages 9 and 17 need tools 11 and 10, which are not among the test's tools. The push then
        // fails before anything is selected or shown.
        EXPECT_EQ(m_picture->PushModalSession(new TutorPageModalSession(m_picture, c.step, &m_tutor)),
                  c.starts);
        EXPECT_EQ(m_services.sessions.HasSession(BV::Session::TypeTutorPageModal), c.starts);
        EXPECT_EQ(m_services.tools.GetCurrentModeId(), c.starts ? c.tool : 1);
        EXPECT_EQ(m_tutor.GetPage(), c.starts ? c.step : 0);
        if (c.starts)
        {
            // Only a started page is popped, since after a refusal the top session is the
            // picture's default one. The pop also brings the recorder back to page 0, which the
            // next refused row relies on.
            ASSERT_TRUE(m_picture->PopModalSession(Picture::PopCancel));
        }
        EXPECT_EQ(m_picture->GetModalSessionCount(), 1);
    }
}

// ---- The picture goes with its sessions

TEST_F(ModalSessionTest, AClosingPictureTakesAllItsSessionsOffTheService)
{
    // This session does not belong to the picture, so it is the one that must survive when the
    // picture goes.
    m_services.sessions.StartSession(new BV::TutorMenuSession());
    CropToolMode crop;
    ASSERT_NE(StartEffect(m_picture->GetLayer(0), false), nullptr);
    ASSERT_TRUE(m_picture->PushModalSession(new CropModalSession(m_picture, &crop)));
    // The tutor menu, the picture's default session, the effect and the crop.
    ASSERT_EQ(m_services.sessions.GetSessionCount(), 4);
    // The main form lets go of the picture before the picture is destroyed. After the next line
    // m_picture no longer points to a living picture and must not be used.
    m_services.mainForm.SetActivePicture(nullptr);
    m_services.pictures.clear();
    ASSERT_EQ(m_services.sessions.GetSessionCount(), 1);
    EXPECT_EQ(m_services.sessions.FindSession(BV::Session::TypeTutorMenu),
              m_services.sessions.GetSessions()[0]);
    EXPECT_FALSE(Core::IsEffectSessionActive());
    // The main window reads a stack of living sessions only.
    m_services.sessions.RefreshMainForm();
    EXPECT_TRUE(m_services.mainForm.States().IsCommandButtonEnabled(0));
}

TEST_F(ModalSessionTest, ASessionDeletedByItsOwnerLeavesTheService)
{
    auto* session = new DefaultModalSession(m_picture);
    // Added to the service by hand and not pushed onto the picture, so the test remains its owner
    // and may delete it.
    m_services.sessions.AddSession(session);
    const int count = m_services.sessions.GetSessionCount();
    // Nothing tells the service about this, so the session has to take itself off the list while
    // it is destroyed, or the list would keep a dangling pointer.
    delete session;
    EXPECT_EQ(m_services.sessions.GetSessionCount(), count - 1);
}

} // namespace
