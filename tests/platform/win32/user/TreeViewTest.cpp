// The "SysTreeView32" control: items and their links, expanding on demand, selection, keyboard,
// label editing, dragging, hit tests, sorting, deleting, and how it looks.
#include "WindowTestSupport.h"

#include "Png.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace wndtest;

namespace
{

// One notification as the parent saw it.
struct Note
{
    // Not explicit, and all but the code have defaults, so expected lists can be written as plain
    // braces such as {TVN_KEYDOWN}. A field left out is compared as zero, null or empty text.
    Note(UINT code, UINT action = 0, HTREEITEM oldItem = nullptr, HTREEITEM newItem = nullptr,
         std::string text = {})
        : code(code), action(action), oldItem(oldItem), newItem(newItem), text(std::move(text))
    {
    }
    UINT code;
    // For expanding, the TVE_ action; for a selection, the TVC_ cause. The other codes expected in
    // these tests have 0 here.
    UINT action;
    // The item selected before, or the one being deleted. Expanding, dragging and label edits name
    // their item in newItem instead.
    HTREEITEM oldItem;
    HTREEITEM newItem;
    std::string text; // label edits: the text, "<null>" for a cancelled edit
    bool operator==(const Note& o) const
    {
        return code == o.code && action == o.action && oldItem == o.oldItem && newItem == o.newItem &&
               text == o.text;
    }
};

// Prints the code as its distance from TVN_FIRST. The codes are huge as unsigned numbers; one
// below TVN_FIRST reads as -1.
std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{" << int(n.code - TVN_FIRST) << " a" << n.action << " " << n.oldItem << "->" << n.newItem
              << " '" << n.text << "'}";
}

using Notes = std::vector<Note>;

// A test calls MakeTree first, fills the tree with Add, then sends messages or injects input. The
// parent's handler puts the tree's notifications into notes and lets the test's answer decide the
// reply. The test then compares notes and asks the tree for its state through Next, State, Shown
// and ItemRect.
class TreeView : public WindowFixture
{
  protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        m_parent = Make(0, 0, 320, 240, WS_POPUP | WS_VISIBLE, nullptr, kWhiteClass);
        SetHandler(m_parent,
                   [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT>
                   {
                       if (msg != WM_NOTIFY)
                           return std::nullopt;
                       // m_tree is set once the window has been created, so notifications sent
                       // during creation do not match it and are left out.
                       auto* hdr = reinterpret_cast<NMHDR*>(lParam);
                       if (hdr->hwndFrom != m_tree)
                           return std::nullopt;
                       // Recorded before it is answered, so a refused notification still appears
                       // in notes, and one that sets off others stands ahead of them.
                       Record(hdr);
                       if (answer)
                           if (auto r = answer(hdr))
                               return r;
                       // With no answer from the test the reply is 0, which permits the action in
                       // the notifications that ask for leave.
                       return LRESULT(0);
                   });
    }

    void Record(NMHDR* hdr)
    {
        const UINT code = hdr->code;
        // Painting, questions for item data and focus changes are left out, because the lists in
        // the tests are compared whole and these would turn up between the entries. A test that
        // needs them looks at them in answer.
        if (code == NM_CUSTOMDRAW || code == TVN_GETDISPINFO || code == NM_SETFOCUS || code == NM_KILLFOCUS)
            return;
        Note n{code};
        // These codes carry an NMTREEVIEW, the label edits below an NMTVDISPINFO. Reading one as
        // the other would give wrong fields, so a new code has to join the right group.
        if (code == TVN_SELCHANGING || code == TVN_SELCHANGED || code == TVN_ITEMEXPANDING ||
            code == TVN_ITEMEXPANDED || code == TVN_DELETEITEM || code == TVN_BEGINDRAG)
        {
            auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
            n.action = nm->action;
            n.oldItem = nm->itemOld.hItem;
            n.newItem = nm->itemNew.hItem;
        }
        else if (code == TVN_BEGINLABELEDIT || code == TVN_ENDLABELEDIT)
        {
            auto* di = reinterpret_cast<NMTVDISPINFOA*>(hdr);
            n.newItem = di->item.hItem;
            // Copied at once, since the pointer belongs to the notification. A null text marks a
            // cancelled edit and gets a spelling of its own, distinct from an empty label.
            n.text = di->item.pszText ? di->item.pszText : "<null>";
        }
        notes.push_back(n);
    }

    // Also makes the new tree the one the helpers talk to. Keep x and y at 10 in tests that use
    // Click, which adds 10 to reach the screen.
    HWND MakeTree(DWORD style, int x = 10, int y = 10, int w = 200, int h = 200)
    {
        m_tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                                 reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
        EXPECT_NE(m_tree, nullptr);
        return m_tree;
    }

    // Null comes back when the tree refuses the insertion. The children argument is what the tree
    // is told about the item: 0 none, 1 some even if there are none yet, I_CHILDRENCALLBACK to ask
    // the parent when it needs to know.
    HTREEITEM Add(HTREEITEM parent, const char* text, LPARAM data = 0, HTREEITEM after = TVI_LAST,
                  int children = 0)
    {
        TVINSERTSTRUCTA is{};
        is.hParent = parent;
        is.hInsertAfter = after;
        is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        is.item.pszText = const_cast<char*>(text);
        is.item.lParam = data;
        is.item.cChildren = children;
        is.item.iImage = 0;
        is.item.iSelectedImage = 1;
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(m_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    }

    std::string Text(HTREEITEM item)
    {
        char buffer[64]{};
        TVITEMA tvi{};
        tvi.mask = TVIF_TEXT;
        tvi.hItem = item;
        tvi.pszText = buffer;
        // Labels over 63 characters would be cut here, so texts in these tests stay shorter.
        tvi.cchTextMax = sizeof buffer;
        EXPECT_TRUE(SendMessageA(m_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi)));
        return buffer;
    }

