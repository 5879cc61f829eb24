/*
 * Checks how containers hold, place and destroy their children. Most layout tests build a docked
 * container from a list of positions and preferred sizes, let the layout run, and compare each
 * child's edges with values worked out by hand. Others build small trees on the stack to check
 * when layout is active, which additions are refused, what a template may contain and how wrapped
 * forms are stretched. Layout takes effect only once the top of the tree is docked in a window, so
 * docking comes before the request for a layout.
 */
#include "GcContainer.h"
#include "BorderLayout.h"
#include "FlowLayout.h"
#include "GcForm.h"
#include "GcFormContainer.h"
#include "GuiTestSupport.h"
#include "ProbeComponent.h"
#include "SkinForm.h"

#include <tinyxml.h>

#include <vector>

using guitest::ProbeComponent;

namespace
{

struct Child
{
    int position; // layout position, or -1 for an invisible child in region 4
    GPoint preferred;
};

class GcContainerTest : public guitest::GuiFixture
{
  protected:
    // A container of the size with the layout, docked in the host, children made from the list.
    GcContainer* Make(GLayoutManager* layout, int w, int h, const std::vector<Child>& children)
    {
        // Replacing m_top destroys the container of an earlier call together with the children it
        // owns. Pointers left in m_children would then dangle, so callers that loop clear the list
        // before calling again.
        m_top = std::make_unique<GcContainer>(nullptr, layout, 0);
        m_top->SetBounds(0, 0, w, h);
        for (const Child& c : children)
        {
            auto* child = new ProbeComponent(m_top.get());
            child->SetPreferredSize(c.preferred);
            // Gives the edges (-1, -1, 0, 0), which no layout case here assigns. A child still
            // showing them was never placed.
            child->SetBounds(-1, -1, 1, 1);
            // An invisible child goes into the centre region on purpose: if it were counted, it
            // would take space there.
            child->SetLayoutPosition(static_cast<uint8_t>(c.position < 0 ? 4 : c.position));
            if (c.position < 0)
                child->Hide();
            m_children.push_back(child);
            m_top->Add(child);
        }
        // Docked only after the children are in, then laid out explicitly, because a layout
        // request in an undocked tree does nothing.
        m_top->SetParentWindow(m_host.get());
        m_top->Show();
        m_top->InvalidateLayout();
        return m_top.get();
    }

    void TearDown() override
    {
        // The container is docked in the fixture's host, so it is destroyed before the fixture's
        // own teardown. The pointers in m_children are dead from here on.
        m_top.reset();
        GuiFixture::TearDown();
    }

