// Menu items and the platform menus they keep: the texts with shortcuts, radio groups, disabled
// items, and the platform menu following every insertion, removal, move and hiding.
#include "ControlTestSupport.h"
#include "EMenuError.h"
#include "TBitmap.h"
#include "TImageList.h"
#include "TMainMenu.h"
#include "TPopupMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using vcltest::ControlFixture;

// Each test changes a tree of TMenuItem objects and then reads the platform menu back with the
// Win32 menu functions, so the tree and the HMENU are checked against each other. NewItem and
// AddItems build the items; MenuText, Entries, Shown and StateOf read the platform side. An item
// has a component owner, given at creation, and a parent, given by Add or Insert; taking it out of
// the tree ends only the second tie, so a test may add it again or must delete it itself.
class MenuItems : public ControlFixture
{
};

// The item gets an owner here but no parent, so it is in no menu until the caller adds it. A
// shortcut of 0 means none.
TMenuItem* NewItem(TComponent* owner, const char* caption, TShortCut shortCut = 0)
{
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    return item;
}

std::string MenuText(HMENU menu, UINT position)
{
    // The buffer starts zeroed, so a position that does not exist gives an empty string. Texts of
    // 128 characters or more would be cut.
    char buffer[128] = {};
    GetMenuStringA(menu, position, buffer, sizeof buffer, MF_BYPOSITION);
    return buffer;
}

// What the platform menu shows: one entry per item, "-" for separators, "> " before submenus.
std::vector<std::string> Entries(HMENU menu)
{
    std::vector<std::string> out;
    // GetMenuItemCount gives -1 for an invalid handle, which skips the loop and leaves the list
    // empty.
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        if (state & MF_SEPARATOR)
            out.push_back("-");
        else
            out.push_back((GetSubMenu(menu, i) ? "> " : "") + MenuText(menu, static_cast<UINT>(i)));
    }
    return out;
}

// Looks the item up by its command in the parent's platform menu, so the item must have a parent
// and be shown there; a hidden item or a dropped separator would fail the expectation. State and
// type bits come back in one value, which works because the MFS_ and MFT_ flags tested here do not
// overlap.
UINT StateOf(TMenuItem* item)
{
    MENUITEMINFOA info{};
    // The call fails unless the structure's size is filled in first.
    info.cbSize = sizeof info;
    info.fMask = MIIM_STATE | MIIM_FTYPE;
    EXPECT_TRUE(GetMenuItemInfoA(item->GetParent()->GetHandle(), item->GetCommand(), FALSE, &info));
    return info.fState | info.fType;
}

TEST_F(MenuItems, TheShortCutStandsInTheItemTextAfterATab)
{
    TPopupMenu menu(nullptr);
    struct Case
    {
        TShortCut shortCut;
        const char* text;
    } cases[] = {
        {ShortCut('S', TShiftState() << ssCtrl << ssShift), "&Save\tCtrl+Shift+S"},
        {ShortCut(VK_F5, TShiftState()), "&Save\tF5"},
        {ShortCut(VK_DELETE, TShiftState() << ssAlt), "&Save\tAlt+Del"},
        {0, "&Save"},
    };
    TMenuItem* item = NewItem(&menu, "&Save");
    menu.GetItems()->Add(item);
    // The item is already in the menu, so each new shortcut has to rewrite an existing entry. The
    // last case, 0, must also take the tab and the key name away again.
    for (const Case& c : cases)
    {
        item->SetShortCut(c.shortCut);
        EXPECT_EQ(MenuText(menu.GetHandle(), 0), c.text);
    }
    EXPECT_EQ(item->GetShortCut(), 0);
    // The shortcut finds and clicks the item.
    int clicks = 0;
    item->OnClick = [&](TObject* sender)
    {
        EXPECT_EQ(sender, item);
        ++clicks;
    };
    item->SetShortCut(ShortCut('S', TShiftState() << ssCtrl << ssShift));
    EXPECT_EQ(menu.FindItem(scCtrl | scShift | 'S', fkShortCut), item);
    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'S'));
    EXPECT_TRUE(menu.IsShortCut(scCtrl | scShift | 'S'));
    // FindItem only looks and Ctrl+S without Shift matches nothing, so the single click comes from
    // the last IsShortCut call, which runs the item as well as reporting it.
    EXPECT_EQ(clicks, 1);
}

