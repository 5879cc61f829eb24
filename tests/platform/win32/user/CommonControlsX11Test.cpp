// Under Xvfb: a window holding a list view in report mode (sorted by a column, one row selected) and
// a tree view with the system icons, shown on a real X server exactly as drawn; the picture goes to
// the folder that BROVISTA_SHOTS names.
#include "OracleTools.h"
#include "Png.h"
#include "WindowTestSupport.h"
#include "X11.h"
#include "XvfbFixture.h"
#include "windows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// Draws a report list and a tree on an X server and checks that the server shows the same pixels
// the window core holds for the window. FillReport and FillTree load the two controls purely
// through messages, and the test then gives the list the focus, drains the queue, forces painting
// and syncs the driver before it compares. The driver has to be installed before the first window
// is made. A second X connection reads the picture back, independently of the one that drew it.
void FillReport(HWND list)
{
    // wParam is the mask and lParam the value, so only this one style bit changes. Without it the
    // highlight would cover just the first column, and the colour check near the row's right edge
    // would fail.
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL,
                 reinterpret_cast<LPARAM>(win32::SystemImageList(false)));
    const char* titles[] = {"Name", "Size", "Type"};
    const int widths[] = {140, 70, 110};
    for (int c = 0; c < 3; ++c)
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.fmt = c == 1 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        column.cx = widths[c];
        column.pszText = const_cast<char*>(titles[c]);
        SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    // The rows are already in name order. The list has no sort style, so they appear in exactly
    // the order they are inserted here.
    const char* rows[][3] = {{"beach.jpg", "183 KB", "JPEG image"},
                             {"harbour.png", "1,204 KB", "PNG image"},
                             {"holiday", "", "File folder"},
                             {"sunset.jpg", "96 KB", "JPEG image"}};
    for (int r = 0; r < 4; ++r)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = r;
        item.pszText = const_cast<char*>(rows[r][0]);
        item.iImage =
            win32::SystemIconIndex(r == 2 ? win32::SystemIcon::Folder : win32::SystemIcon::PictureFile);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < 3; ++c)
        {
            // The message takes the row from wParam and reads only iSubItem and pszText, so the
            // mask can stay zero. Column 0 is missing from this loop because its text came with
            // the item itself.
            LVITEMA sub{};
            sub.iSubItem = c;
            sub.pszText = const_cast<char*>(rows[r][c]);
            SendMessageA(list, LVM_SETITEMTEXTA, r, reinterpret_cast<LPARAM>(&sub));
        }
    }
    // The list is sorted by name: the header shows it.
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // HDI_FORMAT replaces the whole format word, so the string and alignment flags are given again
    // beside the arrow; the column's text and width stay as they are.
    HDITEMA h{};
    h.mask = HDI_FORMAT;
    h.fmt = HDF_STRING | HDF_LEFT | HDF_SORTUP;
    SendMessageA(header, HDM_SETITEMA, 0, reinterpret_cast<LPARAM>(&h));
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
}

// Appends a node as the last child of `parent` and returns its handle, which the caller passes
// back in as the parent of deeper nodes. `open` is the picture used while the node is selected,
// not while it is expanded.
HTREEITEM AddNode(HWND tree, HTREEITEM parent, const char* text, win32::SystemIcon icon,
                  win32::SystemIcon open)
{
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = win32::SystemIconIndex(icon);
    insert.item.iSelectedImage = win32::SystemIconIndex(open);
    return reinterpret_cast<HTREEITEM>(
        SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void FillTree(HWND tree)
{
    using win32::SystemIcon;
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL,
                 reinterpret_cast<LPARAM>(win32::SystemImageList(false)));
    HTREEITEM home = AddNode(tree, TVI_ROOT, "Home", SystemIcon::Home, SystemIcon::Home);
    AddNode(tree, home, "Desktop", SystemIcon::Desktop, SystemIcon::Desktop);
    HTREEITEM pictures = AddNode(tree, home, "Pictures", SystemIcon::Pictures, SystemIcon::Pictures);
    HTREEITEM holiday = AddNode(tree, pictures, "holiday", SystemIcon::Folder, SystemIcon::FolderOpen);
    AddNode(tree, pictures, "scans", SystemIcon::Folder, SystemIcon::FolderOpen);
    AddNode(tree, TVI_ROOT, "File System", SystemIcon::Drive, SystemIcon::Drive);
    // Expanding comes after the insertions because a node without children has nothing to expand.
    // Both levels must be open for "holiday", the node selected next, to be in view.
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(home));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(pictures));
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(holiday));
}

} // namespace

