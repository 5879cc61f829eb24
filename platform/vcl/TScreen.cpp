/*
 * Answers questions about forms, focus, cursors, fonts and monitors, largely by asking the system
 * at each call. The form list, the chosen cursor, the cursor overrides and the font list are kept
 * here. Forms are held as bare pointers, so each must be taken out with RemoveForm before it is
 * destroyed.
 */
#include "TScreen.h"

#include "TApplication.h"
#include "TCustomForm.h"

#include <algorithm>

TScreen* Screen = new TScreen(nullptr);

namespace
{

int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA* /*metrics*/, DWORD /*type*/, LPARAM list)
{
    // Vertical faces ("@name") are the same family turned; they are not offered.
    if (font->lfFaceName[0] != '@')
        reinterpret_cast<TStringList*>(list)->Add(font->lfFaceName);
    // Nonzero keeps the enumeration going.
    return 1;
}

} // namespace

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen() = default;

TCustomForm* TScreen::GetForm(int index) const
{
    if (index < 0 || index >= GetFormCount())
        return nullptr;
    return m_forms[index];
}

void TScreen::AddForm(TCustomForm* form)
{
    if (std::find(m_forms.begin(), m_forms.end(), form) == m_forms.end())
        m_forms.push_back(form);
}

void TScreen::RemoveForm(TCustomForm* form)
{
    m_forms.erase(std::remove(m_forms.begin(), m_forms.end(), form), m_forms.end());
}

TCustomForm* TScreen::GetActiveForm() const
{
    HWND active = GetActiveWindow();
    if (!active)
        return nullptr;
    for (TCustomForm* f : m_forms)
        if (f->HandleAllocated() && f->GetHandle() == active)
            return f;
    return nullptr;
}

TWinControl* TScreen::GetActiveControl() const
{
    // The focus may sit in a window that is no control of the library, such as a combo box's inner
    // edit; climbing the parents finds the control around it.
    for (HWND h = GetFocus(); h; h = ::GetParent(h))
        if (TWinControl* c = TWinControl::FindControl(h))
            return c;
    return nullptr;
}

void TScreen::SetCursor(TCursor value)
{
    if (value == m_cursor)
        return;
    m_cursor = value;
    // At once, not only on the pointer's next move.
    POINT p{};
    GetCursorPos(&p);
    HWND under = WindowFromPoint(p);
    // With crDefault there is no cursor to force, so the window under the pointer is asked to set
    // its own, as if the mouse had moved over its client area.
    if (value != crDefault)
        ::SetCursor(GetCursors(value));
    else if (under)
        SendMessageA(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

HCURSOR TScreen::GetCursors(TCursor index) const
{
    auto it = m_cursors.find(index);
    if (it != m_cursors.end())
        return it->second;
    // The :: is needed: the member CursorHandle calls GetCursors, so without it this would recurse
    // without end.
    HCURSOR cursor = ::CursorHandle(index);
    return cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
}

void TScreen::SetCursors(TCursor index, HCURSOR cursor)
{
    // Null drops the override; no handle is destroyed here.
    if (cursor)
        m_cursors[index] = cursor;
    else
        m_cursors.erase(index);
}

// The list belongs to the screen, and the pointer dangles after ResetFonts.
TStrings* TScreen::GetFonts()
{
    if (m_fonts)
        return m_fonts.get();
    m_fonts = std::make_unique<TStringList>();
    m_fonts->SetSorted(true);
    // DEFAULT_CHARSET reports a family once for each character set it has; dupIgnore keeps one.
    m_fonts->SetDuplicates(dupIgnore);
    HDC dc = GetDC(nullptr);
    LOGFONTA query{};
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &query, AddFamily, reinterpret_cast<LPARAM>(m_fonts.get()), 0);
    ReleaseDC(nullptr, dc);
    return m_fonts.get();
}

void TScreen::ResetFonts()
{
    m_fonts.reset();
}

int TScreen::GetWidth() const
{
    return GetSystemMetrics(SM_CXSCREEN);
}

int TScreen::GetHeight() const
{
    return GetSystemMetrics(SM_CYSCREEN);
}

TRect TScreen::GetWorkAreaRect() const
{
    RECT r{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0))
        r = RECT{0, 0, GetWidth(), GetHeight()};
    return r;
}

int TScreen::GetMonitorCount() const
{
    return std::max(GetSystemMetrics(SM_CMONITORS), 1);
}

int TScreen::GetPixelsPerInch() const
{
    HDC dc = GetDC(nullptr);
    const int ppi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return ppi;
}

// The whole desktop wins over the monitor choice. Without an active or main window to go by, the
// primary monitor is used.
TRect TScreen::MonitorRectFor(TDefaultMonitor monitor, bool desktop) const
{
    if (desktop || monitor == dmDesktop)
    {
        // The origin can be negative: with a 1920-pixel monitor left of an equal primary one, left
        // is -1920 and right is -1920 + 3840 = 1920.
        return Rect(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                    GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                    GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN));
    }
    HWND on = nullptr;
    if (monitor == dmActiveForm)
        on = GetActiveWindow();
    else if (monitor == dmMainForm)
    {
        if (TCustomForm* main = Application->GetMainForm(); main && main->HandleAllocated())
            on = main->GetHandle();
    }
    HMONITOR m = on ? MonitorFromWindow(on, MONITOR_DEFAULTTOPRIMARY)
                    : MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (m && GetMonitorInfoA(m, &info))
        return info.rcMonitor;
    return Rect(0, 0, GetWidth(), GetHeight());
}
