// Menus as data: building, changing and querying items, default items, menu information, menu
// templates (well formed and damaged) and accelerator tables.
#include "WindowTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using namespace wndtest;

namespace
{

// File: Open, separator, Save (checked), Print (greyed), Recent > {One, Two}
struct Sample
{
    // The positions the tests use are Open 0, separator 1, Save 2, Print 3 and Recent 4. Once
    // appended, the second popup belongs to the first.
    HMENU menu = CreatePopupMenu();
    HMENU recent = CreatePopupMenu();
    Sample()
    {
        AppendMenuA(recent, MF_STRING, 201, "&One");
        AppendMenuA(recent, MF_STRING, 202, "&Two");
        AppendMenuA(menu, MF_STRING, 101, "&Open\tCtrl+O");
        AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(menu, MF_STRING | MF_CHECKED, 102, "&Save");
        AppendMenuA(menu, MF_STRING | MF_GRAYED, 103, "&Print");
        AppendMenuA(menu, MF_POPUP | MF_MENUBREAK, reinterpret_cast<UINT_PTR>(recent), "&Recent");
    }
    // Destroying the menu takes a popup still attached to it along, so there is no separate call
    // for that one; a test that detaches it has to see to it itself.
    ~Sample() { DestroyMenu(menu); }
};

std::string Text(HMENU m, UINT item, UINT flags)
{
    char buf[64];
    // A failed lookup returns 0 and becomes an empty string, so a missing item and one without
    // text look the same to the caller. Longer text is cut to 63 characters.
    const int n = GetMenuStringA(m, item, buf, sizeof buf, flags);
    return std::string(buf, n > 0 ? n : 0);
}

} // namespace

