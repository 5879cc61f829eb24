/*
 * Creates the dialog's standard controls, fits a caller's child template around them, and places
 * and paints the result. CreateStandardControls makes the controls without real positions;
 * AttachChild then works out the standard area, records the starting client size and the template
 * controls' places in FileDialogState, and ends by calling Resize. Resize measures the growth over
 * that recorded size and has PlaceStandard lay out the enlarged area. The controls must exist
 * before placing, because Move skips an id it does not find. Draw stands apart and only reads the
 * state.
 */
#include "filedialoglayout.h"

#include "resource.h"
#include "windows.h"

#include <algorithm>
#include <cstring>

namespace win32::dialogs
{

namespace
{

HWND Make(FileDialogState& s, const char* cls, const char* text, DWORD style, int id, DWORD ex = 0,
          int height = 10)
{
    // Position and width are placeholders until PlaceStandard runs. The height matters for combo
    // boxes, whose creation height includes the dropped list.
    HWND h = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, height, s.dlg,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // A new control starts with the system font, so it is given the dialog's own.
    if (h)
        SendMessageA(h, WM_SETFONT, SendMessageA(s.dlg, WM_GETFONT, 0, 0), FALSE);
    return h;
}

// A height below 0 keeps the control's own (a combo box's field).
void Move(HWND dlg, int id, int x, int y, int w, int h)
{
    HWND c = GetDlgItem(dlg, id);
    if (!c)
        return;
    if (h < 0)
    {
        RECT r{};
        GetWindowRect(c, &r);
        h = r.bottom - r.top;
    }
    // Widths and heights worked out by subtraction can go negative in a small area; they are
    // clamped to zero.
    MoveWindow(c, x, y, std::max(w, 0), std::max(h, 0), TRUE);
}

RECT RectIn(HWND window, HWND parent)
{
    RECT r{};
    GetWindowRect(window, &r);
    // A RECT is two POINTs in a row, so both corners are converted from screen to the parent's
    // client coordinates in one call.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Style, position and the template's kind: a DLGTEMPLATEEX starts with version 1 and 0xFFFF.
void MakeChild(std::vector<DWORD>& words, std::size_t size)
{
    auto* bytes = reinterpret_cast<unsigned char*>(words.data());
    WORD w0 = 0, w1 = 0;
    std::memcpy(&w0, bytes, 2);
    std::memcpy(&w1, bytes + 2, 2);
    const bool ex = w0 == 1 && w1 == 0xFFFF;
    // The extended header puts its version, help id and extended style before the style, so style
    // and x sit at bytes 12 and 18; the plain header has them at 0 and 10. The y field follows x
    // directly in both.
    const std::size_t styleAt = ex ? 12 : 0;
    const std::size_t xAt = ex ? 18 : 10;
    // The x and y fields take four bytes, so an extended template needs at least 22 bytes. A
    // shorter one is left unchanged.
    if (size < xAt + 4)
        return;
    DWORD style = 0;
    std::memcpy(&style, bytes + styleAt, 4);
    // Popup, caption and frame bits would make it a window of its own; as a borderless child its
    // client coordinates match the dialog's once it sits at 0,0. DS_CONTROL lets the Tab key move
    // through its controls as part of the parent dialog.
    style &= ~DWORD(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | DS_MODALFRAME | WS_BORDER);
    style |= WS_CHILD | WS_VISIBLE | DS_CONTROL | WS_CLIPSIBLINGS;
    std::memcpy(bytes + styleAt, &style, 4);
    const short zero = 0;
    std::memcpy(bytes + xAt, &zero, 2);
    std::memcpy(bytes + xAt + 2, &zero, 2);
}

} // namespace

void FileDialogLayout::CreateStandardControls(FileDialogState& s)
{
    // Creation order is also the tab order, and a label's mnemonic moves the focus to the next
    // control that can take it. Each label therefore has to be made just before its box or combo.
    const DWORD flags = s.ofn->Flags;
    Make(s, "Static", "Look &in:", SS_LEFT, stc4);
    Make(s, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
         cmb2, 0, 240);
    Make(s, "Button", "Up", WS_TABSTOP | BS_PUSHBUTTON, pshUpFolder);
    Make(s, "Button", "Home", WS_TABSTOP | BS_OWNERDRAW, pshPlaceHome);
    Make(s, "Button", "Desktop", BS_OWNERDRAW, pshPlaceDesktop);
    Make(s, "Button", "Pictures", BS_OWNERDRAW, pshPlacePictures);
    s.list.Create(s.dlg, lst1, (flags & OFN_ALLOWMULTISELECT) != 0);
    Make(s, "Static", "File &name:", SS_LEFT, stc3);
    Make(s, "Edit", "", WS_TABSTOP | ES_AUTOHSCROLL, edt1, WS_EX_CLIENTEDGE);
    Make(s, "Button", s.save ? "&Save" : "&Open", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK);
    Make(s, "Static", s.save ? "Save as &type:" : "Files of &type:", SS_LEFT, stc2);
    Make(s, "ComboBox", "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, cmb1, 0, 160);
    Make(s, "Button", "Cancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL);
    if (!(flags & OFN_HIDEREADONLY))
        Make(s, "Button", "Open as &read-only", WS_TABSTOP | BS_AUTOCHECKBOX, chx1);
}

// Lays the controls out inside s.area, with the lower rows measured up from the bottom and the
// list taking what remains. For a 560 by 330 area at 0,0 without a visible read-only box, bottom
// is 322, the type row starts at 298, the name row at 268, and the list is 456 wide and 220 high
// from y 40.
void FileDialogLayout::PlaceStandard(FileDialogState& s)
{
    const int x0 = s.area.left, y0 = s.area.top;
    const int w = s.area.right - s.area.left, h = s.area.bottom - s.area.top;
    const int m = 8, listX = 96, buttonW = 88;
    HWND dlg = s.dlg;
    Move(dlg, stc4, x0 + m, y0 + m + 4, 70, 16);
    Move(dlg, cmb2, x0 + m + 74, y0 + m, w - (m + 74) - m - 68, -1);
    Move(dlg, pshUpFolder, x0 + w - m - 60, y0 + m - 1, 60, 24);
    // Relies on the ids of the three place buttons being consecutive, as Draw does when it picks
    // their icons.
    for (int i = 0; i < 3; ++i)
        Move(dlg, pshPlaceHome + i, x0 + m, y0 + 40 + i * 60, 80, 56);
    int bottom = y0 + h - m;
    // The read-only box may not have been created. When shown it takes the lowest row and pushes
    // the rows above it up by 26 pixels.
    if (HWND ro = GetDlgItem(dlg, chx1); ro && IsWindowVisible(ro))
    {
        Move(dlg, chx1, x0 + listX, bottom - 18, 200, 18);
        bottom -= 26;
    }
    const int typeY = bottom - 24, nameY = typeY - 30;
    const int editX = x0 + 190, editW = w - 190 - m - buttonW - m;
    Move(dlg, stc3, x0 + listX, nameY + 4, 92, 16);
    Move(dlg, edt1, editX, nameY, editW, 22);
    Move(dlg, IDOK, x0 + w - m - buttonW, nameY - 1, buttonW, 24);
    Move(dlg, stc2, x0 + listX, typeY + 4, 92, 16);
    Move(dlg, cmb1, editX, typeY, editW, -1);
    Move(dlg, IDCANCEL, x0 + w - m - buttonW, typeY - 1, buttonW, 24);
    Move(dlg, lst1, x0 + listX, y0 + 40, w - listX - m, nameY - 8 - (y0 + 40));
}

namespace
{

// The comparisons are exact and the first match wins, so the root keeps the drive icon even if a
// special folder has the same path.
SystemIcon FolderIcon(const std::string& folder, bool open)
{
    if (folder == "/")
        return SystemIcon::Drive;
    if (folder == SpecialFolder(CSIDL_PROFILE))
        return SystemIcon::Home;
    if (folder == SpecialFolder(CSIDL_DESKTOPDIRECTORY))
        return SystemIcon::Desktop;
    if (folder == SpecialFolder(CSIDL_MYPICTURES))
        return SystemIcon::Pictures;
    return open ? SystemIcon::FolderOpen : SystemIcon::Folder;
}

} // namespace

bool FileDialogLayout::Draw(const FileDialogState& s, const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    char text[260] = "";
    if (item.CtlType == ODT_BUTTON && item.CtlID >= pshPlaceHome && item.CtlID <= pshPlacePictures)
    {
        static const SystemIcon kIcons[] = {SystemIcon::Home, SystemIcon::Desktop, SystemIcon::Pictures};
        const bool down = (item.itemState & ODS_SELECTED) != 0;
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &r, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        // A pressed button moves its icon and label one pixel right and down.
        const int shift = down ? 1 : 0;
        // Subtracting 16 centres an icon that is 32 pixels wide.
        ImageList_Draw(SystemImageList(true), SystemIconIndex(kIcons[item.CtlID - pshPlaceHome]), dc,
                       (r.left + r.right) / 2 - 16 + shift, r.top + 4 + shift, ILD_TRANSPARENT);
        GetWindowTextA(item.hwndItem, text, sizeof text);
        RECT label{r.left + 2 + shift, r.top + 38 + shift, r.right - 2 + shift, r.bottom - 2 + shift};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageA(item.hwndItem, WM_GETFONT, 0, 0));
        HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
        DrawTextA(dc, text, -1, &label, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The device context belongs to the sender of the draw request, so its font is put back.
        if (old)
            SelectObject(dc, old);
        if (item.itemState & ODS_FOCUS)
        {
            RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
            DrawFocusRect(dc, &focus);
        }
        return true;
    }
    if (item.CtlType == ODT_COMBOBOX && item.CtlID == cmb2)
    {
        const bool selected = (item.itemState & ODS_SELECTED) != 0;
        FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        // An empty combo asks for item -1, which as an unsigned number is past the end of the
        // list; the background is then the whole drawing.
        if (item.itemID >= s.lookIn.size())
            return true;
        const std::string& folder = s.lookIn[item.itemID];
        // In the dropped list the third folder is indented 20 pixels; the closed combo's field
        // shows the same folder without indent.
        const int indent = (item.itemState & ODS_COMBOBOXEDIT) ? 0 : static_cast<int>(item.itemID) * 10;
        // The list runs from the root down, so its last entry is the deepest folder and gets the
        // open icon unless it is a special place.
        const bool current = item.itemID + 1 == s.lookIn.size();
        ImageList_Draw(SystemImageList(false), SystemIconIndex(FolderIcon(folder, current)), dc,
                       r.left + 2 + indent, (r.top + r.bottom) / 2 - 8, ILD_TRANSPARENT);
        // "/home/pics" is shown as "pics". The root is kept whole, since cutting after its slash
        // would leave nothing.
        const std::string name = folder == "/" ? folder : folder.substr(folder.rfind('/') + 1);
        RECT label{r.left + 22 + indent, r.top, r.right, r.bottom};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        DrawTextA(dc, name.c_str(), -1, &label,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        return true;
    }
    return false;
}

std::vector<DWORD> FileDialogLayout::ChildTemplate(FileDialogState& s)
{
    const OPENFILENAMEA& ofn = *s.ofn;
    std::vector<DWORD> words;
    if (ofn.Flags & OFN_ENABLETEMPLATE)
    {
        if (!ofn.lpTemplateName)
        {
            s.error = CDERR_NOTEMPLATE;
            return words;
        }
        HRSRC found = FindResourceA(ofn.hInstance, ofn.lpTemplateName, RT_DIALOG);
        const void* data = found ? LockResource(LoadResource(ofn.hInstance, found)) : nullptr;
        const DWORD size = found ? SizeofResource(ofn.hInstance, found) : 0;
        // 18 bytes is the size of a plain template header, so less than that cannot be a dialog.
        // The error tells a resource that was not found from one that could not be loaded.
        if (!data || size < 18)
        {
            s.error = found ? CDERR_LOADRESFAILURE : CDERR_FINDRESFAILURE;
            return words;
        }
        // A copy with room for the dialog manager to read a little past a short resource.
        words.assign((size + 3) / 4 + 4, 0);
        // The size is rounded up to whole DWORDs plus four zeroed ones: 18 bytes get 9 DWORDs, or
        // 36 bytes. DWORD storage also gives the template the alignment it needs. The copy is what
        // MakeChild edits, so the module's resource stays as it was.
        std::memcpy(words.data(), data, size);
        MakeChild(words, size);
        return words;
    }
    // A bare hook gets an empty child: style, no items, no menu, class or title.
    words.assign(8, 0);
    auto* bytes = reinterpret_cast<unsigned char*>(words.data());
    const DWORD style = WS_CHILD | WS_VISIBLE | DS_CONTROL | WS_CLIPSIBLINGS;
    std::memcpy(bytes, &style, 4);
    return words;
}

bool FileDialogLayout::AttachChild(FileDialogState& s, DLGPROC childProc)
{
    const DWORD flags = s.ofn->Flags;
    int totalW = kWidth, totalH = kHeight;
    s.area = RECT{0, 0, kWidth, kHeight};
    if (flags & (OFN_ENABLETEMPLATE | OFN_ENABLEHOOK))
    {
        std::vector<DWORD> words = ChildTemplate(s);
        if (words.empty())
            return false;
        s.child =
            CreateDialogIndirectParamA(s.ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEA>(words.data()),
                                       s.dlg, childProc, reinterpret_cast<LPARAM>(s.ofn));
        if (!s.child)
        {
            s.error = CDERR_DIALOGFAILURE;
            return false;
        }
        // The child's procedure runs while the child is being created and may have destroyed the
        // dialog, so the handle is checked before further use.
        if (!IsWindow(s.dlg))
            return false;
        RECT client{};
        GetClientRect(s.child, &client);
        const int cw = client.right, ch = client.bottom;
        HWND marker = GetDlgItem(s.child, stc32);
        RECT mark{};
        // dx and dy are how far the template's controls must give way. Without a marker they go
        // below the whole standard area, so dy is its full height and dx goes unused.
        int dx = kWidth, dy = kHeight;
        if (marker)
        {
            mark = RectIn(marker, s.child);
            // The area is at least the standard size and larger if the marker is. A marker from
            // 10,10 to 410,210 in a 700 by 400 template gives an area 560 by 330, dx 160 and dy
            // 130, and a total of 860 by 530; a control at x 420 then moves to x 580.
            const int w = std::max<int>(kWidth, mark.right - mark.left);
            const int h = std::max<int>(kHeight, mark.bottom - mark.top);
            s.area = RECT{mark.left, mark.top, mark.left + w, mark.top + h};
            dx = w - (mark.right - mark.left);
            dy = h - (mark.bottom - mark.top);
            totalW = std::max<int>(cw + dx, s.area.right);
            totalH = std::max<int>(ch + dy, s.area.bottom);
        }
        else
        {
            totalW = std::max(kWidth, cw);
            totalH = kHeight + ch;
        }
        for (HWND c = GetWindow(s.child, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        {
            if (c == marker)
                continue;
            TemplateControl t;
            t.hwnd = c;
            const RECT r = RectIn(c, s.child);
            // A control counts as right or below only if it starts at or past the marker's edge;
            // one that begins beside the marker's span keeps that coordinate. Both can be true for
            // a corner control.
            t.right = marker && r.left >= mark.right;
            t.below = !marker || r.top >= mark.bottom;
            t.placed = r;
            OffsetRect(&t.placed, t.right ? dx : 0, t.below ? dy : 0);
            s.templateControls.push_back(t);
            MoveWindow(c, t.placed.left, t.placed.top, r.right - r.left, r.bottom - r.top, TRUE);
        }
        if (marker)
            MoveWindow(marker, s.area.left, s.area.top, s.area.right - s.area.left,
                       s.area.bottom - s.area.top, TRUE);
        MoveWindow(s.child, 0, 0, totalW, totalH, TRUE);
        // Below the standard controls, which lie over its area.
        SetWindowPos(s.child, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Must be set before the dialog is sized below, because Resize returns at once while the base
    // width is zero.
    s.base = SIZE{totalW, totalH};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrA(s.dlg, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrA(s.dlg, GWL_EXSTYLE));
    RECT frame{0, 0, totalW, totalH};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // The outer window size that gives a client area of totalW by totalH; the dialog is opened at
    // this size.
    s.minTrack = SIZE{frame.right - frame.left, frame.bottom - frame.top};
    SetWindowPos(s.dlg, nullptr, 0, 0, s.minTrack.cx, s.minTrack.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(s.dlg, &client);
    // The size message may already have come; place everything for the size the dialog has now.
    Resize(s, client.right, client.bottom);
    return true;
}

// Works from the starting layout rather than the previous one, so repeated calls do not add up.
// With a base of 560 by 330, a client of 660 by 400 gives dx 100 and dy 70; a client below the
// base gives zero and keeps the starting layout.
void FileDialogLayout::Resize(FileDialogState& s, int cx, int cy)
{
    if (s.base.cx == 0)
        return;
    const int dx = std::max(0, cx - static_cast<int>(s.base.cx));
    const int dy = std::max(0, cy - static_cast<int>(s.base.cy));
    const RECT area = s.area;
    s.area.right += dx;
    s.area.bottom += dy;
    PlaceStandard(s);
    // PlaceStandard reads s.area, so it was enlarged just for that call. Without this restore the
    // growth would pile up with each resize.
    s.area = area;
    for (const TemplateControl& t : s.templateControls)
    {
        // The template's controls are in the caller's hands and may have been destroyed since they
        // were recorded.
        if (!IsWindow(t.hwnd))
            continue;
        MoveWindow(t.hwnd, t.placed.left + (t.right ? dx : 0), t.placed.top + (t.below ? dy : 0),
                   t.placed.right - t.placed.left, t.placed.bottom - t.placed.top, TRUE);
    }
    if (s.child && IsWindow(s.child))
    {
        if (HWND marker = GetDlgItem(s.child, stc32))
            MoveWindow(marker, area.left, area.top, area.right - area.left + dx, area.bottom - area.top + dy,
                       TRUE);
        MoveWindow(s.child, 0, 0, cx, cy, TRUE);
    }
}

} // namespace win32::dialogs
