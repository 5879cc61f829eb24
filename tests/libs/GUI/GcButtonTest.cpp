// The push button driven by injected mouse input through its peer: the state table, the arrow,
// groups, and what it paints.
#include "GcButton.h"
#include "GButtonPhases.h"
#include "GSkin.h"
#include "GcButtonGroup.h"
#include "GuiTestSupport.h"
#include "LoadSkin.h"
#include "SkinFixtures.h"
#include "SkinSrv.h"
#include "TBitmap.h"
#include "TCanvas.h"
#include "TEdit.h"

#include <tinyxml.h>

#include <memory>
#include <string>

namespace
{

// Counts its calls.
class CountCallback : public GFunctorBase1_void<GcButton*>
{
  public:
    // Keeps the address, so the counter must outlive every call of the callback. The tests declare
    // their counters before the buttons, and locals are destroyed in reverse order, so the buttons
    // go first.
    explicit CountCallback(int* count) : m_count(count) {}
    void Invoke(GcButton*) override { ++*m_count; }
    // Compares by identity: two callbacks that share one counter still count as different.
    bool IsEqual(const GFunctorBase1_void<GcButton*>& other) const override { return &other == this; }

  private:
    int* m_count;
};

// Place and size of the default button in the host window. Run and the pixel checks add kX and kY
// to points given in the button's own coordinates, while the arrow-zone points depend on the 60 by
// 24 size.
constexpr int kX = 20;
constexpr int kY = 30;
constexpr int kW = 60;
constexpr int kH = 24;

class GcButtonTest : public guitest::GuiFixture
{
  protected:
    std::unique_ptr<GcButton> Docked(int x = kX, int y = kY, int w = kW, int h = kH)
    {
        // The caller owns the button. Held in a local of the test body, it is destroyed before the
        // fixture's TearDown runs.
        auto button = std::make_unique<GcButton>(nullptr);
        button->SetParentWindow(m_host.get());
        button->SetBounds(x, y, w, h);
        button->Show();
        Pump();
        return button;
    }

