/*
 * Takes a picture of the screen, the foreground window or its client area, after a delay or on a
 * hot key. SetParams stores the settings and arms the timer or the key; either trigger then runs
 * Capture, which disarms, finds the rectangle, copies it into a bitmap and converts that into a
 * picture. Deliver hands the picture to the import host for saving or opening. GrabRect notes a
 * failed screen copy in m_unreadable, on which Deliver shows an error. The settings are loaded by
 * the constructor and stored by the destructor.
 */
#include "CaptureClass.h"

#include "GFunctor.h"
#include "GIniFile.h"
#include "ImportHost.h"
#include "Layer.h"
#include "Picture.h"
#include "PixMapARGB32.h"
#include "ProgramFolders.h"
#include "RStr.h"
#include "ShowMessageBox.h"
#include "windows.h"

#include <memory>

namespace
{

constexpr const char* kSection = "Capture";
constexpr int kMaxFolders = 10;
constexpr UINT kVkF12 = 0x7B;
constexpr int kScreenUnreadable = 50901;

GString FolderKey(int index)
{
    GString key;
    key.Format("DestDir%d", index);
    return key;
}

// A 24-bit top-down DIB section and its bits.
HBITMAP MakeBitmap(int width, int height, uint8_t*& bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* p = nullptr;
    // The caller owns the bitmap and must delete it. The bits belong to the bitmap and are valid
    // only as long as it is.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    return bitmap;
}

} // namespace

CaptureClass::CaptureClass()
    : GTimer(new GFunctor1_void<CaptureClass, GTimer*>(this, &CaptureClass::OnTimer), 0)
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
    {
        m_params.format = 1;
        return;
    }
    // A missing entry gives 5, while missing settings altogether give 1 above.
    m_params.format = static_cast<GImageFormat>(ini->ReadInt(kSection, "Format", 5));
    for (int i = 0; i < kMaxFolders; ++i)
    {
        const GString folder = ini->ReadString(kSection, FolderKey(i), GString());
        // The first empty entry ends the list, so folders are stored under consecutive numbers
        // from DestDir0.
        if (folder.IsEmpty())
            break;
        // Folders gone since are passed over; the ones after them still count.
        if (GFileName(folder).DirExists())
            m_params.destinationFolders.push_back(GFileName(folder));
    }
}

CaptureClass::~CaptureClass()
{
    std::unique_ptr<GIniFile> ini(OpenUserIni());
    if (!ini)
        return;
    ini->WriteInt(kSection, "Format", m_params.format);
    const int count = std::min(static_cast<int>(m_params.destinationFolders.size()), kMaxFolders);
    for (int i = 0; i < count; ++i)
        ini->WriteString(kSection, FolderKey(i), m_params.destinationFolders[static_cast<size_t>(i)]);
}

void CaptureClass::GetParams(CaptureParams& params) const
{
    params = m_params;
}

bool CaptureClass::SetParams(const CaptureParams& params)
{
    m_params = params;
    return Arm();
}

// Passes final, so that a repeated hot key is given up too.
void CaptureClass::EndCaptureMode()
{
    Disarm(true);
}

// An index holds the modifiers in its twelves and the key in the rest: 15 gives 15 / 12 = 1, Alt,
// and 15 % 12 = 3, F9.
UINT CaptureClass::HotkeyModifiers(int index)
{
    // 1 Alt, 2 Control: the flags RegisterHotKey takes.
    return static_cast<UINT>(index / 12);
}

// Counts down from F12: 0 is F12 and 11 is F1 (0x7B - 11 = 0x70).
UINT CaptureClass::HotkeyKey(int index)
{
    return kVkF12 - static_cast<UINT>(index % 12);
}