    // The item is the starting point; codes that need none, such as TVGN_ROOT or TVGN_CARET, go
    // without it.
    HTREEITEM Next(UINT code, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(m_tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }

    UINT State(HTREEITEM item, UINT mask = 0xFFFF)
    {
        return UINT(SendMessageA(m_tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), mask));
    }

    RECT ItemRect(HTREEITEM item, bool label = true)
    {
        RECT rc{};
        // TVM_GETITEMRECT finds its item in the first bytes of the very rectangle it fills, hence
        // the copy. With label false the result is the whole row. An item inside a collapsed
        // parent has no rectangle and fails the check.
        std::memcpy(&rc, &item, sizeof item);
        EXPECT_TRUE(SendMessageA(m_tree, TVM_GETITEMRECT, label, reinterpret_cast<LPARAM>(&rc)));
        return rc;
    }

    // Screen point of a client point of the tree (the parent sits at the origin, the tree at 10, 10).
    void Click(int x, int y, bool dbl = false)
    {
        // Both pairs of a double click are injected before the pump, so they fall close together
        // in time.
        for (int i = 0; i < (dbl ? 2 : 1); ++i)
        {
            m_display->InjectButton(x + 10, y + 10, 1, true);
            m_display->InjectButton(x + 10, y + 10, 1, false);
        }
        Pump();
    }

    // The text goes with the press alone. Keys that should also arrive as characters, such as
    // letters for the search or for a label edit, need it.
    void Key(UINT vk, const std::string& text = {})
    {
        m_display->InjectKey(vk, true, text);
        m_display->InjectKey(vk, false);
        Pump();
    }

    std::vector<std::string> Shown()
    {
        std::vector<std::string> out;
        // Starts at the top row and follows the expanded items, so rows scrolled off above are
        // missing from the list.
        for (HTREEITEM i = Next(TVGN_FIRSTVISIBLE); i; i = Next(TVGN_NEXTVISIBLE, i))
            out.push_back(Text(i));
        return out;
    }

    HWND m_parent = nullptr;
    HWND m_tree = nullptr;
    Notes notes;
    std::function<std::optional<LRESULT>(NMHDR*)> answer;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(TreeView, ItemsLinkAsInsertedAndEveryNextItemCodeAnswers)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
    HTREEITEM b = Add(TVI_ROOT, "b");
    HTREEITEM a = Add(TVI_ROOT, "a", 0, TVI_FIRST);
    HTREEITEM c = Add(TVI_ROOT, "c");
    HTREEITEM b2 = Add(b, "b2");
    HTREEITEM b1 = Add(b, "b1", 0, TVI_FIRST);
    HTREEITEM b3 = Add(b, "b3", 0, b2);
    // TVI_SORT finds the place by text: "b2a" comes after "b2" and before "b3", which gives b1,
    // b2, b2a, b3. The cases below check those links.
    HTREEITEM bb = Add(b, "b2a", 0, TVI_SORT);
    EXPECT_EQ(SendMessageA(m_tree, TVM_GETCOUNT, 0, 0), 7);
    struct Case
    {
        UINT code;
        HTREEITEM from;
        HTREEITEM want;
    };
    // Asked while b is still collapsed, so the next visible item after b is c. The same question
    // gets b1 once b has been expanded. TVGN_CHILD without an item gives the first root item.
    const Case cases[] = {
        {TVGN_ROOT, nullptr, a},
        {TVGN_NEXT, a, b},
        {TVGN_NEXT, c, nullptr},
        {TVGN_PREVIOUS, b, a},
        {TVGN_PREVIOUS, a, nullptr},
        {TVGN_PARENT, b2, b},
        {TVGN_PARENT, b, nullptr},
        {TVGN_CHILD, b, b1},
        {TVGN_CHILD, nullptr, a},
        {TVGN_CHILD, a, nullptr},
        {TVGN_NEXT, bb, b3},
        {TVGN_NEXT, b2, bb},
        {TVGN_FIRSTVISIBLE, nullptr, a},
        {TVGN_NEXTVISIBLE, b, c},
        {TVGN_LASTVISIBLE, nullptr, c},
        {TVGN_NEXTVISIBLE, b1, nullptr}, // inside a collapsed item: not shown
        {TVGN_CARET, nullptr, nullptr},
        {TVGN_DROPHILITE, nullptr, nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Next(k.code, k.from), k.want)
            << "code " << k.code << " from " << (k.from ? Text(k.from) : "-");
    SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, b), b1);
    EXPECT_EQ(Next(TVGN_PREVIOUSVISIBLE, c), b3);
    EXPECT_EQ(Next(TVGN_LASTVISIBLE), c);
    EXPECT_EQ(Shown(), (Strings{"a", "b", "b1", "b2", "b2a", "b3", "c"}));
    // Bad handles answer nothing.
    EXPECT_EQ(Next(TVGN_NEXT, reinterpret_cast<HTREEITEM>(0x1234)), nullptr);
    EXPECT_FALSE(SendMessageA(m_tree, TVM_GETITEMA, 0, 0));
    // A parent the tree does not know is turned down and no item is made.
    EXPECT_EQ(Add(reinterpret_cast<HTREEITEM>(0x1234), "x"), nullptr);
}

