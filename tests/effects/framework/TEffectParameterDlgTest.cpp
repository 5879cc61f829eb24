// The effect parameter panel on a real picture whose layers carry real effects: binding and the
// layer's callbacks, the transparency drag as one undo step, the mix operation, Reset and the fast
// preview, the layout with and without parameters, and the layer going away.
#include "TEffectParameterDlg.h"
#include "ColorVCL.h"
#include "Core.h"
#include "EffectModalSession.h"
#include "EffectParamsDlgListener.h"
#include "EffectSrv.h"
#include "GcButton.h"
#include "GcComboBox.h"
#include "GcTrackBar.h"
#include "GuiTestSupport.h"
#include "JpegSkinLoader.h"
#include "Layer.h"
#include "Object.h"
#include "Picture.h"
#include "PixelMemory.h"
#include "ScopedGuiHost.h"
#include "SkinColors.h"
#include "SkinForm.h"
#include "SkinSrv.h"
#include "SkinsFolder.h"
#include "TPreviewBoxDlg.h"
#include "TestEffect.h"
#include "ToolView.h"
#include "XComboBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The fixture builds a 64 by 48 picture with three small layers, attaches effects to the first two
// and shows the panel inside the headless host form. Tests bind the panel to a layer, work its
// controls by injected pointer input or by direct calls, and then compare the panel, the layer,
// the undo list and the calls recorded by the two doubles. Changes also run the other way: a layer
// or effect changed in code must show up in the bound panel. The effect service, the skins and the
// skin colours are reached through globals, so set-up installs them before the panel exists and
// tear-down removes the panel first.
constexpr EffectId kParamsId = 5;
constexpr EffectId kChattyId = 7;
constexpr EffectId kPlainId = 9;

// A test effect whose panel reports while Reset sets it, as a panel with change events would.
class ChattyEffect : public TestEffect
{
  public:
    ChattyEffect() : TestEffect(kChattyId) {}
    // The base restores the values first, so the report sent from inside the call already
    // describes the restored parameters.
    void RestoreLastParams() override
    {
        TestEffect::RestoreLastParams();
        NotifyParamsChanged();
    }
};

// Stands for effects that offer nothing to adjust; the panel then drops its fast preview and reset
// buttons.
class PlainEffect : public NoParamsEffect
{
  public:
    EffectId GetId() override { return kPlainId; }
};

// The service makes effects by looking up an id here. An effect whose id is not in the table can
// still be attached to a layer by hand, but the service cannot make a copy of it, which one
// preview test relies on.
const EffectRegistration kTable[] = {
    {kParamsId, []() -> Effect* { return new TestEffect(kParamsId); }},
    {kChattyId, []() -> Effect* { return new ChattyEffect; }},
    {kPlainId, []() -> Effect* { return new PlainEffect; }},
};

// Records what the panel asks of the main window. Both pointers stay null unless a test sets them,
// so most tests also run the panel without a main window and without an active view.
struct MainWindowDouble : EffectParamsDlgListener
{
    void EffectParamsChanged() override { ++paramChanges; }
    void FinishEffectApply() override { ++applies; }
    void FinishEffectClose() override { ++closes; }
    void SetEffectPaintMode(int mode) override { paintModes.push_back(mode); }
    SkinForm* GetMainWindow() override { return window; }
    ToolView* GetActiveView() override { return view; }

    int paramChanges = 0;
    int applies = 0;
    int closes = 0;
    std::vector<int> paintModes;
    SkinForm* window = nullptr;
    ToolView* view = nullptr;
};

// A picture window at an offset of 10, 20 at zoom 1; each flush notes a pixel of the layer.
class ViewDouble : public ToolView
{
  public:
    // Neither pointer is owned: picture and layer must outlive the view, because every flush reads
    // the layer's first pixel.
    ViewDouble(BV::Picture* picture, BV::Layer* watched) : m_picture(picture), m_watched(watched) {}
    BV::Picture* GetPicture() const override { return m_picture; }
    // Moves the rectangle by the window offset and, with the outline asked for, widens it by one
    // pixel on each side. The tests use that extra pixel to tell which of the two forms the panel
    // requested.
    GRect PictureRectToWindow(const GRect& r, bool outline) const override
    {
        const int grow = outline ? 1 : 0;
        return GRect(r.left + 10 - grow, r.top + 20 - grow, r.right + 10 + grow, r.bottom + 20 + grow);
    }
    void InvalidateRect(const GRect& window) override { invalidated.push_back(window); }
    void FlushDamagedRect() override
    {
        // The mask drops the top byte, so that two flushes differ only when the colour itself
        // differs.
        flushedPixels.push_back(m_watched->GetPixels()->GetPixelPtr(0, 0)[0] & 0xFFFFFFu);
        // A window that has painted the damage has used it up, so the changed area is emptied and
        // the next step starts collecting afresh.
        m_picture->ClearChangedArea();
    }
    void SimulateMouseMove(bool) override {}
    void SetSprayRepeat(bool) override {}
    void ShowLayerMenu(const GPoint&, bool) override {}
    void ShowViewMenu(const GPoint&) override {}
    // The rest of the window as the tools see it; the panel does not use it.
    double GetZoom() const override { return 1.0; }
    // The inverse of the two conversions below: window 14, 24 is picture 4, 4.
    GPoint WindowToPicture(const GPoint& w) const override { return GPoint(w.x - 10, w.y - 20); }
    GPoint PictureToWindow(const GPoint& p) const override { return GPoint(p.x + 10, p.y + 20); }
    GPoint PictureToWindow(double x, double y) const override { return GPoint(int(x) + 10, int(y) + 20); }
    void InvalidateWindowRect(const GRect& window) override { InvalidateRect(window); }
    void SetZoom(double, const GPoint&, bool) override {}
    GPoint GetSkinClientSize() const override { return GPoint(500, 400); }
    GPoint GetScrollPositions() const override { return GPoint(-10, -20); }
    void ScrollTo(const GPoint&) override {}
    void InvalidateAll() override {}
    void DrawOverlays() override {}

