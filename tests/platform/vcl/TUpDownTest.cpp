// Up-downs: the arrows stepping by Increment within the range (or wrapping), the associate edit
// showing the position, OnChanging refusing a step, OnClick naming the arrow, the associate
// forgotten when it goes.
#include "TUpDown.h"
#include "EInvalidOperation.h"
#include "ExtCtrlsTestSupport.h"
#include "TEdit.h"
#include "commctrl.h"

#include <vector>

namespace
{

// Each test starts with an edit and an up-down already associated, and with a click handler that
// appends the arrow reported to `clicks`, so a test can check both how many steps were announced
// and in which order.
class UpDownTest : public vcltest::SurfaceFixture
{
  protected:
    void SetUp() override
    {
        SurfaceFixture::SetUp();
        edit = Add<TEdit>(Bounds(20, 20, 80, 24));
        updown = Add<TUpDown>(Bounds(200, 200, 16, 24));
        // Associating moves the up-down from (200, 200) to the edit's right end and takes its
        // width out of the edit, so both must exist by now.
        updown->SetAssociate(edit);
        updown->OnClick = [this](TObject* sender, TUDBtnType button)
        {
            EXPECT_EQ(sender, updown);
            clicks.push_back(button);
        };
    }
    // A press on the upper (next) or lower (previous) arrow.
    void Arrow(bool next)
    {
        // The place is read afresh on each press, since associating has moved the control.
        const int x = updown->GetLeft() + updown->GetWidth() / 2;
        // Four pixels in from the top or bottom edge lands inside the wanted arrow: at a height of
        // 24, that is 4 or 20 below the top.
        const int y = updown->GetTop() + (next ? 4 : updown->GetHeight() - 4);
        Move(x, y);
        Pump();
        Click(x, y);
        Pump();
    }
    TEdit* edit = nullptr;
    TUpDown* updown = nullptr;
    std::vector<TUDBtnType> clicks;
};

TEST_F(UpDownTest, TheArrowsSitBesideTheAssociateAndStepItsNumber)
{
    EXPECT_EQ(updown->GetLeft() + updown->GetWidth(), 100) << "at the edit's right end";
    EXPECT_EQ(updown->GetTop(), 20);
    EXPECT_EQ(edit->GetWidth(), 80 - updown->GetWidth());
    EXPECT_EQ(edit->GetText(), AnsiString("0"));
    updown->SetIncrement(5);
    Arrow(true);
    Arrow(true);
    Arrow(false);
    // From 0: 5, 10, then back to 5.
    EXPECT_EQ(updown->GetPosition(), 5);
    EXPECT_EQ(edit->GetText(), AnsiString("5"));
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btNext, btPrev}));
    updown->SetPosition(1234);
    EXPECT_EQ(updown->GetPosition(), 100) << "held within Max";
    updown->SetMax(5000);
    // Set again because the earlier 1234 was cut to 100, and raising Max does not bring it back.
    updown->SetPosition(1234);
    EXPECT_EQ(edit->GetText(), AnsiString("1,234"));
    updown->SetThousands(false);
    updown->SetPosition(4321);
    EXPECT_EQ(edit->GetText(), AnsiString("4321"));
    // A number typed into the edit is the position; a word leaves it as it was.
    edit->SetText("77");
    EXPECT_EQ(updown->GetPosition(), 77);
    edit->SetText("many");
    EXPECT_EQ(updown->GetPosition(), 77);
    Arrow(true);
    EXPECT_EQ(updown->GetPosition(), 82) << "on from the typed number by the increment";
}

TEST_F(UpDownTest, TheEndsStopOrWrap)
{
    updown->SetMax(3);
    updown->SetPosition(3);
    Arrow(true);
    EXPECT_EQ(updown->GetPosition(), 3);
    EXPECT_TRUE(clicks.empty()) << "no step, no click";
    updown->SetWrap(true);
    Arrow(true);
    EXPECT_EQ(updown->GetPosition(), 0);
    Arrow(false);
    EXPECT_EQ(updown->GetPosition(), 3);
    // Only the two wrapping steps are here, 3 to 0 and 0 to 3; the press stopped at Max left no
    // entry.
    EXPECT_EQ(clicks, (std::vector<TUDBtnType>{btNext, btPrev}));
    EXPECT_EQ(edit->GetText(), AnsiString("3"));
}

TEST_F(UpDownTest, OnChangingMayRefuseTheStep)
{
    bool allow = false;
    int asked = 0;
    // `allow` is captured by reference, so changing it later changes the answer without a new
    // handler.
    updown->OnChanging = [&](TObject*, bool& allowChange)
    {
        ++asked;
        allowChange = allow;
    };
    Arrow(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(updown->GetPosition(), 0);
    EXPECT_EQ(edit->GetText(), AnsiString("0"));
    EXPECT_TRUE(clicks.empty());
    allow = true;
    Arrow(true);
    EXPECT_EQ(updown->GetPosition(), 1);
}

TEST_F(UpDownTest, ArrowKeysInTheAssociateAndItsLoss)
{
    // The keys go to the focused window, so the edit needs the focus for its up-down to step.
    edit->SetFocus();
    Pump();
    Key(VK_UP);
    Pump();
    Key(VK_UP);
    Pump();
    EXPECT_EQ(updown->GetPosition(), 2);
    raster::OwnedSurface shot = Shot();
    Save(shot, "updown");
    EXPECT_THROW(updown->SetAssociate(updown), EInvalidOperation);
    // The fixture's `edit` pointer dangles from here on and must not be used again.
    delete edit;
    EXPECT_EQ(updown->GetAssociate(), nullptr);
    Arrow(true);
    // The position outlives the associate: 2 from the keys, plus one step.
    EXPECT_EQ(updown->GetPosition(), 3);
}

} // namespace