    // Runs the steps on the button at (kX, kY), points in its own coordinates, separated by
    // blanks: "m x,y" moves, "p x,y" presses, "r x,y" releases, "h" lets 350 ms pass, "u" calls
    // SetDown(false).
    void Run(GcButton& button, const std::string& steps)
    {
        size_t at = 0;
        while (at < steps.size())
        {
            const char op = steps[at];
            int x = 0, y = 0, used = 0;
            // %n stores how many characters the two numbers took, so the scan can step past them.
            // In "p10,10 r10,10" used becomes 5, at goes from 0 to 6, and skipping the blank
            // leaves it at 7, on the r. For "h" and "u" used stays 0 and only the letter is
            // passed.
            if (op == 'm' || op == 'p' || op == 'r')
                std::sscanf(steps.c_str() + at + 1, "%d,%d%n", &x, &y, &used);
            at += 1 + used;
            while (at < steps.size() && steps[at] == ' ')
                ++at;
            switch (op)
            {
            case 'm':
                Move(kX + x, kY + y);
                break;
            case 'p':
                // The move is handled before the press is queued, so the button has already seen
                // the pointer arrive when it is pressed.
                Move(kX + x, kY + y);
                Pump();
                Press(kX + x, kY + y);
                break;
            case 'r':
                Move(kX + x, kY + y);
                Pump();
                Release(kX + x, kY + y);
                break;
            case 'h':
                // Whatever is queued runs at the old time first; the Pump after the switch then
                // runs what the extra 350 ms made due, such as the arrow of a held press.
                Pump();
                m_clock.Advance(350);
                break;
            case 'u':
                button.SetDown(false);
                break;
            }
            // Each step is settled before the next one starts. An empty step string never gets
            // here, so nothing is pumped for it.
            Pump();
        }
    }
};

// Bits that rows combine with |, so each non-zero value must stay a distinct power of two: Grouped
// | StartDown is 6 and matches both tests in StateTable.
enum Setup : unsigned
{
    Plain = 0,
    Toggle = 1,
    Grouped = 2, // in a group with a second button that starts down
    StartDown = 4,
    Arrow = 8,
    OnPress = 16,
    Disabled = 32,
};

// One row of the table, filled in by position. A row that needs otherState must therefore spell
// out arrows too, as in "3, 1, 0, 0": state 3, one click, no arrow, other member in state 0.
struct StateCase
{
    const char* what;
    unsigned setup;
    const char* steps;
    // GetState after the last step: 0 normal, 1 hot, 2 pressed, 3 down.
    int state;
    int clicks;
    int arrows = 0;
    int otherState = -1; // the second group member's state, when grouped
};

// Points: (10,10) inside away from the corner, (58,22) in the arrow zone, (-10,10) outside.
const StateCase kStates[] = {
    {"moving in makes it hot", Plain, "m10,10", 1, 0},
    {"leaving makes it normal", Plain, "m10,10 m-10,10", 0, 0},
    {"press inside", Plain, "p10,10", 2, 0},
    {"moving out while held", Plain, "p10,10 m-10,10", 0, 0},
    {"moving back in while held", Plain, "p10,10 m-10,10 m12,10", 2, 0},
    {"release inside clicks and leaves it hot", Plain, "p10,10 r10,10", 1, 1},
    {"release outside does not click", Plain, "p10,10 m-10,10 r-10,10", 0, 0},
    {"a toggle goes down", Toggle, "p10,10 r10,10", 3, 1},
    {"a toggle clicked twice ends hot", Toggle, "p10,10 r10,10 p10,10 r10,10", 1, 2},
    {"a down plain button ignores the mouse", StartDown, "m10,10 p10,10 m-10,10 m10,10 r10,10", 3, 0},
    {"a group member goes down and releases the other", Grouped, "p10,10 r10,10", 3, 1, 0, 0},
    {"a down group member clicked does nothing", Grouped | StartDown, "p10,10 r10,10", 3, 0, 0, 0},
    {"click on press fires once, on the press", OnPress, "p10,10", 2, 1},
    {"click on press does not fire again on release", OnPress, "p10,10 r10,10", 1, 1},
    // Its click did not put it down: the group stays as it was.
    {"a group member clicking on press is put down only by its click", Grouped | OnPress, "p10,10 r10,10", 1,
     1, 0, 3},
    {"an arrow-zone press calls the arrow", Arrow, "p58,22", 2, 0, 1},
    {"an arrow-zone press does not click", Arrow, "p58,22 r58,22", 1, 0, 1},
    {"a press held still calls the arrow", Arrow, "p10,10 h", 2, 0, 1},
    {"the release after the held press does not click", Arrow, "p10,10 h r10,10", 1, 0, 1},
    {"a quick press with an arrow clicks", Arrow, "p10,10 r10,10", 1, 1, 0},
    // A down button stops early on release; the arrow of that press must not swallow the next click.
    {"the arrow of an early stop is forgotten", Arrow | StartDown, "p58,22 r58,22 u p10,10 r10,10", 1, 1, 1},
    {"disabled ignores presses", Disabled, "m10,10 p10,10 r10,10", 0, 0},
};

// Every row gets new buttons and counters, but the injected mouse belongs to the fixture and
// carries over from row to row, so each pass has to end with the mouse button up.
TEST_F(GcButtonTest, StateTable)
{
    for (const StateCase& c : kStates)
    {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        int arrows = 0;
        std::unique_ptr<GcButton> button = Docked();
        std::unique_ptr<GcButton> other;
        if (c.setup & Grouped)
        {
            other = Docked(200, 30);
            // Not deleted here: a group goes away with its last member, and both buttons leave it
            // when they are destroyed at the end of the pass.
            auto* group = new GcButtonGroup;
            other->SetGroup(group);
            button->SetGroup(group);
            // Down before the steps run, so that a row can tell whether the click released it (0)
            // or left it alone (3).
            other->SetDown(true);
        }
        button->SetToggle(c.setup & Toggle);
        button->SetClickOnPress(c.setup & OnPress);
        button->SetOnClick(new CountCallback(&clicks));
        if (c.setup & Arrow)
            button->SetOnArrow(new CountCallback(&arrows));
        // Comes after joining the group and setting the callbacks on purpose: putting this button
        // down releases the other one, which is why the Grouped | StartDown row expects 0 for it,
        // and it must not count as a click.
        if (c.setup & StartDown)
            button->SetDown(true);
        if (c.setup & Disabled)
            button->SetEnabled(false);
        Run(*button, c.steps);
        EXPECT_EQ(button->GetState(), c.state);
        EXPECT_EQ(clicks, c.clicks);
        EXPECT_EQ(arrows, c.arrows);
        if (other)
        {
            EXPECT_EQ(other->GetState(), c.otherState);
        }
        // Rows such as "p10,10" end with the mouse button held. It is let go at a point outside
        // both buttons, after the counts were checked, so the next row starts unpressed.
        Release(300, 230);
        Pump();
    }
}

TEST_F(GcButtonTest, AGroupMemberClickingOnPressStaysDownWhenItsClickPutsItDown)
{
    // As the tool buttons: the command presses the button of the tool it made current.
    class DownCallback : public GFunctorBase1_void<GcButton*>
    {
      public:
        // Runs inside the click, while the mouse button is still held. The table's row for the
        // same setup uses a callback that only counts, and there the button ends hot and the other
        // stays down.
        void Invoke(GcButton* button) override { button->SetDown(true); }
        bool IsEqual(const GFunctorBase1_void<GcButton*>& other) const override { return &other == this; }
    };
    auto button = Docked();
    auto other = Docked(200, 30);
    auto* group = new GcButtonGroup;
    other->SetGroup(group);
    button->SetGroup(group);
    other->SetDown(true);
    button->SetClickOnPress(true);
    button->SetOnClick(new DownCallback);
    // With click on press the callback has already run here, so the group has switched before any
    // release.
    Run(*button, "p10,10");
    EXPECT_TRUE(button->IsDown());
    EXPECT_FALSE(other->IsDown());
    // The release must neither raise the button again nor give the other one its place back.
    Run(*button, "r10,10");
    EXPECT_TRUE(button->IsDown());
    EXPECT_FALSE(other->IsDown());
}

// The zone is plain geometry: no arrow callback is set here, and IsInArrowZone still answers true.
TEST_F(GcButtonTest, ArrowZoneIsTheBottomRightTriangle)
{
    auto button = Docked();
    // width + height - x - y below 20
    EXPECT_TRUE(button->IsInArrowZone(GPoint(59, 23)));
    // 60 + 24 - 50 - 15 = 19, the last value inside; one pixel to the left gives 20 and is
    // outside.
    EXPECT_TRUE(button->IsInArrowZone(GPoint(50, 15)));
    EXPECT_FALSE(button->IsInArrowZone(GPoint(49, 15)));
    // On the right edge but too high: 84 - 59 - 5 = 20.
    EXPECT_FALSE(button->IsInArrowZone(GPoint(59, 5)));
}

TEST_F(GcButtonTest, ArrowZonePressDoesNotCaptureTheMouse)
{
    int arrows = 0;
    auto button = Docked();
    button->SetOnArrow(new CountCallback(&arrows));
    Run(*button, "p58,22");
    // The arrow is called on the press itself, and the button must not hold the mouse afterwards.
    EXPECT_NE(GetCapture(), button->GetPeer()->GetHandle());
    // The first press is ended before an ordinary one starts at (10,10), where 84 - 20 = 64 is far
    // from the zone. That press does capture, which shows the check above is not met just because
    // capture never happens.
    Run(*button, "r58,22 p10,10");
    EXPECT_EQ(GetCapture(), button->GetPeer()->GetHandle());
    // Ends the press so that the button is not destroyed while it holds the capture.
    Run(*button, "r10,10");
}

TEST_F(GcButtonTest, SelectAndShortCutRunTheClick)
{
    int clicks = 0;
    auto a = Docked();
    auto b = Docked(200, 30);
    auto* group = new GcButtonGroup;
    a->SetGroup(group);
    b->SetGroup(group);
    a->SetOnClick(new CountCallback(&clicks));
    b->SetDown(true);
    // Does what a click on a group member does: a goes down, b is released and the callback runs
    // once.
    a->Select();
    EXPECT_TRUE(a->IsDown());
    EXPECT_EQ(b->GetState(), 0);
    EXPECT_EQ(clicks, 1);
    a->Select(); // already down
    EXPECT_EQ(clicks, 1);
    // Unlike Select, the shortcut runs the click even though the button is already down, so the
    // count goes from 1 to 2.
    EXPECT_TRUE(a->HandleShortCut(0));
    EXPECT_EQ(clicks, 2);
}

// Enter and Escape pressed in the form, whichever of its controls has the focus, click its
// default and cancel buttons, as long as they are enabled and shown; other buttons never.
TEST_F(GcButtonTest, DefaultAndCancelButtonsAnswerEnterAndEscape)
{
    int okClicks = 0, cancelClicks = 0, plainClicks = 0;
    auto ok = Docked(10, 30);
    auto cancel = Docked(80, 30);
    auto plain = Docked(150, 30);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    ok->SetOnClick(new CountCallback(&okClicks));
    cancel->SetOnClick(new CountCallback(&cancelClicks));
    plain->SetOnClick(new CountCallback(&plainClicks));
    EXPECT_TRUE(ok->IsDefault());
    EXPECT_FALSE(ok->IsCancel());
    auto edit = std::make_unique<TEdit>(nullptr);
    edit->SetParent(m_host.get());
    edit->SetBounds(10, 100, 80, 21);
    // One keystroke: the text goes with the key-down only, and the queue is emptied after the
    // key-up, so the counters are final when tap returns.
    const auto tap = [this](UINT vk, const char* text)
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
        Pump();
    };
    struct Case
    {
        const char* focus; // "edit" or "form"
        UINT key;
        const char* text;
        // Running totals, not clicks per key. The second Enter, sent with the form focused, takes
        // ok from 1 to 2 while cancel stays at 1.
        int ok, cancel; // clicks after the key
    };
    const Case cases[] = {
        {"edit", VK_RETURN, "\r", 1, 0},   {"edit", VK_ESCAPE, "\x1b", 1, 1}, {"form", VK_RETURN, "\r", 2, 1},
        {"form", VK_ESCAPE, "\x1b", 2, 2}, {"edit", VK_SPACE, " ", 2, 2},
    };
    for (const Case& c : cases)
    {
        if (std::string(c.focus) == "edit")
            edit->SetFocus();
        else
            ::SetFocus(m_host->GetHandle());
        // The focus change has to be handled before the key is injected, or the key could go to
        // the control focused before.
        Pump();
        tap(c.key, c.text);
        EXPECT_EQ(okClicks, c.ok) << c.focus << " " << c.key;
        EXPECT_EQ(cancelClicks, c.cancel) << c.focus << " " << c.key;
    }
    // The blank comes from the last row, which also shows that keys do reach the edit.
    EXPECT_EQ(edit->GetText(), " ") << "Enter and Escape typed nothing into the edit";
    // Disabled or hidden, they take no key.
    ok->SetEnabled(false);
    // One button is disabled and the other hidden, so each condition is tried on its own key. Both
    // totals must stay at 2.
    cancel->Hide();
    edit->SetFocus();
    Pump();
    tap(VK_RETURN, "\r");
    tap(VK_ESCAPE, "\x1b");
    EXPECT_EQ(okClicks, 2);
    EXPECT_EQ(cancelClicks, 2);
    EXPECT_EQ(plainClicks, 0);
}

