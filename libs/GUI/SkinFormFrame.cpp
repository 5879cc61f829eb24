// The skinned form's frame: margins, region, the hit test, and moving and sizing the form with the
// mouse.
#include "GBorderPhases.h"
#include "GButtonPhases.h"
#include "GFormSkin.h"
#include "GTimer.h"
#include "NcGcButton.h"
#include "SkinBands.h"
#include "SkinForm.h"
#include "SkinScrollBar.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <algorithm>

bool SkinForm::IsFrameless() const
{
    return (m_formKind == KindPicture && m_skinWindowState == StateMaximized) || m_frameless ||
           (!m_hasBorder && !m_hasTitleBar && !m_hasMenuBar);
}

bool SkinForm::ComputeMargins()
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    if (m_formSkin && !IsFrameless())
    {
        left = m_formSkin->GetBorderLeft();
        top = m_formSkin->GetBorderTop() + (m_hasTitleBar ? m_formSkin->GetTitleBarHeight() : 0) +
              (m_hasMenuBar ? m_formSkin->GetMenuBarHeight() : 0);
        right = m_formSkin->GetBorderRight();
        bottom = m_formSkin->GetBorderBottom();
    }
    const SkinScrollBar* vertBar = m_scrollBars ? m_scrollBars->GetVert() : nullptr;
    const SkinScrollBar* horzBar = m_scrollBars ? m_scrollBars->GetHorz() : nullptr;
    if (m_formSkin && vertBar && vertBar->IsVisible())
        right += m_formSkin->GetScrollBarSize();
    if (m_formSkin && horzBar && horzBar->IsVisible())
        bottom += m_formSkin->GetScrollBarSize();
    const bool changed =
        left != m_marginLeft || top != m_marginTop || right != m_marginRight || bottom != m_marginBottom;
    m_marginLeft = left;
    m_marginTop = top;
    m_marginRight = right;
    m_marginBottom = bottom;
    return changed;
}

int SkinForm::GetFrameWidth(bool countScrollBar) const
{
    int width = m_marginLeft + m_marginRight;
    if (!countScrollBar && m_formSkin && m_scrollBars->GetVert()->IsVisible())
        width -= m_formSkin->GetScrollBarSize();
    return width;
}

int SkinForm::GetFrameHeight(bool countScrollBar) const
{
    int height = m_marginTop + m_marginBottom;
    if (!countScrollBar && m_formSkin && m_scrollBars->GetHorz()->IsVisible())
        height -= m_formSkin->GetScrollBarSize();
    return height;
}

