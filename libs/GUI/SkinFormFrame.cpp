// The skinned form's frame: margins, region, painting of border, title bar and menu bar, the hit
// test, and moving and sizing the form with the mouse.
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

namespace
{
int WidthOf(const GBitmap* bitmap)
{
    return bitmap ? bitmap->GetWidth() : 0;
}

int HeightOf(const GBitmap* bitmap)
{
    return bitmap ? bitmap->GetHeight() : 0;
}
} // namespace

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
        const int titleWidth =
            width - WidthOf(SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderTopLeft), true)) -
            WidthOf(SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderTopRight), true));
        m_titleBarBuffer->SetSize(std::max(titleWidth, 0), m_formSkin->GetTitleBarHeight());
        m_menuBarBuffer->SetSize(
            std::max(width - m_formSkin->GetBorderLeft() - m_formSkin->GetBorderRight(), 0),
            m_formSkin->GetMenuBarHeight());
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

bool SkinForm::BeginWindowPaint()
{
    if (!m_formSkin || !HandleAllocated() || m_windowDC)
        return false;
    m_windowDC = GetWindowDC(GetHandle());
    if (!m_windowDC)
        return false;
    m_windowCanvas->SetHandle(m_windowDC);
    return true;
}

void SkinForm::EndWindowPaint()
{
    m_windowCanvas->SetHandle(nullptr);
    ReleaseDC(GetHandle(), m_windowDC);
    m_windowDC = nullptr;
}

void SkinForm::NcPaint()
{
    if (!BeginWindowPaint())
        return;
    if (!IsFrameless())
    {
        PaintTitleBar();
        PaintMenuBar();
        PaintBorder();
    }
    m_scrollBars->Paint();
    EndWindowPaint();
}

void SkinForm::RepaintTitleBar()
{
    if (!BeginWindowPaint())
        return;
    if (!IsFrameless())
        PaintTitleBar();
    EndWindowPaint();
}

void SkinForm::RepaintMenuBar()
{
    if (!BeginWindowPaint())
        return;
    if (!IsFrameless())
        PaintMenuBar();
    EndWindowPaint();
}

void SkinForm::PaintTitleBar()
{
    if (!m_hasTitleBar)
        return;
    NcGcButton* const iconButton = m_buttons->GetIconButton();
    NcGcButton* const minimizeButton = m_buttons->GetMinimizeButton();
    NcGcButton* const maximizeButton = m_buttons->GetMaximizeButton();
    NcGcButton* const closeButton = m_buttons->GetCloseButton();
    const bool active = DrawnActive();
    const int topLeftWidth =
        WidthOf(SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderTopLeft), true));
    const int topRightWidth =
        WidthOf(SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderTopRight), true));
    const int bufferWidth = m_titleBarBuffer->GetWidth();
    const int bufferHeight = m_titleBarBuffer->GetHeight();
    if (bufferWidth <= 0 || bufferHeight <= 0)
        return;
    TCanvas* canvas = m_titleBarBuffer->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    SkinBands::Horizontal(
        canvas, SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderGradientTitleBar), active), 0,
        bufferWidth, 0);

    const int buttonWidth = m_formSkin->GetCloseButtonWidth();
    int x = 0;
    if (m_formSkin->GetLogoShow())
        if (GBitmap* logo = SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderLogo), active))
        {
            if (m_formSkin->GetLogoCenter())
                canvas->Draw((bufferWidth - topLeftWidth - topRightWidth - logo->GetWidth()) / 2,
                             m_formSkin->GetLogoOffsetY(), logo);
            else
            {
                const int logoX = iconButton ? 20 + buttonWidth : 0;
                canvas->Draw(logoX, m_formSkin->GetLogoOffsetY(), logo);
                x = logoX + logo->GetWidth();
            }
        }
    // The right logo is placed from the minimize button; without one it is left out.
    if (m_formSkin->GetRightLogoShow() && minimizeButton)
        if (GBitmap* logo = SkinBands::Phase(m_formSkin->GetBorderPiece(GFormSkin::BorderRightLogo), true))
            canvas->Draw(minimizeButton->left - topLeftWidth - logo->GetWidth() - 10,
                         m_formSkin->GetRightLogoOffsetY(), logo);

    if (m_formSkin->GetCaptionShow())
    {
        int right = bufferWidth;
        if (closeButton)
        {
            x += 6;
            if (iconButton)
                x += buttonWidth + 10;
            const int step = buttonWidth + m_formSkin->GetButtonGap();
            right = bufferWidth - 10;
            for (NcButton* shown :
                 {static_cast<NcButton*>(closeButton), static_cast<NcButton*>(maximizeButton),
                  static_cast<NcButton*>(minimizeButton)})
                if (shown)
                    right -= step;
        }
        else
            x += 3;
        TFont* font = canvas->GetFont();
        font->SetName(AnsiString(m_formSkin->GetCaptionFontFamily().GetData()));
        font->SetHeight(-m_formSkin->GetCaptionFontHeight());
        TFontStyles bold;
        bold << fsBold;
        font->SetStyle(bold);
        font->SetColor(static_cast<TColor>(active ? m_formSkin->GetCaptionColorActive()
                                                  : m_formSkin->GetCaptionColorInactive()));
        canvas->GetBrush()->SetStyle(bsClear);
        const int y = m_formSkin->GetCaptionOffsetY();
        if (right > x)
            canvas->TextRect(TRect(x, y, right, bufferHeight), x, y, AnsiString(m_caption.GetData()));
        canvas->GetBrush()->SetStyle(bsSolid);
    }

    const GPoint offset(-topLeftWidth, -m_formSkin->GetBorderTop());
    for (NcGcButton* button : {iconButton, minimizeButton, maximizeButton, closeButton})
        if (button)
            button->Paint(canvas, active, offset);
    m_windowCanvas->Draw(topLeftWidth, m_formSkin->GetBorderTop(), m_titleBarBuffer.get());
}

