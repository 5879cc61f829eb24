/*
 * Exercises a single component through its peer: bounds, mouse events, hints, colours, ownership,
 * cursors, template attributes, the modal loop and drop targets. The fixture supplies a host
 * window, simulated mouse input and a clock that the test advances itself. Moves, presses and
 * releases are followed by Pump so that they are delivered before the probe's recorded event text
 * is compared. Painting is checked by reading pixels in host coordinates.
 */
#include "GcComponent.h"
#include "GBitmap.h"
#include "GDropTarget.h"
#include "GDropTargetWrapper.h"
#include "GcContainer.h"
#include "GuiTestSupport.h"
#include "ProbeComponent.h"
#include "ShortCut.h"
#include "SkinForm.h"
#include "TGroupBox.h"

#include <tinyxml.h>

#include <cstring>

using guitest::ProbeComponent;

namespace
{

class GcComponentTest : public guitest::GuiFixture
{
  protected:
    // A probe docked in the host at (20, 30), 100 x 60.
    std::unique_ptr<ProbeComponent> Docked(int kind = 0)
    {
        // SetBounds takes left, top, width and height while GetBoundsRect gives edges, so this
        // probe reads back as (20, 30, 120, 90). The host is only borrowed; the caller's pointer
        // destroys the probe when the test body ends.
        auto probe = std::make_unique<ProbeComponent>(nullptr, kind);
        probe->SetParentWindow(m_host.get());
        probe->SetBounds(20, 30, 100, 60);
        probe->Show();
        Pump();
        return probe;
    }
};

TEST_F(GcComponentTest, KindZeroIsVisibleKindOneHiddenBothEnabled)
{
    ProbeComponent control(nullptr, 0);
    ProbeComponent frame(nullptr, 1);
    EXPECT_TRUE(control.IsVisible());
    EXPECT_FALSE(frame.IsVisible());
    EXPECT_TRUE(control.IsEnabled());
    EXPECT_TRUE(frame.IsEnabled());
    EXPECT_EQ(control.GetName(), GString("Unnamed"));
}

TEST_F(GcComponentTest, FramePeerStaysHiddenUntilTheComponentShowsIt)
{
    ProbeComponent frame(nullptr, 1);
    HWND window = frame.GetPeer()->GetHandle();
    Pump();
    ASSERT_NE(window, nullptr);
    // The style bit is checked as well, because IsWindowVisible is also false when only a parent
    // window is hidden.
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE, 0);
    frame.Show();
    Pump();
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(GcComponentTest, ShowModalOfAControlIsRefused)
{
    ProbeComponent control(nullptr, 0);
    // The refusal must have no side effect: -1 comes back and the peer still has no window handle.
    EXPECT_EQ(control.ShowModal(), -1);
    EXPECT_FALSE(control.GetPeer()->HandleAllocated());
}

TEST_F(GcComponentTest, SetBoundsWithThePeersBoundsDoesNothing)
{
    auto probe = Docked();
    // The peer moves behind the component's back: its own copy is now stale.
    probe->GetPeer()->SetBounds(40, 50, 30, 20);
    // The request is compared with the peer's bounds, not the component's copy. They match, so the
    // call returns early and the stale (20, 30, 120, 90) stays. One pixel of difference in the
    // next request lets all of it through: 41 + 30 = 71 and 50 + 20 = 70.
    probe->SetBounds(40, 50, 30, 20);
    EXPECT_EQ(probe->GetBoundsRect(), GRect(20, 30, 120, 90));
    probe->SetBounds(41, 50, 30, 20);
    EXPECT_EQ(probe->GetBoundsRect(), GRect(41, 50, 71, 70));
    EXPECT_EQ(probe->GetLeft(), 41);
}

TEST_F(GcComponentTest, SizesAreClampedToTheConstraints)
{
    auto probe = Docked();
    probe->SetSizeConstraints(GcSizeConstraints(20, 5, 200, 50));
    // The limits are minimum width and height, then maximum width and height. Here width 10 rises
    // to 20 while height 10 already lies within 5 to 50; below, 300 x 80 is cut to 200 x 50.
    probe->SetSize(10, 10);
    EXPECT_EQ(probe->GetSize(), GPoint(20, 10));
    probe->SetBounds(0, 0, 300, 80);
    EXPECT_EQ(probe->GetSize(), GPoint(200, 50));
    EXPECT_EQ(probe->GetBoundsRect(), GRect(0, 0, 200, 50));
}

TEST_F(GcComponentTest, RightButtonReachesNeitherDownNorClickButMovesDo)
{
    auto probe = Docked();
    Move(50, 50);
    Pump();
    // Moves are counted apart from the event text. Only growth is tested below, so the result
    // doesn't depend on how many move messages are delivered.
    const int movesBefore = probe->moves;
    Press(50, 50, 2);
    Pump();
    Move(55, 52);
    Pump();
    Release(55, 52, 2);
    Pump();
    EXPECT_EQ(probe->Events(), "enter");
    EXPECT_GT(probe->moves, movesBefore);
}

TEST_F(GcComponentTest, ClickOnlyWhenReleasedInside)
{
    auto probe = Docked();
    Move(50, 50);
    Pump();
    Press(50, 50);
    Pump();
    // The probe covers x 20 to 119 and y 30 to 89, so this point is outside. The release there
    // still reaches the probe as "up", but without a click.
    Move(200, 200);
    Pump();
    Release(200, 200);
    Pump();
    // The release asks for a leave notice anew; the pointer is outside, so it comes at once.
    EXPECT_EQ(probe->Events(), "enter down leave up leave");

    probe->events.clear();
    Move(50, 50);
    Pump();
    Press(50, 50);
    Pump();
    Move(200, 200);
    Pump();
    // Coming back inside before the release makes it a click again, and the click is reported
    // before the up.
    Move(60, 60);
    Pump();
    Release(60, 60);
    Pump();
    EXPECT_EQ(probe->Events(), "enter down leave enter click up");
}

TEST_F(GcComponentTest, EnterAndLeaveThroughTheLeaveTracking)
{
    auto probe = Docked();
    Move(50, 50);
    Pump();
    // A second move inside must not add another enter.
    Move(60, 55);
    Pump();
    EXPECT_EQ(probe->Events(), "enter");
    EXPECT_TRUE(probe->IsMouseInside());
    Move(5, 5);
    Pump();
    EXPECT_EQ(probe->Events(), "enter leave");
    EXPECT_FALSE(probe->IsMouseInside());
    Move(50, 50);
    Pump();
    EXPECT_EQ(probe->Events(), "enter leave enter");
}

TEST_F(GcComponentTest, HoverArrivesAfterTheDelayAndRearmsEnter)
{
    auto probe = Docked();
    Move(50, 50);
    Pump();
    ASSERT_TRUE(probe->SetHoverTime(300));
    // 200 of the 300 have passed, so nothing may arrive yet. The next step brings the total to
    // 350, past the delay.
    m_clock.Advance(200);
    Pump();
    EXPECT_EQ(probe->Events(), "enter");
    m_clock.Advance(150);
    Pump();
    EXPECT_EQ(probe->Events(), "enter hover");
    // The hover ended the leave tracking: the next move is an enter again.
    Move(51, 50);
    Pump();
    EXPECT_EQ(probe->Events(), "enter hover enter");
}

TEST_F(GcComponentTest, CancelledHoverNeverArrives)
{
    auto probe = Docked();
    Move(50, 50);
    Pump();
    ASSERT_TRUE(probe->SetHoverTime(300));
    probe->CancelHover();
    m_clock.Advance(1000);
    Pump();
    EXPECT_EQ(probe->Events(), "enter");
}

TEST_F(GcComponentTest, HintShowsTheShortcutText)
{
    ProbeComponent probe(nullptr, 0);
    const TShortCut ctrlS = scCtrl | 'S';
    probe.SetShortCut(ctrlS);
    probe.SetHint("Save");
    // The expected text is built with the same conversion function, so the test doesn't depend on
    // how the key names are spelled.
    const std::string expected = std::string("Save (") + ShortCutToText(ctrlS).c_str() + ")";
    EXPECT_EQ(std::string(probe.GetPeer()->GetHint().c_str()), expected);
    EXPECT_TRUE(probe.GetPeer()->GetShowHint());
    // Without a shortcut the plain hint must return, so the component has to keep it apart from
    // the combined text.
    probe.SetShortCut(0);
    EXPECT_EQ(std::string(probe.GetPeer()->GetHint().c_str()), "Save");
}

TEST_F(GcComponentTest, ParentColourChain)
{
    GcContainer outer(nullptr, nullptr, 0);
    GcContainer inner(nullptr, nullptr, 0);
    ProbeComponent leaf(nullptr, 0);
    outer.Add(&inner);
    inner.Add(&leaf);
    const GColor white(255, 255, 255, 255);
    // Parent colour all the way up, nothing docked: the top's own colour.
    EXPECT_EQ(leaf.GetBackgroundColor().GetARGB(), white.GetARGB());
    outer.SetParentWindow(m_host.get());
    // A host that is not a group box gives transparent black.
    EXPECT_EQ(leaf.GetBackgroundColor().GetARGB(), 0u);
    outer.SetParentWindow(nullptr);
    // A colour of its own ends the search at inner, so outer is no longer asked. The leaf's own
    // colour then wins over inner's in the same way.
    inner.SetBackgroundColor(GColor(10, 20, 30, 255));
    EXPECT_EQ(leaf.GetBackgroundColor().GetRGB(), 0x0A141Eu);
    leaf.SetBackgroundColor(GColor(1, 2, 3, 255));
    EXPECT_EQ(leaf.GetBackgroundColor().GetRGB(), 0x010203u);
    // Locals die in reverse order, leaf first, so the links are undone before that.
    inner.Remove(&leaf);
    outer.Remove(&inner);
}

TEST_F(GcComponentTest, GroupBoxHostGivesItsColour)
{
    auto box = std::make_unique<TGroupBox>(nullptr);
    box->SetParent(m_host.get());
    // TColor holds blue in the high byte and red in the low one, hence the comparison through
    // GetBGR.
    box->SetColor(static_cast<TColor>(0x00336699));
    {
        // The inner scope destroys the probe before the box it is docked in.
        ProbeComponent probe(nullptr, 0);
        probe.SetParentWindow(box.get());
        EXPECT_EQ(probe.GetBackgroundColor().GetBGR(), 0x336699u);
    }
}

TEST_F(GcComponentTest, NonGroupBoxHostPaintsBlack)
{
    auto probe = Docked();
    const auto shot = Shot();
    EXPECT_EQ(PixelAt(shot, 60, 60), 0x000000u);
    probe->SetBackgroundColor(GColor(0, 128, 255, 255));
    probe->Invalidate();
    const auto again = Shot();
    EXPECT_EQ(PixelAt(again, 60, 60), 0x0080FFu);
    // A point of the host outside the probe shows that the fill doesn't spill over.
    EXPECT_NE(PixelAt(again, 10, 10), 0x0080FFu);
}

TEST_F(GcComponentTest, DoubleBufferedPaintsTheSame)
{
    auto probe = Docked();
    probe->SetDoubleBuffered(true);
    probe->SetBackgroundColor(GColor(200, 100, 0, 255));
    // The size changes after buffering is switched on, so the buffer has to follow it. The probe
    // now ends at 100 and 70, which makes (99, 69) its last pixel.
    probe->SetBounds(20, 30, 80, 40);
    probe->Invalidate();
    const auto shot = Shot();
    EXPECT_EQ(PixelAt(shot, 21, 31), 0xC86400u);
    EXPECT_EQ(PixelAt(shot, 99, 69), 0xC86400u);
}

TEST_F(GcComponentTest, OwnerDestroysEachOwnedComponentOnce)
{
    int destroyed = 0;
    auto* owner = new ProbeComponent(nullptr, 0, &destroyed);
    auto* a = new ProbeComponent(owner, 0, &destroyed);
    new ProbeComponent(owner, 0, &destroyed);
    new ProbeComponent(a, 1, &destroyed);
    auto* moved = new ProbeComponent(owner, 0, &destroyed);
    // Moving to a new owner must also take it off the old one's list, or it would be destroyed
    // twice. Six components are made: "gone" accounts for the first count, and deleting the owner
    // destroys itself, a, the two unnamed ones and "moved", giving 6.
    moved->SetOwner(a);
    auto* gone = new ProbeComponent(owner, 0, &destroyed);
    delete gone;
    EXPECT_EQ(destroyed, 1);
    delete owner;
    EXPECT_EQ(destroyed, 6);
}

TEST_F(GcComponentTest, SetCursorWithSystemAndRegisteredIds)
{
    ProbeComponent probe(nullptr, 0);
    SkinForm::SetMouseCursor(0);
    EXPECT_TRUE(probe.SetCursor(0));
    EXPECT_TRUE(probe.SetCursor(-3));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_CROSS));
    EXPECT_TRUE(probe.SetCursor(-14));
    // -14 is the last built-in id accepted. The refused -15 leaves the cursor that -14 had set.
    EXPECT_FALSE(probe.SetCursor(-15));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    // Unregistered, and registered without such a resource.
    EXPECT_FALSE(probe.SetCursor(40));
    // Registration doesn't look for the resource; its absence shows only when the cursor is
    // loaded.
    EXPECT_TRUE(SkinForm::RegisterMouseCursor(41, "NO_SUCH_CURSOR"));
    EXPECT_FALSE(probe.SetCursor(41));
    EXPECT_EQ(SkinForm::LoadMouseCursor(41), nullptr);
    // A registered resource of the program's module.
    EXPECT_TRUE(SkinForm::RegisterMouseCursor(42, "TESTHAND"));
    // An id already taken and a negative id are both refused. Nothing in this test takes its
    // registrations back.
    EXPECT_FALSE(SkinForm::RegisterMouseCursor(42, "TESTCROSS"));
    EXPECT_FALSE(SkinForm::RegisterMouseCursor(-1, "TESTCROSS"));
    ASSERT_NE(SkinForm::LoadMouseCursor(42), nullptr);
    EXPECT_TRUE(probe.SetCursor(42));
    EXPECT_NE(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    // Id 0 is always the arrow, whatever is registered for it.
    EXPECT_TRUE(SkinForm::RegisterMouseCursor(0, "TESTHAND"));
    EXPECT_TRUE(probe.SetCursor(0));
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// ---- template attributes

struct Template
{
    explicit Template(const char* xml)
    {
        doc.Parse(xml);
        element = doc.RootElement();
    }
    TiXmlDocument doc;
    // Points into doc, so it is valid only while this object lives, and a copy would still point
    // into the original's document.
    const TiXmlElement* element = nullptr;
};

TEST_F(GcComponentTest, LoadFromXmlAttributes)
{
    struct Case
    {
        const char* xml;
        GPoint preferred;
        bool parentColor;
        GRect bounds;
    };
    // A preferred size counts only when both halves are given, and 0x10 is read as hexadecimal 16.
    // "yes" leaves the parent colour on. Bounds that are not mentioned keep their values: left 5
    // and width 30 give the right edge 35 with the height still 10.
    const Case cases[] = {
        {"<C PrefWidth='40'/>", GPoint(0, 0), true, GRect(0, 0, 10, 10)},
        {"<C PrefWidth='40' PrefHeight='0x10'/>", GPoint(40, 16), true, GRect(0, 0, 10, 10)},
        {"<C ParentColor='yes'/>", GPoint(0, 0), true, GRect(0, 0, 10, 10)},
        {"<C ParentColor='false'/>", GPoint(0, 0), false, GRect(0, 0, 10, 10)},
        {"<C left='5' width='30'/>", GPoint(0, 0), true, GRect(5, 0, 35, 10)},
        {"<C left='abc' top='' height='7'/>", GPoint(0, 0), true, GRect(0, 0, 10, 7)},
    };
    for (const Case& c : cases)
    {
        ProbeComponent probe(nullptr, 0);
        probe.SetBounds(0, 0, 10, 10);
        GDlgCompPtrMap names;
        Template t(c.xml);
        ASSERT_TRUE(probe.LoadFromXml(t.element, names)) << c.xml;
        EXPECT_EQ(probe.GetPreferredSize(), c.preferred) << c.xml;
        EXPECT_EQ(probe.GetParentColor(), c.parentColor) << c.xml;
        EXPECT_EQ(probe.GetBoundsRect(), c.bounds) << c.xml;
        EXPECT_TRUE(names.empty());
    }
}

TEST_F(GcComponentTest, DoubledNameIsRefusedBeforeCaptionAndBounds)
{
    GDlgCompPtrMap names;
    ProbeComponent first(nullptr, 0);
    ProbeComponent second(nullptr, 0);
    Template a("<C name='ok' caption='First' left='3'/>");
    Template b("<C name='ok' caption='Second' left='9' hint='h'/>");
    ASSERT_TRUE(first.LoadFromXml(a.element, names));
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names[GString("ok")], &first);
    EXPECT_EQ(first.GetCaption(), GString("First"));
    // The name is stored before the map refuses it, so the failed component still carries "ok",
    // while its caption and bounds are never reached.
    EXPECT_FALSE(second.LoadFromXml(b.element, names));
    EXPECT_EQ(second.GetName(), GString("ok"));
    EXPECT_TRUE(second.GetCaption().IsEmpty());
    EXPECT_NE(second.GetLeft(), 9);
    EXPECT_EQ(names[GString("ok")], &first);
}

} // namespace