    std::vector<GRect> invalidated;
    std::vector<uint32_t> flushedPixels;

  private:
    BV::Picture* m_picture;
    BV::Layer* m_watched;
};

// The generated skin set's folder; empty when it is not built.
std::string SkinsFolderWithTheSet()
{
    const std::string skins = testenv::SkinsFolder();
    // One bitmap stands for the whole set. Its name is appended without a separator, so the folder
    // path has to end with one.
    if (skins.empty() || !std::filesystem::exists(skins + "TrackBarRail.bmp"))
        return std::string();
    return skins;
}

// Owns the service, the skins, the picture and the panel for one test. The first two layers carry
// an adjustable effect each, so that a test can switch between bindings; the third starts without
// one and receives whatever a test needs.
class TEffectParameterDlgTest : public guitest::GuiFixture
{
  protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        const std::string skins = SkinsFolderWithTheSet();
        // Skipping leaves SetUp here and the test body does not run, but TearDown still does. It
        // therefore has to cope with a picture, panel and skins that were never created.
        if (skins.empty())
            GTEST_SKIP() << "the generated skin set is not built";
        // The transparency bar reads its images from the toolkit's skins folder.
        m_toolkit = std::make_unique<guitest::ScopedGuiHost>();
        m_toolkit->SkinsFolder(skins);
        m_loader = std::make_unique<JpegSkinLoader>();
        m_skins = std::make_unique<SkinSrv>(GFileName(testenv::SkinsFolder().c_str()));
        SkinSrv::SetInstance(m_skins.get());
        // This global points into the fixture, so TearDown has to clear it before the fixture
        // itself is destroyed.
        Core::SetEffectSrv(&m_effects);
        // A fixed colour, which the screenshot test later looks for between the controls.
        g_skinColors[kDialogBgColor] = GColor(0xD4D0C8u);
        testenv::UsePixelMemory();

        m_picture = std::make_unique<BV::Picture>(GPoint(64, 48));
        // Several tests expect exactly one undo step after a single action, so nothing done to the
        // picture during set-up may leave a step behind.
        ASSERT_TRUE(m_picture->PushDefaultModalSession());
        for (const GRect& r : {GRect(4, 4, 24, 20), GRect(30, 20, 50, 40), GRect(0, 30, 10, 40)})
        {
            // The three rectangles do not overlap, so a change to one layer cannot be mistaken for
            // a change to another.
            auto* object =
                new BV::Object(GPoint(r.left, r.top), GPoint(r.GetWidth(), r.GetHeight()), nullptr);
            object->Fill(GColor(0x204080u));
            ASSERT_TRUE(m_picture->InsertLayer(object, -1));
        }
        // Index 0 is not one of the layers inserted above; those take 1 to 3 in the order of
        // insertion. The first is therefore the one at 4, 4 to 24, 20, which the drag test uses in
        // its arithmetic.
        m_first = m_picture->GetLayer(1);
        m_second = m_picture->GetLayer(2);
        m_plain = m_picture->GetLayer(3);
        Attach(m_first, kParamsId);
        Attach(m_second, kParamsId);

