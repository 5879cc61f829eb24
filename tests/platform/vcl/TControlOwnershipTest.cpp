// Owners and parents: each control and each window goes exactly once, whichever of owner,
// parent or the window system lets go first.
#include "ControlTestSupport.h"
#include "TGraphicControl.h"
#include "TWinControl.h"

#include <set>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Counts its destructions and the windows it lost.
class Counted : public TWinControl
{
  public:
    explicit Counted(TComponent* owner, std::vector<Counted*>* gone) : TWinControl(owner), m_gone(gone) {}
    ~Counted() override { m_gone->push_back(this); }

  private:
    std::vector<Counted*>* m_gone;
};

class ControlOwnership : public ControlFixture
{
};

TEST_F(ControlOwnership, FormDestroysOwnedAndParentedControlsAndWindowsOnce)
{
    std::vector<Counted*> gone;
    auto* form = new Counted(nullptr, &gone);
    form->SetBounds(0, 0, 200, 150);
    form->SetParentWindow(m_host);
    auto* panel = new Counted(form, &gone);
    panel->SetBounds(10, 10, 100, 100);
    panel->SetParent(form);
    auto* owned = new Counted(form, &gone); // owned by the form, inside the panel
    owned->SetBounds(5, 5, 20, 20);
    owned->SetParent(panel);
    auto* unowned = new Counted(nullptr, &gone); // nobody's, inside the panel
    unowned->SetBounds(30, 5, 20, 20);
    unowned->SetParent(panel);
    auto* early = new Counted(form, &gone);
    early->SetBounds(60, 5, 20, 20);
    early->SetParent(panel);
    auto* graphic = new TGraphicControl(form);
    graphic->SetParent(panel);
    auto* plain = new TComponent(form); // not a control at all

    std::vector<HWND> windows = {form->GetHandle(), panel->GetHandle(), owned->GetHandle(),
                                 unowned->GetHandle()};
    for (HWND w : windows)
        ASSERT_TRUE(IsWindow(w));
    EXPECT_EQ(form->GetComponentCount(), 5);
    EXPECT_EQ(panel->GetControlCount(), 4);

    // Freed early: gone from its owner's components, its parent's controls, and the screen.
    HWND earlyWindow = early->GetHandle();
    delete early;
    EXPECT_EQ(form->GetComponentCount(), 4);
    EXPECT_EQ(panel->GetControlCount(), 3);
    EXPECT_FALSE(IsWindow(earlyWindow));
    EXPECT_EQ(panel->GetTabOrder(), 0);
    std::vector<TWinControl*> tabs;
    form->GetTabOrderList(tabs);
    EXPECT_EQ(tabs.size(), 3u); // panel, owned, unowned

    gone.clear();
    delete form;
    // Each control once (AddressSanitizer watches for twice), every window gone.
    EXPECT_EQ(std::set<Counted*>(gone.begin(), gone.end()).size(), gone.size());
    EXPECT_EQ(gone.size(), 4u);
    for (HWND w : windows)
        EXPECT_FALSE(IsWindow(w));
    (void)plain;
    (void)graphic;
}

TEST_F(ControlOwnership, WindowsDestroyedUnderneathAreNotDestroyedAgain)
{
    std::vector<Counted*> gone;
    auto* form = new Counted(nullptr, &gone);
    form->SetBounds(0, 0, 200, 150);
    form->SetParentWindow(m_host);
    auto* child = new Counted(form, &gone);
    child->SetParent(form);
    ASSERT_TRUE(child->HandleAllocated());

    // The host takes the windows with it; the controls live on without them.
    DestroyWindow(m_host);
    EXPECT_FALSE(form->HandleAllocated());
    EXPECT_FALSE(child->HandleAllocated());
    delete form;
    EXPECT_EQ(gone.size(), 2u);
}

TEST_F(ControlOwnership, ReparentingMovesTheWindowAndTakingTheParentAwayFreesIt)
{
    std::vector<Counted*> gone;
    Counted a(nullptr, &gone);
    a.SetBounds(0, 0, 100, 100);
    a.SetParentWindow(m_host);
    Counted b(nullptr, &gone);
    b.SetBounds(100, 0, 100, 100);
    b.SetParentWindow(m_host);
    Counted child(nullptr, &gone);
    child.SetParent(&a);
    HWND w = child.GetHandle();
    EXPECT_EQ(GetParent(w), a.GetHandle());
    child.SetParent(&b);
    EXPECT_EQ(b.GetControlCount(), 1);
    EXPECT_EQ(a.GetControlCount(), 0);
    EXPECT_EQ(GetParent(child.GetHandle()), b.GetHandle());
    child.SetParent(nullptr);
    EXPECT_FALSE(child.HandleAllocated());
    EXPECT_EQ(b.GetControlCount(), 0);
}

TEST_F(ControlOwnership, AControlMayFreeItselfFromItsOwnEvents)
{
    std::vector<Counted*> gone;
    TWinControl form(nullptr);
    form.SetBounds(0, 0, 200, 150);
    form.SetParentWindow(m_host);
    // Freed by its click (windowed) and by its key (windowed), and a windowless one by its click.
    auto* clicked = new Counted(&form, &gone);
    clicked->SetBounds(10, 10, 40, 40);
    clicked->SetParent(&form);
    bool upAfterFree = false;
    clicked->OnClick = [&](TObject* sender) { delete static_cast<TControl*>(sender); };
    clicked->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { upAfterFree = true; };
    auto* keyed = new Counted(&form, &gone);
    keyed->SetBounds(60, 10, 40, 40);
    keyed->SetParent(&form);
    keyed->OnKeyDown = [&](TObject* sender, WORD&, TShiftState) { delete static_cast<TControl*>(sender); };
    auto* mark = new TGraphicControl(&form);
    mark->SetBounds(110, 10, 40, 40);
    mark->SetParent(&form);
    mark->OnClick = [&](TObject* sender) { delete static_cast<TControl*>(sender); };

    Click(20, 20);
    Pump();
    EXPECT_EQ(gone.size(), 1u);
    EXPECT_FALSE(upAfterFree);
    keyed->SetFocus();
    Key(VK_ESCAPE);
    Pump();
    EXPECT_EQ(gone.size(), 2u);
    Click(120, 20);
    Pump();
    EXPECT_EQ(form.GetControlCount(), 0);
    EXPECT_EQ(form.GetComponentCount(), 0);
}

TEST_F(ControlOwnership, PopupMenuHolderForgetsAFreedMenu)
{
    TWinControl form(nullptr);
    auto* menu = new TComponent(nullptr);
    form.SetPopupMenu(menu);
    EXPECT_EQ(form.GetPopupMenu(), menu);
    delete menu;
    EXPECT_EQ(form.GetPopupMenu(), nullptr);
}

} // namespace
