/*
 * Runs the Windows open dialog with an extra panel that shows a preview and facts about the
 * selected picture, then hands out the chosen names. The constructor prepares the dialog record
 * and a shared pixel buffer, and Execute runs the dialog modally. Meanwhile Hook reacts to a new
 * selection through UpdatePreview, where ReadPreview has the loader service fill the text lines
 * and the buffer, which PreviewProc later paints. The static callbacks find their object through
 * one global pointer, so one dialog at a time can be served. GetFileNames and GetFolder read the
 * name buffer that a successful Execute leaves behind.
 */
#include "OpenDialogEx.h"

#include "FileDialogSupport.h"
#include "GPoint.h"
#include "GTmpWaitCursor.h"
#include "JPX.h"
#include "LoaderSrv.h"
#include "MonitorGammaTable.h"
#include "RStr.h"
#include "windows.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace
{

// The object Hook and PreviewProc work for. The constructor and Execute set it, and the destructor
// clears it only if it still points to the dying object, so a newer dialog keeps its messages.
OpenDialogEx* g_current = nullptr;

GString DepthText(int bitsPerPixel)
{
    // A depth of 0 shares the text for 32 bits. A depth not listed gets string 49806, which
    // ReadPreview also shows for a file whose header cannot be read.
    switch (bitsPerPixel)
    {
    case 0:
    case 32:
        return LoadRStrGString(49164);
    case 24:
        return LoadRStrGString(49165);
    case 16:
        return LoadRStrGString(49166);
    case 15:
        return LoadRStrGString(49167);
    case 8:
        return LoadRStrGString(49168);
    case 4:
        return LoadRStrGString(49169);
    case 1:
        return LoadRStrGString(49170);
    default:
        return LoadRStrGString(49806);
    }
}

GString Decimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return GString(text);
}

} // namespace

