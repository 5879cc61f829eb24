// The skinned menu bar and the form's shortcut dispatch: menu buttons made from a main menu,
// popups opened by a click and switched by pointing at the next button, and the order in which a
// shortcut is offered (menu item, component, form hook, previous handler).
#include "GcComponent.h"
#include "GcToolPopupButton.h"
#include "JpegSkinLoader.h"
#include "MainSkinForm.h"
#include "NcTextButton.h"
#include "SkinFormTestSupport.h"
#include "SkinScrollBar.h"
#include "TComboBox.h"
#include "TDirTree.h"
#include "TEdit.h"
#include "TMainMenu.h"
#include "TMenuItem.h"
#include "TPopupMenu.h"
#include "TScreen.h"

#include "SkinColors.h"
#include "SkinsFolder.h"
#include "scripted.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace skinformtest;

namespace
{
constexpr int kL = 150;
constexpr int kT = 120;
constexpr int kW = 400;
constexpr int kH = 260;

using Log = std::vector<std::string>;

TMenuItem* Item(TComponent* owner, TMenuItem* parent, const char* caption, Log* log = nullptr,
                TShortCut shortCut = 0)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    if (log)
        item->OnClick = [log, caption](TObject*) { log->push_back(std::string("menu ") + caption); };
    parent->Add(item);
    return item;
}

// A main window whose hook and previous shortcut handler write down what they are asked.
class LoggingMainForm : public MainSkinForm
{
  public:
    LoggingMainForm(TComponent* owner, Log& log) : MainSkinForm(owner), m_log(log)
    {
        m_previousOnShortCut = [this](TWMKey& key, bool&)
        { m_log.push_back("previous " + std::to_string(key.CharCode)); };
    }
    bool HandleShortCut(uint16_t shortCut) override
    {
        m_log.push_back("hook " + std::to_string(shortCut));
        return shortCut == hookTakes;
    }
    uint16_t hookTakes = 0;

  private:
    Log& m_log;
};

class ShortCutComponent : public GcComponent
{
  public:
    ShortCutComponent(Log& log, const char* name, bool answer)
        : GcComponent(nullptr, 0), m_log(log), m_name(name), m_answer(answer)
    {
    }
    ShortCutVector GetShortCuts() override { return codes; }
    bool HandleShortCut(uint16_t shortCut) override
    {
        m_log.push_back(m_name + " " + std::to_string(shortCut));
        return m_answer;
    }
    ShortCutVector codes;

  private:
    Log& m_log;
    std::string m_name;
    bool m_answer;
};

class SkinFormMenuTest : public SkinFormFixture
{
  protected:
    void TearDown() override
    {
        win32::SetScriptedAnswers({});
        SkinFormFixture::TearDown();
    }
    static bool Key(SkinForm& form, WORD key)
    {
        TWMKey message{WM_KEYDOWN, key, 0, 0};
        return form.IsShortCut(message);
    }
    // Screen point inside a menu button.
    GPoint ButtonPoint(SkinForm& form, size_t index)
    {
        const NcButton* b = form.GetMenuButtons().at(index);
        return GPoint(form.GetLeft() + b->left + b->width / 2, form.GetTop() + b->top + b->height / 2);
    }
};
} // namespace

TEST_F(SkinFormMenuTest, SetMenuMakesAButtonPerVisibleTopLevelItem)
{
    Log log;
    MainSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    TMainMenu menu(&form);
    TMenuItem* root = menu.GetItems();
    TMenuItem* edit = Item(&menu, root, "&Edit");
    Item(&menu, edit, "&Undo");
    Item(&menu, edit, "&Redo");
    TMenuItem* hidden = Item(&menu, root, "&Hidden");
    Item(&menu, hidden, "Kept");
    hidden->SetVisible(false);
    TMenuItem* both = Item(&menu, root, "Save && &Quit");
    Item(&menu, both, "Now");
    TMenuItem* disabled = Item(&menu, root, "&Tools");
    disabled->SetEnabled(false);
    ASSERT_TRUE(form.SetMenu(&menu));

    ASSERT_EQ(form.GetMenuButtons().size(), 3u);
    struct Case
    {
        const char* text;
        TMenuItem* item;
        std::vector<std::string> subs;
    };
    const Case cases[] = {
        {"Edit", edit, {"&Undo", "&Redo"}}, {"Save  Quit", both, {"Now"}}, {"Tools", disabled, {}}};
    int x = kBorder;
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(cases[i].text);
        auto* button = dynamic_cast<NcTextButton*>(form.GetMenuButtons()[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(std::string(button->GetText().GetData()), cases[i].text);
        // In a row from the left border, below the title bar.
        EXPECT_EQ(button->left, x);
        EXPECT_EQ(button->top, kBorder + kTitle + 3);
        x += button->width;
        // The sub-items moved into the button's popup, linked both ways through the tags.
        TMenuItem* items = form.GetMenuButtonItems(i);
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(button->popupMenu->GetItems(), items);
        EXPECT_EQ(cases[i].item->GetTag(), reinterpret_cast<intptr_t>(items));
        EXPECT_EQ(button->popupMenu->GetTag(), reinterpret_cast<intptr_t>(cases[i].item));
        EXPECT_EQ(cases[i].item->GetCount(), 0);
        std::vector<std::string> subs;
        for (int k = 0; k < items->GetCount(); ++k)
            subs.push_back(items->GetItem(k)->GetCaption().c_str());
        EXPECT_EQ(subs, cases[i].subs);
        EXPECT_TRUE(cases[i].item->GetEnabled());
    }
    // The hidden item has no button and keeps its sub-items.
    EXPECT_EQ(hidden->GetCount(), 1);
    try
    {
        form.GetMenuButtonItems(3);
        ADD_FAILURE() << "no error past the last button";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "vector");
    }
    // The buttons are drawn in the menu bar: the first one's pixels are not the bar's gradient.
    Pump();
    const uint32_t bar = WindowPixel(form, kW - 100, kBorder + kTitle + 8);
    EXPECT_NE(WindowPixel(form, kBorder + 2, kBorder + kTitle + 8), bar);
}