        m_panel = std::make_unique<TEffectParameterDlg>(nullptr, &m_effects);
        // The panel gets a bare pointer to the double, so the double has to live longer than the
        // panel.
        m_panel->SetListener(&m_main);
        m_panel->SetParentWindow(m_host.get());
        // Placed at the host's origin, so that panel and host coordinates are the same. BarPoint
        // depends on this: it passes on the bar's position without adding an offset.
        m_panel->SetBounds(0, 0, TEffectParameterDlg::kWidth, 200);
        m_panel->Show();
        Pump();
    }
    // Runs against the order of SetUp. The panel goes first because it is bound to a layer and
    // holds pointers to the listener and the service; the picture follows with its layers and
    // effects while the service is still installed. The host form goes last, in the base class.
    void TearDown() override
    {
        m_panel.reset();
        m_picture.reset();
        Core::SetEffectSrv(nullptr);
        SkinSrv::SetInstance(nullptr);
        m_skins.reset();
        m_loader.reset();
        m_toolkit.reset();
        GuiFixture::TearDown();
    }

    void Attach(BV::Layer* layer, EffectId id)
    {
        // A fatal failure here leaves only this helper, not the calling test, which would go on
        // with a layer that has no effect.
        ASSERT_TRUE(layer->AttachEffect(m_effects.CreateEffect(id, true, -1), 0));
        // Rendered at once, so that the pixels a test reads as its starting point already show the
        // effect.
        layer->ApplyEffectToAll();
    }
    // Null when the layer has no effect or one of another class, so tests that are not sure of the
    // effect assert the result first.
    TestEffect* EffectOf(BV::Layer* layer) { return dynamic_cast<TestEffect*>(layer->GetEffect()); }
    static void Click(GcButton* button)
    {
        // Press and release go straight to the button's own handlers at the same point, so the
        // click depends neither on where the layout put the button nor on what lies above it.
        button->GetComponentPeer().MouseDown(TShiftState() << ssLeft, 3, 3);
        button->GetComponentPeer().MouseUp(TShiftState(), 3, 3);
    }
    // The user picks an item of the mix box.
    void ChooseMix(int index)
    {
        // The event carries only the box as its sender, so the new index has to be in place before
        // the event is raised by hand.
        XComboBox* box = m_panel->GetMixComboBox()->GetComboBox();
        m_panel->GetMixComboBox()->SetItemIndex(index, false);
        box->OnChange(box);
    }
    // Where the window system shows the embedded panel in the panel's form.
    GPoint PlaceInForm(const TForm* panel) const
    {
        // Both rectangles are in screen coordinates, so their difference is the offset within the
        // form, wherever the host stands.
        RECT inner{}, outer{};
        GetWindowRect(const_cast<TForm*>(panel)->GetHandle(), &inner);
        GetWindowRect(m_panel->GetForm()->GetHandle(), &outer);
        return GPoint(inner.left - outer.left, inner.top - outer.top);
    }
    // Pointer input at x of the transparency bar, in the host's coordinates.
    GPoint BarPoint(int x) const
    {
        const GcTrackBar* bar = m_panel->GetTransparencyBar();
        return GPoint(bar->GetLeft() + x, bar->GetTop() + 10);
    }

    // Declared ahead of the picture and the panel: members are destroyed in reverse order, so the
    // service outlives everything that points to it.
    EffectSrv m_effects{kTable};
    std::unique_ptr<guitest::ScopedGuiHost> m_toolkit;
    std::unique_ptr<JpegSkinLoader> m_loader;
    std::unique_ptr<SkinSrv> m_skins;
    std::unique_ptr<BV::Picture> m_picture;
    // Owned by the picture. These pointers are null until SetUp has inserted the layers, and must
    // not be used once a layer has been removed.
    BV::Layer* m_first = nullptr;
    BV::Layer* m_second = nullptr;
    BV::Layer* m_plain = nullptr;
    MainWindowDouble m_main;
    // Declared after the listener double, so that it would be destroyed before it in any case.
    std::unique_ptr<TEffectParameterDlg> m_panel;
};

TEST_F(TEffectParameterDlgTest, BuildsItsControlsWithTheirTexts)
{
    EXPECT_EQ(std::string(m_panel->GetCaption().GetData()), "Effect parameters");
    GcComboBox* mix = m_panel->GetMixComboBox();
    ASSERT_EQ(mix->GetItemCount(), 19);
    // Seventeen characters are "Normal" with 6, its line break with 2, "Addition" with 8 and the
    // first character of the next break. Including that last one proves that the second entry ends
    // there.
    EXPECT_EQ(std::string(mix->GetItemsText().GetData()).substr(0, 17), "Normal\r\nAddition\r");
    mix->SetItemIndex(18, false);
    EXPECT_EQ(std::string(mix->GetText().GetData()), "Blue");
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetMax(), 100);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 0);
    EXPECT_TRUE(m_panel->GetPaintButton()->IsToggle());
    EXPECT_EQ(std::string(m_panel->GetApplyButton()->GetButtonCaption().GetData()), "Apply");
    EXPECT_EQ(std::string(m_panel->GetCancelButton()->GetButtonCaption().GetData()), "Cancel");
    EXPECT_FALSE(m_panel->GetFastPreviewButton()->IsTextMode()) << "the skin's FastPreview images";
    EXPECT_FALSE(m_panel->GetResetButton()->IsTextMode()) << "the skin's ResetParams images";
}

TEST_F(TEffectParameterDlgTest, SameLayerKeepsTheControlsAnotherStartsAtZeroUntilItsCallbacksReport)
{
    m_panel->SetLayer(m_first);
    // Changed on the layer, not in the panel: the controls can only learn of it through the
    // callbacks that the binding installed.
    m_first->SetFxMixOp(3);
    m_first->SetFxMixTransparency(40);
    EXPECT_EQ(m_panel->GetMixComboBox()->GetItemIndex(), 3);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 40);

    m_panel->SetLayer(m_first);
    EXPECT_EQ(m_panel->GetMixComboBox()->GetItemIndex(), 3);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 40);

    // Set while the layer is unbound, so no callback carries the 6 to the panel. After binding,
    // the box shows 0 although the layer's operation is 6, until the layer reports again.
    m_second->SetFxMixOp(6);
    m_panel->SetLayer(m_second);
    EXPECT_EQ(m_panel->GetMixComboBox()->GetItemIndex(), 0);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 0);
    m_second->SetFxMixTransparency(25);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 25);
    m_second->SetFxPaintMode(1);
    EXPECT_TRUE(m_panel->GetPaintButton()->IsDown());

    // The first layer's callbacks went with its binding.
    m_first->SetFxMixOp(9);
    m_first->SetFxMixTransparency(70);
    // A callback left over from the first layer would show here as 9 and 70.
    EXPECT_EQ(m_panel->GetMixComboBox()->GetItemIndex(), 0);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 25);
    // None of the notifications made an undo step.
    EXPECT_FALSE(m_picture->CanUndo());
}