void SkinForm::PaintMenuBar()
{
    if (!m_hasMenuBar)
        return;
    const bool active = DrawnActive();
    const int bufferWidth = m_menuBarBuffer->GetWidth();
    if (bufferWidth <= 0 || m_menuBarBuffer->GetHeight() <= 0)
        return;
    TCanvas* canvas = m_menuBarBuffer->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    SkinBands::Horizontal(canvas, m_formSkin->GetMenuBarGradient(), 0, bufferWidth, 0);
    const GPoint offset(-m_formSkin->GetBorderLeft(),
                        -(m_formSkin->GetBorderTop() + m_formSkin->GetTitleBarHeight()));
    for (NcButton* button : m_menuBar->GetMenuButtons())
        button->Paint(canvas, active, offset);
    for (NcGcButton* button : {m_buttons->GetChildMinimizeButton(), m_buttons->GetChildRestoreButton(),
                               m_buttons->GetChildCloseButton()})
        if (button)
            button->Paint(canvas, active, offset);
    m_windowCanvas->Draw(m_formSkin->GetBorderLeft(),
                         m_formSkin->GetBorderTop() + m_formSkin->GetTitleBarHeight(), m_menuBarBuffer.get());
}

void SkinForm::PaintBorder()
{
    const bool active = DrawnActive();
    const int width = GetWidth();
    const int height = GetHeight();
    const int borderLeft = m_formSkin->GetBorderLeft();
    const int borderRight = m_formSkin->GetBorderRight();
    const int borderBottom = m_formSkin->GetBorderBottom();
    auto piece = [&](int which) { return SkinBands::Phase(m_formSkin->GetBorderPiece(which), active); };
    GBitmap* topLeft = piece(GFormSkin::BorderTopLeft);
    GBitmap* topRight = piece(GFormSkin::BorderTopRight);
    GBitmap* bottomLeft = piece(GFormSkin::BorderBottomLeft);
    GBitmap* bottomRight = piece(GFormSkin::BorderBottomRight);
    TCanvas* canvas = m_windowCanvas.get();
    canvas->GetBrush()->SetStyle(bsSolid);
    SkinBands::Vertical(canvas, piece(GFormSkin::BorderLeft), HeightOf(topLeft), height - borderBottom, 0);
    SkinBands::Horizontal(canvas, piece(GFormSkin::BorderTop), borderLeft, width - borderRight, 0);
    SkinBands::Vertical(canvas, piece(GFormSkin::BorderRight), HeightOf(topRight), height - borderBottom,
                        width - borderRight);
    SkinBands::Horizontal(canvas, piece(GFormSkin::BorderBottom), borderLeft, width - borderRight,
                          height - borderBottom);
    if (topLeft)
        canvas->Draw(0, 0, topLeft);
    if (topRight)
        canvas->Draw(width - topRight->GetWidth(), 0, topRight);
    if (bottomLeft)
        canvas->Draw(0, height - bottomLeft->GetHeight(), bottomLeft);
    if (bottomRight)
        canvas->Draw(width - bottomRight->GetWidth(), height - bottomRight->GetHeight(), bottomRight);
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
