// The icon popup button: its list measured from texts and icons, the right edge that opens it,
// what a choice and a click run, a list refilled before opening or cleared while open, and its
// look with the program's icons.
#include "GcIconPopupButton.h"
#include "GButtonPhases.h"
#include "GCanvas.h"
#include "GcItemPopupButtonPanel.h"
#include "GuiTestSupport.h"
#include "PopupButtonSkins.h"
#include "TWinControl.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// An action that writes its name to the log, so the log shows which actions ran and in what order.
// The log is borrowed and has to outlive the action.
class Act : public IPBItem::Action
{
  public:
    Act(std::vector<std::string>* log, std::string name, std::function<void()> more = nullptr)
        : m_log(log), m_name(std::move(name)), m_more(std::move(more))
    {
    }
    void Invoke(GcIconPopupButton*) override
    {
        // The name is logged first, because m_more may change the very list that holds this
        // action.
        m_log->push_back(m_name);
        if (m_more)
            m_more();
    }
    // Equality is identity: two actions with the same name are still different.
    bool IsEqual(const GFunctorBase1_void<GcIconPopupButton*>& other) const override
    {
        return &other == this;
    }

  private:
    std::vector<std::string>* m_log;
    std::string m_name;
    std::function<void()> m_more;
};

// Lets a test pass a lambda as the popup callback; the lambda receives the button that is about to
// open.
class CallPopup : public GcIconPopupButton::PopupCallback
{
  public:
    explicit CallPopup(std::function<void(GcIconPopupButton*)> f) : m_f(std::move(f)) {}
    void Invoke(GcIconPopupButton* b) override { m_f(b); }
    bool IsEqual(const GFunctorBase1_void<GcIconPopupButton*>& other) const override
    {
        return &other == this;
    }

  private:
    std::function<void(GcIconPopupButton*)> m_f;
};

// The button's place in the host window. Tests give points relative to the button and add kX and
// kY.
constexpr int kX = 20;
constexpr int kY = 30;
constexpr int kW = 90;
constexpr int kH = 24;

class GcIconPopupButtonTest : public guitest::GuiFixture
{
  protected:
    // Items 0 and 1 log "new" and "add" when run; item 2 has no action, for the null case. Each
    // call makes new actions that write to the same log.
    IPBItemVector Items(const char* icon1 = "", const char* icon2 = "")
    {
        IPBItemVector items;
        items.push_back(
            {"New selection", icon1, "Replace the selection", std::make_shared<Act>(&m_log, "new")});
        items.push_back({"Add to selection", icon2, "Add", std::make_shared<Act>(&m_log, "add")});
        items.push_back({"Subtract", "", "Subtract", nullptr});
        return items;
    }
    // In icon mode the icon position is set before the button is sized: the back buffer it
    // switches on takes its size at the next resize.
    void Make(const IPBItemVector& items, GSkin* skin, bool iconMode = false)
    {
        m_button = std::make_unique<GcIconPopupButton>(nullptr, items, skin);
        if (iconMode)
            m_button->SetIconPosition(GPoint(4, 0));
        m_button->SetParentWindow(m_host.get());
        m_button->SetBounds(kX, kY, kW, kH);
        m_button->Show();
        Pump();
    }
    void TearDown() override
    {
        m_button.reset();
        guitest::GuiFixture::TearDown();
    }
    // The point is relative to the button. The clock does not advance between press and release,
    // so this stays a click and does not become the held press that opens the list.
    void ClickAt(int x, int y)
    {
        Press(kX + x, kY + y);
        Pump();
        Release(kX + x, kY + y);
        Pump();
    }
    // Chooses the item of the open panel with a click in screen coordinates.
    void Choose(int index)
    {
        // The panel must be open already. Its item rectangles are relative to the panel, so its
        // screen position is added, and 3 pixels more to land inside the item.
        GcItemPopupButtonPanel* panel = m_button->GetPanel();
        const GRect r = panel->GetItemRect(index);
        const int x = panel->GetLeft() + r.left + 3;
        const int y = panel->GetTop() + r.top + 3;
        // The move is pumped on its own, so the panel has the mouse over the item before the
        // button goes down.
        m_display->InjectMouseMove(x, y);
        Pump();
        m_display->InjectButton(x, y, 1, true);
        Pump();
        m_display->InjectButton(x, y, 1, false);
        Pump();
    }
    // Measures on the panel's own canvas, so Make has to come first. The result is the widest
    // text, or 0 for an empty list.
    int TextWidth(const IPBItemVector& items)
    {
        GCanvas* canvas = m_button->GetPanel()->GetCanvas();
        canvas->SelectFont("Norvane Corpid", 15, false);
        int width = 0;
        for (const IPBItem& item : items)
            width = std::max(width, canvas->GetTextWidth(item.text));
        return width;
    }

