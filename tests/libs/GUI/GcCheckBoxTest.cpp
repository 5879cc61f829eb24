// The check box component: its change callback, the binding to an observable flag in both
// directions and its undoing from either side, and what it shows.
#include "GcCheckBox.h"
#include "GObsBool.h"
#include "GuiTestSupport.h"
#include "TCheckBox.h"

#include <functional>
#include <memory>

namespace
{

template <class A> class Calls : public GFunctorBase1_void<A>
{
  public:
    explicit Calls(std::function<void(A)> f) : m_f(std::move(f)) {}
    void Invoke(A a) override { m_f(a); }
    bool IsEqual(const GFunctorBase1_void<A>& other) const override { return &other == this; }

  private:
    std::function<void(A)> m_f;
};

constexpr int kX = 20;
constexpr int kY = 30;

class GcCheckBoxTest : public guitest::GuiFixture
{
  protected:
    // A docked box whose change callback counts.
    std::unique_ptr<GcCheckBox> MakeBox(int* changes)
    {
        auto box = std::make_unique<GcCheckBox>(nullptr);
        box->SetOnChange(new Calls<GcCheckBox*>([changes](GcCheckBox*) { ++*changes; }));
        box->SetParentWindow(m_host.get());
        box->SetBounds(kX, kY, 140, 20);
        box->Show();
        Pump();
        return box;
    }
    void ClickBox()
    {
        Press(kX + 6, kY + 10);
        Pump();
        Release(kX + 6, kY + 10);
        Pump();
    }
    // Counts what the flag tells its listeners.
    static void Listen(GObsBool& flag, int* told)
    {
        flag.AddListener(new Calls<bool>([told](bool) { ++*told; }));
    }
};

TEST_F(GcCheckBoxTest, SetCheckedCallsBackOnlyOnAChange)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    const struct
    {
        bool value;
        int changes;
    } steps[] = {{true, 1}, {true, 1}, {false, 2}, {false, 2}, {true, 3}};
    for (const auto& step : steps)
    {
        box->SetChecked(step.value);
        EXPECT_EQ(box->IsChecked(), step.value);
        EXPECT_EQ(box->GetCheckBox()->GetChecked(), step.value);
        EXPECT_EQ(changes, step.changes) << step.value;
    }
}

TEST_F(GcCheckBoxTest, AClickTogglesTheBoxAndCallsBack)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    ClickBox();
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(changes, 1);
    ClickBox();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(changes, 2);
}

TEST_F(GcCheckBoxTest, BoundBoxFollowsTheFlagAndTheFlagTheBox)
{
    GObsBool flag;
    int told = 0;
    Listen(flag, &told);
    int changes = 0;
    auto box = MakeBox(&changes);
    box->BindToFlag(&flag);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(changes, 0);

    flag = true;
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(box->GetCheckBox()->GetChecked());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(told, 1);

    ClickBox();
    EXPECT_FALSE(flag.Get());
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(told, 2);

    box->SetChecked(true);
    EXPECT_TRUE(flag.Get());
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(told, 3);
}

TEST_F(GcCheckBoxTest, BindingToATrueFlagChecksTheBox)
{
    GObsBool flag;
    flag = true;
    int changes = 0;
    auto box = MakeBox(&changes);
    box->BindToFlag(&flag);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(changes, 1);
}

// The flag outlives the box: later changes must not reach the freed box, and the flag's other
// listeners are still told.
TEST_F(GcCheckBoxTest, ABoxDestroyedFirstLeavesNoListenerBehind)
{
    GObsBool flag;
    int before = 0;
    int after = 0;
    Listen(flag, &before);
    int changes = 0;
    auto box = MakeBox(&changes);
    box->BindToFlag(&flag);
    Listen(flag, &after);
    box.reset();
    flag = true;
    flag = false;
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(changes, 0);
}