TEST_F(TreeView, ChildrenComeOnDemandAndExpandingMayBeRefused)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
    // The numbers 1, 2 and 3 are the items' lParam, by which the answer below tells them apart.
    // The folder has the parent asked whether it has children; "locked" claims some without having
    // any.
    HTREEITEM folder = Add(TVI_ROOT, "folder", 1, TVI_LAST, I_CHILDRENCALLBACK);
    HTREEITEM locked = Add(TVI_ROOT, "locked", 2, TVI_LAST, 1);
    HTREEITEM empty = Add(TVI_ROOT, "empty", 3);
    int asked = 0;
    // Plays a parent that fills a folder when it is first opened. It does three things: says that
    // the asked item has children, refuses item 2, and adds the two children of the folder.
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code == TVN_GETDISPINFO)
        {
            auto* di = reinterpret_cast<NMTVDISPINFOA*>(hdr);
            if (di->item.mask & TVIF_CHILDREN)
                di->item.cChildren = 1;
        }
        if (hdr->code != TVN_ITEMEXPANDING)
            return std::nullopt;
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
        if (nm->itemNew.lParam == 2)
            return LRESULT(TRUE); // refused
        // The test for an existing child keeps a later notification from adding "one" and "two" a
        // second time. After a collapse-reset there is no child, so the folder is filled again.
        if (nm->action == TVE_EXPAND && nm->itemNew.hItem == folder && !Next(TVGN_CHILD, folder))
        {
            ++asked;
            Add(folder, "one");
            Add(folder, "two");
        }
        return std::nullopt;
    };
    EXPECT_TRUE(SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(notes, (Notes{{TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, folder},
                            {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, folder}}));
    // TVIS_EXPANDEDONCE outlives a collapse, and it is this state that silences TVM_EXPAND in the
    // next step.
    EXPECT_EQ(State(folder, TVIS_EXPANDED | TVIS_EXPANDEDONCE), UINT(TVIS_EXPANDED | TVIS_EXPANDEDONCE));
    EXPECT_EQ(Shown(), (Strings{"folder", "one", "two", "locked", "empty"}));
    // Once expanded, the messages no longer notify; the user's clicks always do.
    notes.clear();
    EXPECT_TRUE(SendMessageA(m_tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(folder)));
    EXPECT_TRUE(SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder)));
    EXPECT_EQ(notes, Notes{});
    RECT r = ItemRect(folder, false);
    TVHITTESTINFO hit{};
    // The button sits in the column left of the label.
    const RECT label = ItemRect(folder);
    // 3 + 19 / 2 is 12, so with a label starting at 40 the point is at x = 28. The assertion on
    // the flags makes sure that it really is the button before it is clicked.
    hit.pt = POINT{label.left - 3 - 19 / 2, (r.top + r.bottom) / 2};
    SendMessageA(m_tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    ASSERT_EQ(hit.flags, UINT(TVHT_ONITEMBUTTON));
    Click(hit.pt.x, hit.pt.y);
    // The click is reported although the folder had been expanded before. NM_CLICK comes after the
    // collapse it caused.
    EXPECT_EQ(notes, (Notes{{TVN_ITEMEXPANDING, TVE_COLLAPSE, nullptr, folder},
                            {TVN_ITEMEXPANDED, TVE_COLLAPSE, nullptr, folder},
                            {NM_CLICK}}));
    EXPECT_EQ(Shown(), (Strings{"folder", "locked", "empty"}));
    EXPECT_EQ(asked, 1);
    // A refusal leaves the item collapsed; an item without children does not expand.
    notes.clear();
    EXPECT_FALSE(SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(locked)));
    // After a refusal TVN_ITEMEXPANDED does not follow, and the message answers FALSE.
    EXPECT_EQ(notes, (Notes{{TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, locked}}));
    EXPECT_EQ(State(locked, TVIS_EXPANDED), 0u);
    EXPECT_FALSE(SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(empty)));
    // Collapse-reset forgets the children: the next expansion asks again.
    SendMessageA(m_tree, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(folder));
    // The reset has deleted the children and also cleared TVIS_EXPANDEDONCE, so the next
    // TVM_EXPAND notifies again and the count goes to 2.
    EXPECT_EQ(Next(TVGN_CHILD, folder), nullptr);
    SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder));
    EXPECT_EQ(asked, 2);
}

TEST_F(TreeView, SelectionNotifiesWithItsCauseAndMayBeRefused)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS);
    HTREEITEM a = Add(TVI_ROOT, "alpha");
    HTREEITEM b = Add(TVI_ROOT, "beta", 9);
    HTREEITEM b1 = Add(b, "bravo");
    HTREEITEM c = Add(TVI_ROOT, "charlie");
    SetFocus(m_tree);
    Pump();
    // Selecting an item inside a collapsed one opens the way to it.
    EXPECT_TRUE(SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b1)));
    // The question comes before anything changes, then the closed ancestor is opened, and the
    // change is told last, when the new item is already in view.
    EXPECT_EQ(notes, (Notes{{TVN_SELCHANGING, TVC_UNKNOWN, nullptr, b1},
                            {TVN_ITEMEXPANDING, TVE_EXPAND, nullptr, b},
                            {TVN_ITEMEXPANDED, TVE_EXPAND, nullptr, b},
                            {TVN_SELCHANGED, TVC_UNKNOWN, nullptr, b1}}));
    EXPECT_EQ(Next(TVGN_CARET), b1);
    EXPECT_EQ(State(b1, TVIS_SELECTED), UINT(TVIS_SELECTED));
    // Keys: each move names the keyboard as its cause.
    struct Step
    {
        UINT vk;
        HTREEITEM from, to;
    };
    // The rows are a, b, b1, c with b open, and each step starts where the last one ended, so
    // their order matters. Left on b1, which has no children, goes to its parent b.
    const Step steps[] = {
        {VK_DOWN, b1, c}, {VK_HOME, c, a}, {VK_END, a, c}, {VK_UP, c, b1}, {VK_LEFT, b1, b}};
    for (const Step& s : steps)
    {
        notes.clear();
        Key(s.vk);
        // TVN_KEYDOWN comes ahead of the selection change the key brings about.
        EXPECT_EQ(notes, (Notes{{TVN_KEYDOWN},
                                {TVN_SELCHANGING, TVC_BYKEYBOARD, s.from, s.to},
                                {TVN_SELCHANGED, TVC_BYKEYBOARD, s.from, s.to}}))
            << "key " << s.vk;
    }
    // Left on an expanded item collapses it, right opens it again, the keypad's minus too.
    Key(VK_LEFT);
    EXPECT_EQ(State(b, TVIS_EXPANDED), 0u);
    Key(VK_RIGHT);
    EXPECT_EQ(State(b, TVIS_EXPANDED), UINT(TVIS_EXPANDED));
    Key(VK_SUBTRACT, "-");
    EXPECT_EQ(State(b, TVIS_EXPANDED), 0u);
    EXPECT_EQ(Next(TVGN_CARET), b); // the '-' is no search
    // Type-ahead: letters typed in a row find the next item starting with them all.
    Key('C', "c");
    EXPECT_EQ(Next(TVGN_CARET), c);
    // "ch" still fits the item already selected, so the longer search has to consider the current
    // item too and must not run on to another.
    Key('H', "h");
    EXPECT_EQ(Next(TVGN_CARET), c);
    Key('X', "x"); // "chx" matches nothing: the selection stays
    EXPECT_EQ(Next(TVGN_CARET), c);
    // Puts the selection somewhere other than c, so that the click on c is a change.
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    // A click names the mouse; a refusal keeps the selection.
    notes.clear();
    const RECT rc = ItemRect(c);
    Click(rc.left + 3, rc.top + 3);
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[0], (Note{TVN_SELCHANGING, TVC_BYMOUSE, a, c}));
    EXPECT_EQ(notes[1], (Note{TVN_SELCHANGED, TVC_BYMOUSE, a, c}));
    EXPECT_EQ(notes.back().code, UINT(NM_CLICK));
    // TRUE in reply to TVN_SELCHANGING refuses the new selection; other notifications get the
    // usual 0.
    answer = [](NMHDR* hdr) -> std::optional<LRESULT>
    { return hdr->code == TVN_SELCHANGING ? std::optional<LRESULT>(TRUE) : std::nullopt; };
    notes.clear();
    EXPECT_FALSE(SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a)));
    // The question is asked and no TVN_SELCHANGED follows. The caret and the states stay as they
    // were.
    EXPECT_EQ(notes, (Notes{{TVN_SELCHANGING, TVC_UNKNOWN, c, a}}));
    EXPECT_EQ(Next(TVGN_CARET), c);
    EXPECT_EQ(State(a, TVIS_SELECTED), 0u);
}