    // Declared before the button, so the log is destroyed after the actions that point to it.
    std::vector<std::string> m_log;
    std::unique_ptr<GcIconPopupButton> m_button;
};

TEST_F(GcIconPopupButtonTest, TextItemsMeasureTheirWidestTextAndThirtyPixels)
{
    const IPBItemVector items = Items();
    Make(items, nullptr);
    const int text = TextWidth(items);
    EXPECT_GT(text, 50);
    // The width is the widest text plus 20 and the height is 30: a widest text of 100 pixels would
    // give 120 by 30.
    EXPECT_EQ(m_button->GetPanel()->GetItemSize(), GPoint(text + 20, 30));
    EXPECT_EQ(m_button->GetSelectedIndex(), 0);
}

TEST_F(GcIconPopupButtonTest, TheRightEdgeIsTheArrow)
{
    Make(Items(), nullptr);
    // The arrow takes the last 13 columns of the 90: 77 is the first one inside, 76 the last one
    // outside.
    const struct
    {
        int x;
        bool arrow;
    } cases[] = {{kW - 1, true}, {kW - 13, true}, {kW - 14, false}, {0, false}, {kW / 2, false}};
    for (const auto& c : cases)
        EXPECT_EQ(m_button->IsInArrowZone(GPoint(c.x, 3)), c.arrow) << c.x;
}

TEST_F(GcIconPopupButtonTest, APressOnTheRightEdgeOpensTheListBelowAtOnce)
{
    Make(Items(), nullptr);
    GcItemPopupButtonPanel* panel = m_button->GetPanel();
    // Column 85 lies in the arrow zone. The panel is checked before the release and without
    // advancing the clock, so the press alone has to open it.
    Press(kX + kW - 5, kY + 5);
    Pump();
    ASSERT_TRUE(panel->IsVisible());
    // The panel's position is in screen coordinates, hence the conversion; (0, kH) is the point
    // just below the button's left edge.
    EXPECT_EQ(panel->GetPosition(), m_button->ClientToScreen(GPoint(0, kH)));
    Release(kX + kW - 5, kY + 5);
    Pump();
    // Letting go over the arrow does not count as a click on the button, so no action runs.
    EXPECT_TRUE(m_log.empty());
    const raster::OwnedSurface screen =
        m_display->ComposeScreen(display::Rect{kHostX, kHostY, kHostX + kHostW, kHostY + kHostH});
    Save(screen, "iconpopup-text-open");
}

TEST_F(GcIconPopupButtonTest, AClickRunsTheFirstItemOutsideIconMode)
{
    Make(Items(), nullptr);
    m_button->OpenPanel();
    Pump();
    Choose(1);
    // The choice selects the item and runs its action at once, with no further click.
    EXPECT_EQ(m_log, std::vector<std::string>({"add"}));
    EXPECT_EQ(m_button->GetSelectedIndex(), 1);
    // Outside icon mode the hint stays the first item's.
    ClickAt(5, 5);
    // Item 1 is still selected, yet the click adds "new", the action of item 0.
    EXPECT_EQ(m_log, std::vector<std::string>({"add", "new"}));
}

TEST_F(GcIconPopupButtonTest, InIconModeAClickRunsTheSelectedItem)
{
    Make(Items(), nullptr, true);
    m_button->OpenPanel();
    Pump();
    Choose(1);
    ClickAt(5, 5);
    // The first "add" comes from the choice, the second from the click on the button, which
    // follows the selection in icon mode.
    EXPECT_EQ(m_log, std::vector<std::string>({"add", "add"}));
    // An item without action does nothing, on choice or click.
    m_button->OpenPanel();
    Pump();
    Choose(2);
    ClickAt(5, 5);
    // The log keeps its two entries while the selection moves on to 2: an item without action can
    // still be selected.
    EXPECT_EQ(m_log.size(), 2u);
    EXPECT_EQ(m_button->GetSelectedIndex(), 2);
}