TEST_F(SkinFormMenuTest, AClickOpensTheButtonsPopupBelowIt)
{
    Log log;
    MainSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    TMainMenu menu(&form);
    TMenuItem* file = Item(&menu, menu.GetItems(), "&File", &log);
    Item(&menu, file, "&Open", &log);
    TMenuItem* close = Item(&menu, file, "&Close", &log);
    ASSERT_TRUE(form.SetMenu(&menu));
    TPopupMenu* popup = form.GetMenuButtons()[0]->popupMenu;
    const NcButton* button = form.GetMenuButtons()[0];

    RECT shown{};
    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind kind) -> std::optional<INT_PTR>
        {
            EXPECT_EQ(kind, win32::ModalKind::Menu);
            EXPECT_EQ(window, win32::ActiveMenuWindow(popup->GetHandle()));
            EXPECT_EQ(form.GetMenuBar().GetOpenMenuButton(), button);
            GetWindowRect(window, &shown);
            log.push_back("shown");
            return close->GetCommand();
        });
    const GPoint p = ButtonPoint(form, 0);
    Click(p.x, p.y);
    // The top-level item is clicked before the loop and again before each popup.
    EXPECT_EQ(log, (Log{"menu &File", "menu &File", "shown", "menu &Close"}));
    EXPECT_EQ(shown.left, kBorder + kL + button->left);
    EXPECT_EQ(shown.top, kBorder + kT + kTitle + button->height + 5);
    EXPECT_EQ(form.GetMenuBar().GetOpenMenuButton(), nullptr);
}

TEST_F(SkinFormMenuTest, PointingAtTheNextButtonSwitchesTheOpenPopup)
{
    Log log;
    MainSkinForm form(nullptr);
    Put(form, kL, kT, kW, kH);
    TMainMenu menu(&form);
    TMenuItem* file = Item(&menu, menu.GetItems(), "&File", &log);
    Item(&menu, file, "&Open", &log);
    TMenuItem* view = Item(&menu, menu.GetItems(), "&View", &log);
    Item(&menu, view, "&Zoom", &log);
    ASSERT_TRUE(form.SetMenu(&menu));
    TPopupMenu* first = form.GetMenuButtons()[0]->popupMenu;
    TPopupMenu* second = form.GetMenuButtons()[1]->popupMenu;
    const GPoint next = ButtonPoint(form, 1);

    win32::SetScriptedAnswers(
        [&](HWND window, win32::ModalKind) -> std::optional<INT_PTR>
        {
            if (window == win32::ActiveMenuWindow(first->GetHandle()))
            {
                log.push_back("first shown");
                // The pointer goes to the next button; within one tracking period the popup changes.
                m_display->InjectMouseMove(next.x, next.y);
                m_clock.Advance(50);
                return std::nullopt;
            }
            if (window == win32::ActiveMenuWindow(second->GetHandle()))
            {
                log.push_back("second shown");
                EXPECT_EQ(form.GetMenuBar().GetOpenMenuButton(), form.GetMenuButtons()[1]);
                return 0;
            }
            ADD_FAILURE() << "an unknown menu";
            return 0;
        });
    const GPoint p = ButtonPoint(form, 0);
    Click(p.x, p.y);
    EXPECT_EQ(log, (Log{"menu &File", "menu &File", "first shown", "menu &View", "second shown"}));
    EXPECT_EQ(form.GetMenuBar().GetOpenMenuButton(), nullptr);
}