TEST_F(TreeView, LabelEditsAreCommittedWithEnterAndCancelledWithEscape)
{
    MakeTree(TVS_HASLINES | TVS_EDITLABELS);
    HTREEITEM a = Add(TVI_ROOT, "Holiday");
    HTREEITEM b = Add(TVI_ROOT, "Work");
    bool keep = true;
    // The two replies have opposite senses: nonzero to TVN_ENDLABELEDIT accepts the text, nonzero
    // to TVN_BEGINLABELEDIT forbids the edit. The variable keep lets the test switch the first one
    // as it goes.
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code == TVN_ENDLABELEDIT)
            return LRESULT(keep);
        if (hdr->code == TVN_BEGINLABELEDIT)
            return LRESULT(reinterpret_cast<NMTVDISPINFOA*>(hdr)->item.hItem == b); // b may not be edited
        return std::nullopt;
    };
    HWND edit = reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetFocus(), edit);
    char text[32]{};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "Holiday");
    // Typing replaces the selected text.
    for (const char* k : {"S", "e", "a"})
        Key(std::toupper(k[0]), k);
    Key(VK_RETURN, "\r");
    // The start reports the old label and the end the typed one. The item takes the new text
    // because the parent accepted it.
    EXPECT_EQ(notes, (Notes{{TVN_BEGINLABELEDIT, 0, nullptr, a, "Holiday"},
                            {TVN_ENDLABELEDIT, 0, nullptr, a, "Sea"}}));
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(Text(a), "Sea");
    EXPECT_EQ(GetFocus(), m_tree);
    // Escape cancels: the notification carries no text and the label stays.
    notes.clear();
    edit = reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(edit, nullptr);
    Key('X', "x");
    Key(VK_ESCAPE, "\x1b");
    EXPECT_EQ(notes, (Notes{{TVN_BEGINLABELEDIT, 0, nullptr, a, "Sea"},
                            {TVN_ENDLABELEDIT, 0, nullptr, a, "<null>"}}));
    EXPECT_EQ(Text(a), "Sea");
    // The parent may refuse the new text, or the edit altogether.
    keep = false;
    edit = reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(a)));
    SetWindowTextA(edit, "Refused");
    // FALSE means that the edit is not cancelled, so the text is offered to the parent as with
    // Enter. It is the parent's reply, keep being false, that leaves the label at "Sea".
    EXPECT_TRUE(SendMessageA(m_tree, TVM_ENDEDITLABELNOW, FALSE, 0));
    EXPECT_EQ(Text(a), "Sea");
    notes.clear();
    EXPECT_EQ(SendMessageA(m_tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(b)), 0);
    // No end is reported for an edit that did not begin, and no edit control is left behind.
    EXPECT_EQ(notes, (Notes{{TVN_BEGINLABELEDIT, 0, nullptr, b, "Work"}}));
    EXPECT_EQ(SendMessageA(m_tree, TVM_GETEDITCONTROL, 0, 0), 0);
    // A click elsewhere commits a running edit.
    keep = true;
    edit = reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(a)));
    SetWindowTextA(edit, "Beach");
    const RECT rb = ItemRect(b);
    // Clicks the label of the other item, which takes the mouse outside the edit control.
    Click(rb.left + 2, rb.top + 2);
    EXPECT_EQ(Text(a), "Beach");
    EXPECT_FALSE(IsWindow(edit));
}