TEST_F(GcIconPopupButtonTest, ADisabledItemShowsGreyAndRunsNeitherOnChoiceNorOnClick)
{
    IPBItemVector items = Items();
    // Set before Make, so the button is built with the item already disabled.
    items[1].enabled = false;
    Make(items, nullptr, true);
    m_button->OpenPanel();
    Pump();
    GcItemPopupButtonPanel* panel = m_button->GetPanel();
    // The enabled items' texts are black, the disabled one's grey, also under the mouse.
    const GRect second = panel->GetItemRect(1);
    m_display->InjectMouseMove(panel->GetLeft() + second.left + 3, panel->GetTop() + second.top + 3);
    Pump();
    // The picture starts at the panel's own corner, so item rectangles index its pixels without an
    // offset.
    const raster::OwnedSurface screen = m_display->ComposeScreen(
        display::Rect{panel->GetLeft(), panel->GetTop(), panel->GetLeft() + panel->GetWidth(),
                      panel->GetTop() + panel->GetHeight()});
    Save(screen, "iconpopup-disabled-item");
    // Counts exact matches only, with the top byte masked off. Blended pixels at the edges of
    // letters match neither black nor grey and are left out.
    const auto count = [&](int index, uint32_t rgb)
    {
        const GRect r = panel->GetItemRect(index);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += (screen.Row(y)[x] & 0xFFFFFFu) == rgb;
        return n;
    };
    EXPECT_GT(count(0, 0x000000), 20);
    EXPECT_EQ(count(1, 0x000000), 0);
    EXPECT_GT(count(1, 0x969696), 20);
    // This is the fill of a highlighted item, which the mouse resting here would bring up on an
    // enabled one.
    EXPECT_EQ(count(1, 0x7BBAEA), 0) << "a disabled item does not light up";

    Choose(1);
    EXPECT_TRUE(m_log.empty());
    // An item without action becomes selected when chosen; a disabled one leaves the selection
    // where it was.
    EXPECT_EQ(m_button->GetSelectedIndex(), 0);
    // Selected by the program, it still does nothing on a click.
    m_button->SelectIndex(1, true);
    ClickAt(5, 5);
    EXPECT_TRUE(m_log.empty());
    // Back on an enabled item the same click runs its action, so it was the disabled state that
    // kept the log empty.
    m_button->SelectIndex(0, true);
    ClickAt(5, 5);
    EXPECT_EQ(m_log, std::vector<std::string>({"new"}));
}

TEST_F(GcIconPopupButtonTest, AHeldPressOpensTheList)
{
    Make(Items(), nullptr);
    Press(kX + 5, kY + 5);
    Pump();
    // The fixture's clock is moved instead of waiting. The press is at column 5, outside the arrow
    // zone, so only its length can open the list.
    m_clock.Advance(350);
    Pump();
    EXPECT_TRUE(m_button->GetPanel()->IsVisible());
    Release(kX + 5, kY + 5);
    Pump();
    // A press that opened the list is used up: its release does not run the first item.
    EXPECT_TRUE(m_log.empty());
}

TEST_F(GcIconPopupButtonTest, ThePopupCallbackRefillsTheListBeforeItOpens)
{
    Make(Items(), nullptr);
    // OpenPanel runs the callback before it measures and shows the panel, so the checks below see
    // the one new item and not the three from Make.
    m_button->SetOnPopup(new CallPopup(
        [this](GcIconPopupButton* button)
        {
            button->ClearItems();
            // GetItems gives access to the button's own list, so this adds to it directly.
            button->GetItems().push_back(
                {"Recent: a much longer entry than before", "", "", std::make_shared<Act>(&m_log, "recent")});
        }));
    m_button->OpenPanel();
    Pump();
    GcItemPopupButtonPanel* panel = m_button->GetPanel();
    EXPECT_EQ(panel->GetItemCount(), 1);
    // The panel is measured again on opening, so the width follows the longer text.
    EXPECT_EQ(panel->GetItemSize().x, TextWidth(m_button->GetItems()) + 20);
    // One item of 30, and 2 pixels that the panel has beyond its items.
    EXPECT_EQ(panel->GetHeight(), 30 + 2);
    Choose(0);
    EXPECT_EQ(m_log, std::vector<std::string>({"recent"}));
}

// The list cleared while the panel shows it: the panel's items keep their actions.
TEST_F(GcIconPopupButtonTest, ClearingTheListWhileOpenKeepsThePanelsActions)
{
    Make(Items(), nullptr);
    m_button->OpenPanel();
    Pump();
    m_button->ClearItems();
    EXPECT_TRUE(m_button->GetItems().empty());
    Choose(1);
    // The panel still shows its three items. Their actions are shared, so dropping the button's
    // list does not destroy them.
    EXPECT_EQ(m_log, std::vector<std::string>({"add"}));
    // The button's list is empty: a click runs nothing.
    ClickAt(5, 5);
    // The one entry is from the choice above; a click must cope with a list that has nothing at
    // the selected position.
    EXPECT_EQ(m_log.size(), 1u);
}