TEST_F(GcButtonTest, AButtonJoinsAGroupOnceAndLeavesTheOldOne)
{
    GcButton a(nullptr), b(nullptr), c(nullptr);
    auto* first = new GcButtonGroup;
    auto* second = new GcButtonGroup;
    // Joining the same group twice must not list the button twice: with b the group has 2 members,
    // not 3.
    a.SetGroup(first);
    a.SetGroup(first);
    b.SetGroup(first);
    c.SetGroup(second);
    ASSERT_EQ(first->GetMembers().size(), 2u);
    // Moving takes the button out of the old group as well: first goes from 2 members to 1, second
    // from 1 to 2.
    a.SetGroup(second);
    EXPECT_EQ(first->GetMembers().size(), 1u);
    EXPECT_EQ(second->GetMembers().size(), 2u);
    EXPECT_EQ(a.GetGroup(), second);
    {
        GcButton d(nullptr);
        d.SetGroup(second);
        EXPECT_EQ(second->GetMembers().size(), 3u);
    }
    // The destroyed button is no member any more.
    EXPECT_EQ(second->GetMembers().size(), 2u);
    // Leaving with none: b was the last of the first group, which goes away with it (the leak
    // checker of the sanitizer build sees it otherwise).
    b.SetGroup(nullptr);
    // Only b can be asked now; the pointer first is no longer valid.
    EXPECT_EQ(b.GetGroup(), nullptr);
}

