/*
 * Shows a folder's entries in an owner-data list view, which stores no rows and asks for their
 * text and icons as it needs them. Create makes the list and its columns, SetEntries points it at
 * a vector and tells it the row count, and Notify answers the list's requests from that vector and
 * turns its other messages into events. The vector is borrowed: it must outlive its use here, and
 * SetEntries must be called again when its contents change.
 */
#include "filelistpane.h"

#include "controls/imagelist.h"
#include "controls/listview.h"
#include "windows.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

namespace win32::dialogs
{

namespace
{

// The values are column numbers, so they must keep the order of the headings in Create.
enum Column
{
    kName,
    kSize,
    kType,
    kModified,
};

std::string CellText(const FolderEntry& e, int column)
{
    switch (column)
    {
    case kName:
        return e.name;
    case kSize:
        // Rounds up to whole kilobytes: 1 byte shows as 1 KB, 1025 bytes as 2 KB, and an empty
        // file as 0 KB.
        return e.folder ? std::string() : std::to_string((e.size + 1023) / 1024) + " KB";
    case kType:
        return FileDialogFolder::TypeName(e.name, e.folder);
    case kModified:
    {
        char stamp[32] = "";
        std::tm local{};
        // A time that cannot be converted leaves the cell blank.
        if (localtime_r(&e.modified, &local))
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local);
        return stamp;
    }
    }
    return {};
}

} // namespace

HWND FileListPane::Create(HWND parent, int id, bool multiple)
{
    // The shared system icons: the list must not destroy them.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS |
                        LVS_SHAREIMAGELISTS | (multiple ? 0 : LVS_SINGLESEL);
    m_list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_LISTVIEWA, "", style, 0, 0, 10, 10, parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    if (!m_list)
        return nullptr;
    SendMessageA(m_list, WM_SETFONT, SendMessageA(parent, WM_GETFONT, 0, 0), FALSE);
    SendMessageA(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(SystemImageList(false)));
    struct Heading
    {
        const char* text;
        int width;
        int format;
    };
    static const Heading kHeadings[] = {
        {"Name", 150, LVCFMT_LEFT},
        {"Size", 70, LVCFMT_RIGHT},
        {"Type", 100, LVCFMT_LEFT},
        {"Date modified", 120, LVCFMT_LEFT},
    };
    for (int i = 0; i < 4; ++i)
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT | LVCF_SUBITEM;
        column.fmt = kHeadings[i].format;
        column.cx = kHeadings[i].width;
        column.pszText = const_cast<LPSTR>(kHeadings[i].text);
        // Comes back as iSubItem in the list's text requests, where CellText uses it to choose the
        // column.
        column.iSubItem = i;
        SendMessageA(m_list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    return m_list;
}

void FileListPane::SetEntries(const std::vector<FolderEntry>* entries)
{
    // Stored before the messages below, so requests they cause are answered from the new entries.
    m_entries = entries;
    if (!m_list)
        return;
    LVITEMA none{};
    none.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Index -1 addresses all rows, and a zero state under this mask clears selection and focus. An
    // owner-data list keeps these by row number, so they would otherwise carry over to whatever
    // entry now has that number.
    SendMessageA(m_list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
    SendMessageA(m_list, LVM_SETITEMCOUNT, entries ? entries->size() : 0, 0);
    // Scrolls back to the top, as the list may still be scrolled down from the previous folder.
    if (entries && !entries->empty())
        SendMessageA(m_list, LVM_ENSUREVISIBLE, 0, FALSE);
    InvalidateRect(m_list, nullptr, TRUE);
}

std::vector<int> FileListPane::Selected() const
{
    std::vector<int> out;
    if (!m_list)
        return out;
    const int count = static_cast<int>(SendMessageA(m_list, LVM_GETITEMCOUNT, 0, 0));
    // Starting at -1 searches from the first row, and each hit is where the next search begins, so
    // the indexes come out ascending. The limit on the result's size ends the loop even if the
    // list kept returning rows.
    for (int i = -1; out.size() < static_cast<std::size_t>(std::max(count, 0));)
    {
        i = static_cast<int>(SendMessageA(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED));
        if (i < 0)
            break;
        out.push_back(i);
    }
    return out;
}

int FileListPane::Focused() const
{
    return m_list ? static_cast<int>(
                        SendMessageA(m_list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED))
                  : -1;
}

FileListPane::Event FileListPane::Notify(NMHDR* header) const
{
    if (!header || header->hwndFrom != m_list)
        return Event::None;
    switch (header->code)
    {
    case LVN_GETDISPINFOA:
    {
        LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(header)->item;
        // The list may ask for a row the current entries do not have; its request is then left
        // unfilled.
        if (!m_entries || item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= m_entries->size())
            return Event::None;
        const FolderEntry& e = (*m_entries)[static_cast<std::size_t>(item.iItem)];
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
        {
            const std::string text = CellText(e, item.iSubItem);
            // The text goes into the list's own buffer, so it is cut to leave room for the zero.
            const std::size_t n =
                std::min<std::size_t>(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
            std::memcpy(item.pszText, text.data(), n);
            item.pszText[n] = '\0';
        }
        if (item.mask & LVIF_IMAGE)
            item.iImage = item.iSubItem == 0 ? e.icon : I_IMAGENONE;
        return Event::None;
    }
    case LVN_ITEMCHANGED:
    {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
        // Focus moves and other state changes are ignored; what counts is that the selected bit
        // differs. Selecting and deselecting both qualify, so moving the selection from one row to
        // another can report twice.
        if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
            return Event::SelectionChanged;
        return Event::None;
    }
    case LVN_ITEMACTIVATE:
        return Event::Activated;
    }
    return Event::None;
}

} // namespace win32::dialogs
