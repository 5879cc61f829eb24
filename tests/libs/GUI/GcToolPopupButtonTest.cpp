// The tool popup button: selection and what it takes from the item, shortcuts shared by several
// items, and its panel opened by the arrow or a held press, highlighted and chosen from, drawn
// with the program's tool icons.
#include "GcToolPopupButton.h"
#include "GButtonPhases.h"
#include "GcToolPopupButtonPanel.h"
#include "GuiTestSupport.h"
#include "PopupButtonSkins.h"
#include "TWinControl.h"
#include "windows.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Drives a tool popup button with injected mouse input and direct calls, and checks the selection,
// the look and the clicks it reports. The click callback appends the index selected at that moment
// to a log, so one vector shows how many clicks came and which item was current at each. Tests
// build the button through Make, directly without a skin or from the skin fixture's SetUp. Input
// is injected first and Pump run next, before any state is read.
class Record : public GFunctorBase1_void<GcButton*>
{
  public:
    Record(std::vector<int>* log, GcToolPopupButton** button) : m_log(log), m_button(button) {}
    void Invoke(GcButton*) override { m_log->push_back((*m_button)->GetSelectedIndex()); }
    // Equality is identity: two recorders are never equal, even with the same log.
    bool IsEqual(const GFunctorBase1_void<GcButton*>& other) const override { return &other == this; }

  private:
    std::vector<int>* m_log;
    GcToolPopupButton** m_button;
};

constexpr uint16_t kShortM = 'M';
constexpr uint16_t kShortL = 'L';

// The position in this list is the index the tests select by. Two items share one shortcut, the
// last has none (0), and its id 0x104 does not fit in one byte.
TPBItemVector SelectionTools()
{
    return {{1, "Rectangle selection", "SelRect", kShortM},
            {2, "Ellipse selection", "SelEllipse", kShortM},
            {3, "Lasso", "SelLasso", kShortL},
            {0x104, "Magnetic lasso", "SelMagnLasso", 0}};
}

constexpr int kX = 20;
constexpr int kY = 30;

class GcToolPopupButtonTest : public guitest::GuiFixture
{
  protected:
    void Make(GSkin* skin)
    {
        // The skin may be null; the tests of plain selection logic need no images.
        m_button = std::make_unique<GcToolPopupButton>(nullptr, SelectionTools(), skin);
        m_raw = m_button.get();
        // The recorder gets the addresses of fixture fields, which outlive the button that calls
        // it.
        m_button->SetOnClick(new Record(&m_clicks, &m_raw));
        m_button->SetParentWindow(m_host.get());
        m_button->SetPosition(kX, kY);
        m_button->Show();
        Pump();
    }
    void TearDown() override
    {
        // The button goes before the base fixture is torn down, since its parent window belongs to
        // that fixture.
        m_button.reset();
        guitest::GuiFixture::TearDown();
    }
    // Input in screen coordinates relative to the panel.
    void OnPanel(int x, int y, int down)
    {
        // A negative down only moves the pointer, 0 releases the button and a positive value
        // presses it. The panel's position is read afresh on each call.
        GcToolPopupButtonPanel* panel = m_button->GetPanel();
        m_display->InjectMouseMove(panel->GetLeft() + x, panel->GetTop() + y);
        Pump();
        if (down >= 0)
            m_display->InjectButton(panel->GetLeft() + x, panel->GetTop() + y, 1, down != 0);
        Pump();
    }

    std::unique_ptr<GcToolPopupButton> m_button;
    GcToolPopupButton* m_raw = nullptr;
    std::vector<int> m_clicks;
};

TEST_F(GcToolPopupButtonTest, SelectionTakesTheItemsHintAndShortcut)
{
    Make(nullptr);
    EXPECT_EQ(m_button->GetSelectedIndex(), 0);
    EXPECT_EQ(m_button->GetShortCut(), kShortM);
    EXPECT_EQ(m_button->GetSelectedItemId(), 1);
    m_button->SelectIndex(2);
    EXPECT_EQ(m_button->GetShortCut(), kShortL);
    EXPECT_EQ(m_button->GetSelectedItemId(), 3);
    // One below the range, one just past the last index 3, and one far outside: each leaves the
    // selection at 2.
    for (int outside : {-1, 4, 99})
    {
        m_button->SelectIndex(outside);
        EXPECT_EQ(m_button->GetSelectedIndex(), 2) << outside;
    }
    // Selecting from code is silent; only user choices and shortcuts reach the click callback.
    EXPECT_TRUE(m_clicks.empty());
    // One entry per item in item order, with the duplicate and the 0 kept.
    EXPECT_EQ(m_button->GetShortCuts(), ShortCutVector({kShortM, kShortM, kShortL, 0}));
}