TEST_F(SkinFormMenuTest, APopupButtonAnswersTheShortCutOfEveryItemNotOnlyTheSelectedOne)
{
    Log log;
    LoggingMainForm form(nullptr, log);
    Put(form, kL, kT, kW, kH);
    TPBItemVector items(3);
    for (int i = 0; i < 3; ++i)
    {
        items[i].id = 10 + i;
        items[i].shortCut = static_cast<uint16_t>('A' + i);
    }
    GcToolPopupButton button(nullptr, items, nullptr);
    struct Clicks
    {
        void Clicked(GcButton*) { ++count; }
        int count = 0;
    } clicks;
    button.SetOnClick(new GFunctor1_void<Clicks, GcButton*>(&clicks, &Clicks::Clicked));
    ASSERT_EQ(button.GetShortCut(), 'A'); // the selected item's
    form.RegisterShortCuts(&button);
    int expectedClicks = 0;
    for (int i : {2, 1, 0})
    {
        SCOPED_TRACE(i);
        log.clear();
        EXPECT_TRUE(Key(form, static_cast<WORD>('A' + i)));
        EXPECT_EQ(button.GetSelectedItemId(), 10 + i);
        EXPECT_EQ(clicks.count, ++expectedClicks);
        EXPECT_TRUE(log.empty()) << "the key went past the button";
    }
    // A key no item has still passes on.
    log.clear();
    EXPECT_FALSE(Key(form, 'D'));
    EXPECT_EQ(log, (Log{"hook 68", "previous 68"}));
}