    std::unique_ptr<GcContainer> m_top;
    std::vector<ProbeComponent*> m_children;
};

TEST_F(GcContainerTest, BorderLayoutPlacesTheRegions)
{
    const GRect untouched(-1, -1, 0, 0);
    struct Case
    {
        const char* what;
        std::vector<Child> children;
        std::vector<GRect> bounds;
    };
    // Regions are 0 west, 1 north, 2 east, 3 south and 4 centre. In the first case north takes 20
    // rows and south 30 of the 100, leaving 20 to 70 for the middle; west ends at 40, east starts
    // at 200 - 30 = 170, and the centre gets what lies between. In the last case the sides
    // overlap, and the centre's width of 200 - 300 becomes 0 instead of negative.
    const Case cases[] = {
        {"all five",
         {{1, {200, 20}}, {3, {200, 30}}, {0, {40, 5}}, {2, {30, 5}}, {4, {5, 5}}},
         {{0, 0, 200, 20}, {0, 70, 200, 100}, {0, 20, 40, 70}, {170, 20, 200, 70}, {40, 20, 170, 70}}},
        {"centre alone takes everything", {{4, {5, 5}}}, {{0, 0, 200, 100}}},
        {"the later of two centres wins", {{4, {5, 5}}, {4, {5, 5}}}, {untouched, {0, 0, 200, 100}}},
        {"invisible children do not count",
         {{1, {10, 20}}, {-1, {5, 5}}, {0, {40, 5}}},
         {{0, 0, 200, 20}, untouched, {0, 20, 40, 100}}},
        {"positions past 4 are ignored", {{7, {5, 5}}, {2, {50, 5}}}, {untouched, {150, 0, 200, 100}}},
        {"wide sides leave the centre no room",
         {{0, {150, 5}}, {2, {150, 5}}, {4, {5, 5}}},
         {{0, 0, 150, 100}, {50, 0, 200, 100}, {150, 0, 150, 100}}},
    };
    for (const Case& c : cases)
    {
        m_children.clear();
        Make(new BorderLayout, 200, 100, c.children);
        for (size_t i = 0; i < c.bounds.size(); ++i)
        {
            const GRect expected = c.bounds[i];
            if (expected == untouched)
                EXPECT_EQ(m_children[i]->GetBoundsRect(), GRect(-1, -1, 0, 0)) << c.what << " child " << i;
            else
                EXPECT_EQ(m_children[i]->GetBoundsRect(), expected) << c.what << " child " << i;
        }
    }
}

TEST_F(GcContainerTest, BorderLayoutPreferredAndWidthForHeight)
{
    GcContainer* top = Make(new BorderLayout, 200, 100,
                            {{1, {50, 20}}, {3, {60, 30}}, {0, {10, 40}}, {4, {20, 50}}, {2, {30, 10}}});
    BorderLayout layout;
    // This layout isn't installed anywhere; it reads the children from the container it is given.
    // The width is the largest of 50, 60 and 10 + 20 + 30, the height 20 + 30 plus the tallest
    // middle child, 50.
    EXPECT_EQ(layout.GetPreferredSize(top), GPoint(60, 100));
    // Index 2 is the west child, as the indexes follow the list above. The middle row now needs 15
    // + 20 + 30 = 65 and exceeds the south child's 60.
    m_children[2]->SetPreferredSize(GPoint(15, 40));
    EXPECT_EQ(layout.GetPreferredSize(top), GPoint(65, 100));
    // Rigid sides add their preferred widths to the centre's minimum.
    m_children[3]->SetSizeConstraints(GcSizeConstraints(25, 0, 500, 500));
    EXPECT_EQ(layout.GetWidthForHeight(top, 100), 25 + 15 + 30);
    EXPECT_EQ(layout.GetHeightForWidth(top, 100), 0);
}

TEST_F(GcContainerTest, FlowLayoutPlacesARowOrAColumn)
{
    struct Case
    {
        const char* what;
        uint8_t orientation;
        std::vector<Child> children;
        std::vector<GRect> bounds;
        GPoint preferred;
    };
    // The gaps are 4 across and 2 down, at the edges as well as between children. In the row, 4 +
    // 10 = 14, the next child starts at 18, and each is 100 - 2 * 2 = 96 high. The preferred width
    // is 60 for the children plus four gaps, 76. A hidden child takes neither space nor a gap: 4 +
    // 10 + 4 + 30 + 4 = 52.
    const Case cases[] = {
        {"row",
         0,
         {{1, {10, 8}}, {1, {20, 12}}, {1, {30, 5}}},
         {{4, 2, 14, 98}, {18, 2, 38, 98}, {42, 2, 72, 98}},
         {76, 16}},
        {"row skipping an invisible child",
         0,
         {{1, {10, 8}}, {-1, {99, 99}}, {1, {30, 5}}},
         {{4, 2, 14, 98}, {-1, -1, 0, 0}, {18, 2, 48, 98}},
         {52, 12}},
        {"column", 1, {{1, {10, 8}}, {1, {20, 12}}}, {{4, 2, 196, 10}, {4, 12, 196, 24}}, {28, 26}},
    };
    for (const Case& c : cases)
    {
        m_children.clear();
        GcContainer* top = Make(new FlowLayout(c.orientation, 0, 0, 4, 2), 200, 100, c.children);
        for (size_t i = 0; i < c.bounds.size(); ++i)
            EXPECT_EQ(m_children[i]->GetBoundsRect(), c.bounds[i]) << c.what << " child " << i;
        EXPECT_EQ(top->GetLayout()->GetPreferredSize(top), c.preferred) << c.what;
    }
}

TEST_F(GcContainerTest, FlowLayoutClampsTheCrossSizeToTheChildsLimits)
{
    m_children.clear();
    Make(new FlowLayout(0, 0, 0, 0, 0), 200, 100, {{1, {10, 8}}});
    m_children[0]->SetSizeConstraints(GcSizeConstraints(0, 0, 500, 40));
    // The limits were set after Make had laid out, so a new pass is needed. The row would give the
    // child all 100 pixels of height; its limit stops it at 40, and it stays at the top.
    m_top->InvalidateLayout();
    EXPECT_EQ(m_children[0]->GetSize(), GPoint(10, 40));
    EXPECT_EQ(m_children[0]->GetTop(), 0);
}

TEST_F(GcContainerTest, LayoutOnlyInADockedTree)
{
    GcContainer outer(nullptr, new BorderLayout, 0);
    GcContainer inner(nullptr, new BorderLayout, 0);
    ProbeComponent leaf(nullptr, 0);
    leaf.SetLayoutPosition(4);
    leaf.SetBounds(1, 1, 1, 1);
    outer.SetBounds(0, 0, 120, 80);
    // No layout position is set for inner, and its default puts it in the north band. There only
    // the preferred height of 30 counts; the width comes from outer.
    inner.SetPreferredSize(GPoint(50, 30));
    outer.Add(&inner);
    inner.Add(&leaf);
    // Nothing is docked yet, so this must leave the leaf where it was.
    inner.InvalidateLayout();
    EXPECT_FALSE(inner.IsLayoutActive());
    EXPECT_EQ(leaf.GetBoundsRect(), GRect(1, 1, 2, 2));

    outer.SetParentWindow(m_host.get());
    EXPECT_TRUE(inner.IsLayoutActive());
    inner.InvalidateLayout();
    // The parent lays out first (inner becomes the north band), then inner places its centre.
    EXPECT_EQ(inner.GetBoundsRect(), GRect(0, 0, 120, 30));
    EXPECT_EQ(leaf.GetBoundsRect(), GRect(0, 0, 120, 30));

    // A resize of the top re-lays out the tree.
    outer.SetBounds(0, 0, 160, 80);
    EXPECT_EQ(leaf.GetBoundsRect(), GRect(0, 0, 160, 30));

    // Switching layout off at the top also stops it for everything below. The leaf therefore keeps
    // its width of 160 when outer shrinks to 100.
    outer.SetLayoutEnabled(false);
    EXPECT_FALSE(inner.IsLayoutActive());
    outer.SetBounds(0, 0, 100, 80);
    EXPECT_EQ(leaf.GetBoundsRect(), GRect(0, 0, 160, 30));
    inner.Remove(&leaf);
    outer.Remove(&inner);
    outer.SetParentWindow(nullptr);
}

TEST_F(GcContainerTest, AddAndRemoveRefuseWhatDoesNotFit)
{
    GcContainer box(nullptr, nullptr, 0);
    ProbeComponent child(nullptr, 0);
    EXPECT_FALSE(box.Add(&box));
    EXPECT_TRUE(box.Add(&child));
    // A child that already has a parent is refused, even when it is the same one.
    EXPECT_FALSE(box.Add(&child));
    EXPECT_EQ(child.GetParent(), &box);
    // The peers are linked and unlinked together with the components. Remove also hides the child.
    EXPECT_EQ(child.GetPeer()->GetParent(), box.GetPeer());
    EXPECT_TRUE(box.Remove(&child));
    EXPECT_FALSE(box.Remove(&child));
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_FALSE(child.IsVisible());
    EXPECT_EQ(child.GetPeer()->GetParent(), nullptr);
}

TEST_F(GcContainerTest, DestroyingAContainerDestroysOwnedChildrenOnceAndFreesOthers)
{
    int destroyed = 0;
    // Declared outside the block so that it outlives the box. It has no counter, so the four
    // destructions counted are the three direct children and the one inside the nested container.
    ProbeComponent stranger(nullptr, 0);
    {
        GcContainer box(nullptr, new FlowLayout(0, 0, 0, 1, 1), 0);
        box.SetParentWindow(m_host.get());
        for (int i = 0; i < 3; ++i)
            box.Add(new ProbeComponent(&box, 0, &destroyed));
        auto* nested = new GcContainer(&box, new BorderLayout, 0);
        box.Add(nested);
        nested->Add(new ProbeComponent(nested, 0, &destroyed));
        // Placed here but owned elsewhere: it must outlive the box.
        box.Add(&stranger);
        box.SetParentWindow(nullptr);
    }
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(stranger.GetParent(), nullptr);
    EXPECT_EQ(stranger.GetPeer()->GetParent(), nullptr);
}

struct Template
{
    explicit Template(const char* xml)
    {
        doc.Parse(xml);
        element = doc.RootElement();
    }
    TiXmlDocument doc;
    // Null when the text has no root element; otherwise it belongs to doc.
    const TiXmlElement* element = nullptr;
};

TEST_F(GcContainerTest, SizeAdaptionFixedKeepsTheTemplateSize)
{
    Template t("<Panel width='50' height='40' sizeadaption='fixed'>"
               "<Layout class='FlowLayout' orientation='vertical' hgap='5' vgap='x'/></Panel>");
    GcContainer box(nullptr, nullptr, 0);
    // Switched off beforehand, so that only the template's attribute can have turned it on.
    box.SetFixedSizeAdaption(false);
    GDlgCompPtrMap names;
    ASSERT_TRUE(box.LoadFromXml(t.element, names));
    EXPECT_EQ(box.GetPreferredSize(), GPoint(50, 40));
    auto* flow = dynamic_cast<FlowLayout*>(box.GetLayout());
    ASSERT_NE(flow, nullptr);
    EXPECT_EQ(flow->GetOrientation(), 1);
    EXPECT_EQ(flow->GetHGap(), 5);
    // A gap that isn't a number counts as 0, and loading still succeeds.
    EXPECT_EQ(flow->GetVGap(), 0);
    // Without the fixed size the layout would ask for its own (empty) size.
    box.SetFixedSizeAdaption(false);
    EXPECT_EQ(box.GetPreferredSize(), GPoint(0, 0));
}

TEST_F(GcContainerTest, UnknownLayoutAndComponentClassesAreSkipped)
{
    Template t("<Panel><Layout class='GridLayout'/>"
               "<Component class='NoSuchClass' name='a'/><Other class='Gizmo' name='b'/>"
               "<Component name='c'/></Panel>");
    GcContainer box(nullptr, new BorderLayout, 0);
    GDlgCompPtrMap names;
    EXPECT_TRUE(box.LoadFromXml(t.element, names));
    // An unknown layout class leaves the present layout in place. Components with an unknown class
    // or none are dropped without failing the load, and their names never reach the map.
    EXPECT_NE(dynamic_cast<BorderLayout*>(box.GetLayout()), nullptr);
    EXPECT_TRUE(box.GetChildren().empty());
    EXPECT_TRUE(names.empty());
}

TEST_F(GcContainerTest, GcFormStretchesItsForm)
{
    auto* form = new TForm(nullptr, 0);
    form->SetBounds(0, 0, 70, 45);
    GcForm wrapper(nullptr, form);
    // Until it is resized, the wrapper asks for the size its form had when it was handed over.
    EXPECT_EQ(wrapper.GetPreferredSize(), GPoint(70, 45));
    EXPECT_EQ(form->GetParent(), wrapper.GetPeer());
    wrapper.SetBounds(0, 0, 150, 90);
    wrapper.SetParentWindow(m_host.get());
    // The bounds were set before docking, so this pass is the one that can stretch the form to 150
    // x 90. The form has also become visible by then.
    wrapper.InvalidateLayout();
    EXPECT_TRUE(form->GetVisible());
    EXPECT_EQ(form->GetWidth(), 150);
    EXPECT_EQ(form->GetHeight(), 90);
    wrapper.SetParentWindow(nullptr);
}

TEST_F(GcContainerTest, BorderLayoutTreeScreenshot)
{
    Make(new BorderLayout, 240, 160, {{1, {0, 24}}, {3, {0, 20}}, {0, {40, 0}}, {2, {30, 0}}, {4, {0, 0}}});
    const GColor colours[] = {GColor(52, 101, 164, 255), GColor(136, 138, 133, 255), GColor(78, 154, 6, 255),
                              GColor(204, 0, 0, 255), GColor(237, 212, 0, 255)};
    for (int i = 0; i < 5; ++i)
        m_children[i]->SetBackgroundColor(colours[i]);
    // The container now covers x 20 to 260 and y 20 to 180. North ends at 20 + 24 = 44 and south
    // starts at 180 - 20 = 160, so the samples at y 100 lie in the middle row.
    m_top->SetBounds(20, 20, 240, 160);
    const auto shot = Shot();
    Save(shot, "gc_borderlayout");
    EXPECT_EQ(PixelAt(shot, 140, 30), colours[0].GetRGB());  // north
    EXPECT_EQ(PixelAt(shot, 140, 170), colours[1].GetRGB()); // south
    EXPECT_EQ(PixelAt(shot, 40, 100), colours[2].GetRGB());  // west
    EXPECT_EQ(PixelAt(shot, 245, 100), colours[3].GetRGB()); // east
    EXPECT_EQ(PixelAt(shot, 140, 100), colours[4].GetRGB()); // centre
    // The region edges: west ends at 20 + 40, east starts at 20 + 240 - 30.
    EXPECT_EQ(PixelAt(shot, 59, 100), colours[2].GetRGB());
    EXPECT_EQ(PixelAt(shot, 60, 100), colours[4].GetRGB());
    EXPECT_EQ(PixelAt(shot, 230, 100), colours[3].GetRGB());
}

} // namespace