TEST_F(TreeView, DraggingAnItemOntoAnotherHighlightsTheTarget)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT);
    HIMAGELIST icons = win32::SystemImageList(false);
    SendMessageA(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(icons));
    HTREEITEM photo = Add(TVI_ROOT, "photo.jpg", 5);
    HTREEITEM album = Add(TVI_ROOT, "Album", 6);
    HIMAGELIST dragImage = nullptr;
    POINT dragFrom{};
    // Does what a parent does to start a drag: makes the picture, notes the starting point and
    // takes the capture, so that later mouse messages go to the parent. The image list made here
    // belongs to the caller, and the test destroys it.
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code == TVN_BEGINDRAG)
        {
            auto* nm = reinterpret_cast<NMTREEVIEWA*>(hdr);
            EXPECT_EQ(nm->itemNew.lParam, 5);
            dragFrom = nm->ptDrag;
            dragImage = reinterpret_cast<HIMAGELIST>(
                SendMessageA(m_tree, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(nm->itemNew.hItem)));
            SetCapture(m_parent);
        }
        return std::nullopt;
    };
    const RECT from = ItemRect(photo);
    const RECT to = ItemRect(album);
    // Injected in screen coordinates, 10 more than the tree's own: this is client point (left + 5,
    // top + 4). The one-pixel move after it is too small to count as a drag.
    m_display->InjectButton(from.left + 15, from.top + 14, 1, true);
    m_display->InjectMouseMove(from.left + 16, from.top + 15); // within the drag distance
    Pump();
    EXPECT_EQ(
        std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.code == TVN_BEGINDRAG; }), 0);
    m_display->InjectMouseMove(from.left + 15, to.top + 14);
    Pump();
    ASSERT_EQ(
        std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.code == TVN_BEGINDRAG; }), 1);
    EXPECT_EQ(notes.back(), (Note{TVN_BEGINDRAG, 0, nullptr, photo}));
    // The starting point is given in client coordinates: 15 on the screen less the tree's 10.
    EXPECT_EQ(dragFrom.x, from.left + 5);
    ASSERT_NE(dragImage, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(dragImage, &cx, &cy);
    // The picture holds the 16-pixel icon and the label side by side, with 6 pixels of leeway. Its
    // height is one row.
    EXPECT_GT(cx, 16 + int(from.right - from.left) - 6); // the icon and the label
    EXPECT_EQ(cy, int(SendMessageA(m_tree, TVM_GETITEMHEIGHT, 0, 0)));
    ImageList_Destroy(dragImage);
    // Over the other item: the parent finds it and highlights it as the drop target.
    TVHITTESTINFO hit{};
    hit.pt = POINT{from.left + 5, to.top + 4};
    EXPECT_EQ(
        reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
        album);
    EXPECT_TRUE(hit.flags & TVHT_ONITEMLABEL);
    // The drop target is kept apart from the selection and has its own state bit.
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(album));
    EXPECT_EQ(Next(TVGN_DROPHILITE), album);
    EXPECT_EQ(State(album, TVIS_DROPHILITED), UINT(TVIS_DROPHILITED));
    // The highlight shows in the highlight colour.
    raster::OwnedSurface px = win32::ReadWindowPixels(m_tree);
    // This corner of the label lies clear of the letters, so it shows the fill.
    EXPECT_EQ(PixelAt(px, to.right - 2, to.top + 1),
              win32::PixelOf(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFFu);
    // Dropped: the item moves under the target and the highlight ends.
    m_display->InjectButton(from.left + 15, to.top + 14, 1, false);
    Pump();
    // The capture was taken in the answer above, so it is given back here.
    ReleaseCapture();
    // The move is a delete and a new insertion, after which the handle in photo is no longer
    // valid.
    SendMessageA(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(photo));
    Add(album, "photo.jpg", 5);
    // Without an item the message ends the highlight.
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
    SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(album));
    EXPECT_EQ(Next(TVGN_DROPHILITE), nullptr);
    EXPECT_EQ(State(album, TVIS_DROPHILITED), 0u);
    EXPECT_EQ(Shown(), (Strings{"Album", "photo.jpg"}));
}

TEST_F(TreeView, HitTestsNameThePartUnderThePoint)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES);
    HIMAGELIST icons = win32::SystemImageList(false);
    HIMAGELIST checks = ImageList_Create(13, 13, ILC_COLOR24, 3, 1);
    // Three images of 13 x 13 side by side. ImageList_Add copies the pixels, so the bitmap can go
    // right after.
    HBITMAP strip = CreateCompatibleBitmap(GetDC(nullptr), 39, 13);
    ImageList_Add(checks, strip, nullptr);
    DeleteObject(strip);
    SendMessageA(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(icons));
    SendMessageA(m_tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(checks));
    HTREEITEM a = Add(TVI_ROOT, "Pictures");
    Add(a, "inside");
    const RECT label = ItemRect(a);
    const RECT row = ItemRect(a, false);
    const int y = (row.top + row.bottom) / 2;
    const int indent = int(SendMessageA(m_tree, TVM_GETINDENT, 0, 0));
    struct Case
    {
        POINT pt;
        UINT flags;
        bool item;
    };
    // From the label leftwards come a gap of 2, the 16-pixel icon, the 13-pixel state image and
    // then the column with the button. With the label at 60 the icon starts at 42, the state image
    // at 29 and the button's column ends there. The item is collapsed, so below its row there is
    // nothing.
    const Case cases[] = {
        {{label.left + 2, y}, TVHT_ONITEMLABEL, true},
        {{label.left - 16 - 2 + 1, y}, TVHT_ONITEMICON, true},
        {{label.left - 16 - 2 - 13 + 1, y}, TVHT_ONITEMSTATEICON, true},
        {{label.left - 16 - 2 - 13 - indent / 2 - 1, y}, TVHT_ONITEMBUTTON, true},
        {{label.right + 5, y}, TVHT_ONITEMRIGHT, true},
        {{label.left, row.bottom + 5}, TVHT_NOWHERE, false},
        {{-3, y}, TVHT_TOLEFT, false},
        {{label.left, -2}, TVHT_ABOVE, false},
        {{500, 500}, TVHT_TORIGHT | TVHT_BELOW, false},
    };
    for (const Case& c : cases)
    {
        TVHITTESTINFO hit{};
        hit.pt = c.pt;
        const auto got =
            reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        // Compared whole, not bit by bit: a point outside at a corner sets both directions.
        EXPECT_EQ(hit.flags, c.flags) << c.pt.x << "," << c.pt.y;
        EXPECT_EQ(got, c.item ? a : nullptr) << c.pt.x << "," << c.pt.y;
    }
    // A click on the check box flips its state image; the item stays unselected.
    TVITEMA tvi{};
    tvi.mask = TVIF_STATE;
    tvi.hItem = a;
    tvi.stateMask = TVIS_STATEIMAGEMASK;
    // The state image number sits in the upper bits of the state: 1 becomes 0x1000 and 2 becomes
    // 0x2000. Image 0 would mean no box at all.
    tvi.state = INDEXTOSTATEIMAGEMASK(1);
    SendMessageA(m_tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tvi));
    // Four pixels inside the state image, reckoned as in the table above.
    Click(label.left - 16 - 2 - 13 + 4, y);
    EXPECT_EQ(State(a, TVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
    EXPECT_EQ(Next(TVGN_CARET), nullptr);
    ImageList_Destroy(checks);
}

TEST_F(TreeView, CheckBoxesComeWithTheirOwnImagesAndTurnWithSpace)
{
    MakeTree(TVS_HASLINES | TVS_CHECKBOXES);
    auto list = reinterpret_cast<HIMAGELIST>(SendMessageA(m_tree, TVM_GETIMAGELIST, TVSIL_STATE, 0));
    ASSERT_NE(list, nullptr);
    // Number 0 means no state image, so the unchecked box is 1, the checked one 2, and the list
    // needs three entries.
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    HTREEITEM a = Add(TVI_ROOT, "check me");
    EXPECT_EQ(State(a, TVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(1)));
    SetFocus(m_tree);
    // Space acts on the selected item, so the item needs the selection and the tree the focus.
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a));
    Key(VK_SPACE, " ");
    EXPECT_EQ(State(a, TVIS_STATEIMAGEMASK), UINT(INDEXTOSTATEIMAGEMASK(2)));
    // The checked box shows its tick: dark pixels inside the box that the unchecked one lacks.
    raster::OwnedSurface checked = win32::ReadWindowPixels(m_tree);
    // The second press clears the box again, so both pictures show the same item in the same place
    // and differ in the tick.
    Key(VK_SPACE, " ");
    raster::OwnedSurface unchecked = win32::ReadWindowPixels(m_tree);
    const RECT row = ItemRect(a, false);
    const RECT label = ItemRect(a);
    // Counts the points in the 16 columns left of the label that are dark in the checked picture
    // and light in the unchecked one. The box's outline is alike in both and drops out.
    int tick = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = label.left - 16; x < label.left; ++x)
            tick += (PixelAt(checked, x, y) & 0xFF) < 0x60 && (PixelAt(unchecked, x, y) & 0xFF) > 0xA0;
    EXPECT_GT(tick, 4);
}