// The dialog record keeps raw pointers into this object's members, so m_file must not be resized
// while the record is in use. Its zero fill also means the dialog starts without a file name.
OpenDialogEx::OpenDialogEx(LoaderSrv& srv, bool severalFiles, bool withBrowserButton)
    : m_srv(srv), m_file(4096, '\0'), m_severalFiles(severalFiles), m_withBrowserButton(withBrowserButton)
{
    g_current = this;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPreviewBox;
    // With the top row first and 32 bits per pixel, rows need no padding, so pixel (x, y) lies at
    // index y * kPreviewBox + x. PreviewPixel and ReadPreview count on this.
    info.bmiHeader.biHeight = -kPreviewBox; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Stays null when the section could not be created; the methods that touch the pixels test for
    // that.
    m_pixels = static_cast<uint32_t*>(bits);

    // Always the full record: the dialog takes it on every system we run on.
    m_ofn.lStructSize = sizeof(OPENFILENAMEA);
    m_ofn.hwndOwner = GetActiveWindow();
    m_ofn.hInstance = GetModuleHandleA(nullptr);
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_HIDEREADONLY;
    if (severalFiles)
        m_ofn.Flags |= OFN_ALLOWMULTISELECT;
    m_ofn.lpfnHook = Hook;
    m_ofn.lpTemplateName = "MYOPENDIALOGEX";
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

OpenDialogEx::~OpenDialogEx()
{
    // The memory behind m_pixels belongs to the section and goes with it, so it is not freed
    // separately.
    if (m_section)
        DeleteObject(m_section);
    if (g_current == this)
        g_current = nullptr;
}

void OpenDialogEx::SetFilter(const GString& filterText)
{
    m_filterText = filterText;
    m_convertedFilter = filedlg::ConvertFilter(filterText);
    // Converting again may move the buffer, so the record's pointer is renewed each time. An empty
    // filter is passed as null, which means no filter list.
    m_ofn.lpstrFilter = m_convertedFilter.empty() ? nullptr : m_convertedFilter.data();
}

void OpenDialogEx::SetFilterIndex(int index)
{
    // The dialog counts filters from 1, not from 0.
    m_ofn.nFilterIndex = static_cast<DWORD>(index);
}

bool OpenDialogEx::Execute(bool& browserPressed)
{
    // Another dialog object may have been built since this one, and would otherwise receive the
    // callbacks.
    g_current = this;
    // Title and start folder are kept in members because the record holds only pointers to their
    // text.
    m_title = LoadRStrGString(49856);
    m_title += "...";
    m_ofn.lpstrTitle = m_title.GetData();
    m_initialDir = GetCurrentDir();
    m_ofn.lpstrInitialDir = m_initialDir.GetData();
    m_browserPressed = false;
    const bool chosen = GetOpenFileNameA(&m_ofn) != FALSE;
    filedlg::DropClosingClick();
    browserPressed = m_browserPressed;
    // The browser button closes the dialog as a cancel, so false alone does not tell the two
    // apart; the caller has to look at browserPressed.
    return chosen && !m_browserPressed;
}

// The buffer holds either one full path, or a folder followed by bare names, each ended by a zero
// and the list by an empty string. For example C:\pics, a.bmp, b.bmp yields C:\pics\a.bmp and
// C:\pics\b.bmp.
std::vector<GFileName> OpenDialogEx::GetFileNames() const
{
    std::vector<GFileName> names;
    const char* buffer = m_file.data();
    const std::size_t size = m_file.size();
    const std::size_t first = strnlen(buffer, size);
    if (first == 0)
        return names;
    // Even with multiple selection allowed, a single chosen file arrives as one full path,
    // recognised by the second zero right behind it. The size test comes first so that this look
    // ahead stays inside the buffer.
    if (!m_severalFiles || first + 1 >= size || buffer[first + 1] == '\0')
    {
        names.emplace_back(std::string(buffer, first).c_str());
        return names;
    }
    GFileName folder(std::string(buffer, first).c_str());
    folder.AppendSeparator();
    for (std::size_t at = first + 1; at < size && buffer[at] != '\0';)
    {
        const std::size_t n = strnlen(buffer + at, size - at);
        GFileName name(folder);
        name += std::string(buffer + at, n).c_str();
        names.push_back(name);
        at += n + 1;
    }
    return names;
}

GFileName OpenDialogEx::GetFolder() const
{
    const std::vector<GFileName> names = GetFileNames();
    // All names of one selection share a folder, so the first is enough; without a selection the
    // result is an empty name.
    return names.empty() ? GFileName() : GFileName(names.front().GetDirectory());
}

uint32_t OpenDialogEx::PreviewPixel(int x, int y) const
{
    if (!m_pixels || x < 0 || y < 0 || x >= kPreviewBox || y >= kPreviewBox)
        return 0;
    return m_pixels[y * kPreviewBox + x];
}

bool OpenDialogEx::ReadPreview(const GFileName& path)
{
    m_resolutionLine.Clear();
    m_depthLine.Clear();
    // This first pass reads only the header, to learn whether the file can be shown at all, and so
    // needs no box or pixels.
    if (!m_pixels || !m_srv.ReadImageInfo(path, m_thumbnail, false, GPoint(), nullptr))
    {
        m_sizeLine = LoadRStrGString(49806);
        m_thumbnail.Clear();
        return false;
    }
    const GPoint box(kPreviewBox, kPreviewBox);
    auto* bytes = reinterpret_cast<unsigned char*>(m_pixels);
    const JPX jpx(path, m_srv);
    // JPX information goes first; the plain read runs only when there is none or it could not be
    // applied. If that read fails too, the record is filled again from the header so the text
    // lines below stay right.
    if (!(jpx.HasInfo() && jpx.ApplyToThumbnail(box, bytes, m_thumbnail)) &&
        !m_srv.ReadImageInfo(path, m_thumbnail, m_previewOn, box, bytes))
    {
        // The header was read a moment ago: keep what it said.
        m_srv.ReadImageInfo(path, m_thumbnail, false, GPoint(), nullptr);
    }

    m_sizeLine = LoadRStrGString(49341);
    m_sizeLine += ": ";
    m_sizeLine += GString(m_thumbnail.width);
    m_sizeLine += "  ";
    m_sizeLine += LoadRStrGString(49579);
    m_sizeLine += ": ";
    m_sizeLine += GString(m_thumbnail.height);
    m_sizeLine += " ";
    m_sizeLine += LoadRStrGString(50284);

    m_depthLine = DepthText(m_thumbnail.bitsPerPixel);

    if (m_thumbnail.horizontalResolution == 0)
    {
        m_resolutionLine = LoadRStrGString(50371);
        m_resolutionLine += " ";
        m_resolutionLine += LoadRStrGString(50372);
    }
    else
    {
        m_resolutionLine = Decimals(m_thumbnail.horizontalResolution);
        m_resolutionLine += ", ";
        m_resolutionLine += Decimals(m_thumbnail.verticalResolution);
        m_resolutionLine += " ";
        m_resolutionLine += LoadRStrGString(50371);
    }
    struct stat st
    {
    };
    const long long fileSize = stat(path.GetData(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    char sizeText[32];
    std::snprintf(sizeText, sizeof sizeText, "%lld", fileSize);
    m_resolutionLine += ";  ";
    m_resolutionLine += sizeText;
    m_resolutionLine += " ";
    m_resolutionLine += LoadRStrGString(49342);

    // Without a preview the text lines are still complete, so this counts as success.
    if (!m_previewOn)
    {
        m_thumbnail.Clear();
        return true;
    }
    // Shown through the monitor's gamma curves, each channel through its own.
    const unsigned char* red = MonitorGammaTable.data();
    const unsigned char* green = red + 256;
    const unsigned char* blue = red + 512;
    for (int y = 0; y < m_thumbnail.previewHeight && y < kPreviewBox; ++y)
        for (int x = 0; x < m_thumbnail.previewWidth && x < kPreviewBox; ++x)
        {
            unsigned char* p = bytes + 4 * (y * kPreviewBox + x);
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
    return true;
}

void OpenDialogEx::Init(HWND hook)
{
    SetWindowLongPtrA(hook, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_ofn));
    if (HWND preview = GetDlgItem(hook, IdPreview))
    {
        SetWindowPos(preview, nullptr, 0, 0, kPreviewArea, kPreviewArea,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The control's former procedure is kept, since PreviewProc passes on to it what it does
        // not handle itself.
        m_previewProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(preview, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewProc)));
    }
    PlaceBrowser(hook);
    m_thumbnail.Clear();
    // Taken from the member, so the user's choice lasts from one Execute to the next on the same
    // object.
    CheckDlgButton(hook, IdShowPreview, m_previewOn ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextA(hook, IdBrowser, LoadRStrGString(49345).GetData());
    SetDlgItemTextA(hook, IdShowPreview, LoadRStrGString(50170).GetData());
    SetDlgItemTextA(hook, IdInfoGroup, LoadRStrGString(49321).GetData());
}

// Runs at the start and again on each WM_SIZE, because the button's place follows the check box.
void OpenDialogEx::PlaceBrowser(HWND hook) const
{
    HWND browser = GetDlgItem(hook, IdBrowser);
    HWND check = GetDlgItem(hook, IdShowPreview);
    if (!browser || !check)
        return;
    if (!m_withBrowserButton)
    {
        ShowWindow(browser, SW_HIDE);
        return;
    }
    RECT c{}, b{};
    GetWindowRect(check, &c);
    GetWindowRect(browser, &b);
    // Window rectangles are in screen coordinates, but a child is placed in its parent's. With the
    // check box ending at 500 and the client area starting at 300, the button goes to 500 + 8 -
    // 300 = 208.
    POINT at{c.left, c.bottom + 8};
    ScreenToClient(hook, &at);
    SetWindowPos(browser, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void OpenDialogEx::UpdatePreview(HWND hook)
{
    GTmpWaitCursor wait;
    // White everywhere first, so that nothing of the previous picture remains around a smaller
    // one.
    if (m_pixels)
        std::memset(m_pixels, 0xFF, sizeof(uint32_t) * kPreviewBox * kPreviewBox);
    char path[MAX_PATH] = "";
    // The hook window is a child of the real dialog, so the request goes to the parent. A negative
    // answer means failure and leaves the path empty.
    if (SendMessageA(GetParent(hook), CDM_GETFILEPATH, sizeof path, reinterpret_cast<LPARAM>(path)) < 0)
        path[0] = '\0';
    ReadPreview(GFileName(path));
    SetDlgItemTextA(hook, IdSizeLine, m_sizeLine.GetData());
    SetDlgItemTextA(hook, IdDepthLine, m_depthLine.GetData());
    SetDlgItemTextA(hook, IdResolutionLine, m_resolutionLine.GetData());
    if (HWND preview = GetDlgItem(hook, IdPreview))
        InvalidateRect(preview, nullptr, TRUE);
}

void OpenDialogEx::PaintPreview(HWND control, HDC dc) const
{
    RECT area{0, 0, kPreviewArea, kPreviewArea + 1};
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    (void)control;
    const int w = m_thumbnail.previewWidth;
    const int h = m_thumbnail.previewHeight;
    if (!m_pixels || w <= 0 || h <= 0 || w > kPreviewBox || h > kPreviewBox)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kPreviewBox;
    // Only the first h rows are described, again top-down. The width stays kPreviewBox, since that
    // is the row length in the buffer even for a narrower picture.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Centres the picture in the box, plus 2 pixels of border: a picture 20 pixels narrower than
    // the box starts at 10 + 2 = 12.
    SetDIBitsToDevice(dc, (kPreviewBox - w) / 2 + 2, (kPreviewBox - h) / 2 + 2, static_cast<DWORD>(w),
                      static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h), m_pixels, &info, DIB_RGB_COLORS);
}

LRESULT CALLBACK OpenDialogEx::PreviewProc(HWND control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    OpenDialogEx* self = g_current;
    if (!self)
        return DefWindowProcA(control, msg, wParam, lParam);
    // Claims the erase as done, because PaintPreview fills the background itself; erasing here as
    // well would flicker.
    if (msg == WM_ERASEBKGND)
        return TRUE;
    if (msg == WM_PAINT)
    {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint run even for an empty rectangle, as they mark the area as
        // painted; otherwise WM_PAINT would keep coming.
        HDC dc = BeginPaint(control, &ps);
        if (!IsRectEmpty(&ps.rcPaint))
            self->PaintPreview(control, dc);
        EndPaint(control, &ps);
        return 0;
    }
    return CallWindowProcA(self->m_previewProc, control, msg, wParam, lParam);
}

UINT_PTR CALLBACK OpenDialogEx::Hook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam)
{
    OpenDialogEx* self = g_current;
    if (!self)
        return FALSE;
    switch (msg)
    {
    case WM_INITDIALOG:
        self->Init(hook);
        return TRUE;
    case WM_SIZE:
        self->PlaceBrowser(hook);
        return FALSE;
    case WM_NOTIFY:
        if (const auto* note = reinterpret_cast<const OFNOTIFYA*>(lParam);
            note && note->hdr.code == CDN_SELCHANGE)
            self->UpdatePreview(hook);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        if (LOWORD(wParam) == IdShowPreview)
        {
            self->m_previewOn = IsDlgButtonChecked(hook, IdShowPreview) == BST_CHECKED;
            // Switching on shows the current file at once, without waiting for a new selection.
            if (self->m_previewOn)
                self->UpdatePreview(hook);
            return TRUE;
        }
        if (LOWORD(wParam) == IdBrowser)
        {
            char folder[MAX_PATH] = "";
            // The folder has to be asked for now, while the dialog still exists.
            if (SendMessageA(GetParent(hook), CDM_GETFOLDERPATH, sizeof folder,
                             reinterpret_cast<LPARAM>(folder)) < 0)
                folder[0] = '\0';
            self->m_browserFolder = GFileName(folder);
            self->m_browserPressed = true;
            // Posted rather than sent, so this handler returns before the dialog starts to close.
            PostMessageA(GetParent(hook), WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