// An action that empties the button's list and opens it again while it runs.
TEST_F(GcIconPopupButtonTest, AnActionMayRefillTheList)
{
    // The action reaches the button through the fixture when it runs, so it can be written before
    // Make creates the button.
    IPBItemVector items;
    items.push_back({"Reset", "", "",
                     std::make_shared<Act>(&m_log, "reset",
                                           [this]
                                           {
                                               // This drops the button's hold on the action that is
                                               // running right now, so something else has to keep
                                               // it alive until it returns.
                                               m_button->ClearItems();
                                               m_button->GetItems().push_back({"Other", "", "", nullptr});
                                               // The panel keeps items of its own, so it has to be
                                               // given the new list as well.
                                               m_button->GetPanel()->SetItems(m_button->GetItems());
                                           })});
    Make(items, nullptr, true);
    // In icon mode the click runs the selected item 0, "Reset", which leaves "Other" as the only
    // item.
    ClickAt(5, 5);
    m_button->OpenPanel();
    Pump();
    Choose(0);
    // The item chosen is "Other", which has no action, so "reset" from the click stays the only
    // entry.
    EXPECT_EQ(m_log, std::vector<std::string>({"reset"}));
}

class GcIconPopupButtonSkinTest : public GcIconPopupButtonTest
{
  protected:
    void SetUp() override
    {
        GcIconPopupButtonTest::SetUp();
        // The skin is loaded from the generated set. When it is missing the test body does not
        // run, but TearDown still does, with m_button and m_skin both null.
        m_skin = popuptest::RealSkin("ToolParamsTbIcons.skin");
        if (!m_skin)
            GTEST_SKIP() << "the generated skin set is not built";
    }
    void TearDown() override
    {
        // The button was given a plain pointer to the skin, so it has to go before the skin does.
        m_button.reset();
        m_skin.reset();
        GcIconPopupButtonTest::TearDown();
    }
    std::unique_ptr<GSkin> m_skin;
};

TEST_F(GcIconPopupButtonSkinTest, IconsWidenTheItemsAndSetTheirHeight)
{
    const IPBItemVector items = Items("SelNew", "SelAdd");
    Make(items, m_skin.get());
    const int text = TextWidth(items);
    // An icon adds its 24 pixels and a gap of 5 to the text and the usual 20. The height becomes
    // the icon's 24 in place of 30.
    EXPECT_EQ(m_button->GetPanel()->GetItemSize(), GPoint(text + 5 + 24 + 20, 24));
    // An unknown icon name measures as text only.
    GcIconPopupButton plain(nullptr, {{"Only", "NoSuchIcon", "", nullptr}}, m_skin.get());
    // The height falls back to the 30 of a text item. The button is never placed in a window, as
    // measuring does not need one.
    EXPECT_EQ(plain.GetPanel()->GetItemSize().y, 30);
}

TEST_F(GcIconPopupButtonSkinTest, TheListAndTheSelectedIconWithTheProgramsIcons)
{
    Make(Items("SelNew", "SelAdd"), m_skin.get(), true);
    m_button->OpenPanel();
    Pump();
    GcItemPopupButtonPanel* panel = m_button->GetPanel();
    const GRect second = panel->GetItemRect(1);
    m_display->InjectMouseMove(panel->GetLeft() + second.left + 40, panel->GetTop() + second.top + 5);
    Pump();
    // Moving the mouse is enough to highlight; no button has been pressed yet.
    EXPECT_EQ(panel->GetHighlight(), 1);
    // These are the panel's own pixels, so item rectangles apply to them directly.
    const raster::OwnedSurface pixels = win32::ReadWindowPixels(panel->GetPeer()->GetHandle());
    Save(pixels, "iconpopup-panel");
    UpdateWindow(panel->GetPeer()->GetHandle());
    Pump();
    Save(m_display->ComposeScreen(display::Rect{kHostX, kHostY, kHostX + kHostW, kHostY + kHostH}),
         "iconpopup-open");
    // The highlight fill right of the text, the plain fill of the other items.
    EXPECT_EQ(PixelAt(pixels, second.right - 2, second.top + 1), 0x7BBAEAu);
    // Item 0 is sampled in the same column, so the two fills differ only by the highlight.
    EXPECT_EQ(PixelAt(pixels, second.right - 2, panel->GetItemRect(0).top + 1), 0xEBEDF3u);
    Choose(1);
    EXPECT_EQ(m_log, std::vector<std::string>({"add"}));
    // In icon mode the choice takes the item's hint, and its icon shows on the button in its
    // latched look.
    const raster::OwnedSurface shot = Shot();
    Save(shot, "iconpopup-chosen");
    // The expected pixel is at row 12, column 12 of the latched picture, four bytes a pixel.
    // Copied into an integer on a little-endian machine it reads 0xAARRGGBB.
    const GBitmap* down = m_skin->GetButtonPhases("SelAdd")->GetDown();
    uint32_t p;
    std::memcpy(&p, down->GetPixels() + (12 * down->GetWidth() + 12) * 4, 4);
    // Make put the icon at (4, 0), so its column 12 is at kX + 4 + 12 in the host. The mask
    // removes the alpha byte before comparing.
    EXPECT_EQ(PixelAt(shot, kX + 4 + 12, kY + 12), p & 0xFFFFFF);
}

} // namespace
