// The plain panels: their layouts, the template classes that make them, and a panel of buttons in
// every state as the user sees it.
#include "GcPanel.h"
#include "FlowLayout.h"
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButton.h"
#include "GcComponentClasses.h"
#include "GcFrame.h"
#include "GcToolBarPanel.h"
#include "GcToolWinPanel.h"
#include "GuiTestSupport.h"
#include "LoadSkin.h"
#include "ProbeComponent.h"
#include "SkinFixtures.h"

#include <memory>

using guitest::ProbeComponent;

namespace
{

// Checks what the template class names make, how bar and window panels arrange their children,
// that a new frame is a hidden top-level window, and how buttons paint in five states. The layout
// test only asks for preferred sizes and shows nothing. The button test docks nested panels in the
// host window, brings each button into its state by a property or the mouse, and then compares
// single pixels of one shot. Layout has to be done before points are converted, and all states set
// before the shot.
class GcPanelTest : public guitest::GuiFixture
{
};

TEST_F(GcPanelTest, TemplateClassesMakeButtonsAndPanels)
{
    std::unique_ptr<GcComponent> button(CreateComponentOfClass("Button", nullptr));
    EXPECT_NE(dynamic_cast<GcButton*>(button.get()), nullptr);
    std::unique_ptr<GcComponent> panel(CreateComponentOfClass("Panel", nullptr));
    auto* asPanel = dynamic_cast<GcPanel*>(panel.get());
    ASSERT_NE(asPanel, nullptr);
    // A panel from a template starts without a layout, unlike the two kinds tested next.
    EXPECT_EQ(asPanel->GetLayout(), nullptr);
}

TEST_F(GcPanelTest, BarAndWindowPanelsStackTheirChildren)
{
    const struct
    {
        const char* what;
        std::unique_ptr<GcPanel> panel;
        int orientation;
        // From children of 30x20 and 40x25: a row adds widths and takes the greater height, 70x25;
        // a column takes the greater width and adds heights, 40x45.
        GPoint preferred;
    } cases[] = {
        {"tool bars in a row", std::make_unique<GcToolBarPanel>(nullptr), 0, {70, 25}},
        {"tool windows in a column", std::make_unique<GcToolWinPanel>(nullptr), 1, {40, 45}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* layout = dynamic_cast<FlowLayout*>(c.panel->GetLayout());
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(layout->GetOrientation(), c.orientation);
        EXPECT_EQ(layout->GetHGap(), 0);
        EXPECT_EQ(layout->GetVGap(), 0);
        for (const GPoint size : {GPoint(30, 20), GPoint(40, 25)})
        {
            auto* child = new ProbeComponent(c.panel.get());
            child->SetPreferredSize(size);
            c.panel->Add(child);
        }
        // Not fixed: the preferred size follows the children.
        EXPECT_EQ(c.panel->GetPreferredSize(), c.preferred);
    }
}

TEST_F(GcPanelTest, FrameIsAHiddenTopLevelWindow)
{
    GcFrame frame(nullptr);
    EXPECT_EQ(frame.GetKind(), 1);
    EXPECT_FALSE(frame.IsVisible());
    // Read from the real window: a top-level window lacks the child style.
    EXPECT_EQ(GetWindowLongA(frame.GetPeer()->GetHandle(), GWL_STYLE) & WS_CHILD, 0);
}

// Text buttons and phase buttons in the five looks, for the eye (BROVISTA_SHOTS).
TEST_F(GcPanelTest, PanelOfButtonsInEveryState)
{
    SkinImageLoaderDouble loader;
    // Declared before the panel and so destroyed after it, as the phase buttons below use the
    // skin's phases.
    std::unique_ptr<GSkin> skin(LoadSkin(skintest::Fixture("toolbar/ToolBar.skin").c_str()));
    GcPanel panel(nullptr, new FlowLayout(1, 0, 0, 6, 6));
    panel.SetBackgroundColor(GColor(214, 217, 224, 255));
    auto* texts = new GcPanel(&panel, new FlowLayout(0, 0, 0, 6, 0));
    auto* phases = new GcPanel(&panel, new FlowLayout(0, 0, 0, 6, 0));
    panel.Add(texts);
    panel.Add(phases);
    const char* names[] = {"Normal", "Hot", "Pressed", "Down", "Disabled"};
    GcButton* textButtons[5];
    GcButton* phaseButtons[5];
    for (int i = 0; i < 5; ++i)
    {
        textButtons[i] = new GcButton(texts);
        textButtons[i]->SetCaption(names[i]);
        textButtons[i]->SetFixedSize(GPoint(56, 22));
        texts->Add(textButtons[i]);
        phaseButtons[i] = new GcButton(phases);
        phaseButtons[i]->SetPhases(skin->GetButtonPhases("Button"));
        phases->Add(phaseButtons[i]);
    }
    panel.SetParentWindow(m_host.get());
    panel.SetBounds(0, 0, kHostW, 80);
    panel.Show();
    // The button positions are read after this layout and pump; earlier they could be out of date.
    panel.InvalidateLayout();
    Pump();
    for (GcButton** row : {textButtons, phaseButtons})
    {
        // Indexes follow the names array: 3 is Down, 4 is Disabled. Both states are plain
        // properties and need no mouse.
        row[3]->SetDown(true);
        row[4]->SetEnabled(false);
    }
    // The mouse is in one place only: the text row's pressed button is held by it, the other hot
    // and pressed looks come from the move hook directly.
    const GPoint pressed = textButtons[2]->ClientToScreen(GPoint(5, 5)) - GPoint(kHostX, kHostY);
    // Host coordinates, hence the subtraction of the host's origin above. The press is not
    // released until the end, so the button is still held in the shot.
    Move(pressed.x, pressed.y);
    Pump();
    Press(pressed.x, pressed.y);
    Pump();
    textButtons[1]->MouseMove(TShiftState(), GPoint(5, 5));
    phaseButtons[1]->MouseMove(TShiftState(), GPoint(5, 5));
    // The left button in the shift state makes this look pressed; the calls above, with an empty
    // state, give the hot look.
    phaseButtons[2]->MouseMove(TShiftState{ssLeft}, GPoint(5, 5));
    EXPECT_EQ(textButtons[1]->GetState(), GcButton::Hot);
    EXPECT_EQ(textButtons[2]->GetState(), GcButton::Pressed);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "panel-buttons");
    // Each text button shows its look's fill.
    const uint32_t fills[] = {0xEBEDF3, 0xFFFFFF, 0x7BBAEA, 0x7BBAEA, 0xE1E1E1};
    // Pressed and Down share a fill, so the pixel alone cannot tell them apart; the GetState check
    // above covers Pressed.
    for (int i = 0; i < 5; ++i)
    {
        const GPoint p = textButtons[i]->ClientToScreen(GPoint(2, 2)) - GPoint(kHostX, kHostY);
        EXPECT_EQ(PixelAt(shot, p.x, p.y), fills[i]) << names[i];
    }
    // In the same order as the buttons, so that index i means one look throughout.
    const int looks[] = {GButtonPhases::Normal, GButtonPhases::Hot, GButtonPhases::Pressed,
                         GButtonPhases::Down, GButtonPhases::Disabled};
    for (int i = 0; i < 5; ++i)
    {
        const GPoint p = phaseButtons[i]->ClientToScreen(GPoint(3, 3)) - GPoint(kHostX, kHostY);
        // The expected colour comes from the skin's own image at the same point, with its top byte
        // masked off to match the shot's pixels.
        EXPECT_EQ(PixelAt(shot, p.x, p.y),
                  skintest::PixelAt(*skin->GetButtonPhases("Button")->Get(looks[i]), 3, 3) & 0xFFFFFF)
            << names[i];
    }
    // Ends the hold while the button still exists.
    Release(pressed.x, pressed.y);
    Pump();
}

} // namespace