TEST_F(TreeView, SortsByTextOrByTheCallerAndSuppliesTextsOnRequest)
{
    MakeTree(TVS_HASLINES);
    for (const char* t : {"pear", "Apple", "fig", "banana"})
        Add(TVI_ROOT, t, LPARAM(std::strlen(t)));
    EXPECT_TRUE(SendMessageA(m_tree, TVM_SORTCHILDREN, 0, 0));
    EXPECT_EQ(Shown(), (Strings{"Apple", "banana", "fig", "pear"}));
    TVSORTCB sort{};
    sort.hParent = TVI_ROOT;
    // Each lParam is the length of its word, so a positive direction puts the longer one first: 6,
    // 5, 4, 3. The function has no captures and can serve as a plain callback; the direction
    // reaches it through the lParam of the sort.
    sort.lpfnCompare = [](LPARAM a, LPARAM b, LPARAM dir) -> int { return int((b - a) * dir); };
    sort.lParam = 1;
    EXPECT_TRUE(SendMessageA(m_tree, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)));
    EXPECT_EQ(Shown(), (Strings{"banana", "Apple", "pear", "fig"})); // longest first, ties kept in order
    // A text supplied on request, longer than the caller's buffer.
    TVINSERTSTRUCTA is{};
    is.hParent = TVI_ROOT;
    is.hInsertAfter = TVI_FIRST;
    is.item.mask = TVIF_TEXT | TVIF_PARAM;
    // The item stores no text; whenever its text is wanted, the parent is asked.
    is.item.pszText = LPSTR_TEXTCALLBACKA;
    is.item.lParam = 42;
    auto h =
        reinterpret_cast<HTREEITEM>(SendMessageA(m_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    int asked = 0;
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code == TVN_GETDISPINFO)
        {
            auto* di = reinterpret_cast<NMTVDISPINFOA*>(hdr);
            // Matching the 42 keeps questions about other items out of the count.
            if ((di->item.mask & TVIF_TEXT) && di->item.lParam == 42)
            {
                ++asked;
                std::strncpy(di->item.pszText, "supplied by the parent", size_t(di->item.cchTextMax));
            }
        }
        return std::nullopt;
    };
    // Nine bytes, of which the tree is told of eight. The ninth stays 'x' if the tree keeps to the
    // limit, and the text is cut to seven characters and a terminator.
    char small[9];
    std::memset(small, 'x', sizeof small);
    TVITEMA tvi{};
    tvi.mask = TVIF_TEXT;
    tvi.hItem = h;
    tvi.pszText = small;
    tvi.cchTextMax = 8;
    ASSERT_TRUE(SendMessageA(m_tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tvi)));
    EXPECT_STREQ(small, "supplie");
    EXPECT_EQ(small[8], 'x');
    // At least once, since painting may ask for the same text as well.
    EXPECT_GE(asked, 1);
}