TEST_F(TEffectParameterDlgTest, BindingEmbedsTheEffectPanelAndUnbindingTakesItOut)
{
    m_panel->SetLayer(m_first);
    // The form belongs to the effect and is only borrowed by the panel. It must still exist after
    // the binding moves on, without a parent and hidden, ready to be embedded again.
    TForm* firstPanel = m_first->GetEffect()->GetPanel();
    EXPECT_EQ(m_panel->GetEmbeddedPanel(), firstPanel);
    EXPECT_TRUE(firstPanel->GetVisible());
    EXPECT_EQ(std::string(m_panel->GetCaption().GetData()), "Test effect");

    m_panel->SetLayer(m_second);
    EXPECT_EQ(firstPanel->GetParent(), nullptr);
    EXPECT_FALSE(firstPanel->GetVisible());
    EXPECT_EQ(m_panel->GetEmbeddedPanel(), m_second->GetEffect()->GetPanel());

    m_panel->SetLayer(nullptr);
    EXPECT_EQ(m_panel->GetLayer(), nullptr);
    // Unbinding with null has to hand the borrowed form back just as switching to another layer
    // does.
    EXPECT_EQ(m_second->GetEffect()->GetPanel()->GetParent(), nullptr);
}

TEST_F(TEffectParameterDlgTest, LayoutAndSizeFollowTheEmbeddedPanel)
{
    m_panel->SetLayer(m_first);
    const TForm* panel = m_panel->GetEmbeddedPanel();
    ASSERT_NE(panel, nullptr);
    const GcComboBox* mix = m_panel->GetMixComboBox();
    const GcButton* paint = m_panel->GetPaintButton();
    const GcButton* fast = m_panel->GetFastPreviewButton();
    const GcButton* reset = m_panel->GetResetButton();
    const GcButton* apply = m_panel->GetApplyButton();
    const GcButton* cancel = m_panel->GetCancelButton();
    const int width = m_panel->GetWidth();

    // The checks follow the column downwards, each position built on the one before. With a mix
    // box 20 high, an effect panel 100 high and buttons 25 high, the effect panel starts at 30,
    // the paint row at 135 and the Apply row at 165.
    const GPoint place = PlaceInForm(panel);
    EXPECT_EQ(place.x, (width - panel->GetWidth()) / 2);
    EXPECT_EQ(place.y, mix->GetHeight() + 10);
    EXPECT_EQ(paint->GetTop(), place.y + panel->GetHeight() + 5);
    EXPECT_EQ(fast->GetLeft(), paint->GetLeft() + paint->GetWidth() + 5);
    EXPECT_EQ(reset->GetLeft(), fast->GetLeft() + fast->GetWidth() + 5);
    EXPECT_EQ(fast->GetTop(), paint->GetTop());
    EXPECT_EQ(apply->GetTop(), paint->GetTop() + paint->GetHeight() + 5);
    EXPECT_EQ(apply->GetLeft(), paint->GetLeft());
    EXPECT_EQ(cancel->GetLeft(), apply->GetLeft() + apply->GetWidth() + 5);
    // The Apply and Cancel pair is centred.
    EXPECT_LE(std::abs(apply->GetLeft() - (width - cancel->GetLeft() - cancel->GetWidth())), 1);
    // The 15 is the gap of 10 above the effect panel and the 5 below it. With the same example
    // heights the preferred height is 20 + 100 + 15 + 25 + 35 = 195.
    EXPECT_EQ(m_panel->GetPreferredSize(),
              GPoint(212, mix->GetHeight() + panel->GetHeight() + 15 + paint->GetHeight() + 35));
    EXPECT_TRUE(fast->IsVisible() && reset->IsVisible());
}

TEST_F(TEffectParameterDlgTest, EffectWithoutParametersShowsNoFastPreviewAndNoReset)
{
    Attach(m_plain, kPlainId);
    m_panel->SetLayer(m_plain);
    EXPECT_TRUE(m_panel->IsEnabled());
    EXPECT_FALSE(m_panel->GetFastPreviewButton()->IsVisible());
    EXPECT_FALSE(m_panel->GetResetButton()->IsVisible());
    EXPECT_TRUE(m_panel->GetPaintButton()->IsVisible());
    EXPECT_TRUE(m_panel->GetApplyButton()->IsVisible());
    // The paint row moves up to where an effect panel would have begun, so a missing panel leaves
    // no gap behind.
    EXPECT_EQ(m_panel->GetPaintButton()->GetTop(), m_panel->GetMixComboBox()->GetHeight() + 10);

    // Back to an effect with parameters: both come back.
    m_panel->SetLayer(m_first);
    EXPECT_TRUE(m_panel->GetFastPreviewButton()->IsVisible());
    EXPECT_TRUE(m_panel->GetResetButton()->IsVisible());
}

