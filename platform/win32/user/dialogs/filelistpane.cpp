#include "filelistpane.h"

#include "controls/imagelist.h"
#include "controls/listbox.h"
#include "windows.h"

#include <ctime>
#include <string>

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
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // Name, then size, type and date in columns at the right when there is room for them.
    const UINT flags = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    RECT text = item.rcItem;
    text.left += 22;
    const int width = item.rcItem.right - item.rcItem.left;
    if (width > 420)
    {
        RECT date{item.rcItem.right - 118, item.rcItem.top, item.rcItem.right - 4, item.rcItem.bottom};
        RECT type{date.left - 100, item.rcItem.top, date.left - 8, item.rcItem.bottom};
        RECT size{type.left - 78, item.rcItem.top, type.left - 12, item.rcItem.bottom};
        text.right = size.left - 8;
        if (!e.folder)
        {
            const std::string kb = std::to_string((e.size + 1023) / 1024) + " KB";
            DrawTextA(item.hDC, kb.c_str(), -1, &size, DT_RIGHT | flags);
        }
        const std::string typeName = FileDialogFolder::TypeName(e.name, e.folder);
        DrawTextA(item.hDC, typeName.c_str(), -1, &type, DT_LEFT | flags);
        char stamp[32] = "";
        std::tm local{};
        if (localtime_r(&e.modified, &local))
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
        DrawTextA(item.hDC, stamp, -1, &date, DT_LEFT | flags);
    }
    DrawTextA(item.hDC, e.name.c_str(), static_cast<int>(e.name.size()), &text, DT_LEFT | flags);
    if (item.itemState & ODS_FOCUS)
        DrawFocusRect(item.hDC, &item.rcItem);
}

} // namespace win32::dialogs