TEST_F(MenuItems, CheckingARadioItemClearsTheOthersOfItsGroup)
{
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.GetItems();
    // Groups: a, b, c in 1; d, e in 2; f a plain check item in 1.
    std::vector<TMenuItem*> items;
    // The sixth item shares group 1 with a, b and c but is not a radio item, so it must neither
    // clear them nor be cleared by them.
    const int groups[] = {1, 1, 1, 2, 2, 1};
    for (int i = 0; i < 6; ++i)
    {
        TMenuItem* item = NewItem(&menu, std::string(1, char('a' + i)).c_str());
        item->SetGroupIndex(groups[i]);
        item->SetRadioItem(i < 5);
        root->Add(item);
        items.push_back(item);
    }
    // The handle is asked for before any item is checked, so the steps below have to update a menu
    // already in use.
    menu.GetHandle();
    // The steps build on each other, so their order matters. Checking f (5) keeps a: 100001.
    // Checking b (1) clears a but not f: 010001. Checking d (3) touches only group 2: 010101. Then
    // e (4) clears d: 010011, and c (2) clears b: 001011.
    struct Step
    {
        int check;
        const char* after; // checked state of a..f
    } steps[] = {
        {0, "100000"}, {5, "100001"}, {1, "010001"}, {3, "010101"}, {4, "010011"}, {2, "001011"},
    };
    for (const Step& s : steps)
    {
        items[static_cast<size_t>(s.check)]->SetChecked(true);
        std::string state, platform;
        for (TMenuItem* item : items)
        {
            state += item->GetChecked() ? '1' : '0';
            // The platform state is read separately, since a check cleared in the item but left in
            // the HMENU would still be seen by the user.
            platform += (StateOf(item) & MFS_CHECKED) ? '1' : '0';
        }
        EXPECT_EQ(state, s.after) << "checking " << s.check;
        EXPECT_EQ(platform, s.after) << "checking " << s.check;
    }
    EXPECT_TRUE(StateOf(items[0]) & MFT_RADIOCHECK);
    EXPECT_FALSE(StateOf(items[5]) & MFT_RADIOCHECK);

    // A checked radio item moved into a group clears the one checked there.
    items[4]->SetGroupIndex(1);
    // Both c and e are checked at this point, and the one that moves in wins.
    EXPECT_FALSE(items[2]->GetChecked());
    EXPECT_TRUE(items[4]->GetChecked());

    // AutoCheck toggles on click; a radio item with it is checked, clearing its group.
    items[0]->SetAutoCheck(true);
    items[0]->Click();
    EXPECT_TRUE(items[0]->GetChecked());
    // Item e is cleared because it now belongs to group 1, the group of the clicked item.
    EXPECT_FALSE(items[4]->GetChecked());
}

TEST_F(MenuItems, DisabledItemsFireNothing)
{
    TPopupMenu menu(nullptr);
    int clicks = 0;
    TMenuItem* item = NewItem(&menu, "Open", scCtrl | 'O');
    item->OnClick = [&](TObject*) { ++clicks; };
    menu.GetItems()->Add(item);
    item->SetEnabled(false);
    EXPECT_TRUE(StateOf(item) & MFS_GRAYED);
    item->Click();
    // A disabled item makes IsShortCut report false, while DispatchCommand below still reports
    // true: the first tells whether the key was used, the second whether the command belongs to
    // this menu.
    EXPECT_FALSE(menu.IsShortCut(scCtrl | 'O'));
    EXPECT_TRUE(menu.DispatchCommand(item->GetCommand())); // the item is found, but does nothing
    EXPECT_EQ(clicks, 0);
    item->SetEnabled(true);
    EXPECT_FALSE(StateOf(item) & MFS_GRAYED);
    EXPECT_TRUE(menu.IsShortCut(scCtrl | 'O'));
    EXPECT_TRUE(menu.DispatchCommand(item->GetCommand()));
    // One click comes from IsShortCut and one from DispatchCommand; the calls made while the item
    // was disabled added none.
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(menu.DispatchCommand(0));
    EXPECT_FALSE(menu.DispatchCommand(item->GetCommand() + 1000));
}

