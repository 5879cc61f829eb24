#include "filelistpane.h"

#include "controls/imagelist.h"
#include "controls/listbox.h"
#include "windows.h"

namespace win32::dialogs
{

HWND FileListPane::Create(HWND parent, int id, bool multiple)
{
    m_multiple = multiple;
    // No strings of its own: a folder of thousands of files only sets the count.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                        LBS_OWNERDRAWFIXED | LBS_NODATA | LBS_NOINTEGRALHEIGHT |
                        (multiple ? LBS_EXTENDEDSEL : 0);
    m_list = CreateWindowExA(WS_EX_CLIENTEDGE, "ListBox", "", style, 0, 0, 10, 10, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (m_list)
        SendMessageA(m_list, LB_SETITEMHEIGHT, 0, 18);
    return m_list;
}

void FileListPane::SetEntries(const std::vector<FolderEntry>* entries)
{
    m_entries = entries;
    if (!m_list)
        return;
    SendMessageA(m_list, LB_SETCOUNT, entries ? entries->size() : 0, 0);
    SendMessageA(m_list, LB_SETTOPINDEX, 0, 0);
    InvalidateRect(m_list, nullptr, TRUE);
}

std::vector<int> FileListPane::Selected() const
{
    std::vector<int> out;
    if (!m_list)
        return out;
    if (!m_multiple)
    {
        const LRESULT sel = SendMessageA(m_list, LB_GETCURSEL, 0, 0);
        if (sel >= 0)
            out.push_back(static_cast<int>(sel));
        return out;
    }
    const LRESULT count = SendMessageA(m_list, LB_GETSELCOUNT, 0, 0);
    if (count <= 0)
        return out;
    out.resize(static_cast<std::size_t>(count));
    const LRESULT got = SendMessageA(m_list, LB_GETSELITEMS, out.size(), reinterpret_cast<LPARAM>(out.data()));
    out.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return out;
}

int FileListPane::Focused() const
{
    return m_list ? static_cast<int>(SendMessageA(m_list, LB_GETCARETINDEX, 0, 0)) : -1;
}

void FileListPane::Select(int index, bool only)
{
    if (!m_list)
        return;
    if (!m_multiple)
    {
        SendMessageA(m_list, LB_SETCURSEL, index, 0);
        return;
    }
    if (only)
        SendMessageA(m_list, LB_SETSEL, FALSE, -1);
    SendMessageA(m_list, LB_SETSEL, TRUE, index);
    SendMessageA(m_list, LB_SETCARETINDEX, index, 0);
}

void FileListPane::Draw(const DRAWITEMSTRUCT& item) const
{
    if (!m_entries || item.itemID >= m_entries->size())
    {
        FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_WINDOW));
        return;
    }
    const FolderEntry& e = (*m_entries)[item.itemID];
    const bool selected = (item.itemState & ODS_SELECTED) != 0;
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const int h = item.rcItem.bottom - item.rcItem.top;
    ImageList_Draw(SystemImageList(false), e.icon, item.hDC, item.rcItem.left + 2,
                   item.rcItem.top + (h - 16) / 2, ILD_TRANSPARENT);
    RECT text = item.rcItem;
    text.left += 22;
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    DrawTextA(item.hDC, e.name.c_str(), static_cast<int>(e.name.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

} // namespace win32::dialogs