TEST_F(SkinFormMenuTest, AShortCutGoesToTheMenuThenTheComponentThenTheHookThenThePreviousHandler)
{
    Log log;
    LoggingMainForm form(nullptr, log);
    Put(form, kL, kT, kW, kH);
    TMainMenu menu(&form);
    TMenuItem* file = Item(&menu, menu.GetItems(), "&File");
    Item(&menu, file, "Two", &log, VK_F2);
    Item(&menu, file, "Three", &log, VK_F3)->SetEnabled(false);
    Item(&menu, file, "Four", nullptr, VK_F4); // no OnClick
    Item(&menu, file, "Seven", &log, VK_F7)->SetVisible(false);
    // The same code twice: sub-items before their parent, items in index order, the last wins.
    TMenuItem* recent = Item(&menu, file, "Recent", &log, VK_F10);
    Item(&menu, recent, "One", &log, VK_F10);
    Item(&menu, file, "Early", &log, VK_F9);
    TMenuItem* edit = Item(&menu, menu.GetItems(), "&Edit");
    Item(&menu, edit, "Late", &log, VK_F9);
    ASSERT_TRUE(form.SetMenu(&menu));

    ShortCutComponent taker(log, "taker", true);
    taker.codes = {VK_F2, VK_F3};
    ShortCutComponent decliner(log, "decliner", false);
    decliner.codes = {VK_F6};
    ShortCutComponent disabled(log, "disabled", true);
    disabled.SetShortCut(VK_F4); // its own shortcut and its list both count
    disabled.codes = {VK_F11};
    disabled.SetEnabled(false);
    for (GcComponent* c : {static_cast<GcComponent*>(&taker), static_cast<GcComponent*>(&decliner),
                           static_cast<GcComponent*>(&disabled)})
        form.RegisterShortCuts(c);
    form.hookTakes = VK_F4;

    struct Case
    {
        WORD key;
        bool handled;
        Log log;
    };
    const Case cases[] = {
        {VK_F2, true, {"menu Two"}},                                  // the menu item first
        {VK_F3, true, {"taker 114"}},                                 // disabled item: the component
        {VK_F4, true, {"hook 115"}},                                  // no OnClick, disabled component
        {VK_F6, false, {"decliner 117", "hook 117", "previous 117"}}, // a declining component passes on
        {VK_F7, false, {"hook 118", "previous 118"}},                 // hidden item
        {VK_F11, false, {"hook 122", "previous 122"}},                // the list of a disabled component
        {VK_F9, true, {"menu Late"}},
        {VK_F10, true, {"menu Recent"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        log.clear();
        EXPECT_EQ(Key(form, c.key), c.handled);
        EXPECT_EQ(log, c.log);
    }

    // Switched off, only the previous handler is asked.
    form.SetShortCutsEnabled(false);
    log.clear();
    EXPECT_FALSE(Key(form, VK_F2));
    EXPECT_EQ(log, (Log{"previous 113"}));
    form.SetShortCutsEnabled(true);

    // An edit field keeps its keys: neither menu nor component nor hook, only the previous handler.
    TEdit edit1(&form);
    edit1.SetParent(&form);
    edit1.SetBounds(10, 10, 100, 20);
    edit1.Show();
    form.SetActive(true);
    SetActiveWindow(form.GetHandle());
    edit1.SetFocus();
    Pump();
    ASSERT_EQ(Screen->GetActiveControl(), &edit1);
    log.clear();
    EXPECT_FALSE(Key(form, VK_F2));
    EXPECT_EQ(log, (Log{"previous 113"}));

    // So does the folder tree (its arrow and letter keys move through the folders).
    TDirTree tree(&form);
    tree.SetParent(&form);
    tree.SetBounds(10, 40, 100, 80);
    tree.Show();
    tree.SetFocus();
    Pump();
    ASSERT_EQ(Screen->GetActiveControl(), &tree);
    log.clear();
    EXPECT_FALSE(Key(form, VK_F2));
    EXPECT_EQ(log, (Log{"previous 113"}));

    // An editable combo box, whose field is typed in, too; a list-only one does not.
    for (TComboBoxStyle style : {csDropDown, csDropDownList})
    {
        TComboBox combo(&form);
        combo.SetStyle(style);
        combo.SetParent(&form);
        combo.SetBounds(120, 10, 100, 21);
        combo.Show();
        combo.SetFocus();
        Pump();
        log.clear();
        const bool kept = style == csDropDown;
        EXPECT_EQ(Key(form, VK_F2), !kept) << style;
        EXPECT_EQ(log, kept ? Log{"previous 113"} : Log{"menu Two"}) << style;
    }

    // A form inside, while it has the focus, keeps the keys it says are its own.
    struct TypingForm : SkinForm
    {
        using SkinForm::SkinForm;
        bool KeepsKey(uint16_t shortCut) override { return shortCut == VK_F2; }
    } typing(&form);
    typing.SetParent(&form);
    typing.SetBounds(10, 130, 100, 60);
    typing.Show();
    typing.SetFocus();
    Pump();
    log.clear();
    EXPECT_FALSE(Key(form, VK_F2));
    EXPECT_EQ(log, (Log{"previous 113"}));
    log.clear();
    EXPECT_TRUE(Key(form, VK_F9));
    EXPECT_EQ(log, (Log{"menu Late"}));
}

namespace
{
using testenv::SkinsFolder;
} // namespace

// The main window with the program's own skin: menu bar and both scroll bars, active and inactive.
TEST_F(SkinFormMenuTest, RealSkinMainWindowWithMenuAndScrollBars)
{
    const std::string folder = SkinsFolder();
    if (folder.empty() || !std::filesystem::exists(folder + "Main.skin"))
        GTEST_SKIP() << "the generated skin set is not built";
    JpegSkinLoader loader;
    std::unique_ptr<GFormSkin> skin(LoadFormSkin((folder + "Main.skin").c_str()));
    ASSERT_NE(skin, nullptr);
    const SkinColors saved = g_skinColors;
    g_skinColors.Read(GFileName(folder.c_str()));

    MainSkinForm form(nullptr);
    ASSERT_TRUE(form.SetFormSkin(skin.get()));
    form.Show();
    Pump();
    form.SetBounds(60, 60, 480, 320);
    form.SetCaption("Brovista");
    TMainMenu menu(&form);
    for (const char* caption : {"&File", "&Edit", "&Image", "&Layer", "&View", "&Help"})
        Item(&menu, Item(&menu, menu.GetItems(), caption), "Item");
    ASSERT_TRUE(form.SetMenu(&menu));
    form.GetHorzScrollBar()->SetVisible(true);
    form.GetVertScrollBar()->SetVisible(true);
    form.SetScrollState(GPoint(1200, 900), GPoint(300, 100));
    Pump();
    ASSERT_TRUE(form.GetHorzScrollBar()->IsVisible());
    ASSERT_TRUE(form.GetVertScrollBar()->IsVisible());
    const ScrollBarLayout& h = form.GetHorzScrollBar()->GetLayout();
    const ScrollBarLayout& v = form.GetVertScrollBar()->GetLayout();
    for (bool active : {true, false})
    {
        form.SetActive(active);
        Pump();
        raster::OwnedSurface s = win32::ReadWindowPixels(form.GetHandle());
        ASSERT_EQ(s.width, 480);
        Save(s, std::string("skinform-menu-scroll-") + (active ? "active" : "inactive"));
        // The thumbs stand out from their tracks.
        const int hy = (h.rect.top + h.rect.bottom) / 2;
        EXPECT_NE(PixelAt(s, (h.thumbStart + h.thumbEnd) / 2, hy), PixelAt(s, h.trackStart + 2, hy));
        const int vx = (v.rect.left + v.rect.right) / 2;
        EXPECT_NE(PixelAt(s, vx, (v.thumbStart + v.thumbEnd) / 2), PixelAt(s, vx, v.trackEnd - 2));
    }
    g_skinColors = saved;
}
