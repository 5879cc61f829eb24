// Shared by the list view tests: a parent that records the list's notifications (with the item and
// states they name), answers texts on request, and helpers to fill and read a list.
#pragma once
#include "NotifyTestSupport.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace listviewtest
{

// One notification as the parent saw it: code, item, and for state changes the old and new state.
struct Note
{
    UINT code;
    // Stays -1 for codes that name no item. Record also puts the column here for LVN_COLUMNCLICK
    // and the virtual key for LVN_KEYDOWN, so what the number means depends on the code.
    int item;
    UINT oldState = 0;
    UINT newState = 0;
    bool operator==(const Note& o) const
    {
        return code == o.code && item == o.item && oldState == o.oldState && newState == o.newState;
    }
};

// Prints the code as its distance from LVN_FIRST, which is -100: LVN_ITEMCHANGED shows as LVN-1,
// while the general NM_ codes come out positive, NM_CLICK (-2) as LVN98.
inline std::ostream& operator<<(std::ostream& os, const Note& n)
{
    return os << "{LVN" << int(n.code - LVN_FIRST) << " i" << n.item << " " << n.oldState << "->"
              << n.newState << "}";
}

class ListViewFixture : public notifytest::NotifyFixture
{
  protected:
    void SetUp() override
    {
        NotifyFixture::SetUp();
        // Each notification is recorded before the test's own answer runs, so it is noted whatever
        // that returns. A non-zero result from answer is final; zero means "not handled" and lets
        // a text request go on to Supply.
        m_answer = [this](NMHDR* nm) -> LRESULT
        {
            if (nm->hwndFrom != m_list)
                return 0;
            Record(nm);
            if (answer)
                if (const LRESULT r = answer(nm))
                    return r;
            if (nm->code == LVN_GETDISPINFOA)
                return Supply(reinterpret_cast<NMLVDISPINFOA*>(nm));
            return 0;
        };
    }

    HWND MakeList(DWORD style, int x = 10, int y = 10, int w = 300, int h = 200)
    {
        // m_list is set only once creation returns, so notifications sent while the window is
        // being created fail the sender check and leave no note. Making a second list moves every
        // helper to it, and the first one's notifications are then ignored.
        m_list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_parent,
                                 reinterpret_cast<HMENU>(intptr_t(9)), nullptr, nullptr);
        EXPECT_NE(m_list, nullptr);
        return m_list;
    }

    int AddColumn(const char* text, int width, int fmt = LVCFMT_LEFT)
    {
        LVCOLUMNA c{};
        c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        c.pszText = const_cast<char*>(text);
        c.cx = width;
        c.fmt = fmt;
        HWND header = reinterpret_cast<HWND>(SendMessageA(m_list, LVM_GETHEADER, 0, 0));
        // The header's item count is the index after the last column, so columns are appended in
        // call order.
        const int n = int(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0));
        return int(SendMessageA(m_list, LVM_INSERTCOLUMNA, n, reinterpret_cast<LPARAM>(&c)));
    }

    // An item at the end with its text (or a callback when null) and data.
    int Add(const char* text, LPARAM data = 0, int at = 1 << 30)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
        // The default index lies far past any real count, and the control then appends the item.
        // The return value is the index it really got.
        item.iItem = at;
        item.pszText = text ? const_cast<char*>(text) : LPSTR_TEXTCALLBACKA;
        // A null text makes the image a callback too, so both are requested through
        // LVN_GETDISPINFO and filled in by Supply.
        item.iImage = text ? 0 : I_IMAGECALLBACK;
        item.lParam = data;
        return int(SendMessageA(m_list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }

    void SetSub(int index, int sub, const char* text)
    {
        LVITEMA item{};
        item.iSubItem = sub;
        item.pszText = text ? const_cast<char*>(text) : LPSTR_TEXTCALLBACKA;
        SendMessageA(m_list, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
    }

    std::string Text(int index, int sub = 0)
    {
        // Zeroed so that a failed read gives an empty string. Texts longer than 299 characters
        // come back cut.
        char buffer[300]{};
        LVITEMA item{};
        item.iSubItem = sub;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(m_list, LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    UINT State(int index, UINT mask = LVIS_SELECTED | LVIS_FOCUSED)
    {
        return UINT(SendMessageA(m_list, LVM_GETITEMSTATE, index, mask));
    }

    // Only bits in mask change: state 0 with mask LVIS_SELECTED deselects and leaves the focus
    // alone. Index -1 applies the change to all items.
    void SetState(int index, UINT state, UINT mask)
    {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageA(m_list, LVM_SETITEMSTATE, WPARAM(index), reinterpret_cast<LPARAM>(&item));
    }

    // The selected items in order.
    std::vector<int> Selected()
    {
        std::vector<int> out;
        // The search starts after the given index, so -1 includes row 0 and each hit seeds the
        // next call. With rows 1 and 3 selected, i runs -1, 1, 3 and then -1, which ends the loop.
        for (int i = -1; (i = int(SendMessageA(m_list, LVM_GETNEXTITEM, WPARAM(i), LVNI_SELECTED))) >= 0;)
            out.push_back(i);
        return out;
    }

    RECT ItemRect(int index, int code = LVIR_BOUNDS)
    {
        RECT rc{};
        // The message reads the wanted part of the item from left before it overwrites the
        // rectangle.
        rc.left = code;
        SendMessageA(m_list, LVM_GETITEMRECT, WPARAM(index), reinterpret_cast<LPARAM>(&rc));
        return rc;
    }

    // A click on the row's label with Ctrl and Shift held as asked.
    void ClickRow(int i, bool ctrl = false, bool shift = false)
    {
        const RECT rc = ItemRect(i, LVIR_LABEL);
        if (ctrl)
            m_display->InjectKey(VK_CONTROL, true);
        if (shift)
            m_display->InjectKey(VK_SHIFT, true);
        // The modifiers go down and are pumped before the click and are released after it, so they
        // cover the whole click and don't leak into the next one. The row must be in view, as
        // nothing here scrolls to it.
        Pump();
        ClientClick(m_list, rc.left + 5, (rc.top + rc.bottom) / 2);
        if (shift)
            m_display->InjectKey(VK_SHIFT, false);
        if (ctrl)
            m_display->InjectKey(VK_CONTROL, false);
        Pump();
    }

    // The notes since the last call, without the ones every paint and focus change makes.
    std::vector<Note> Take()
    {
        // Call it once after the setup to drop the notes made by filling the list. The sets asked
        // and edited are not cleared here and keep growing until the test empties them.
        std::vector<Note> out;
        for (const Note& n : notes)
            if (n.code != NM_CUSTOMDRAW && n.code != LVN_GETDISPINFOA && n.code != NM_SETFOCUS &&
                n.code != NM_KILLFOCUS && n.code != LVN_ODCACHEHINT)
                out.push_back(n);
        notes.clear();
        m_notices.clear();
        return out;
    }

    void Record(NMHDR* nm)
    {
        Note n{nm->code, -1};
        switch (nm->code)
        {
        case LVN_ITEMCHANGING:
        case LVN_ITEMCHANGED:
        case LVN_INSERTITEM:
        case LVN_DELETEITEM:
        case LVN_DELETEALLITEMS:
        case LVN_COLUMNCLICK:
        case LVN_BEGINDRAG:
        case LVN_BEGINRDRAG:
        {
            auto* lv = reinterpret_cast<NMLISTVIEW*>(nm);
            // A column click belongs to no row: its iItem is -1 and the column is in iSubItem.
            n.item = nm->code == LVN_COLUMNCLICK ? lv->iSubItem : lv->iItem;
            n.oldState = lv->uOldState;
            n.newState = lv->uNewState;
            break;
        }
        case NM_CLICK:
        case NM_DBLCLK:
        case NM_RCLICK:
        case LVN_ITEMACTIVATE:
            n.item = reinterpret_cast<NMITEMACTIVATE*>(nm)->iItem;
            break;
        case LVN_KEYDOWN:
            n.item = reinterpret_cast<NMLVKEYDOWN*>(nm)->wVKey;
            break;
        case LVN_BEGINLABELEDITA:
        case LVN_ENDLABELEDITA:
        case LVN_GETDISPINFOA:
        {
            auto* di = reinterpret_cast<NMLVDISPINFOA*>(nm);
            n.item = di->item.iItem;
            // A null text means the edit was cancelled; it is stored as "<null>" to tell it from a
            // label edited to an empty string.
            if (nm->code == LVN_ENDLABELEDITA)
                edited.push_back(di->item.pszText ? di->item.pszText : "<null>");
            // Requests for the image alone don't count, and repeated requests for a row collapse
            // into one entry.
            if (nm->code == LVN_GETDISPINFOA && (di->item.mask & LVIF_TEXT))
                asked.insert(di->item.iItem);
            break;
        }
        default:
            break;
        }
        notes.push_back(n);
    }

    // Texts on request: "Row <n>" for the item and "<n>.<sub>" for its sub-items, unless a table
    // of names is set.
    LRESULT Supply(NMLVDISPINFOA* di)
    {
        if (di->item.mask & LVIF_TEXT)
        {
            std::string text;
            if (!names.empty() && di->item.iSubItem == 0)
            {
                // Names are looked up by the item's data, not its row, so a text stays with its
                // item when rows move: row 0 with data 2 gets names[2], and data out of range
                // gives an empty text. Asking for LVIF_PARAM alone keeps this query from raising
                // another text request.
                LVITEMA probe{};
                probe.mask = LVIF_PARAM;
                probe.iItem = di->item.iItem;
                SendMessageA(m_list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&probe));
                text = probe.lParam >= 0 && size_t(probe.lParam) < names.size() ? names[size_t(probe.lParam)]
                                                                                : "";
            }
            else if (di->item.iSubItem == 0)
                text = "Row " + std::to_string(di->item.iItem);
            else
                text = std::to_string(di->item.iItem) + "." + std::to_string(di->item.iSubItem);
            if (di->item.pszText && di->item.cchTextMax > 0)
            {
                // strncpy adds no terminator when the text fills the space, hence the explicit
                // one. With cchTextMax 4, "Row 12" becomes "Row".
                std::strncpy(di->item.pszText, text.c_str(), size_t(di->item.cchTextMax) - 1);
                di->item.pszText[di->item.cchTextMax - 1] = '\0';
            }
        }
        if (di->item.mask & LVIF_IMAGE)
            di->item.iImage = 0;
        return 0;
    }

    HWND m_list = nullptr;
    std::vector<Note> notes;
    std::set<int> asked;             // items whose texts were asked for
    std::vector<std::string> edited; // texts of LVN_ENDLABELEDIT
    std::vector<std::string> names;  // texts on request by item data
    // Optional hook for a test. It can't suppress the default text by returning 0, since that
    // falls through to Supply.
    std::function<LRESULT(NMHDR*)> answer;
};

} // namespace listviewtest