// Sets up one trigger, the timer or the hot key, and returns whether that worked.
// m_hotkeyRegistered remembers the old key by itself, since m_params already holds the new
// settings.
bool CaptureClass::Arm()
{
    // A hot key left by an earlier arming goes first: the new one may be another key.
    if (m_hotkeyRegistered)
        UnregisterHotKey(g_importHost.MainWindow(), kHotkeyId);
    m_hotkeyRegistered = false;
    if (!m_params.hotkeyMode)
    {
        SetInterval(m_params.delay * 1000);
        return Start();
    }
    // A timer still running from an earlier delay would otherwise capture as well.
    Stop();
    // An index out of range falls back to 3, which is F9 without modifiers.
    const int index =
        m_params.hotkeyIndex >= 0 && m_params.hotkeyIndex < kHotkeyCount ? m_params.hotkeyIndex : 3;
    // Fails when another program already holds the combination. Windows posts the key's message to
    // the main window.
    m_hotkeyRegistered = RegisterHotKey(g_importHost.MainWindow(), kHotkeyId, HotkeyModifiers(index),
                                        HotkeyKey(index)) != FALSE;
    return m_hotkeyRegistered;
}

// The timer stops in every case, so a delay gives one capture for each arming.
void CaptureClass::Disarm(bool final)
{
    Stop();
    if (!m_params.hotkeyMode || !m_hotkeyRegistered)
        return;
    // A repeated hot key stays until the capture mode ends.
    if (m_params.repeat && !final)
        return;
    UnregisterHotKey(g_importHost.MainWindow(), kHotkeyId);
    m_hotkeyRegistered = false;
}

void CaptureClass::OnTimer(GTimer*)
{
    Deliver(Capture());
}

void CaptureClass::OnHotkey()
{
    Deliver(Capture());
}

BV::Picture* CaptureClass::Capture()
{
    // Disarmed first, so the timer can't fire again while the capture is made or a message box is
    // open.
    Disarm(false);
    RECT rect{};
    if (!GetSourceRect(rect))
        return nullptr;
    return BitmapToPicture(GrabRect(rect));
}

// Gives the rectangle in screen coordinates, as GrabRect copies from the screen's device context.
// False means there is nothing to capture, for instance when no window is in the foreground.
bool CaptureClass::GetSourceRect(RECT& rect) const
{
    switch (m_params.source)
    {
    case CaptureParams::SourceScreen:
        // These metrics cover the primary monitor only.
        rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return true;
    case CaptureParams::SourceWindow:
    {
        HWND foreground = GetForegroundWindow();
        return foreground && GetWindowRect(foreground, &rect);
    }
    case CaptureParams::SourceClient:
    {
        HWND foreground = GetForegroundWindow();
        RECT client{};
        if (!foreground || !GetClientRect(foreground, &client))
            return false;
        // A client rectangle starts at 0,0, so both corners are moved to the screen: a 640x480
        // area at 100,150 becomes 100,150 to 740,630.
        POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
        if (!ClientToScreen(foreground, &topLeft) || !ClientToScreen(foreground, &bottomRight))
            return false;
        rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        return true;
    }
    default:
        return false;
    }
}