TEST_F(GcButtonTest, DestroyingAGroupDetachesItsMembers)
{
    GcButton a(nullptr), b(nullptr);
    auto* group = new GcButtonGroup;
    a.SetGroup(group);
    b.SetGroup(group);
    // Gives the group's destruction something to reset: besides losing its group, a member stops
    // being a toggle.
    b.SetToggle(true);
    // Members may still be in the group when it is deleted. They must forget it, since their own
    // destructors run later and would otherwise reach into freed memory.
    delete group;
    EXPECT_EQ(a.GetGroup(), nullptr);
    EXPECT_EQ(b.GetGroup(), nullptr);
    EXPECT_FALSE(b.IsToggle());
}

TEST_F(GcButtonTest, TextModeColours)
{
    struct Case
    {
        const char* what;
        const char* steps;
        bool down;
        bool disabled;
        // Colours are 0xRRGGBB, as PixelAt returns them.
        uint32_t fill;
        uint32_t text;
    };
    const Case cases[] = {
        {"normal", "", false, false, 0xEBEDF3, 0x000000},
        {"hot", "m10,10", false, false, 0xFFFFFF, 0x503030},
        {"pressed", "p10,10", false, false, 0x7BBAEA, 0x000000},
        {"down", "", true, false, 0x7BBAEA, 0x000000},
        {"disabled", "", false, true, 0xE1E1E1, 0x7D7D7D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto button = Docked();
        button->SetCaption("Wide caption");
        button->SetDown(c.down);
        button->SetEnabled(!c.disabled);
        Run(*button, c.steps);
        const raster::OwnedSurface shot = Shot();
        // Just inside the frame at the top left, away from the caption, so it shows the plain
        // fill.
        EXPECT_EQ(PixelAt(shot, kX + 2, kY + 2), c.fill);
        // One point on each side: the frame keeps its colour in every state.
        EXPECT_EQ(PixelAt(shot, kX + 5, kY), 0x48484Bu);
        EXPECT_EQ(PixelAt(shot, kX + kW - 1, kY + 5), 0x48484Bu);
        EXPECT_EQ(PixelAt(shot, kX + 5, kY + kH - 1), 0x48484Bu);
        EXPECT_EQ(PixelAt(shot, kX, kY + 5), 0x48484Bu);
        // Corners belong to neither frame nor fill: they show 0xEBEDF3 even when the fill is, say,
        // 0x7BBAEA.
        EXPECT_EQ(PixelAt(shot, kX, kY), 0xEBEDF3u);
        EXPECT_EQ(PixelAt(shot, kX + kW - 1, kY + kH - 1), 0xEBEDF3u);
        int textPixels = 0;
        // The frame is left out of the count, and only pixels of exactly the text colour count, so
        // blended glyph edges do not. The threshold asks for visible text without fixing the
        // font's shapes.
        for (int y = kY + 1; y < kY + kH - 1; ++y)
            for (int x = kX + 1; x < kX + kW - 1; ++x)
                textPixels += PixelAt(shot, x, y) == c.text;
        EXPECT_GT(textPixels, 10);
        Save(shot, std::string("button-text-") + c.what);
        Release(300, 230);
        Pump();
    }
}

// The caption is found by its first inked pixel. If the whole text moves by (1, 1), so does that
// pixel, whatever the letters look like.
TEST_F(GcButtonTest, TextMovesByOnePixelWhenPressed)
{
    auto button = Docked();
    button->SetCaption("Ix");
    // The first pixel of the caption that is not the fill, row by row.
    auto firstInk = [&](uint32_t fill)
    {
        const raster::OwnedSurface shot = Shot();
        for (int y = kY + 1; y < kY + kH - 1; ++y)
            for (int x = kX + 1; x < kX + kW - 1; ++x)
                if (PixelAt(shot, x, y) != fill)
                    return GPoint(x, y);
        return GPoint(-1, -1);
    };
    const GPoint normal = firstInk(0xEBEDF3);
    button->SetDown(true);
    const GPoint down = firstInk(0x7BBAEA);
    ASSERT_NE(normal, GPoint(-1, -1));
    EXPECT_EQ(down, GPoint(normal.x + 1, normal.y + 1));
}

TEST_F(GcButtonTest, GlyphGetsAFrameLeftOfTheText)
{
    auto button = Docked(kX, kY, 80, 30);
    TBitmap glyph;
    glyph.SetSize(10, 8);
    // Brush colours carry red in the low byte while PixelAt has it in the high one, so 0x0000FF is
    // read back as 0xFF0000.
    glyph.GetCanvas()->GetBrush()->SetColor(0x0000FF); // red
    glyph.GetCanvas()->FillRect(TRect(0, 0, 10, 8));
    button->SetCaption("Go");
    button->SetGlyph(&glyph);
    const raster::OwnedSurface shot = Shot();
    Save(shot, "button-glyph");
    // Glyph at (7, (30 - 8) / 2 = 11); shadowed frame left and top, white right and bottom.
    EXPECT_EQ(PixelAt(shot, kX + 7, kY + 11), 0xFF0000u);
    // The glyph's last pixel: 7 + 10 - 1 = 16 and 11 + 8 - 1 = 18.
    EXPECT_EQ(PixelAt(shot, kX + 16, kY + 18), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, kX + 6, kY + 15), 0xA9AABCu);
    EXPECT_EQ(PixelAt(shot, kX + 10, kY + 10), 0xA9AABCu);
    // Right and bottom are sampled two pixels past the glyph, 16 + 2 = 18 and 18 + 2 = 20, whereas
    // left and top are sampled directly beside it.
    EXPECT_EQ(PixelAt(shot, kX + 18, kY + 15), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(shot, kX + 10, kY + 20), 0xFFFFFFu);
}