TEST_F(GcToolPopupButtonTest, ItemsAreFoundByTheLowByteOfTheirId)
{
    Make(nullptr);
    EXPECT_FALSE(m_button->SelectItemById(9));
    EXPECT_EQ(m_button->GetSelectedIndex(), 0);
    // 0x104 & 0xFF is 4, so the fourth item matches, and its id reads back as 4, not 0x104.
    EXPECT_TRUE(m_button->SelectItemById(4));
    EXPECT_EQ(m_button->GetSelectedIndex(), 3);
    EXPECT_EQ(m_button->GetSelectedItemId(), 4);
    // The id asked for is cut down as well: 0x203 & 0xFF is 3, the lasso at index 2.
    EXPECT_TRUE(m_button->SelectItemById(0x203));
    EXPECT_EQ(m_button->GetSelectedIndex(), 2);
    EXPECT_TRUE(m_clicks.empty());
}

TEST_F(GcToolPopupButtonTest, AShortcutChoosesEveryItemThatHasIt)
{
    Make(nullptr);
    // Starts away from both items that share the key, so the move to them shows.
    m_button->SelectIndex(2);
    EXPECT_TRUE(m_button->HandleShortCut(kShortM));
    // Each match is selected and then clicked in turn, which logs 0 and 1; the last match stays
    // selected.
    EXPECT_EQ(m_clicks, std::vector<int>({0, 1}));
    EXPECT_EQ(m_button->GetSelectedIndex(), 1);
    EXPECT_TRUE(m_button->HandleShortCut(kShortL));
    EXPECT_EQ(m_clicks, std::vector<int>({0, 1, 2}));
    // Neither an unknown key nor "no shortcut" chooses anything.
    EXPECT_FALSE(m_button->HandleShortCut('Q'));
    // The last item's shortcut is 0, so a plain comparison would match it here.
    EXPECT_FALSE(m_button->HandleShortCut(0));
    EXPECT_EQ(m_clicks.size(), 3u);
    EXPECT_EQ(m_button->GetSelectedIndex(), 2);
}

TEST_F(GcToolPopupButtonTest, WithoutItemsNothingIsSelected)
{
    GcToolPopupButton button(nullptr, TPBItemVector(), nullptr);
    EXPECT_EQ(button.GetSelectedIndex(), -1);
    EXPECT_EQ(button.GetSelectedItemId(), -1);
    EXPECT_FALSE(button.SelectItemById(1));
    // With no items the panel object still exists, but opening it shows nothing.
    button.OpenPanel();
    EXPECT_FALSE(button.GetPanel()->IsVisible());
}

class GcToolPopupButtonSkinTest : public GcToolPopupButtonTest
{
  protected:
    void SetUp() override
    {
        GcToolPopupButtonTest::SetUp();
        m_skin = popuptest::RealSkin("ToolsTbIcons.skin");
        // The skip leaves SetUp before Make, so TearDown also has to cope with an empty button.
        if (!m_skin)
            GTEST_SKIP() << "the generated skin set is not built";
        Make(m_skin.get());
    }
    void TearDown() override
    {
        // The button was handed a plain pointer to the skin, so it is destroyed first. The base
        // TearDown resets it again, which does nothing on an empty pointer.
        m_button.reset();
        m_skin.reset();
        GcToolPopupButtonTest::TearDown();
    }
    std::unique_ptr<GSkin> m_skin;
};

TEST_F(GcToolPopupButtonSkinTest, TheButtonTakesTheSelectedToolsLook)
{
    EXPECT_EQ(m_button->GetPhases(), m_skin->GetButtonPhases("SelRect"));
    EXPECT_EQ(m_button->GetSize(), GPoint(28, 28));
    m_button->SelectIndex(2);
    EXPECT_EQ(m_button->GetPhases(), m_skin->GetButtonPhases("SelLasso"));
    // A name the skin lacks keeps the present look.
    GcToolPopupButton odd(nullptr, {{1, "", "SelRect", 0}, {2, "", "NoSuchTool", 0}}, m_skin.get());
    // The selection still moves to index 1; only the look stays behind.
    odd.SelectIndex(1);
    EXPECT_EQ(odd.GetPhases(), m_skin->GetButtonPhases("SelRect"));
    EXPECT_EQ(odd.GetSelectedIndex(), 1);
}