TEST_F(MenuItems, ThePlatformMenuFollowsTheItems)
{
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.GetItems();
    // The handle is taken while the menu is empty and used to the end, so every change must reach
    // this same HMENU. A menu rebuilt under a new handle would fail here.
    HMENU handle = menu.GetHandle();
    TMenuItem* open = NewItem(&menu, "&Open");
    TMenuItem* line = NewItem(&menu, "-");
    TMenuItem* recent = NewItem(&menu, "Recent");
    TMenuItem* quit = NewItem(&menu, "&Quit", scCtrl | 'Q');
    root->Add(open);
    root->Add(quit);
    // Quit was added second, so the two insertions have to push it down: open, quit becomes open,
    // line, quit and then open, line, recent, quit.
    root->Insert(1, line);
    root->Insert(2, recent);
    using V = std::vector<std::string>;
    EXPECT_EQ(Entries(handle), (V{"&Open", "-", "Recent", "&Quit\tCtrl+Q"}));

    // A first sub-item turns the entry into a submenu; removing the last turns it back.
    TMenuItem* one = NewItem(&menu, "one.jpg");
    recent->Add(one);
    EXPECT_EQ(Entries(handle), (V{"&Open", "-", "> Recent", "&Quit\tCtrl+Q"}));
    EXPECT_EQ(GetSubMenu(handle, 2), recent->GetHandle());
    EXPECT_EQ(Entries(recent->GetHandle()), (V{"one.jpg"}));
    // A submenu can be found by its platform handle, passed as an integer, as well as by command
    // or shortcut.
    EXPECT_EQ(menu.FindItem(reinterpret_cast<uintptr_t>(recent->GetHandle()), fkHandle), recent);
    recent->Remove(one);
    EXPECT_EQ(Entries(handle), (V{"&Open", "-", "Recent", "&Quit\tCtrl+Q"}));
    EXPECT_EQ(one->GetParent(), nullptr);
    // Remove left the item alive and without a parent, so it can be added a second time.
    recent->Add(one);

    // Hidden items leave the platform menu and come back in their place.
    line->SetVisible(false);
    EXPECT_EQ(Entries(handle), (V{"&Open", "> Recent", "&Quit\tCtrl+Q"}));
    line->SetVisible(true);
    open->SetCaption("&Open...");
    quit->SetMenuIndex(0);
    EXPECT_EQ(Entries(handle), (V{"&Quit\tCtrl+Q", "&Open...", "-", "> Recent"}));
    EXPECT_EQ(quit->GetMenuIndex(), 0);
    // Moving quit from the end to index 0 shifts the other three by one, which takes recent from 2
    // to 3.
    EXPECT_EQ(recent->GetMenuIndex(), 3);

    // Delete takes the item at the index out of the tree without destroying it, which is why the
    // test deletes it below.
    root->Delete(1);
    EXPECT_EQ(Entries(handle), (V{"&Quit\tCtrl+Q", "-", "> Recent"}));
    EXPECT_EQ(open->GetParent(), nullptr);
    delete open; // taken out: its owner forgets it

    // Destroying an item takes it and its sub-items out.
    delete recent;
    // The line left at the end separates nothing and is not shown, but stays an item.
    EXPECT_EQ(Entries(handle), (V{"&Quit\tCtrl+Q"}));
    EXPECT_EQ(root->GetCount(), 2);
    EXPECT_EQ(menu.FindComponent("x"), nullptr);
    EXPECT_EQ(menu.GetComponentCount(), 2); // quit and the line: recent's sub-item went with it
    // Unlike Delete, Clear destroys the items as well, as the component count of 0 shows.
    root->Clear();
    EXPECT_EQ(GetMenuItemCount(handle), 0);
    EXPECT_EQ(menu.GetComponentCount(), 0);
}

// What the platform menu shows, read through the menu functions: the texts, "-" for separators.
std::string Shown(HMENU menu)
{
    std::string out;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i)
    {
        char text[64] = {};
        // The structure is filled anew for each item because the call overwrites cch, the buffer
        // size going in, with the length of the text.
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = sizeof text;
        EXPECT_TRUE(GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info));
        out += (out.empty() ? "" : " ") + std::string((info.fType & MFT_SEPARATOR) ? "-" : text);
    }
    return out;
}

// Items written "a - (b) -": "-" a separator, in brackets a hidden item.
std::vector<TMenuItem*> AddItems(TComponent* owner, TMenuItem* parent, const std::string& spec)
{
    std::vector<TMenuItem*> items;
    size_t start = 0;
    while (start < spec.size())
    {
        size_t end = spec.find(' ', start);
        if (end == std::string::npos)
            end = spec.size();
        std::string word = spec.substr(start, end - start);
        // A word must not be empty here, so a spec has single spaces and none at its start. For
        // "(b)" the brackets are cut by taking one character from index 1, which leaves "b".
        const bool hidden = word.front() == '(';
        if (hidden)
            word = word.substr(1, word.size() - 2);
        TMenuItem* item = NewItem(owner, word.c_str());
        item->SetVisible(!hidden);
        parent->Add(item);
        // Hidden items and separators are returned too, so an index into the result is the
        // position of the word in the spec.
        items.push_back(item);
        start = end + 1;
    }
    return items;
}