TEST(Menu, ItemsAreFoundByPositionAndByCommandInsideSubmenus)
{
    Sample s;
    // The separator counts as an item, the two entries inside Recent do not.
    EXPECT_EQ(GetMenuItemCount(s.menu), 5);
    EXPECT_EQ(GetMenuItemID(s.menu, 0), 101u);
    EXPECT_EQ(GetMenuItemID(s.menu, 4), static_cast<UINT>(-1)); // a popup has no id
    EXPECT_EQ(GetMenuItemID(s.menu, 9), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(s.menu, 4), s.recent);
    EXPECT_EQ(GetSubMenu(s.menu, 0), nullptr);
    EXPECT_EQ(Text(s.menu, 202, MF_BYCOMMAND), "&Two"); // by command the search goes into the popup
    EXPECT_EQ(Text(s.menu, 0, MF_BYPOSITION), "&Open\tCtrl+O");

    struct Case
    {
        // The popup's state joins two things: the item count 2 in the high byte and the flags
        // below it, 0x200 | 0x10 | 0x40 = 0x250. The positions run from 0 to 4, so 5 is the first
        // one that fails, with all bits set.
        UINT item, flags, state;
    } cases[] = {
        {101, MF_BYCOMMAND, 0},
        {1, MF_BYPOSITION, MF_SEPARATOR},
        {102, MF_BYCOMMAND, MF_CHECKED},
        {103, MF_BYCOMMAND, MF_GRAYED},
        {4, MF_BYPOSITION, (2u << 8) | MF_POPUP | MF_MENUBREAK}, // item count in the high byte
        {999, MF_BYCOMMAND, static_cast<UINT>(-1)},
        {5, MF_BYPOSITION, static_cast<UINT>(-1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMenuState(s.menu, c.item, c.flags), c.state) << c.item;
}

TEST(Menu, GetMenuStringStaysInsideTheBuffer)
{
    Sample s;
    char buf[8];
    // The fill makes any byte written beyond the stated size visible.
    std::memset(buf, 'x', sizeof buf);
    // The size includes the terminator: 4 leaves room for three characters, and the byte after
    // them must still be 'x'.
    EXPECT_EQ(GetMenuStringA(s.menu, 101, buf, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(buf, "&Op");
    EXPECT_EQ(buf[4], 'x');
    // A null buffer asks for the whole length. "&Open" is 5 characters, the tab 1 and "Ctrl+O" 6,
    // which makes 12; the ampersand counts.
    EXPECT_EQ(GetMenuStringA(s.menu, 101, nullptr, 0, MF_BYCOMMAND), 12); // the length
    EXPECT_EQ(GetMenuStringA(s.menu, 101, buf, 0, MF_BYCOMMAND), 0);
    EXPECT_EQ(buf[0], '&'); // a zero size writes nothing
    // A missing item still terminates the buffer, so the caller does not read old text.
    EXPECT_EQ(GetMenuStringA(s.menu, 999, buf, sizeof buf, MF_BYCOMMAND), 0);
    EXPECT_STREQ(buf, "");
}

TEST(Menu, InsertModifyDeleteAndRemove)
{
    Sample s;
    // By command the new item goes in front of the one named: Save was at position 2, so 150 now
    // is.
    ASSERT_TRUE(InsertMenuA(s.menu, 102, MF_BYCOMMAND | MF_STRING, 150, "Before save"));
    EXPECT_EQ(GetMenuItemID(s.menu, 2), 150u);
    ASSERT_TRUE(InsertMenuA(s.menu, 0, MF_BYPOSITION | MF_STRING, 151, "First"));
    EXPECT_EQ(GetMenuItemID(s.menu, 0), 151u);
    ASSERT_TRUE(InsertMenuA(s.menu, 200, MF_BYPOSITION | MF_STRING, 152, "Past the end appends"));
    EXPECT_EQ(GetMenuItemID(s.menu, GetMenuItemCount(s.menu) - 1), 152u);
    // Unlike a position past the end, an unknown id is not turned into an append.
    EXPECT_FALSE(InsertMenuA(s.menu, 4242, MF_BYCOMMAND, 153, "nowhere"));

    // Modifying replaces the id, text and state together, so the item is found as 160 afterwards
    // and 101 no longer exists.
    ASSERT_TRUE(ModifyMenuA(s.menu, 101, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 160, "Open again"));
    EXPECT_EQ(Text(s.menu, 160, MF_BYCOMMAND), "Open again");
    EXPECT_EQ(GetMenuState(s.menu, 160, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuState(s.menu, 101, MF_BYCOMMAND), static_cast<UINT>(-1));

    // RemoveMenu hands the popup back; DeleteMenu destroys it.
    const int recentAt = GetMenuItemCount(s.menu) - 2;
    ASSERT_EQ(GetSubMenu(s.menu, recentAt), s.recent);
    ASSERT_TRUE(RemoveMenu(s.menu, recentAt, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(s.recent));
    // Attached again, so that the same popup can be followed through DeleteMenu. It is now the
    // last item, hence the count minus 1 in the next step.
    ASSERT_TRUE(AppendMenuA(s.menu, MF_POPUP, reinterpret_cast<UINT_PTR>(s.recent), "Recent"));
    ASSERT_TRUE(DeleteMenu(s.menu, GetMenuItemCount(s.menu) - 1, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(s.recent));
    EXPECT_FALSE(DeleteMenu(s.menu, 4242, MF_BYCOMMAND));
}

TEST(Menu, DestroyMenuTakesItsSubmenusAndRefusesLoops)
{
    HMENU top = CreatePopupMenu(), mid = CreatePopupMenu(), low = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuA(top, MF_POPUP, reinterpret_cast<UINT_PTR>(mid), "mid"));
    ASSERT_TRUE(AppendMenuA(mid, MF_POPUP, reinterpret_cast<UINT_PTR>(low), "low"));
    // A menu may not hold itself, directly or further down.
    EXPECT_FALSE(AppendMenuA(low, MF_POPUP, reinterpret_cast<UINT_PTR>(top), "loop"));
    EXPECT_FALSE(AppendMenuA(top, MF_POPUP, reinterpret_cast<UINT_PTR>(top), "self"));
    EXPECT_FALSE(AppendMenuA(top, MF_POPUP, 0x1234, "not a menu"));
    // The refused append must not leave an empty item behind.
    EXPECT_EQ(GetMenuItemCount(low), 0);
    // One call on the outermost menu has to reach both levels below it.
    ASSERT_TRUE(DestroyMenu(top));
    EXPECT_FALSE(IsMenu(mid));
    EXPECT_FALSE(IsMenu(low));
    EXPECT_FALSE(DestroyMenu(top));
    // -1 tells a dead handle from a living menu without items, which gives 0.
    EXPECT_EQ(GetMenuItemCount(top), -1);
}

TEST(Menu, ItemInfoReadsAndWritesTheFieldsOfTheMask)
{
    Sample s;
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
    mii.wID = 170;
    mii.fState = MFS_CHECKED;
    mii.fType = MFT_RADIOCHECK;
    mii.dwItemData = 0xBEEF;
    mii.dwTypeData = const_cast<char*>("Radio");
    // TRUE makes the second argument a position, so the item goes to the front; the reads with
    // FALSE look for it by its id, 170.
    ASSERT_TRUE(InsertMenuItemA(s.menu, 0, TRUE, &mii));

    char buf[4];
    MENUITEMINFOA out{};
    out.cbSize = sizeof out;
    out.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA | MIIM_FTYPE;
    out.dwTypeData = buf;
    // On the way in cch is the size of the buffer, on the way out the number of characters copied.
    // Four bytes hold "Rad" and the terminator, so it comes back as 3.
    out.cch = sizeof buf;
    ASSERT_TRUE(GetMenuItemInfoA(s.menu, 170, FALSE, &out));
    EXPECT_STREQ(buf, "Rad");
    EXPECT_EQ(out.cch, 3u);
    EXPECT_EQ(out.wID, 170u);
    EXPECT_EQ(out.fState, MFS_CHECKED);
    EXPECT_EQ(out.fType, MFT_RADIOCHECK);
    EXPECT_EQ(out.dwItemData, 0xBEEFu);
    // With no buffer cch comes back as the full length, 5 for "Radio", which lets a caller size
    // its buffer before a second call.
    out.dwTypeData = nullptr;
    ASSERT_TRUE(GetMenuItemInfoA(s.menu, 0, TRUE, &out));
    EXPECT_EQ(out.cch, 5u); // without a buffer: the length

    MENUITEMINFOA set{};
    set.cbSize = sizeof set;
    // Only the state is named, so the zeros in the other fields of this record must not reach the
    // item.
    set.fMask = MIIM_STATE;
    set.fState = MFS_GRAYED;
    ASSERT_TRUE(SetMenuItemInfoA(s.menu, 170, FALSE, &set));
    // MFS_GRAYED carries the disabled bit as well, so the result is masked before the comparison.
    EXPECT_EQ(GetMenuState(s.menu, 170, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(Text(s.menu, 170, MF_BYCOMMAND), "Radio"); // the text was not in the mask

    MENUITEMINFOA bad = set;
    // A size that fits no known record is refused by the setter and the getter alike, before any
    // field is used.
    bad.cbSize = 12;
    EXPECT_FALSE(SetMenuItemInfoA(s.menu, 170, FALSE, &bad));
    EXPECT_FALSE(GetMenuItemInfoA(s.menu, 170, FALSE, &bad));
    EXPECT_FALSE(GetMenuItemInfoA(s.menu, 170, FALSE, nullptr));
    EXPECT_FALSE(GetMenuItemInfoA(s.menu, 4242, FALSE, &out));
}

TEST(Menu, CheckRadioAndEnableReportThePreviousState)
{
    HMENU m = CreatePopupMenu();
    // The ids 1 to 4 sit at positions 0 to 3; the checks below switch between the two ways of
    // naming an item.
    for (UINT id = 1; id <= 4; ++id)
        AppendMenuA(m, MF_STRING, id, "item");
    EXPECT_EQ(CheckMenuItem(m, 2, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));
    // The return value is the state before the call, so this one reports the check mark set by the
    // line above.
    EXPECT_EQ(CheckMenuItem(m, 2, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(CheckMenuItem(m, 99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

    ASSERT_TRUE(CheckMenuRadioItem(m, 1, 3, 2, MF_BYCOMMAND));
    // Moving the mark to 3 has to clear it from 2, since both are in the range 1 to 3.
    ASSERT_TRUE(CheckMenuRadioItem(m, 1, 3, 3, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuState(m, 2, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(m, 3, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // MF_BYCOMMAND is 0, so leaving it out still means the id 4. This item is at position 3,
    // outside the range 0 to 2 used next, and must keep its mark.
    CheckMenuItem(m, 4, MF_CHECKED);
    ASSERT_TRUE(CheckMenuRadioItem(m, 0, 2, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuState(m, 0, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(m, 3, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED); // outside the range
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    GetMenuItemInfoA(m, 0, TRUE, &mii);
    EXPECT_EQ(mii.fType & MFT_RADIOCHECK, MFT_RADIOCHECK);
    // The range ends at 9 but the menu has only positions 0 to 3, so the whole call is refused.
    EXPECT_FALSE(CheckMenuRadioItem(m, 0, 9, 1, MF_BYPOSITION));

    EXPECT_EQ(EnableMenuItem(m, 1, MF_BYCOMMAND | MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(m, 1, MF_BYCOMMAND | MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    // MF_ENABLED is 0, so a missing item needs an answer of its own: -1 cannot be taken for "was
    // enabled".
    EXPECT_EQ(EnableMenuItem(m, 99, MF_BYCOMMAND | MF_GRAYED), -1);
    DestroyMenu(m);
}

TEST(Menu, DefaultItemFollowsTheSearchFlags)
{
    HMENU m = CreatePopupMenu(), sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 21, "inner");
    AppendMenuA(sub, MF_STRING, 22, "inner default");
    AppendMenuA(m, MF_STRING, 11, "plain");
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "popup");
    AppendMenuA(m, MF_STRING | MF_GRAYED, 12, "greyed");
    // No item has been made the default yet, which gives -1 and not the first item.
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), static_cast<UINT>(-1));

    // Both menus have their default at position 1: item 22 in the inner one, the popup in the
    // outer one. Asked by position, with or without going into popups, the answer is 1 both times;
    // only asking by id shows that the search went inside and found 22.
    ASSERT_TRUE(SetMenuDefaultItem(sub, 22, FALSE));
    ASSERT_TRUE(SetMenuDefaultItem(m, 1, TRUE));
    struct Case
    {
        UINT byPos, flags, expected;
    } cases[] = {
        {TRUE, 0, 1},
        {TRUE, GMDI_GOINTOPOPUPS, 1}, // the inner default by position is its own position
        {FALSE, GMDI_GOINTOPOPUPS, 22},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMenuDefaultItem(m, c.byPos, c.flags), c.expected) << c.byPos << " " << c.flags;
    EXPECT_EQ(GetMenuDefaultItem(sub, TRUE, 0), 1u);

    ASSERT_TRUE(SetMenuDefaultItem(m, 12, FALSE));                     // only one default: the popup loses it
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, 0), static_cast<UINT>(-1)); // greyed
    // The greyed item remains the default all along; without this flag the search just does not
    // report it.
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), 12u);
    EXPECT_EQ(GetMenuState(m, 12, MF_BYCOMMAND) & MF_DEFAULT, MF_DEFAULT);
    ASSERT_TRUE(SetMenuDefaultItem(m, static_cast<UINT>(-1), FALSE));
    // Asked with GMDI_USEDISABLED, so that -1 really means there is no default and not merely a
    // greyed one.
    EXPECT_EQ(GetMenuDefaultItem(m, FALSE, GMDI_USEDISABLED), static_cast<UINT>(-1));
    EXPECT_FALSE(SetMenuDefaultItem(m, 77, FALSE));
    DestroyMenu(m);
}

TEST(Menu, MenuInfoTakesTheShortRecordAndReachesSubmenus)
{
    HMENU m = CreatePopupMenu(), sub = CreatePopupMenu(), subsub = CreatePopupMenu();
    AppendMenuA(sub, MF_POPUP, reinterpret_cast<UINT_PTR>(subsub), "deeper");
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));

    // Callers size the record as 28 bytes; the fields past that are never read.
    std::vector<unsigned char> shortRecord(MENUINFO_LEGACY_SIZE, 0);
    MENUINFO mi{};
    mi.cbSize = MENUINFO_LEGACY_SIZE;
    mi.fMask = MIM_BACKGROUND | MIM_APPLYTOSUBMENUS;
    mi.hbrBack = brush;
    std::memcpy(shortRecord.data(), &mi, MENUINFO_LEGACY_SIZE);
    ASSERT_TRUE(SetMenuInfo(m, reinterpret_cast<const MENUINFO*>(shortRecord.data())));

    // The brush has to arrive two levels down, not only in the direct submenu.
    for (HMENU each : {m, sub, subsub})
    {
        MENUINFO got{};
        got.cbSize = sizeof got;
        got.fMask = MIM_BACKGROUND;
        ASSERT_TRUE(GetMenuInfo(each, &got));
        EXPECT_EQ(got.hbrBack, brush);
    }
    // Without MIM_APPLYTOSUBMENUS only the menu itself changes.
    mi.cbSize = sizeof mi;
    mi.fMask = MIM_BACKGROUND;
    // A null brush under a set mask bit is a real value: it clears the background of this menu,
    // while the submenu keeps the brush it was given.
    mi.hbrBack = nullptr;
    ASSERT_TRUE(SetMenuInfo(m, &mi));
    MENUINFO got{};
    got.cbSize = sizeof got;
    got.fMask = MIM_BACKGROUND;
    GetMenuInfo(sub, &got);
    EXPECT_EQ(got.hbrBack, brush);
    GetMenuInfo(m, &got);
    EXPECT_EQ(got.hbrBack, nullptr);

    // 16 is neither the short nor the full size of the record.
    mi.cbSize = 16;
    EXPECT_FALSE(SetMenuInfo(m, &mi));
    EXPECT_FALSE(SetMenuInfo(m, nullptr));
    DestroyMenu(m);
    // The menus only refer to the brush, so the test deletes it, after they are gone.
    DeleteObject(brush);
}

TEST(Menu, HiliteMenuItemSetsAndClearsTheHighlight)
{
    Sample s;
    // The item is set by position 2 and read back by its id 102, and the call works without a
    // window.
    ASSERT_TRUE(HiliteMenuItem(nullptr, s.menu, 2, MF_BYPOSITION | MF_HILITE));
    EXPECT_EQ(GetMenuState(s.menu, 102, MF_BYCOMMAND) & MF_HILITE, MF_HILITE);
    ASSERT_TRUE(HiliteMenuItem(nullptr, s.menu, 102, MF_BYCOMMAND | MF_UNHILITE));
    EXPECT_EQ(GetMenuState(s.menu, 102, MF_BYCOMMAND) & MF_HILITE, 0u);
    EXPECT_FALSE(HiliteMenuItem(nullptr, s.menu, 4242, MF_HILITE));
}

namespace
{

// Menu templates as a resource compiler writes them.
class TemplateWriter
{
  public:
    // Grows byte by byte, so the number of bytes so far is also the offset from the start of the
    // template, which Align relies on.
    std::vector<unsigned char> bytes;
    void Word(WORD w)
    {
        // Low byte first, as templates are stored: 0x1234 becomes 34 12.
        bytes.push_back(static_cast<unsigned char>(w));
        bytes.push_back(static_cast<unsigned char>(w >> 8));
    }
    void Dword(DWORD d)
    {
        Word(static_cast<WORD>(d));
        Word(static_cast<WORD>(d >> 16));
    }
    void Text(const std::string& s)
    {
        // Going through unsigned char keeps characters above 127 from turning into negative words.
        // An empty string writes just its terminator.
        for (unsigned char c : s)
            Word(c);
        Word(0);
    }
    void Align()
    {
        // Fills with zeros up to the next multiple of 4: after 34 bytes it adds two, after 36
        // none.
        while (bytes.size() % 4)
            bytes.push_back(0);
    }
};

std::vector<unsigned char> PlainTemplate()
{
    TemplateWriter w;
    w.Word(0); // version
    w.Word(0); // header size
    // A popup entry has flags and text but no id; its own items follow at once, up to the one
    // marked MF_END.
    w.Word(MF_POPUP);
    w.Text("&File");
    w.Word(0);
    w.Word(301);
    w.Text("&New");
    w.Word(0); // a separator: no flags, no id, no text
    w.Word(0);
    w.Text("");
    // This end mark closes the File popup, so the next entry belongs to the bar again. The bar
    // needs one of its own, on Help.
    w.Word(MF_GRAYED | MF_END);
    w.Word(302);
    w.Text("E&xit");
    w.Word(MF_END);
    w.Word(303);
    w.Text("&Help");
    // The last text ends with the last byte. The damage test depends on this, because it expects
    // every shorter copy to be incomplete.
    return w.bytes;
}

std::vector<unsigned char> ExtendedTemplate()
{
    TemplateWriter w;
    w.Word(1);
    // The offset is counted from the end of this word, so 4 steps over the help id and the first
    // item starts at byte 8.
    w.Word(4);
    w.Dword(0); // help id
    w.Dword(MFT_STRING);
    w.Dword(0);
    w.Dword(0);
    // In this layout the item flags are separate from type and state: 0x01 announces a popup and
    // 0x80 the last item of its level.
    w.Word(0x01 | 0x80); // a popup, the last item
    w.Text("&View");
    // The item began at byte 8 and took 12 bytes of fields, 2 of flags and 12 of text, so the
    // writer stands at 34 and pads to 36. The popup's help id then fills 36 to 39, and its first
    // item starts at 40.
    w.Align();
    w.Dword(0); // the popup's help id
    w.Align();
    w.Dword(MFT_STRING | MFT_RADIOCHECK);
    w.Dword(MFS_CHECKED);
    w.Dword(401);
    w.Word(0);
    w.Text("&Large");
    w.Align();
    w.Dword(MFT_STRING);
    w.Dword(MFS_DEFAULT);
    w.Dword(402);
    // The last item of the popup. Its parent carries the mark too, so the template ends here with
    // no padding behind the text.
    w.Word(0x80);
    w.Text("&Small");
    return w.bytes;
}

} // namespace

TEST(Menu, TemplatesLoadInBothLayouts)
{
    auto plain = PlainTemplate();
    // This call is given no size, so it relies on the end marks alone; the second half of the test
    // uses the loader that is told the length.
    HMENU bar = LoadMenuIndirectA(plain.data());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Text(bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(GetMenuItemCount(file), 3);
    // An entry with no flags, id or text has to come out as a separator.
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), MF_SEPARATOR);
    // The entry was written as MF_GRAYED | MF_END. The end mark has the same value as MF_HILITE,
    // 0x80, so leaving it in would make the item look highlighted.
    EXPECT_EQ(GetMenuState(file, 302, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(GetMenuItemID(bar, 1), 303u);
    DestroyMenu(bar);

    auto ex = ExtendedTemplate();
    HMENU menu = win32::LoadMenuFromBytes(ex.data(), ex.size());
    ASSERT_NE(menu, nullptr);
    HMENU view = GetSubMenu(menu, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetMenuState(view, 401, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuDefaultItem(view, FALSE, 0), 402u);
    EXPECT_EQ(Text(view, 402, MF_BYCOMMAND), "&Small");
    DestroyMenu(menu);
}

TEST(Menu, DamagedTemplatesFailWithoutReadingPastTheirEnd)
{
    for (const auto& full : {PlainTemplate(), ExtendedTemplate()})
    {
        // Every cut-short copy sits at the end of its own allocation, so a read past it is caught
        // by the address sanitizer as well as by the result.
        for (size_t n = 0; n < full.size(); ++n)
        {
            std::vector<unsigned char> cut(full.begin(), full.begin() + n);
            cut.shrink_to_fit();
            HMENU m = win32::LoadMenuFromBytes(cut.data(), cut.size());
            EXPECT_EQ(m, nullptr) << n;
            if (m)
                DestroyMenu(m);
        }
    }
    // The first word is the version, and 7 is neither of the two layouts, 0 and 1.
    std::vector<unsigned char> version{7, 0, 0, 0, 0, 0};
    EXPECT_EQ(win32::LoadMenuFromBytes(version.data(), version.size()), nullptr);
    // Version 0 with a header offset of 0x7FFF, which points 32767 bytes on in a template of 6
    // bytes.
    std::vector<unsigned char> offset{0, 0, 0xFF, 0x7F, 0, 0};
    EXPECT_EQ(win32::LoadMenuFromBytes(offset.data(), offset.size()), nullptr);
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(4242)), nullptr);
}

TEST(Menu, TemplatesNestedTooDeepAreRefused)
{
    TemplateWriter w;
    w.Word(0);
    w.Word(0);
    // Each level holds a single popup that is also its last item, and a proper leaf closes the
    // chain. The template is complete, so only its depth of 100 can be the reason for refusing it.
    for (int i = 0; i < 100; ++i)
    {
        w.Word(MF_POPUP | MF_END);
        w.Text("x");
    }
    w.Word(MF_END);
    w.Word(1);
    w.Text("leaf");
    EXPECT_EQ(win32::LoadMenuFromBytes(w.bytes.data(), w.bytes.size()), nullptr);
}

TEST(Menu, SystemMenuIsKeptPerWindowUntilReverted)
{
    HWND hwnd = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The test needs just some window, so if the Static class is not there it registers a class of
    // its own with the default window procedure.
    if (!hwnd)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MenuTestPlain";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, "MenuTestPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    }
    ASSERT_NE(hwnd, nullptr);
    HMENU sys = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(sys, nullptr);
    // The second request must give the same handle, or changes made to the first one would be
    // lost.
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), sys);
    EXPECT_EQ(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & MF_DEFAULT, MF_DEFAULT);
    char text[32];
    GetMenuStringA(sys, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Close\tAlt+F4");
    // TRUE throws the window's own copy away and returns no handle; the old one must be dead
    // afterwards.
    EXPECT_EQ(GetSystemMenu(hwnd, TRUE), nullptr);
    EXPECT_FALSE(IsMenu(sys));
    EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);
    DestroyWindow(hwnd);
}

// Accelerator tables.

TEST(Accelerators, CreateCopyAndDestroy)
{
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', 10}, {FVIRTKEY | FSHIFT | FALT, VK_F4, 11}, {0, 'q', 12}};
    HACCEL h = CreateAcceleratorTableA(table, 3);
    ASSERT_NE(h, nullptr);
    // Without a buffer the answer is the number of entries, which a caller needs to size its
    // array.
    EXPECT_EQ(CopyAcceleratorTableA(h, nullptr, 0), 3);
    ACCEL copy[2]{};
    // With room for two of the three entries, two are copied and the count says so.
    EXPECT_EQ(CopyAcceleratorTableA(h, copy, 2), 2);
    EXPECT_EQ(copy[1].key, VK_F4);
    EXPECT_EQ(copy[1].cmd, 11);
    EXPECT_EQ(copy[1].fVirt, FVIRTKEY | FSHIFT | FALT);
    EXPECT_EQ(CreateAcceleratorTableA(table, 0), nullptr);
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 2), nullptr);
    EXPECT_TRUE(DestroyAcceleratorTable(h));
    EXPECT_FALSE(DestroyAcceleratorTable(h));
    EXPECT_EQ(CopyAcceleratorTableA(h, nullptr, 0), 0);
}

TEST(Accelerators, TablesFromBytesNeedTheirLastEntry)
{
    // Each entry is 8 bytes: flags, key, command and padding, a word each, low byte first. Bit
    // 0x80 in the flags marks the last entry.
    const unsigned char good[] = {FVIRTKEY | FCONTROL, 0, 'O',   0, 5, 0, 0, 0,
                                  FVIRTKEY | 0x80,     0, VK_F5, 0, 6, 0, 0, 0};
    HACCEL h = win32::LoadAcceleratorsFromBytes(good, sizeof good);
    ASSERT_NE(h, nullptr);
    ACCEL got[2]{};
    ASSERT_EQ(CopyAcceleratorTableA(h, got, 2), 2);
    EXPECT_EQ(got[1].key, VK_F5);
    EXPECT_EQ(got[1].fVirt, FVIRTKEY); // the end mark is not a key flag
    DestroyAcceleratorTable(h);
    // The cut at 8 bytes is the telling one: the first entry is complete, but without an end mark
    // a table must not be accepted.
    for (size_t n = 0; n < sizeof good; ++n)
    {
        std::vector<unsigned char> cut(good, good + n);
        EXPECT_EQ(win32::LoadAcceleratorsFromBytes(cut.data(), cut.size()), nullptr) << n;
    }
    EXPECT_EQ(LoadAcceleratorsA(nullptr, MAKEINTRESOURCEA(4242)), nullptr);
}

class AcceleratorKeys : public WindowFixture
{
};

TEST_F(AcceleratorKeys, MatchingKeysSendCommandsWithTheAcceleratorMark)
{
    HWND w = Make(10, 10, 100, 100);
    SetFocus(w);
    // The first two entries name virtual keys, the third a character, so it can only be met by a
    // character message.
    ACCEL table[] = {{FVIRTKEY | FCONTROL, 'S', 10}, {FVIRTKEY, VK_F5, 11}, {0, '+', 12}};
    HACCEL h = CreateAcceleratorTableA(table, 3);

    struct Step
    {
        std::vector<std::pair<UINT, bool>> keys;
        std::string text;
        // The expected wParam has the command in the low word and 1 in the high word, the mark of
        // an accelerator: 10 | (1 << 16) is 0x1000A.
        std::vector<WPARAM> commands;
    } steps[] = {
        {{{VK_CONTROL, true}, {'S', true}, {'S', false}, {VK_CONTROL, false}}, "", {10 | (1u << 16)}},
        {{{'S', true}, {'S', false}}, "s", {}}, // no Control
        {{{VK_SHIFT, true},
          {VK_CONTROL, true},
          {'S', true},
          {'S', false},
          {VK_CONTROL, false},
          {VK_SHIFT, false}},
         "",
         {}}, // Shift too many
        {{{VK_F5, true}, {VK_F5, false}}, "", {11 | (1u << 16)}},
    };
    for (const Step& step : steps)
    {
        // Messages left from the step before are handled and their records dropped, so each step
        // sees only its own commands.
        Pump();
        ClearRecords();
        for (auto [vk, down] : step.keys)
            m_display->InjectKey(vk, down, down && vk == 'S' ? step.text : std::string());
        MSG msg;
        // The test runs its own loop because the table has to see each message before it is
        // translated. One that matched is not dispatched as well, or the key would act twice.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!TranslateAcceleratorA(w, h, &msg))
            {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        std::vector<WPARAM> got;
        for (const Record& r : Of(w, {WM_COMMAND}))
            got.push_back(r.wParam);
        // The modifiers have to match exactly, so S without Control and S with Control and Shift
        // both give an empty list.
        EXPECT_EQ(got, step.commands);
    }

    // A character entry matches the WM_CHAR, whatever key made it.
    MSG ch{w, WM_CHAR, '+', 0, 0, {0, 0}};
    ClearRecords();
    EXPECT_TRUE(TranslateAcceleratorA(w, h, &ch));
    ASSERT_EQ(Of(w, {WM_COMMAND}).size(), 1u);
    EXPECT_EQ(Of(w, {WM_COMMAND})[0].wParam, 12u | (1u << 16));
    MSG other{w, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateAcceleratorA(w, h, &other));
    // The message would match, so the refusal comes from the null table; the next line is the
    // reverse, a good table and no message.
    EXPECT_FALSE(TranslateAcceleratorA(w, nullptr, &ch));
    EXPECT_FALSE(TranslateAcceleratorA(w, h, nullptr));
    DestroyAcceleratorTable(h);
}

TEST(Menu, MenusAndAcceleratorsLoadFromTheProgramsResources)
{
    HMENU menu = LoadMenuA(nullptr, "context_menu");
    ASSERT_NE(menu, nullptr);
    HMENU picture = GetSubMenu(menu, 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Text(menu, 0, MF_BYPOSITION), "&Picture");
    EXPECT_EQ(GetMenuItemCount(picture), 3);
    EXPECT_EQ(Text(picture, 501, MF_BYCOMMAND), "&Rotate");
    EXPECT_EQ(GetMenuState(picture, 1, MF_BYPOSITION), MF_SEPARATOR);
    // The exact comparison also shows that no other state bit came in with the resource.
    EXPECT_EQ(GetMenuState(picture, 502, MF_BYCOMMAND), MF_CHECKED);
    DestroyMenu(menu);

    HACCEL keys = LoadAcceleratorsA(nullptr, "MAIN_KEYS");
    ASSERT_NE(keys, nullptr);
    ACCEL got[3]{};
    // There is room for three entries, so the 2 is the size of the table and not a limit of the
    // buffer.
    ASSERT_EQ(CopyAcceleratorTableA(keys, got, 3), 2);
    EXPECT_EQ(got[0].fVirt, FVIRTKEY | FCONTROL);
    EXPECT_EQ(got[0].key, 'R');
    EXPECT_EQ(got[1].key, VK_F5);
    // F5 sends 502, the id of the checked item in the popup above, so key and menu item lead to
    // the same command.
    EXPECT_EQ(got[1].cmd, 502);
    DestroyAcceleratorTable(keys);
}