namespace
{

class GcColorStripTest : public guitest::GuiFixture
{
};

TEST_F(GcColorStripTest, PaintsTheFirstRowOrColumnOutsideAPaint)
{
    ProbeComponent probe(nullptr, 0);
    probe.SetParentWindow(m_host.get());
    probe.SetBounds(10, 10, 60, 60);
    // Outstanding painting is done first, so that it can't cover the strips drawn afterwards.
    Shot();
    // 3 x 2: first row red, green, blue; the second row must not show.
    GBitmap strip(3, 2);
    // Each value is alpha, red, green, blue from the high byte down, row after row. The copy
    // relies on rows without padding: 3 x 2 x 4 = 24 bytes.
    const uint32_t pixels[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::memcpy(strip.GetPixels(), pixels, sizeof(pixels));
    // With true, 5 and 9 bound the rows and 20 is the starting column: each strip pixel becomes an
    // upright line, red at x 20, green at 21, blue at 22. With false the axes swap, so 30 and 40
    // bound the columns and the lines go down from y 40.
    probe.PaintColorStrip(true, strip, 5, 9, 20);
    probe.PaintColorStrip(false, strip, 30, 40, 40);
    // Read directly instead of with Shot, which would paint the window again. The 10 added to each
    // coordinate below is the probe's place in the host.
    const auto shot = win32::ReadWindowPixels(m_host->GetHandle());
    EXPECT_EQ(PixelAt(shot, 10 + 20, 10 + 5), 0xFF0000u);
    EXPECT_EQ(PixelAt(shot, 10 + 21, 10 + 8), 0x00FF00u);
    EXPECT_EQ(PixelAt(shot, 10 + 22, 10 + 6), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, 10 + 23, 10 + 6), 0x000000u);
    EXPECT_EQ(PixelAt(shot, 10 + 30, 10 + 40), 0xFF0000u);
    // The column is the first column: red, then white from the second row.
    EXPECT_EQ(PixelAt(shot, 10 + 39, 10 + 41), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(shot, 10 + 35, 10 + 42), 0x000000u);
    probe.SetParentWindow(nullptr);
}

} // namespace