TEST_F(MenuItems, SeparatorsShowOnlyBetweenShownItems)
{
    // A separator survives only with a shown item on both sides, and a run of them counts as one.
    // In "a - (b) (c) - (d) - e" the hidden items leave three lines in a row between a and e, and
    // one is shown.
    struct Case
    {
        const char* items;
        const char* shown;
    } cases[] = {
        {"a - (b) - c", "a - c"},
        {"a - (b) (c) - (d) - e", "a - e"},
        {"a - - b", "a - b"},
        {"- a - b -", "a - b"},
        {"(a) - b", "b"},
        {"a - (b) (c)", "a"},
        {"a (-) b", "a b"},
        {"a (-) - b", "a - b"},
        {"- - -", ""},
        {"(a) (-)", ""},
        {"a - b - c", "a - b - c"},
    };
    for (const Case& c : cases)
    {
        TPopupMenu menu(nullptr);
        const std::vector<TMenuItem*> items = AddItems(&menu, menu.GetItems(), c.items);
        EXPECT_EQ(Shown(menu.GetHandle()), c.shown) << c.items;
        // The items stay in the tree as they are.
        EXPECT_EQ(menu.GetItems()->GetCount(), static_cast<int>(items.size())) << c.items;
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(menu.GetItems()->GetItem(static_cast<int>(i)), items[i]) << c.items;
    }
}

TEST_F(MenuItems, SeparatorsFollowTheItemsShownAndTheirPlaces)
{
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.GetItems();
    HMENU handle = menu.GetHandle();
    const std::vector<TMenuItem*> items = AddItems(&menu, root, "a - (b) - c - (d)");
    // Counting every word of the spec from 0, b is at 2 and d at 6; the lines are at 1, 3 and 5.
    TMenuItem* b = items[2];
    TMenuItem* d = items[6];
    EXPECT_EQ(Shown(handle), "a - c");
    b->SetVisible(true);
    EXPECT_EQ(Shown(handle), "a - b - c");
    d->SetVisible(true);
    EXPECT_EQ(Shown(handle), "a - b - c - d");
    items[0]->SetVisible(false);
    EXPECT_EQ(Shown(handle), "b - c - d");
    b->SetVisible(false);
    EXPECT_EQ(Shown(handle), "c - d");
    // Moving an item, taking one out and adding a line at the end lay the menu out anew.
    d->SetMenuIndex(0);
    // The tree is now d (a) - (b) - c -, so the first two lines merge into one and the last has
    // nothing after it.
    EXPECT_EQ(Shown(handle), "d - c");
    root->Remove(items[3]);
    EXPECT_EQ(Shown(handle), "d - c");
    // Remove only took the line out of the tree, so it is destroyed here by hand.
    delete items[3];
    root->Delete(root->IndexOf(items[1]));
    // With both inner lines gone, only the line after c is left, and it ends the menu.
    EXPECT_EQ(Shown(handle), "d c");
    delete items[1];
    root->Add(NewItem(&menu, "-"));
    EXPECT_EQ(Shown(handle), "d c");

    // A submenu's own platform menu keeps the same rule.
    TMenuItem* sub = NewItem(&menu, "sub");
    root->Add(sub);
    const std::vector<TMenuItem*> subItems = AddItems(&menu, sub, "- x (y) - - z -");
    // The two lines that ended the menu now stand between c and sub, so one of them appears.
    EXPECT_EQ(Shown(handle), "d c - sub");
    EXPECT_EQ(Shown(sub->GetHandle()), "x - z");
    subItems[2]->SetVisible(true);
    EXPECT_EQ(Shown(sub->GetHandle()), "x y - z");
}