namespace
{

TEST_F(GcContainerTest, GcFormContainerStretchesItsSkinForm)
{
    auto* form = new SkinForm(nullptr);
    form->SetBounds(0, 0, 60, 30);
    GcFormContainer wrapper(nullptr, form);
    EXPECT_EQ(wrapper.GetPreferredSize(), GPoint(60, 30));
    wrapper.SetBounds(0, 0, 120, 70);
    wrapper.SetParentWindow(m_host.get());
    wrapper.InvalidateLayout();
    EXPECT_TRUE(form->GetVisible());
    // The SkinForm is stretched from 60 x 30 to the whole area of its wrapper, as a TForm is by
    // GcForm.
    EXPECT_EQ(form->GetSize(), GPoint(120, 70));
    wrapper.SetParentWindow(nullptr);
}

} // namespace

namespace
{

// Twice as wide as it is high, whatever it is given.
class FlexProbe : public ProbeComponent
{
  public:
    explicit FlexProbe(GcComponent* owner) : ProbeComponent(owner) {}
    // True makes a layout ask the two functions below instead of using a preferred size. Division
    // drops the remainder, so a width of 5 gives a height of 2.
    bool HasHeightForWidth() override { return true; }
    int GetWidthForHeight(int height) override { return height * 2; }
    int GetHeightForWidth(int width) override { return width / 2; }
};

TEST_F(GcContainerTest, FlowLayoutSizesFlexibleChildrenByTheSpaceGiven)
{
    struct Case
    {
        uint8_t orientation;
        // The flexible child is sized from the rigid one's cross size less two gaps. In the row
        // that is 8 - 4 = 4, doubled to 8; in the column 10 - 8 = 2, halved to 1.
        GPoint preferred;
        // The row takes its gaps off the height first: (100 - 4) * 2 = 192. In the column, 84 is
        // 100 less the rigid 8 and four gaps of 2.
        int widthFor100;
        // In the row, 74 is 100 less the rigid 10 and four gaps of 4, giving 37 + 4 = 41. The
        // column halves the width inside its side gaps, 100 - 8 = 92, to 46.
        int heightFor100;
    };
    // One rigid child of 10 x 8 and one flexible child, gaps 4 and 2.
    const Case cases[] = {
        {0, GPoint(10 + 8 + 12, 8 + 4), 10 + 192 + 12, 74 / 2 + 4},
        {1, GPoint(10 + 8, 8 + (10 - 8) / 2 + 6), 84 * 2 + 8, 8 + 92 / 2 + 6},
    };
    for (const Case& c : cases)
    {
        GcContainer box(nullptr, new FlowLayout(c.orientation, 0, 0, 4, 2), 0);
        ProbeComponent rigid(nullptr, 0);
        rigid.SetPreferredSize(GPoint(10, 8));
        FlexProbe flex(nullptr);
        box.Add(&rigid);
        box.Add(&flex);
        GLayoutManager* layout = box.GetLayout();
        EXPECT_EQ(layout->GetPreferredSize(&box), c.preferred) << int(c.orientation);
        EXPECT_EQ(layout->GetWidthForHeight(&box, 100), c.widthFor100) << int(c.orientation);
        EXPECT_EQ(layout->GetHeightForWidth(&box, 100), c.heightFor100) << int(c.orientation);
        // A new container has fixed size adaption on, which hides the flexible child from its
        // parent. Once that is off, the container reports itself as flexible too.
        EXPECT_FALSE(box.HasHeightForWidth());
        box.SetFixedSizeAdaption(false);
        EXPECT_TRUE(box.HasHeightForWidth());
        box.Remove(&flex);
        box.Remove(&rigid);
    }
}

TEST_F(GcContainerTest, FlowLayoutRowGivesAFlexibleChildItsWidthForTheHeight)
{
    // Built by hand because Make creates only plain probes. Both children are owned by m_top and
    // go with it.
    m_top = std::make_unique<GcContainer>(nullptr, new FlowLayout(0, 0, 0, 4, 2), 0);
    m_top->SetBounds(0, 0, 300, 100);
    auto* rigid = new ProbeComponent(m_top.get());
    rigid->SetPreferredSize(GPoint(10, 8));
    auto* flex = new FlexProbe(m_top.get());
    m_top->Add(rigid);
    m_top->Add(flex);
    m_top->SetParentWindow(m_host.get());
    m_top->InvalidateLayout();
    EXPECT_EQ(rigid->GetBoundsRect(), GRect(4, 2, 14, 98));
    // The height left is 100 - 2 * 2 = 96, so the child gets 192 pixels of width, starting one gap
    // after the rigid child's edge at 14.
    EXPECT_EQ(flex->GetBoundsRect(), GRect(18, 2, 18 + 192, 98));
}

} // namespace