TEST_F(GcToolPopupButtonSkinTest, TheArrowOpensTheListAndAChoiceClicks)
{
    GcToolPopupButtonPanel* panel = m_button->GetPanel();
    EXPECT_EQ(panel->GetItemSize(), GPoint(28, 28));
    // The bottom-right corner of the button is its arrow.
    Press(kX + 26, kY + 26);
    Pump();
    ASSERT_TRUE(panel->IsVisible());
    // The list opens on the press itself, and neither that press nor its release counts as a
    // click.
    EXPECT_TRUE(m_clicks.empty());
    Release(kX + 26, kY + 26);
    Pump();
    EXPECT_TRUE(m_clicks.empty());
    // The panel starts at x 30, two pixels right of the 28-pixel button. A one-pixel border
    // surrounds four stacked items, so it is 28 + 2 = 30 wide and 4 * 28 + 2 = 114 high.
    const GPoint corner = m_button->ClientToScreen(GPoint(30, 0));
    EXPECT_EQ(panel->GetBoundsRect(), GRect(corner.x, corner.y, corner.x + 30, corner.y + 4 * 28 + 2));

    // y is 62: less the border that is 61, and 61 / 28 gives item 2. The -1 moves without
    // pressing.
    OnPanel(10, 1 + 2 * 28 + 5, -1);
    EXPECT_EQ(panel->GetHighlight(), 2);
    // The highlighted tool is drawn pressed, the others plain.
    const GBitmap* pressed = m_skin->GetButtonPhases("SelLasso")->GetPressed();
    const GBitmap* normal = m_skin->GetButtonPhases("SelRect")->GetNormal();
    const raster::OwnedSurface pixels = win32::ReadWindowPixels(panel->GetPeer()->GetHandle());
    Save(pixels, "toolpopup-panel");
    UpdateWindow(panel->GetPeer()->GetHandle());
    Pump();
    Save(m_display->ComposeScreen(display::Rect{kHostX, kHostY, kHostX + kHostW, kHostY + kHostH}),
         "toolpopup-open");
    uint32_t p;
    // Samples the image's middle pixel, (14, 14), at four bytes per pixel. In the panel the same
    // point lies one border pixel further in, plus 28 rows for each item above; the mask drops the
    // top byte.
    std::memcpy(&p, pressed->GetPixels() + (14 * pressed->GetWidth() + 14) * 4, 4);
    EXPECT_EQ(PixelAt(pixels, 1 + 14, 1 + 2 * 28 + 14), p & 0xFFFFFF);
    std::memcpy(&p, normal->GetPixels() + (14 * normal->GetWidth() + 14) * 4, 4);
    EXPECT_EQ(PixelAt(pixels, 1 + 14, 1 + 14), p & 0xFFFFFF);

    OnPanel(10, 1 + 2 * 28 + 5, 1);
    OnPanel(10, 1 + 2 * 28 + 5, 0);
    EXPECT_FALSE(panel->IsVisible());
    // One click, logged with index 2: the choice is selected before the click is reported.
    EXPECT_EQ(m_clicks, std::vector<int>({2}));
    EXPECT_EQ(m_button->GetPhases(), m_skin->GetButtonPhases("SelLasso"));
    EXPECT_EQ(m_button->GetShortCut(), kShortL);
    Save(Shot(), "toolpopup-chosen");
}

TEST_F(GcToolPopupButtonSkinTest, AHeldPressOpensTheListAndTheBorderClicksUnchanged)
{
    GcToolPopupButtonPanel* panel = m_button->GetPanel();
    Press(kX + 5, kY + 5);
    Pump();
    EXPECT_FALSE(panel->IsVisible());
    // The press is away from the arrow, so only the time held opens the list; the test clock moves
    // 350 on without a real wait.
    m_clock.Advance(350);
    Pump();
    ASSERT_TRUE(panel->IsVisible());
    Release(kX + 5, kY + 5);
    Pump();
    EXPECT_TRUE(m_clicks.empty());
    // Released on the border, outside every item.
    OnPanel(0, 10, 1);
    // x 0 is the panel's one-pixel left border. Letting go there still reports a click, with the
    // selection left at 0.
    OnPanel(0, 10, 0);
    EXPECT_EQ(m_clicks, std::vector<int>({0}));
    EXPECT_EQ(m_button->GetSelectedIndex(), 0);
}

TEST_F(GcToolPopupButtonSkinTest, AQuickPressClicksWithoutOpening)
{
    Press(kX + 5, kY + 5);
    Pump();
    // The clock is not advanced between press and release, so the hold time never passes.
    Release(kX + 5, kY + 5);
    Pump();
    EXPECT_FALSE(m_button->GetPanel()->IsVisible());
    EXPECT_EQ(m_clicks, std::vector<int>({0}));
}

} // namespace