TEST_F(TEffectParameterDlgTest, LayerWithoutEffectDisablesThePanelButKeepsItVisible)
{
    m_panel->SetLayer(m_first);
    EXPECT_TRUE(m_panel->IsEnabled());
    // SetUp attached nothing to this layer, so it is bound here without an effect.
    m_panel->SetLayer(m_plain);
    EXPECT_FALSE(m_panel->IsEnabled());
    EXPECT_TRUE(m_panel->IsVisible());
    EXPECT_FALSE(m_panel->GetForm()->GetEnabled()) << "the controls in the form take no input";
    EXPECT_EQ(m_panel->GetEmbeddedPanel(), nullptr);
    EXPECT_FALSE(m_panel->GetFastPreviewButton()->IsVisible());
    m_panel->SetLayer(m_second);
    EXPECT_TRUE(m_panel->IsEnabled());
    // The form is disabled separately from the panel, so it has to be enabled again as well.
    EXPECT_TRUE(m_panel->GetForm()->GetEnabled());
}

TEST_F(TEffectParameterDlgTest, TransparencyDragRendersAllTheWayAndLeavesOneUndoStep)
{
    ViewDouble view(m_picture.get(), m_first);
    m_main.view = &view;
    m_panel->SetLayer(m_first);
    ASSERT_EQ(m_first->GetFxMixTransparency(), 0);
    // The look at transparency 0, needed twice: the first drag step must differ from it and undo
    // must bring it back.
    const uint32_t before = m_first->GetPixels()->GetPixelPtr(0, 0)[0] & 0xFFFFFFu;
    const int32_t steps = m_picture->GetUndoSteps();

    const GPoint start = BarPoint(30), middle = BarPoint(50), end = BarPoint(70);
    // The queue is pumped after each input, so that the value read next belongs to that one step
    // and every step gets its own flush.
    Move(start.x, start.y);
    Pump();
    Press(start.x, start.y);
    Pump();
    // The press alone already moves the bar, before any movement of the mouse.
    const int first = m_first->GetFxMixTransparency();
    Move(middle.x, middle.y);
    Pump();
    const int second = m_first->GetFxMixTransparency();
    Move(end.x, end.y);
    Pump();
    EXPECT_EQ(m_picture->GetUndoSteps(), steps) << "nothing recorded while dragging";
    // Released where the last move ended, so the value stays the same. The release only closes the
    // drag and records it, and the flush count stays at three: the press and two moves.
    Release(end.x, end.y);
    Pump();

    const int last = m_panel->GetTransparencyBar()->GetPos();
    ASSERT_GT(first, 0);
    // The values have to rise strictly, because two equal ones would give equal pixels and make
    // the comparisons below meaningless.
    ASSERT_GT(second, first);
    ASSERT_GT(last, second);
    EXPECT_EQ(m_first->GetFxMixTransparency(), last);
    EXPECT_EQ(m_picture->GetUndoSteps(), steps + 1);
    // Every drag step reached the window, each with a new look of the layer.
    ASSERT_EQ(view.flushedPixels.size(), 3u);
    EXPECT_NE(view.flushedPixels[0], before);
    EXPECT_NE(view.flushedPixels[1], view.flushedPixels[0]);
    EXPECT_NE(view.flushedPixels[2], view.flushedPixels[1]);
    ASSERT_FALSE(view.invalidated.empty());
    // The layer's rectangle 4, 4 to 24, 20 becomes 13, 23 to 35, 41. The extra pixel on each side
    // shows that the panel asked for the rectangle with its outline.
    EXPECT_EQ(view.invalidated.back(), GRect(4 + 10 - 1, 4 + 20 - 1, 24 + 10 + 1, 20 + 20 + 1));

    // One step back to where the drag started, and forward to where it ended.
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(m_first->GetFxMixTransparency(), 0);
    EXPECT_EQ(m_panel->GetTransparencyBar()->GetPos(), 0);
    EXPECT_EQ(m_first->GetPixels()->GetPixelPtr(0, 0)[0] & 0xFFFFFFu, before);
    // Nothing is left to undo, so the values in the middle of the drag were not recorded as steps
    // of their own.
    EXPECT_FALSE(m_picture->CanUndo());
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(m_first->GetFxMixTransparency(), last);
}

TEST_F(TEffectParameterDlgTest, DragWithoutActiveWindowStillChangesTheLayer)
{
    // The double's view is still null here, so there is nothing to invalidate or flush, yet the
    // value and its undo step must come out as usual.
    m_panel->SetLayer(m_first);
    const GPoint start = BarPoint(40), end = BarPoint(60);
    Press(start.x, start.y);
    Pump();
    Move(end.x, end.y);
    Pump();
    Release(end.x, end.y);
    Pump();
    EXPECT_GT(m_first->GetFxMixTransparency(), 0);
    EXPECT_EQ(m_picture->GetUndoSteps(), 1);
}