TEST_F(TreeView, DeletingNotifiesChildrenFirstAndToleratesTheParentsOwnDeletes)
{
    MakeTree(TVS_HASLINES);
    HTREEITEM a = Add(TVI_ROOT, "a");
    HTREEITEM a1 = Add(a, "a1");
    HTREEITEM a2 = Add(a, "a2");
    HTREEITEM b = Add(TVI_ROOT, "b");
    // Puts the selection inside the branch to be deleted, so that the deletion also has to find it
    // a new place.
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a2));
    // The parent deletes each item again inside its own notification.
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code == TVN_DELETEITEM)
        {
            EXPECT_TRUE(
                SendMessageA(m_tree, TVM_DELETEITEM, 0,
                             reinterpret_cast<LPARAM>(reinterpret_cast<NMTREEVIEWA*>(hdr)->itemOld.hItem)));
        }
        return std::nullopt;
    };
    notes.clear();
    EXPECT_TRUE(SendMessageA(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)));
    // At least three, because the selection moving on may add entries after the deletions.
    ASSERT_GE(notes.size(), 3u);
    EXPECT_EQ(notes[0], (Note{TVN_DELETEITEM, 0, a1, nullptr}));
    EXPECT_EQ(notes[1], (Note{TVN_DELETEITEM, 0, a2, nullptr}));
    EXPECT_EQ(notes[2], (Note{TVN_DELETEITEM, 0, a, nullptr}));
    // The selection went with them and moves on to the next item.
    EXPECT_EQ(Next(TVGN_CARET), b);
    EXPECT_EQ(SendMessageA(m_tree, TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Next(TVGN_ROOT), b);
    // A control destroyed in one of its notifications is not touched afterwards.
    Add(TVI_ROOT, "c");
    // Down moves from b to the new c, and the tree is destroyed while it is reporting that change.
    // It has to come back from the notification without using its own data again.
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code == TVN_SELCHANGED)
            DestroyWindow(m_tree);
        return std::nullopt;
    };
    SetFocus(m_tree);
    Key(VK_DOWN);
    EXPECT_FALSE(IsWindow(m_tree));
}

TEST_F(TreeView, ScrollsToKeepTheSelectionInView)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 10, 10, 150, 100);
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(Add(TVI_ROOT, ("item " + std::to_string(i)).c_str()));
    // Brings the window up to date before the scroll bar and the page are read.
    UpdateWindow(m_tree);
    EXPECT_TRUE(GetWindowLongA(m_tree, GWL_STYLE) & WS_VSCROLL);
    const int page = int(SendMessageA(m_tree, TVM_GETVISIBLECOUNT, 0, 0));
    ASSERT_GT(page, 2);
    EXPECT_TRUE(SendMessageA(m_tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(items[30])));
    // The tree scrolls just far enough to make item 30 the last full row. With a page of 5 the top
    // row is then item 26.
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), items[30 - page + 1]);
    SendMessageA(m_tree, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), items[0]);
    SetFocus(m_tree);
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[0]));
    Key(VK_NEXT);
    // From item 0 a page down goes to the last row in view: item 4 with a page of 5.
    EXPECT_EQ(Next(TVGN_CARET), items[size_t(page - 1)]);
    Key(VK_END);
    EXPECT_EQ(Next(TVGN_CARET), items[39]);
    // The last page is full, so with 5 rows the top one is 35 of 0..39. The scroll bar counts in
    // items, and its position is that same 35.
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), items[size_t(40 - page)]);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    UpdateWindow(m_tree);
    ASSERT_TRUE(GetScrollInfo(m_tree, SB_VERT, &si));
    EXPECT_EQ(si.nPos, 40 - page);
    EXPECT_EQ(si.nMax, 39);
    // The rectangle of an item scrolled away lies above the client area.
    const RECT r = ItemRect(items[0], false);
    EXPECT_LT(r.bottom, 0);
}

TEST_F(TreeView, LooksLikeATreeWithIconsLinesAndButtons)
{
    MakeTree(TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 10, 10, 220, 180);
    HIMAGELIST icons = win32::SystemImageList(false);
    SendMessageA(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(icons));
    // Unlike the fixture's Add this gives each item icons of its own, and it leaves the children
    // field out, so the buttons follow from the items really inserted.
    auto add = [&](HTREEITEM parent, const char* text, win32::SystemIcon icon, win32::SystemIcon open)
    {
        TVINSERTSTRUCTA is{};
        is.hParent = parent;
        is.hInsertAfter = TVI_LAST;
        is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        is.item.pszText = const_cast<char*>(text);
        is.item.iImage = win32::SystemIconIndex(icon);
        is.item.iSelectedImage = win32::SystemIconIndex(open);
        return reinterpret_cast<HTREEITEM>(
            SendMessageA(m_tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
    };
    using SI = win32::SystemIcon;
    HTREEITEM desk = add(TVI_ROOT, "Desktop", SI::Desktop, SI::Desktop);
    HTREEITEM home = add(desk, "Home", SI::Home, SI::Home);
    HTREEITEM pics = add(home, "Pictures", SI::Pictures, SI::Pictures);
    HTREEITEM hol = add(pics, "Holiday", SI::Folder, SI::FolderOpen);
    add(hol, "beach.jpg", SI::PictureFile, SI::PictureFile);
    add(pics, "Family", SI::Folder, SI::FolderOpen);
    add(home, "notes.txt", SI::File, SI::File);
    add(desk, "Disk", SI::Drive, SI::Drive);
    // The folder "Holiday" is left closed on purpose of the later checks: its button must show a
    // plus, while that of the open "Pictures" shows a minus.
    for (HTREEITEM i : {desk, home, pics})
        SendMessageA(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(i));
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hol));
    TVITEMA bold{};
    bold.mask = TVIF_STATE;
    bold.hItem = pics;
    bold.state = bold.stateMask = TVIS_BOLD;
    SendMessageA(m_tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&bold));
    raster::OwnedSurface px = win32::ReadWindowPixels(m_tree);
    // The picture goes to the path in the environment variable if there is one, otherwise into a
    // scratch directory.
    const char* keep = std::getenv("BROVISTA_TREE_SHOT");
    const std::string file = keep && *keep ? keep : testenv::MakeScratchDir("tree") + "tree.png";
    EXPECT_TRUE(display::SavePng(px, file, display::PngAlpha::Opaque));
    // The selected item's label is filled with the button face (the control has no focus), the
    // collapsed folder shows a plus, and the icons are drawn.
    const RECT sel = ItemRect(hol);
    // The selection shows without focus because of TVS_SHOWSELALWAYS.
    EXPECT_EQ(PixelAt(px, sel.right - 2, sel.top + 1),
              win32::PixelOf(GetSysColor(COLOR_BTNFACE)) & 0xFFFFFFu);
    const RECT row = ItemRect(hol, false);
    const int mid = (row.top + row.bottom) / 2;
    // 18 is the icon's 16 and the gap of 2, and 19 / 2 + 1 is 10 more to the middle of the button.
    // A label at 100 puts it at 72.
    const int buttonX = sel.left - 18 - 19 / 2 - 1;
    const uint32_t ink = win32::PixelOf(GetSysColor(COLOR_WINDOWTEXT)) & 0xFFFFFFu;
    EXPECT_EQ(PixelAt(px, buttonX, mid - 2), ink); // the plus's upright
    EXPECT_EQ(PixelAt(px, buttonX - 2, mid), ink);
    const RECT pr = ItemRect(pics, false);
    const int pmid = (pr.top + pr.bottom) / 2;
    // At the same place above the middle a plus has its upright and a minus has nothing.
    EXPECT_NE(PixelAt(px, ItemRect(pics).left - 18 - 19 / 2 - 1, pmid - 2), ink); // expanded: a minus
    // Counts what differs from the window colour in the 16 columns of the icon.
    int inked = 0;
    for (int y = row.top; y < row.bottom; ++y)
        for (int x = sel.left - 18; x < sel.left - 2; ++x)
            inked += PixelAt(px, x, y) != win32::PixelOf(GetSysColor(COLOR_WINDOW)) ? 1 : 0;
    EXPECT_GT(inked, 40);
}