// On the test program's shared Xvfb.
class CommonControlsX11 : public testenv::XvfbFixture
{
};

TEST_F(CommonControlsX11, TheServerShowsAReportListAndATree)
{
    auto ours = display::X11::Open(DisplayName().c_str());
    ASSERT_NE(ours, nullptr);
    // The reference is taken before the move, since `ours` is null afterwards and the test still
    // needs the driver for Sync.
    display::X11& driver = *ours;
    display::SetDriver(std::move(ours));
    ::Display* x = XOpenDisplay(DisplayName().c_str());
    // Window ids are valid across the whole server, so this connection can read a window that the
    // driver's connection created.
    ASSERT_NE(x, nullptr);

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "CommonControlsX11Host";
    RegisterClassA(&wc);
    HWND top =
        CreateWindowExA(0, wc.lpszClassName, "Pictures", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                        40, 40, 560, 260, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(top, nullptr);
    // TVS_SHOWSELALWAYS keeps the selected node marked although the list takes the focus later.
    HWND tree = CreateWindowExA(WS_EX_CLIENTEDGE, "SysTreeView32", "",
                                WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT |
                                    TVS_SHOWSELALWAYS,
                                8, 8, 180, 210, top, nullptr, nullptr, nullptr);
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "",
                                WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 196, 8, 340, 210, top,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(list, nullptr);
    FillTree(tree);
    FillReport(list);
    // A selected row gets COLOR_HIGHLIGHT only while its list has the focus; the colour check at
    // the end relies on this.
    SetFocus(list);
    MSG msg;
    // Stops at the first empty queue; the limit keeps a message that keeps reposting itself from
    // hanging the test.
    for (int i = 0; i < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // Paints whatever is still invalid now. The server gives no ordering between two connections,
    // so the driver's drawing has to be through before the other one asks for the image.
    UpdateWindow(top);
    driver.Sync();

    raster::OwnedSurface drawn = win32::ReadWindowPixels(top);
    ASSERT_FALSE(drawn.IsEmpty());
    // The rectangle must lie inside the window, or the X server answers with a BadMatch error;
    // hence the size of the drawn surface is used.
    XImage* image = XGetImage(x, win32::NativeIdOfWindow(top), 0, 0, static_cast<unsigned>(drawn.width),
                              static_cast<unsigned>(drawn.height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    raster::OwnedSurface shown(drawn.width, drawn.height);
    int differ = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x0 = 0; x0 < drawn.width; ++x0)
        {
            // Only the 24 colour bits are compared, as the top byte carries no colour. The opaque
            // alpha is put back for the saved picture.
            const uint32_t p = static_cast<uint32_t>(XGetPixel(image, x0, y)) & 0xFFFFFF;
            shown.Row(y)[x0] = 0xFF000000u | p;
            differ += p != (drawn.Row(y)[x0] & 0xFFFFFF);
        }
    XDestroyImage(image);
    EXPECT_EQ(differ, 0);
    // The selected row of the focused list is drawn in the highlight colour across the whole row.
    RECT row{LVIR_BOUNDS, 0, 0, 0};
    // On entry the rectangle's left field says which part of the row is wanted; the call
    // overwrites all four fields with list client coordinates.
    ASSERT_TRUE(SendMessageA(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    // The three columns add up to 140 + 70 + 110 = 320 pixels, which fits in the list. Four pixels
    // in from the right edge is therefore in the last column, past its short left-aligned text,
    // where only the background shows.
    POINT inRow{row.right - 4, (row.top + row.bottom) / 2};
    MapWindowPoints(list, top, &inRow, 1);
    RECT frame, client;
    GetWindowRect(top, &frame);
    GetClientRect(top, &client);
    POINT origin{0, 0};
    ClientToScreen(top, &origin);
    // The picture starts at the window's outer corner, but the point is relative to the client
    // area. The client origin minus the frame corner bridges the two: with a client origin at x =
    // 43 and the frame at 40, 3 is added.
    EXPECT_EQ(wndtest::PixelAt(shown, inRow.x + origin.x - frame.left, inRow.y + origin.y - frame.top),
              win32::PixelOf(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFFu);
    if (const char* dir = std::getenv("BROVISTA_SHOTS"))
    {
        EXPECT_TRUE(display::SavePng(shown, std::string(dir) + "/list-and-tree.png"));
    }
    // The window goes while the X driver is still installed, and only then does the headless
    // display take over. `driver` must not be used after that.
    DestroyWindow(top);
    XCloseDisplay(x);
    display::UseHeadless();
}