TEST_F(TEffectParameterDlgTest, MixChoiceIsOneUndoStepOfTheBoundLayer)
{
    m_panel->SetLayer(m_second);
    ChooseMix(5);
    EXPECT_EQ(m_second->GetFxMixOp(), 5);
    EXPECT_EQ(m_first->GetFxMixOp(), 0);
    EXPECT_EQ(m_picture->GetUndoSteps(), 1);
    ASSERT_TRUE(m_picture->Undo());
    EXPECT_EQ(m_second->GetFxMixOp(), 0);
    // The undo works on the layer, and the box follows it through the same callback as any other
    // change.
    EXPECT_EQ(m_panel->GetMixComboBox()->GetItemIndex(), 0);
}

TEST_F(TEffectParameterDlgTest, ButtonsReachTheMainWindow)
{
    m_panel->SetLayer(m_first);
    // The button is a toggle: the first click presses it and sends 1, the second lets it up and
    // sends 0.
    Click(m_panel->GetPaintButton());
    Click(m_panel->GetPaintButton());
    EXPECT_EQ(m_main.paintModes, (std::vector<int>{1, 0}));
    Click(m_panel->GetApplyButton());
    EXPECT_EQ(m_main.applies, 1);
    // Apply must not report a close as well; only Cancel does.
    EXPECT_EQ(m_main.closes, 0);
    Click(m_panel->GetCancelButton());
    EXPECT_EQ(m_main.closes, 1);
}

TEST_F(TEffectParameterDlgTest, ParameterChangesReachTheMainWindowThroughTheEffectService)
{
    m_panel->SetLayer(m_first);
    TestEffect* effect = EffectOf(m_first);
    // Writing the field tells nobody; the report has to be sent separately, as the effect's own
    // panel would do it.
    effect->amount = 80;
    effect->NotifyParamsChanged();
    EXPECT_EQ(m_main.paramChanges, 1);

    // Without the panel the service passes nothing on.
    m_panel.reset();
    // The effect belongs to the layer, so it is still alive after the panel has gone and can
    // report once more.
    effect->amount = 20;
    effect->NotifyParamsChanged();
    EXPECT_EQ(m_main.paramChanges, 1);
}

// The way of a parameter change in an effect session: the effect's panel, the effect service, this
// panel, the session, whose one undo step 350 ms after the last change renders the layer; the
// step, its undo and its redo each refresh the effect's panel once, from the layer's notification.
TEST_F(TEffectParameterDlgTest, ABurstOfChangesIsOneStepAndEveryStepRefreshesTheEffectsPanelOnce)
{
    // Pushing the session is what gives the plain layer its effect, so the effect is looked up
    // only afterwards.
    ASSERT_TRUE(
        m_picture->PushModalSession(new EffectModalSession(m_picture.get(), m_plain, false, kParamsId, -1)));
    auto* session = dynamic_cast<EffectModalSession*>(m_picture->GetTopModalSession());
    ASSERT_NE(session, nullptr);
    TestEffect* effect = EffectOf(m_plain);
    ASSERT_NE(effect, nullptr);
    m_panel->SetLayer(m_plain);
    auto* shown = dynamic_cast<TestEffectPanel*>(m_panel->GetEmbeddedPanel());
    ASSERT_NE(shown, nullptr);
    // Binding may refresh the effect's panel too, so refreshes are counted from here.
    const int refreshes = shown->updates;
    // Time advances in steps of 10 ms with the queue pumped after each, so a timer fires within 10
    // ms of its due time. One large jump could not tell 340 ms from 350.
    const auto wait = [this](int ms)
    {
        for (int passed = 0; passed < ms; passed += 10)
        {
            m_clock.Advance(10);
            Pump();
        }
    };

    // The bar moved three times, 100 ms apart.
    for (int position : {60, 70, 80})
    {
        shown->AmountBar->SetPosition(position);
        wait(100);
    }
    EXPECT_EQ(effect->amount, 80);
    EXPECT_EQ(m_main.paramChanges, 3) << "each move reaches the main window's quick preview";
    // The last move was followed by 100 ms of waiting in the loop. Another 240 makes 340, still
    // short of the delay; the 10 ms further down reach 350 and the step appears.
    wait(240);
    EXPECT_TRUE(session->GetUndoList().empty()) << "a step before 350 ms after the last move";
    EXPECT_EQ(shown->updates, refreshes) << "the panel was refreshed while the bar moved";
    wait(10);
    ASSERT_EQ(session->GetUndoList().size(), 1u);
    EXPECT_EQ(shown->updates, refreshes + 1);
    EXPECT_EQ(shown->AmountBar->GetPosition(), 80);

    ASSERT_TRUE(m_picture->Undo());
    // Back to the starting value of 50 and not to 70, because the three moves were gathered into
    // one step.
    EXPECT_EQ(effect->amount, 50);
    EXPECT_EQ(shown->AmountBar->GetPosition(), 50);
    EXPECT_EQ(shown->updates, refreshes + 2);
    ASSERT_TRUE(m_picture->Redo());
    EXPECT_EQ(effect->amount, 80);
    EXPECT_EQ(shown->AmountBar->GetPosition(), 80);
    EXPECT_EQ(shown->updates, refreshes + 3);
    // Refreshing the panel reports no change of its own: no further step follows.
    wait(400);
    // The 400 ms outlast the 350 ms delay, so a change reported by a refresh would have become a
    // second step by now.
    EXPECT_EQ(session->GetUndoList().size(), 1u);
    EXPECT_EQ(m_main.paramChanges, 3);
    ASSERT_TRUE(m_picture->PopModalSession(BV::Picture::PopCancel));
}