TEST_F(TreeView, CustomDrawAsksForEachItemAndTakesItsColours)
{
    MakeTree(TVS_HASLINES | TVS_EDITLABELS);
    HTREEITEM a = Add(TVI_ROOT, "red text", 1);
    HTREEITEM b = Add(TVI_ROOT, "skipped", 2);
    // Each drawing stage with the item's lParam, in the order asked; the stages of the whole
    // control carry 0.
    std::vector<std::pair<DWORD, LPARAM>> stages;
    answer = [&](NMHDR* hdr) -> std::optional<LRESULT>
    {
        if (hdr->code != NM_CUSTOMDRAW)
            return std::nullopt;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(hdr);
        stages.emplace_back(cd->nmcd.dwDrawStage, cd->nmcd.lItemlParam);
        // Each reply decides what is asked next. Without CDRF_NOTIFYITEMDRAW here no item would be
        // offered, and without CDRF_NOTIFYPOSTPAINT the closing stage would be missing.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
            return LRESULT(CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT);
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.lItemlParam == 1)
        {
            // Set before the item is drawn, so that the tree uses it for this label.
            cd->clrText = RGB(255, 0, 0);
            return LRESULT(CDRF_NOTIFYPOSTPAINT);
        }
        if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && cd->nmcd.lItemlParam == 2)
            return LRESULT(CDRF_SKIPDEFAULT);
        return LRESULT(CDRF_DODEFAULT);
    };
    InvalidateRect(m_tree, nullptr, TRUE);
    raster::OwnedSurface px = win32::ReadWindowPixels(m_tree);
    using Stages = std::vector<std::pair<DWORD, LPARAM>>;
    // One complete pass. Item 1 has a stage after painting because its reply asked for it; item 2
    // was skipped and has none.
    EXPECT_EQ(stages, (Stages{{CDDS_PREPAINT, 0},
                              {CDDS_ITEMPREPAINT, 1},
                              {CDDS_ITEMPOSTPAINT, 1},
                              {CDDS_ITEMPREPAINT, 2},
                              {CDDS_POSTPAINT, 0}}));
    // The first label is drawn in red, the skipped one not at all.
    auto inked = [&](HTREEITEM item, auto pred)
    {
        const RECT r = ItemRect(item);
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += pred(PixelAt(px, x, y)) ? 1 : 0;
        return n;
    };
    EXPECT_GT(inked(a, [](uint32_t p) { return (p >> 16) > 0xC0 && (p & 0xFFFF) < 0x4040; }), 5);
    EXPECT_EQ(inked(b, [](uint32_t p) { return p != 0xFFFFFF; }), 0);
    // F2 edits the selected label.
    answer = nullptr;
    SetFocus(m_tree);
    SendMessageA(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(b));
    Key(VK_F2);
    HWND edit = reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetFocus(), edit);
    Key(VK_ESCAPE, "\x1b");
    EXPECT_FALSE(IsWindow(edit));
}

TEST_F(TreeView, ASecondClickOnTheSelectedLabelStartsAnEditUnlessItIsADoubleClick)
{
    MakeTree(TVS_HASLINES | TVS_EDITLABELS);
    HTREEITEM a = Add(TVI_ROOT, "first");
    Add(TVI_ROOT, "second");
    const RECT r = ItemRect(a);
    Click(r.left + 3, r.top + 3); // selects
    EXPECT_EQ(Next(TVGN_CARET), a);
    // Polls in real time and gives up 400 ms after the double-click time. It returns as soon as
    // there is an edit control, or null once the time is up, so the case without an edit waits the
    // full span.
    auto waitForEdit = [&]
    {
        const DWORD until = GetTickCount() + GetDoubleClickTime() + 400;
        while (GetTickCount() < until && !SendMessageA(m_tree, TVM_GETEDITCONTROL, 0, 0))
        {
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return reinterpret_cast<HWND>(SendMessageA(m_tree, TVM_GETEDITCONTROL, 0, 0));
    };
    // A double click on it opens nothing (made after the selecting click has timed out).
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    Click(r.left + 3, r.top + 3, true);
    EXPECT_EQ(waitForEdit(), nullptr);
    // Lets the double-click time pass again, so the next click is not paired with the ones before.
    std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 50));
    Click(r.left + 3, r.top + 3); // again, alone: the edit follows after the double-click time
    HWND edit = waitForEdit();
    ASSERT_NE(edit, nullptr);
    // TRUE cancels the edit, so the label stays "first".
    SendMessageA(m_tree, TVM_ENDEDITLABELNOW, TRUE, 0);
    EXPECT_FALSE(IsWindow(edit));
}