namespace
{

// Ends its frame's modal loop when a private message arrives through the component's hook.
class ModalProbe : public ProbeComponent
{
  public:
    ModalProbe() : ProbeComponent(nullptr, 1) {}
    static constexpr UINT kEndModal = WM_USER + 77;
    bool HandleMessage(TMessage& message) override
    {
        if (message.Msg != kEndModal)
            return false;
        // The cast is unchecked and relies on kind 1, passed in the constructor, giving a TForm as
        // peer.
        static_cast<TForm*>(GetPeer())->SetModalResult(mrOk);
        return true;
    }
};

class GcFramePeerTest : public guitest::GuiFixture
{
};

TEST_F(GcFramePeerTest, ShowModalRunsUntilTheFrameSetsItsResult)
{
    ModalProbe frame;
    frame.SetBounds(50, 50, 80, 40);
    // Posted before ShowModal because that call blocks. The message waits in the queue until the
    // modal loop fetches it; a sent one would be handled before the loop exists.
    ASSERT_TRUE(PostMessageA(frame.GetPeer()->GetHandle(), ModalProbe::kEndModal, 0, 0));
    EXPECT_EQ(frame.ShowModal(), mrOk);
}

TEST_F(GcFramePeerTest, RegisterDropTargetOnThePeerWindow)
{
    // Windows accepts drop targets only on a thread where OLE is initialised. The matching call
    // comes last, after the target has been revoked.
    OleInitialize(nullptr);
    ProbeComponent probe(nullptr, 0);
    probe.SetParentWindow(m_host.get());
    GDropTarget target;
    EXPECT_TRUE(probe.RegisterDropTarget(&target));
    // The window gets the wrapper that implements IDropTarget, not the GDropTarget itself.
    EXPECT_EQ(win32::ole::RegisteredTarget(probe.GetPeer()->GetHandle()),
              static_cast<IDropTarget*>(target.GetWrapper()));
    // Refusing null leaves the earlier registration in place, so the revoke below still succeeds.
    EXPECT_FALSE(probe.RegisterDropTarget(nullptr));
    EXPECT_TRUE(target.Revoke());
    probe.SetParentWindow(nullptr);
    OleUninitialize();
}

} // namespace