void SkinForm::FrameChanged()
{
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                     SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void SkinForm::NcCalcSize(TMessage& message)
{
    auto* rect = reinterpret_cast<RECT*>(message.LParam);
    if (!rect)
        return;
    rect->left += m_marginLeft;
    rect->top += m_marginTop;
    rect->right -= m_marginRight;
    rect->bottom -= m_marginBottom;
}

void SkinForm::ResizeHandling()
{
    if (!m_formSkin)
        return;
    m_buttons->Layout();
    m_scrollBars->Layout();
    const int width = GetWidth();
    const int height = GetHeight();
    if (!IsFrameless())
    {
        m_buttons->UpdateMaximizePhases();
        m_painter->SizeBuffers();
    }
    // The window owns the region it is given and frees the one it replaces.
    if (IsFrameless())
    {
        SetWindowRgn(GetHandle(), nullptr, TRUE);
        m_windowRegion = nullptr;
    }
    else
    {
        m_windowRegion = CreateRoundRectRgn(0, 0, width + 1, height + 1, 5, 5);
        SetWindowRgn(GetHandle(), m_windowRegion, TRUE);
    }
}

GPoint SkinForm::ScreenToWindow(const GPoint& screen)
{
    // The window's own screen rectangle: VCL bounds are parent coordinates for a child window.
    RECT r{};
    GetWindowRect(GetHandle(), &r);
    return GPoint(screen.x - r.left, screen.y - r.top);
}

LRESULT SkinForm::HitTest(const GPoint& screen)
{
    if (m_dragMode != DragNone || !m_formSkin)
        return HTNOWHERE;
    const GPoint p = ScreenToWindow(screen);
    const int x = p.x;
    const int y = p.y;
    const int width = GetWidth();
    const int height = GetHeight();
    const SkinScrollBar& horzBar = *m_scrollBars->GetHorz();
    const SkinScrollBar& vertBar = *m_scrollBars->GetVert();
    const bool horz = horzBar.IsVisible();
    const bool vert = vertBar.IsVisible();
    const int barSize = m_formSkin->GetScrollBarSize();
    const bool frameless = IsFrameless();
    const int borderLeft = frameless ? 0 : m_formSkin->GetBorderLeft();
    const int borderTop = frameless ? 0 : m_formSkin->GetBorderTop();
    const int borderRight = frameless ? 0 : m_formSkin->GetBorderRight();
    const int borderBottom = frameless ? 0 : m_formSkin->GetBorderBottom();

    int column;
    if (!frameless && x < borderLeft)
        column = 0;
    else if (horz && x < horzBar.GetThumbStart())
        column = 1;
    else if (horz && x < horzBar.GetThumbEnd())
        column = 2;
    else if (horz && x < horzBar.GetBarEnd())
        column = 3;
    else if (x < width - borderRight - (vert ? barSize : 0))
        column = 10;
    else if (frameless || x < width - borderRight)
        column = 4;
    else
        column = 5;

    int row;
    if (!frameless && y < borderTop)
        row = 0;
    else if (!frameless && m_hasTitleBar && y < borderTop + m_formSkin->GetTitleBarHeight())
        row = 1;
    else if (!frameless && m_hasMenuBar && y < m_marginTop)
        row = 2;
    else if (vert && y < vertBar.GetThumbStart())
        row = 3;
    else if (vert && y < vertBar.GetThumbEnd())
        row = 4;
    else if (vert && y < vertBar.GetBarEnd())
        row = 5;
    else if (y < height - borderBottom - (horz ? barSize : 0))
        row = 10;
    else if (frameless || y < height - borderBottom)
        row = 6;
    else
        row = 7;

    uint8_t zone = ZoneClient;
    switch (column)
    {
    case 0:
        zone = row == 0 ? ZoneTopLeft : (row == 7 ? ZoneBottomLeft : ZoneLeft);
        break;
    case 5:
        zone = row == 0 ? ZoneTopRight : (row == 7 ? ZoneBottomRight : ZoneRight);
        break;
    default:
        switch (row)
        {
        case 0:
            zone = ZoneTop;
            break;
        case 1:
            zone = ZoneTitleBar;
            break;
        case 2:
            zone = ZoneMenuBar;
            break;
        case 3:
        case 4:
        case 5:
            zone = static_cast<uint8_t>(column == 4 ? ZoneVertBefore + row - 3 : ZoneClient);
            break;
        case 6:
            if (column >= 1 && column <= 3)
                zone = static_cast<uint8_t>(ZoneHorzBefore + column - 1);
            else if (column == 4)
                zone = static_cast<uint8_t>(frameless ? ZoneScrollCorner : ZoneBottomRight);
            break;
        case 7:
            zone = ZoneBottom;
            break;
        default:
            zone = ZoneClient;
            break;
        }
        break;
    }
    m_hitZone = zone;

    static const LRESULT answers[] = {HTNOWHERE, HTTOPLEFT,     HTLEFT,    HTTOP,        HTTOPRIGHT,
                                      HTRIGHT,   HTBOTTOMRIGHT, HTBOTTOM,  HTBOTTOMLEFT, HTCLIENT,
                                      HTHSCROLL, HTHSCROLL,     HTHSCROLL, HTVSCROLL,    HTVSCROLL,
                                      HTVSCROLL, HTNOWHERE,     HTNOWHERE, HTCAPTION,    HTMENU};
    if (zone >= ZoneTopLeft && zone <= ZoneBottomLeft &&
        (!m_resizable || m_skinWindowState == StateMaximized))
        return HTBORDER;
    return answers[zone];
}

void SkinForm::NcMouseMove(const GPoint& screen)
{
    const GPoint window = ScreenToWindow(screen);
    m_buttons->HotTrack(window);
    SkinScrollBar* hot = nullptr;
    if (m_hitZone == ZoneHorzThumb)
        hot = m_scrollBars->GetHorz();
    else if (m_hitZone == ZoneVertThumb)
        hot = m_scrollBars->GetVert();
    m_scrollBars->SetHot(hot);
    if (!m_ncLeaveTracking)
    {
        m_ncLeaveTracking = true;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE | TME_NONCLIENT;
        track.hwndTrack = GetHandle();
        TrackMouseEvent(&track);
    }
}

void SkinForm::NcMouseLeave()
{
    m_ncLeaveTracking = false;
    if (m_dragMode != DragNone || m_buttons->GetPressedButton())
        return;
    m_hitZone = ZoneNone;
    m_buttons->LeaveHot();
    m_scrollBars->SetHot(nullptr);
}

void SkinForm::NcPress(const GPoint& screen)
{
    FocusWindow();
    const GPoint window = ScreenToWindow(screen);
    if (NcButton* hot = m_buttons->GetHotButton())
    {
        if (hot->pressHandler)
        {
            m_buttons->PressButton();
            return;
        }
        m_buttons->PressButton();
    }
    else
    {
        const int width = GetWidth();
        const int height = GetHeight();
        switch (m_hitZone)
        {
        case ZoneTopLeft:
        case ZoneLeft:
        case ZoneTop:
        case ZoneTopRight:
        case ZoneRight:
        case ZoneBottomRight:
        case ZoneBottom:
        case ZoneBottomLeft:
        {
            if (!m_resizable)
                break;
            m_dragMode = DragSize;
            ConfineCursor();
            const uint8_t z = m_hitZone;
            if (z == ZoneTopLeft || z == ZoneLeft || z == ZoneBottomLeft)
                m_dragAnchorX = window.x;
            else if (z == ZoneTopRight || z == ZoneRight || z == ZoneBottomRight)
                m_dragAnchorX = width - m_formSkin->GetBorderRight() - window.x;
            if (z == ZoneTopLeft || z == ZoneTop || z == ZoneTopRight)
                m_dragAnchorY = window.y;
            else if (z == ZoneBottomRight || z == ZoneBottom || z == ZoneBottomLeft)
                m_dragAnchorY = height - m_formSkin->GetBorderBottom() - window.y;
            break;
        }
        case ZoneHorzBefore:
        case ZoneHorzThumb:
        case ZoneHorzAfter:
        case ZoneVertBefore:
        case ZoneVertThumb:
        case ZoneVertAfter:
            m_scrollBars->Press(m_hitZone, window);
            break;
        case ZoneTitleBar:
            if (!m_movableByTitleBar)
                break;
            m_dragAnchorX = screen.x;
            m_dragAnchorY = screen.y;
            m_dragMode = DragMove;
            ConfineCursor();
            break;
        default:
            break;
        }
    }
    CaptureMouse(true);
    m_captureTakenByPress = true;
}

void SkinForm::NcDoubleClick(TMessage& message)
{
    if (m_titleDoubleClickMaximizes && m_hitZone == ZoneTitleBar)
    {
        ToggleMaximize();
        return;
    }
    if (m_hitZone == ZoneTitleBar && CaptionDoubleClick(message))
        return;
    NcPress(GPoint(static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))));
    message.Result = 0;
}