// Returns a bitmap that the caller must delete, or null.
HBITMAP CaptureClass::GrabRect(const RECT& rect)
{
    m_unreadable = false;
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return nullptr;
    uint8_t* bits = nullptr;
    HBITMAP bitmap = MakeBitmap(width, height, bits);
    if (!bitmap)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const bool copied = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
    // The pointer isn't part of the copied pixels and has to be drawn on top.
    if (copied && m_params.includeCursor)
        if (HCURSOR cursor = GetCursorUnderMouse())
        {
            ICONINFO info{};
            if (GetIconInfo(cursor, &info))
            {
                POINT mouse{};
                GetCursorPos(&mouse);
                // The hot spot, not the icon's corner, sits at the mouse position. With the mouse
                // at 500,400, a hot spot of 4,2 and a rectangle starting at 100,150, the icon goes
                // to 396,248.
                DrawIcon(memory, mouse.x - static_cast<int>(info.xHotspot) - rect.left,
                         mouse.y - static_cast<int>(info.yHotspot) - rect.top, cursor);
                // GetIconInfo makes these bitmaps for the caller to delete; a monochrome cursor
                // has no colour bitmap.
                if (info.hbmMask)
                    DeleteObject(info.hbmMask);
                if (info.hbmColor)
                    DeleteObject(info.hbmColor);
            }
        }
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied)
    {
        // The display shows no other program's windows to this one.
        m_unreadable = true;
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

HCURSOR CaptureClass::GetCursorUnderMouse()
{
    POINT mouse{};
    GetCursorPos(&mouse);
    HWND under = WindowFromPoint(mouse);
    const DWORD thread = GetWindowThreadProcessId(under, nullptr);
    const DWORD self = GetCurrentThreadId();
    // GetCursor knows only the calling thread's pointer, which will do when the window under the
    // mouse is our own.
    if (thread == self)
        return GetCursor();
    // The pointer another program shows: through its input state.
    if (!AttachThreadInput(self, thread, TRUE))
        return nullptr;
    HCURSOR cursor = GetCursor();
    // Detached at once, since attached threads share their input handling.
    AttachThreadInput(self, thread, FALSE);
    return cursor;
}

// Takes over the bitmap and deletes it on every path; the caller owns the returned picture.
BV::Picture* CaptureClass::BitmapToPicture(HBITMAP bitmap)
{
    if (!bitmap)
        return nullptr;
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a DIB section. The copy loop below relies on
    // three bytes per pixel.
    if (GetObjectA(bitmap, sizeof section, &section) != static_cast<int>(sizeof section) ||
        section.dsBm.bmWidth <= 0 || section.dsBm.bmHeight <= 0 || section.dsBm.bmBitsPixel != 24 ||
        !section.dsBm.bmBits)
    {
        DeleteObject(bitmap);
        return nullptr;
    }
    // GDI may hold drawing back in a batch; it must be finished before the bits are read directly.
    GdiFlush();
    const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
    std::unique_ptr<BV::Picture> picture;
    try
    {
        // The constructor may throw, for example for lack of memory, and the bitmap must still be
        // freed.
        picture = std::make_unique<BV::Picture>(GPoint(width, height));
    }
    catch (...)
    {
        DeleteObject(bitmap);
        return nullptr;
    }
    PixMapARGB32* pixels = picture->GetLayer(0)->GetPixels(false);
    const auto* bits = static_cast<const uint8_t*>(section.dsBm.bmBits);
    // Top-down when the section was made with a negative height.
    const bool topDown = section.dsBmih.biHeight < 0;
    for (int y = 0; y < height; ++y)
    {
        // Rows are padded to four bytes, so the stride is used and not 3 * width: a width of 5
        // takes 16 bytes, not 15.
        const uint8_t* row =
            bits + static_cast<size_t>(topDown ? y : height - 1 - y) * section.dsBm.bmWidthBytes;
        uint8_t* out = reinterpret_cast<uint8_t*>(pixels->GetPixelPtr(0, y));
        for (int x = 0; x < width; ++x)
        {
            // The colour bytes keep their order; the screen has no alpha, so each pixel is made
            // opaque.
            out[4 * x] = row[3 * x];
            out[4 * x + 1] = row[3 * x + 1];
            out[4 * x + 2] = row[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }
    DeleteObject(bitmap);
    return picture.release();
}

// Tries a real copy of the top left pixel and throws the result away.
bool CaptureClass::CanReadScreen()
{
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    uint8_t* bits = nullptr;
    HBITMAP probe = MakeBitmap(1, 1, bits);
    HGDIOBJ old = SelectObject(memory, probe);
    const bool readable = BitBlt(memory, 0, 0, 1, 1, screen, 0, 0, SRCCOPY) != FALSE;
    SelectObject(memory, old);
    DeleteObject(probe);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return readable;
}

// Takes ownership of the picture; null means that nothing was captured.
void CaptureClass::Deliver(BV::Picture* picture)
{
    if (!picture)
    {
        // An empty rectangle gives nothing; a screen that cannot be read is told.
        if (m_unreadable)
        {
            if (g_importHost.restoreApplication)
                g_importHost.restoreApplication();
            ShowErrorBox(LoadRStrGString(kScreenUnreadable));
        }
        return;
    }
    if (m_params.saveAsFile)
    {
        // Only the first folder is used. The picture is deleted right after the call, so the hook
        // must not keep the pointer.
        if (m_params.destinationFolders.size() > 0 && g_importHost.saveCapture)
            g_importHost.saveCapture(picture, m_params.format, m_params.destinationFolders[0]);
        delete picture;
        return;
    }
    // The hook takes over the picture; its second argument is true for a single capture and false
    // for a repeated one. Without a hook the picture is deleted here.
    if (g_importHost.openUntitledPicture)
        g_importHost.openUntitledPicture(picture, !m_params.repeat);
    else
        delete picture;
}