TEST_F(MenuItems, ItemsAreFoundAndPlacedOnce)
{
    TPopupMenu menu(nullptr);
    TMenuItem* root = menu.GetItems();
    TMenuItem* file = NewItem(&menu, "&File");
    TMenuItem* save = NewItem(&menu, "Save &As");
    root->Add(file);
    file->Add(save);
    // Find ignores the ampersand and the letter case but needs the whole caption: "Save" does not
    // find "Save &As".
    EXPECT_EQ(root->Find("file"), file);
    EXPECT_EQ(file->Find("Save As"), save);
    EXPECT_EQ(file->Find("Save"), nullptr);
    EXPECT_EQ((*root)[0], file);
    EXPECT_EQ(save->GetParentMenu(), &menu);
    EXPECT_EQ(menu.FindItem(save->GetCommand(), fkCommand), save);
    EXPECT_NE(save->GetCommand(), file->GetCommand());

    // An item has one place at most. The save item already sits under file, and adding file below
    // save would also make the tree a loop.
    EXPECT_THROW(root->Add(save), EMenuError);
    EXPECT_THROW(save->Add(file), EMenuError);
    EXPECT_THROW(root->GetItem(5), EMenuError);
    EXPECT_THROW(root->Insert(-1, NewItem(&menu, "x")), EMenuError);
    // Remove accepts only a direct child, and save is a child of file.
    EXPECT_THROW(root->Remove(save), EMenuError);
    // The refused calls must leave the tree as it was, with one item at each level.
    EXPECT_EQ(root->GetCount(), 1);
    EXPECT_EQ(file->GetCount(), 1);
}

TEST_F(MenuItems, ItemsWithPicturesAreDrawnByTheMenuUntilTheImagesGo)
{
    TPopupMenu menu(nullptr);
    // The list is created on the heap and without an owner so that the test can destroy it while
    // the menu still uses it.
    auto* images = new TImageList(nullptr);
    TBitmap red;
    red.SetSize(16, 16);
    ASSERT_EQ(images->Add(&red, nullptr), 0);
    TMenuItem* listed = NewItem(&menu, "Listed");
    listed->SetImageIndex(0);
    TMenuItem* own = NewItem(&menu, "Own");
    TMenuItem* plain = NewItem(&menu, "Plain");
    // At the end of the menu the separator would not be shown, and StateOf could not find it.
    TMenuItem* line = NewItem(&menu, "-");
    // The line between items, where the platform menu shows it.
    for (TMenuItem* item : {listed, own, line, plain})
        menu.GetItems()->Add(item);
    // One digit per item in the order listed, own, plain, line, which differs from their order in
    // the menu.
    auto drawn = [&]
    {
        std::string out;
        for (TMenuItem* item : {listed, own, plain, line})
            out += (StateOf(item) & MFT_OWNERDRAW) ? '1' : '0';
        return out;
    };
    // An image index alone is not enough: there is no image list yet.
    EXPECT_EQ(drawn(), "0000");
    menu.SetImages(images);
    EXPECT_EQ(drawn(), "1000");
    own->GetBitmap()->SetSize(12, 12);
    own->SetBitmap(own->GetBitmap());
    EXPECT_EQ(drawn(), "1100");
    menu.SetOwnerDraw(true);
    EXPECT_EQ(drawn(), "1110"); // a separator stays the platform's
    menu.SetOwnerDraw(false);
    // The image list destroyed first: the menu forgets it.
    delete images;
    EXPECT_EQ(menu.GetImages(), nullptr);
    // The item with its own bitmap does not depend on the list and stays owner-drawn.
    EXPECT_EQ(drawn(), "0100");
    own->SetBitmap(nullptr);
    EXPECT_EQ(drawn(), "0000");
}

TEST_F(MenuItems, TheMainMenuIsTheWindowsBarUntilItGoes)
{
    HWND window = CreateWindowExA(0, "STATIC", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    {
        // The inner scope ends the menu before the window, so the check after it sees what the
        // destructor leaves behind.
        TMainMenu menu(nullptr);
        TMenuItem* file = NewItem(&menu, "&File");
        menu.GetItems()->Add(file);
        file->Add(NewItem(&menu, "&Open"));
        menu.AttachTo(window);
        EXPECT_EQ(GetMenu(window), menu.GetHandle());
        EXPECT_EQ(Entries(menu.GetHandle()), (std::vector<std::string>{"> &File"}));
        menu.GetItems()->Add(NewItem(&menu, "&Help"));
        // The second item is added after AttachTo and must still reach the window's bar.
        EXPECT_EQ(GetMenuItemCount(GetMenu(window)), 2);
    }
    EXPECT_EQ(GetMenu(window), nullptr);
    DestroyWindow(window);
}

} // namespace