void SkinForm::ConfineCursor()
{
    if (m_formKind != KindPicture)
        return;
    HWND parent = ::GetParent(GetHandle());
    if (!parent)
        return;
    RECT r{};
    GetWindowRect(parent, &r);
    ClipCursor(&r);
    m_cursorClipped = true;
}

void SkinForm::FreeCursor()
{
    m_cursorClipped = false;
    ClipCursor(nullptr);
}

bool SkinForm::DragMouseMove(const GPoint& client)
{
    const GPoint window(client.x + m_marginLeft, client.y + m_marginTop);
    if (m_buttons->GetPressedButton())
    {
        m_buttons->TrackPress(window);
        return true;
    }
    switch (m_dragMode)
    {
    case DragNone:
    case DragPageLeft:
    case DragPageRight:
    case DragPageUp:
    case DragPageDown:
        return false;
    case DragHorzThumb:
    case DragVertThumb:
        return m_scrollBars->Drag(window);
    default:
        break;
    }
    if (m_skinWindowState == StateMaximized)
        return false;
    if (m_dragMode == DragMove)
    {
        POINT s{};
        GetCursorPos(&s);
        const int left = GetLeft() + s.x - m_dragAnchorX;
        const int top = GetTop() + s.y - m_dragAnchorY;
        m_dragAnchorX = s.x;
        m_dragAnchorY = s.y;
        SetPosition(GPoint(left, top));
        return true;
    }
    if (m_dragMode != DragSize)
        return false;
    const GcSizeConstraints limits = GetMinimumSize();
    int left = GetLeft();
    int top = GetTop();
    int width = GetWidth();
    int height = GetHeight();
    const uint8_t z = m_hitZone;
    if (z == ZoneTopLeft || z == ZoneLeft || z == ZoneBottomLeft)
    {
        const int newWidth = limits.ClampWidth(width - (window.x - m_dragAnchorX));
        left += width - newWidth;
        width = newWidth;
    }
    else if (z == ZoneTopRight || z == ZoneRight || z == ZoneBottomRight)
        width =
            limits.ClampWidth(width - ((width - m_formSkin->GetBorderRight() - window.x) - m_dragAnchorX));
    if (z == ZoneTopLeft || z == ZoneTop || z == ZoneTopRight)
    {
        const int newHeight = limits.ClampHeight(height - (window.y - m_dragAnchorY));
        top += height - newHeight;
        height = newHeight;
    }
    else if (z == ZoneBottomRight || z == ZoneBottom || z == ZoneBottomLeft)
        height = limits.ClampHeight(height -
                                    ((height - m_formSkin->GetBorderBottom() - window.y) - m_dragAnchorY));
    SetWindowBounds(left, top, width, height);
    return true;
}

bool SkinForm::DragRelease()
{
    if (m_captureTakenByPress)
    {
        m_captureTakenByPress = false;
        ReleaseMouse();
    }
    if (m_buttons->GetPressedButton())
    {
        m_dragMode = DragNone;
        m_buttons->ReleaseButton();
        return true;
    }
    if (m_dragMode == DragNone)
        return false;
    m_scrollBars->SetHot(nullptr);
    m_dragMode = DragNone;
    ReleaseMouse();
    if (m_cursorClipped)
        FreeCursor();
    return true;
}

void SkinForm::CancelDrag()
{
    if (!m_mouseCaptured)
        return;
    m_mouseCaptured = false;
    m_captureTakenByPress = false;
    m_buttons->CancelPress();
    m_scrollBars->SetHot(nullptr);
    m_dragMode = DragNone;
    if (m_cursorClipped)
        FreeCursor();
}