TEST_F(TEffectParameterDlgTest, ResetRestoresTheFirstParametersAndRefreshesOnce)
{
    Attach(m_plain, kChattyId);
    m_panel->SetLayer(m_plain);
    TestEffect* effect = EffectOf(m_plain);
    effect->amount = 90;
    effect->NotifyParamsChanged();
    ASSERT_EQ(m_main.paramChanges, 1);
    // The effect's panel reports while Reset sets it: the panel is busy then.
    Click(m_panel->GetResetButton());
    EXPECT_EQ(effect->amount, 50);
    // The count rises from 1 to 2. It would reach 3 if the effect's own report during the reset
    // were passed on besides the panel's.
    EXPECT_EQ(m_main.paramChanges, 2);
}

TEST_F(TEffectParameterDlgTest, FastPreviewWorksOnACopyAndCancelLeavesTheEffect)
{
    // Local to the test, while the fixture's panel lives on after it. The preview is therefore
    // closed, and the window enabled again, before the test ends.
    SkinForm mainWindow(nullptr);
    m_main.window = &mainWindow;
    m_panel->SetLayer(m_first);
    TestEffect* effect = EffectOf(m_first);
    effect->amount = 70;
    effect->NotifyParamsChanged();
    const int changes = m_main.paramChanges;

    Click(m_panel->GetFastPreviewButton());
    TPreviewBoxDlg* preview = m_panel->GetPreviewWindow();
    ASSERT_NE(preview, nullptr);
    auto* copy = dynamic_cast<TestEffect*>(preview->GetWorkingCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, effect);
    EXPECT_EQ(copy->amount, 70);
    EXPECT_FALSE(mainWindow.GetEnabled());
    for (GcButton* button :
         {m_panel->GetPaintButton(), m_panel->GetFastPreviewButton(), m_panel->GetResetButton(),
          m_panel->GetApplyButton(), m_panel->GetCancelButton()})
        EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(m_panel->GetEmbeddedPanel(), effect->GetPanel()) << "the panel never shows the copy's panel";

    // A change of the copy renders the preview, not the layer.
    copy->amount = 10;
    copy->NotifyParamsChanged();
    EXPECT_EQ(m_main.paramChanges, changes);

    m_panel->ClosePreview(false);
    EXPECT_EQ(m_panel->GetPreviewWindow(), nullptr);
    // The copy's 10 is dropped along with the preview, and the layer's effect keeps the 70 it had
    // when the preview opened.
    EXPECT_EQ(effect->amount, 70);
    EXPECT_EQ(m_main.paramChanges, changes);
    EXPECT_TRUE(mainWindow.GetEnabled());
    EXPECT_TRUE(m_panel->GetApplyButton()->IsEnabled());
    EXPECT_TRUE(m_panel->GetResetButton()->IsEnabled());
    EXPECT_EQ(m_panel->GetEmbeddedPanel(), effect->GetPanel());
    EXPECT_TRUE(effect->GetPanel()->GetVisible());
}

TEST_F(TEffectParameterDlgTest, FastPreviewOkTakesTheCopysParametersAndPassesThemOn)
{
    m_panel->SetLayer(m_first);
    TestEffect* effect = EffectOf(m_first);
    Click(m_panel->GetFastPreviewButton());
    ASSERT_NE(m_panel->GetPreviewWindow(), nullptr);
    auto* copy = dynamic_cast<TestEffect*>(m_panel->GetPreviewWindow()->GetWorkingCopy());
    ASSERT_NE(copy, nullptr);
    copy->amount = 33;
    // A second field is changed too, to show that the whole set of parameters is taken over and
    // not just the first.
    copy->size = 12;
    const int changes = m_main.paramChanges;

    m_panel->ClosePreview(true);
    EXPECT_EQ(effect->amount, 33);
    EXPECT_EQ(effect->size, 12);
    // One report covers both changed values, and it is sent only when the preview is accepted.
    EXPECT_EQ(m_main.paramChanges, changes + 1);
    // The panel shown is the layer effect's, showing the values taken.
    auto* shown = dynamic_cast<TestEffectPanel*>(m_panel->GetEmbeddedPanel());
    ASSERT_NE(shown, nullptr);
    // The embedded form must belong to the layer's effect, not to the preview's copy.
    EXPECT_EQ(shown->GetEffect(), effect);
    EXPECT_EQ(shown->AmountBar->GetPosition(), 33);
}