// Adds a loaded skin, so that a button can be drawn from images and its pixels compared with the
// images themselves.
class GcButtonPhasesTest : public GcButtonTest
{
  protected:
    void SetUp() override
    {
        GcButtonTest::SetUp();
        m_skin.reset(LoadSkin(skintest::Fixture("toolbar/ToolBar.skin").c_str()));
        m_phases = m_skin->GetButtonPhases("Button");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use m_phases
        // without checking it.
        ASSERT_NE(m_phases, nullptr);
    }
    // The screen pixel of the image.
    static uint32_t ImagePixel(const GBitmap* image, int x, int y)
    {
        // The top byte is masked off because the colours read from a screen shot have only three.
        return skintest::PixelAt(*image, x, y) & 0xFFFFFF;
    }

    // Declared before m_skin so that it exists before the skin is loaded and is destroyed after
    // it.
    SkinImageLoaderDouble m_loader;
    std::unique_ptr<GSkin> m_skin;
    // Borrowed from m_skin, not deleted here.
    GButtonPhases* m_phases = nullptr;
};

TEST_F(GcButtonPhasesTest, PhasesSetTheSizeAndTheLookFollowsTheState)
{
    auto button = Docked();
    button->SetPhases(m_phases);
    EXPECT_FALSE(button->IsTextMode());
    // The images decide the size: the 60 by 24 given by Docked is replaced.
    EXPECT_EQ(button->GetSize(), GPoint(24, 22));
    struct Case
    {
        const char* steps;
        bool down;
        bool disabled;
        int image;
    };
    // The last two rows show that disabled wins over both down and hot.
    const Case cases[] = {
        {"", false, false, GButtonPhases::Normal},      {"m5,5", false, false, GButtonPhases::Hot},
        {"p5,5", false, false, GButtonPhases::Pressed}, {"", true, false, GButtonPhases::Down},
        {"", true, true, GButtonPhases::Disabled},      {"m5,5", false, true, GButtonPhases::Disabled},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.image);
        // One button serves all rows, so it is enabled again before the mouse steps, which a
        // disabled button would ignore. Disabling waits until after the steps, so that the last
        // row disables a button that is already hot.
        button->SetEnabled(true);
        button->SetDown(c.down);
        Run(*button, c.steps);
        button->SetEnabled(!c.disabled);
        const raster::OwnedSurface shot = Shot();
        const GBitmap* image = m_phases->Get(c.image);
        // Two opposite corners of the 24 by 22 image and a point inside, which shows that the
        // image is neither shifted nor cut.
        for (const GPoint p : {GPoint(0, 0), GPoint(23, 21), GPoint(11, 7)})
            EXPECT_EQ(PixelAt(shot, kX + p.x, kY + p.y), ImagePixel(image, p.x, p.y));
        Release(300, 230);
        // The pointer has to leave as well, or the next row with no steps would start hot.
        Move(300, 230);
        Pump();
    }
}