// The box outlives the flag: the box works on without writing to the freed flag.
TEST_F(GcCheckBoxTest, AFlagDestroyedFirstCutsTheBinding)
{
    int changes = 0;
    auto box = MakeBox(&changes);
    {
        GObsBool flag;
        box->BindToFlag(&flag);
        EXPECT_EQ(box->GetBoundFlag(), &flag);
    }
    EXPECT_EQ(box->GetBoundFlag(), nullptr);
    box->SetChecked(true);
    ClickBox();
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(changes, 2);
}

TEST_F(GcCheckBoxTest, BindingAgainLetsGoOfTheFirstFlag)
{
    GObsBool first;
    GObsBool second;
    int changes = 0;
    auto box = MakeBox(&changes);
    box->BindToFlag(&first);
    box->BindToFlag(&second);
    first = true;
    EXPECT_FALSE(box->IsChecked());
    box->SetChecked(true);
    EXPECT_TRUE(second.Get());
    first = false;
    EXPECT_TRUE(box->IsChecked());
    box.reset();
    second = false;
}

// A change callback that destroys a box bound earlier while the flag tells its listeners: the
// listeners after it are still told, once.
TEST_F(GcCheckBoxTest, ABoxDestroyedWhileTheFlagTellsSkipsNoOtherListener)
{
    GObsBool flag;
    int changes = 0;
    auto first = MakeBox(&changes);
    auto second = std::make_unique<GcCheckBox>(nullptr);
    first->BindToFlag(&flag);
    second->BindToFlag(&flag);
    int told = 0;
    Listen(flag, &told);
    second->SetOnChange(new Calls<GcCheckBox*>([&first](GcCheckBox*) { first.reset(); }));
    flag = true;
    EXPECT_EQ(first, nullptr);
    EXPECT_TRUE(second->IsChecked());
    EXPECT_EQ(told, 1);
    flag = false;
    EXPECT_FALSE(second->IsChecked());
    EXPECT_EQ(told, 2);
}

// A callback that destroys the flag while the box reports its click.
TEST_F(GcCheckBoxTest, AFlagDestroyedByTheChangeCallbackIsNotWritten)
{
    auto flag = std::make_unique<GObsBool>();
    int changes = 0;
    auto box = MakeBox(&changes);
    box->BindToFlag(flag.get());
    box->SetOnChange(new Calls<GcCheckBox*>([&flag](GcCheckBox*) { flag.reset(); }));
    box->SetChecked(true);
    EXPECT_EQ(flag, nullptr);
    EXPECT_EQ(box->GetBoundFlag(), nullptr);
}

TEST_F(GcCheckBoxTest, TheBoxFillsThePeerInTheBackgroundColour)
{
    EXPECT_EQ(GcCheckBox(nullptr).GetCheckBox()->GetColor(), 0xE3D1CA);
    int changes = 0;
    auto box = MakeBox(&changes);
    box->SetBackgroundColor(GColor(200, 220, 240, 255));
    box->SetCaption("Show grid");
    box->SetChecked(true);
    box->SetSize(120, 22);
    Pump();
    TCheckBox* vcl = box->GetCheckBox();
    EXPECT_EQ(vcl->GetColor(), 0xF0DCC8);
    EXPECT_EQ(vcl->GetLeft(), 0);
    EXPECT_EQ(vcl->GetTop(), 0);
    EXPECT_EQ(vcl->GetWidth(), 120);
    EXPECT_EQ(vcl->GetHeight(), 22);
    EXPECT_STREQ(vcl->GetText().c_str(), "Show grid");
    EXPECT_EQ(box->GetCaption(), GString("Show grid"));
    box->SetEnabled(false);
    EXPECT_FALSE(vcl->GetEnabled());
    box->SetEnabled(true);
    EXPECT_TRUE(vcl->GetEnabled());

    const raster::OwnedSurface shot = Shot();
    Save(shot, "checkbox");
    // The box's background reaches the component's right edge.
    EXPECT_EQ(PixelAt(shot, kX + 118, kY + 2), 0xC8DCF0u);
}

} // namespace