TEST_F(TEffectParameterDlgTest, FastPreviewOfAnEffectTheServiceCannotMakeLeavesThePanelAsItWas)
{
    SkinForm mainWindow(nullptr);
    m_main.window = &mainWindow;
    // An id the service has no effect for.
    auto* stranger = new TestEffect;
    // This effect did not come from the service, so the test has to set up its parameters itself.
    stranger->InitParams(false);
    ASSERT_TRUE(m_plain->AttachEffect(stranger, 0));
    m_panel->SetLayer(m_plain);
    ASSERT_TRUE(m_panel->GetFastPreviewButton()->IsVisible());
    Click(m_panel->GetFastPreviewButton());
    EXPECT_EQ(m_panel->GetPreviewWindow(), nullptr);
    // The preview disables the main window and the buttons, so a preview that could not open must
    // leave none of them disabled.
    EXPECT_TRUE(mainWindow.GetEnabled());
    EXPECT_TRUE(m_panel->GetApplyButton()->IsEnabled());
    EXPECT_TRUE(m_panel->GetFastPreviewButton()->IsEnabled());
}

TEST_F(TEffectParameterDlgTest, ResetWithThePreviewOpenAsksThePreviewNotTheMainWindow)
{
    m_panel->SetLayer(m_first);
    TestEffect* effect = EffectOf(m_first);
    effect->amount = 90;
    effect->NotifyParamsChanged();
    Click(m_panel->GetFastPreviewButton());
    ASSERT_NE(m_panel->GetPreviewWindow(), nullptr);
    const int changes = m_main.paramChanges;
    // The buttons are disabled meanwhile; their action is what is asked here.
    m_panel->GetResetButton()->HandleShortCut(0);
    EXPECT_EQ(effect->amount, 50);
    // The reset reaches the layer's effect even now, but while the preview is open the main window
    // hears nothing of it.
    EXPECT_EQ(m_main.paramChanges, changes);
    m_panel->ClosePreview(false);
    m_panel->GetResetButton()->HandleShortCut(0);
    // The value is already 50, so this report comes from the action itself and does not depend on
    // a value having changed.
    EXPECT_EQ(m_main.paramChanges, changes + 1);
}

TEST_F(TEffectParameterDlgTest, TheLayerGoingAwayUnbindsThePanel)
{
    m_panel->SetLayer(m_first);
    m_panel->SetLayer(m_second);
    // The first layer's removal listener went with its binding.
    ASSERT_TRUE(m_picture->RemoveLayer(m_first, true));
    // A listener left on the first layer would have unbound the panel here, although it now shows
    // the second.
    EXPECT_EQ(m_panel->GetLayer(), m_second);

    // The preview is opened so that the next removal has to clear both the binding and the window
    // that depends on it.
    Click(m_panel->GetFastPreviewButton());
    ASSERT_NE(m_panel->GetPreviewWindow(), nullptr);
    ASSERT_TRUE(m_picture->RemoveLayer(m_second, true));
    EXPECT_EQ(m_panel->GetLayer(), nullptr);
    EXPECT_EQ(m_panel->GetPreviewWindow(), nullptr) << "the preview of a layer that went away";
    // Binding again works on what is left.
    m_panel->SetLayer(m_plain);
    EXPECT_EQ(m_panel->GetLayer(), m_plain);
}

TEST_F(TEffectParameterDlgTest, AnEffectDeletedWhileBoundTakesItsPanelWithIt)
{
    m_panel->SetLayer(m_first);
    ASSERT_NE(m_panel->GetEmbeddedPanel(), nullptr);
    m_first->DetachEffect(false, false, true);
    // The panel has to let go of the form at the moment the effect goes, without waiting for the
    // next binding.
    EXPECT_EQ(m_panel->GetEmbeddedPanel(), nullptr);
    m_panel->SetLayer(m_first);
    EXPECT_FALSE(m_panel->IsEnabled());
    m_panel->SetLayer(nullptr);
    EXPECT_EQ(m_panel->GetLayer(), nullptr);
}

TEST_F(TEffectParameterDlgTest, BindingTheSameLayerAgainKeepsOneRemovalListener)
{
    // Taken before the first binding, since the layer may have listeners that are not the panel's.
    const size_t listeners = m_first->GetDestroyListeners().size();
    m_panel->SetLayer(m_first);
    m_panel->SetLayer(m_first);
    m_panel->SetLayer(m_first);
    EXPECT_EQ(m_first->GetDestroyListeners().size(), listeners + 1);
    m_panel->SetLayer(nullptr);
    EXPECT_EQ(m_first->GetDestroyListeners().size(), listeners);
}

TEST_F(TEffectParameterDlgTest, ScreenshotWithTheTestEffectsPanel)
{
    m_panel->SetLayer(m_first);
    // SetUp gave the panel an arbitrary height of 200; the picture is taken at the size the panel
    // asks for.
    m_panel->SetSize(m_panel->GetPreferredSize());
    const raster::OwnedSurface shot = Shot();
    Save(shot, "effect-parameter-panel");
    // The dialog background between the controls, the embedded panel's track bar somewhere in it.
    const TForm* panel = m_panel->GetEmbeddedPanel();
    ASSERT_NE(panel, nullptr);
    const uint32_t c = uint32_t(ColorVCL::ToTColor(g_skinColors[kDialogBgColor]));
    // A TColor keeps red in its lowest byte, while the shot's pixels keep blue there, so the outer
    // bytes change places: 0x332211 becomes 0x112233.
    const uint32_t background = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
    EXPECT_EQ(PixelAt(shot, 2, m_panel->GetHeight() - 3), background);
    EXPECT_EQ(PixelAt(shot, 116, 10), background) << "between the mix box and the track bar";
}

} // namespace