TEST_F(GcButtonPhasesTest, ArrowIsDrawnInTheCorner)
{
    int arrows = 0;
    auto button = Docked();
    button->SetPhases(m_phases);
    // The count is never checked; the callback is set so that the button has an arrow to draw.
    button->SetOnArrow(new CountCallback(&arrows));
    raster::OwnedSurface shot = Shot();
    // Column i = 3 at x = 24 + 3 - 6 runs from y = 19 up to 16; column i = 0 is one pixel.
    for (int y = 16; y <= 19; ++y)
        EXPECT_EQ(PixelAt(shot, kX + 21, kY + y), 0u) << y;
    // The pixels just above columns 3 and 0 must not be black, which fixes the slanted edge and
    // not only the filled part.
    EXPECT_NE(PixelAt(shot, kX + 21, kY + 15), 0u);
    EXPECT_EQ(PixelAt(shot, kX + 18, kY + 19), 0u);
    EXPECT_NE(PixelAt(shot, kX + 18, kY + 18), 0u);
    button->SetEnabled(false);
    shot = Shot();
    EXPECT_EQ(PixelAt(shot, kX + 21, kY + 16), 0x808080u);
}

TEST_F(GcButtonTest, PhasesAttributeThatDoesNotResolveLeavesATextButton)
{
    SkinImageLoaderDouble loader;
    SkinSrv service(GFileName(skintest::Fixture("set/").c_str()));
    GcButton::SetSkinService(&service);
    // One part, three parts, and two names of the right form that lead to no phases.
    for (const char* phases : {"SkinTutor", "SkinTutor.Missing", "a.b.c", "Unknown.Button"})
    {
        SCOPED_TRACE(phases);
        TiXmlElement element("Button");
        element.SetAttribute("phases", phases);
        element.SetAttribute("caption", "OK");
        element.SetAttribute("width", "70");
        element.SetAttribute("height", "21");
        GDlgCompPtrMap names;
        GcButton button(nullptr);
        // A name that does not resolve is no load error: the other attributes still apply, and the
        // size comes from width and height instead of from images.
        EXPECT_TRUE(button.LoadFromXml(&element, names));
        EXPECT_TRUE(button.IsTextMode());
        EXPECT_EQ(button.GetButtonCaption(), GString("OK"));
        EXPECT_EQ(button.GetSize(), GPoint(70, 21));
        EXPECT_EQ(button.GetSizeConstraints().minWidth, 70);
    }
    // The service is static and shared by all buttons, while the object is a local of this test,
    // so it has to be withdrawn before it is destroyed.
    GcButton::SetSkinService(nullptr);
}

} // namespace

// A press waiting in the queue is seen without being taken; once handled it is gone, and a press
// on another window does not count.
TEST_F(GcButtonTest, AClickWaitingInTheQueueIsSeenAndLeftThere)
{
    int clicks = 0;
    auto stop = Docked(10, 30);
    auto other = Docked(200, 30);
    stop->SetOnClick(new CountCallback(&clicks));
    EXPECT_FALSE(stop->IsClickPending());
    // Nothing is pumped until the checks are done, so the whole click stays queued. The point
    // (15,35) is (5,5) within stop and far from other.
    Move(15, 35);
    Press(15, 35);
    Release(15, 35);
    // The display's events become messages when the queue is looked at.
    EXPECT_TRUE(stop->IsClickPending());
    // Asked twice, because a first look that removed the press would make the second answer false.
    EXPECT_TRUE(stop->IsClickPending());
    EXPECT_FALSE(other->IsClickPending());
    EXPECT_EQ(clicks, 0);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stop->IsClickPending());
}
