/*
 * Turns mouse positions on the frame of the skinned form into a zone, and that zone into presses,
 * drags and scrolls. HitTest stores the zone in m_hitZone; NcMouseMove, NcPress and the sizing
 * drag read the stored value instead of testing again, so a hit test has to come before them.
 * NcPress chooses a drag mode and an anchor, DragMouseMove applies each move against that anchor,
 * and DragRelease or CancelDrag puts the mode back to DragNone. Presses and thumb drags on a
 * scroll bar go to the form's SkinFormScrollBars, which sets the drag mode here through
 * SetDragMode.
 */
#include "SkinFormNcMouse.h"

#include "GFormSkin.h"
#include "NcButton.h"
#include "SkinForm.h"
#include "SkinScrollBar.h"

SkinFormNcMouse::SkinFormNcMouse(SkinForm& form) : m_form(form) {}

// The clip rectangle belongs to the whole desktop, not to the window, so one left in place would
// go on holding the cursor after the form is gone.
void SkinFormNcMouse::Release()
{
    if (m_cursorClipped)
        FreeCursor();
}

// The result counts from the outer corner of the window: with the window at 100,50 on the screen,
// the point 130,60 becomes 30,10.
GPoint SkinFormNcMouse::ScreenToWindow(const GPoint& screen)
{
    // The window's own screen rectangle: VCL bounds are parent coordinates for a child window.
    RECT r{};
    GetWindowRect(m_form.GetHandle(), &r);
    return GPoint(screen.x - r.left, screen.y - r.top);
}

// Sorts the point into a column and a row independently, joins the two into a zone, and then
// translates the zone into the hit code Windows expects.
LRESULT SkinFormNcMouse::HitTest(const GPoint& screen)
{
    // A running drag leaves m_hitZone untouched, because DragMouseMove reads it on each move to
    // know which edges are being sized.
    if (m_dragMode != SkinForm::DragNone || !m_form.m_formSkin)
        return HTNOWHERE;
    const GPoint p = ScreenToWindow(screen);
    const int x = p.x;
    const int y = p.y;
    const int width = m_form.GetWidth();
    const int height = m_form.GetHeight();
    const SkinScrollBar& horzBar = *m_form.m_scrollBars->GetHorz();
    const SkinScrollBar& vertBar = *m_form.m_scrollBars->GetVert();
    const bool horz = horzBar.IsVisible();
    const bool vert = vertBar.IsVisible();
    const int barSize = m_form.m_formSkin->GetScrollBarSize();
    const bool frameless = m_form.IsFrameless();
    const int borderLeft = frameless ? 0 : m_form.m_formSkin->GetBorderLeft();
    const int borderTop = frameless ? 0 : m_form.m_formSkin->GetBorderTop();
    const int borderRight = frameless ? 0 : m_form.m_formSkin->GetBorderRight();
    const int borderBottom = frameless ? 0 : m_form.m_formSkin->GetBorderBottom();

    // Columns: 0 is the left border, 1 to 3 lie before, on and after the horizontal thumb, 10 is
    // the client, 4 the strip of the vertical bar and 5 the right border. The tests run from left
    // to right and each relies on the earlier ones having failed. With width 400, a right border
    // of 4, a bar size of 16 and only the vertical bar shown, x = 385 is past 380 but short of
    // 396, so it falls in column 4.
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

    // Rows follow the same scheme downwards: 0 top border, 1 title bar, 2 menu bar, 3 to 5 before,
    // on and after the vertical thumb, 10 client, 6 the strip of the horizontal bar, 7 bottom
    // border.
    int row;
    if (!frameless && y < borderTop)
        row = 0;
    else if (!frameless && m_form.m_hasTitleBar && y < borderTop + m_form.m_formSkin->GetTitleBarHeight())
        row = 1;
    else if (!frameless && m_form.m_hasMenuBar && y < m_form.m_marginTop)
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

    uint8_t zone = SkinForm::ZoneClient;
    // The side borders are decided first: they give a corner in rows 0 and 7 and a plain side in
    // every other row, even beside the title bar or a scroll bar.
    switch (column)
    {
    case 0:
        zone = row == 0 ? SkinForm::ZoneTopLeft : (row == 7 ? SkinForm::ZoneBottomLeft : SkinForm::ZoneLeft);
        break;
    case 5:
        zone =
            row == 0 ? SkinForm::ZoneTopRight : (row == 7 ? SkinForm::ZoneBottomRight : SkinForm::ZoneRight);
        break;
    default:
        switch (row)
        {
        case 0:
            zone = SkinForm::ZoneTop;
            break;
        case 1:
            zone = SkinForm::ZoneTitleBar;
            break;
        case 2:
            zone = SkinForm::ZoneMenuBar;
            break;
        // These rows mean the vertical bar only in column 4; at the same height further left the
        // point is in the client. Row 4 gives ZoneVertBefore + 1, so the zones before, on and
        // after the thumb have to be consecutive values in that order.
        case 3:
        case 4:
        case 5:
            zone =
                static_cast<uint8_t>(column == 4 ? SkinForm::ZoneVertBefore + row - 3 : SkinForm::ZoneClient);
            break;
        // Columns 1 to 3 are counted up from ZoneHorzBefore in the same way. Column 4 is the
        // square where both bars meet, which sizes a framed form like its bottom right corner.
        // Column 10 keeps the ZoneClient set at the start.
        case 6:
            if (column >= 1 && column <= 3)
                zone = static_cast<uint8_t>(SkinForm::ZoneHorzBefore + column - 1);
            else if (column == 4)
                zone =
                    static_cast<uint8_t>(frameless ? SkinForm::ZoneScrollCorner : SkinForm::ZoneBottomRight);
            break;
        case 7:
            zone = SkinForm::ZoneBottom;
            break;
        default:
            zone = SkinForm::ZoneClient;
            break;
        }
        break;
    }
    m_hitZone = zone;

    // Indexed directly by the zone value, so the entries must stay in the order of the zone
    // constants, and a new zone needs its entry at the matching place.
    static const LRESULT answers[] = {HTNOWHERE, HTTOPLEFT,     HTLEFT,    HTTOP,        HTTOPRIGHT,
                                      HTRIGHT,   HTBOTTOMRIGHT, HTBOTTOM,  HTBOTTOMLEFT, HTCLIENT,
                                      HTHSCROLL, HTHSCROLL,     HTHSCROLL, HTVSCROLL,    HTVSCROLL,
                                      HTVSCROLL, HTNOWHERE,     HTNOWHERE, HTCAPTION,    HTMENU};
    // HTBORDER keeps Windows from offering a sizing cursor on a fixed or maximized form. m_hitZone
    // still names the real edge, which is why NcPress tests m_resizable again. The range test
    // needs the eight border zones to be numbered without a gap from ZoneTopLeft to
    // ZoneBottomLeft.
    if (zone >= SkinForm::ZoneTopLeft && zone <= SkinForm::ZoneBottomLeft &&
        (!m_form.m_resizable || m_form.m_skinWindowState == SkinForm::StateMaximized))
        return HTBORDER;
    return answers[zone];
}

void SkinFormNcMouse::NcMouseMove(const GPoint& screen)
{
    const GPoint window = ScreenToWindow(screen);
    m_form.m_buttons->HotTrack(window);
    SkinScrollBar* hot = nullptr;
    if (m_hitZone == SkinForm::ZoneHorzThumb)
        hot = m_form.m_scrollBars->GetHorz();
    else if (m_hitZone == SkinForm::ZoneVertThumb)
        hot = m_form.m_scrollBars->GetVert();
    // Null is passed on purpose when the cursor is on neither thumb, so the last highlight goes
    // out. SetHot returns at once for an unchanged bar, which keeps plain moves from repainting.
    m_form.m_scrollBars->SetHot(hot);
    // A tracking request is spent once Windows has sent the leave message. The flag saves asking
    // again on each move, and NcMouseLeave clears it so that the next move renews the request.
    if (!m_ncLeaveTracking)
    {
        m_ncLeaveTracking = true;
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE | TME_NONCLIENT;
        track.hwndTrack = m_form.GetHandle();
        TrackMouseEvent(&track);
    }
}

void SkinFormNcMouse::NcMouseLeave()
{
    m_ncLeaveTracking = false;
    // While a drag or a held button is under way, leaving the frame is normal and the zone must
    // survive for DragMouseMove. The tracking flag is cleared before this return, since the
    // request is spent either way.
    if (m_dragMode != SkinForm::DragNone || m_form.m_buttons->GetPressedButton())
        return;
    m_hitZone = SkinForm::ZoneNone;
    m_form.m_buttons->LeaveHot();
    m_form.m_scrollBars->SetHot(nullptr);
}

// A hot button takes the press ahead of the zone; without one the zone decides between sizing,
// scrolling and moving.
void SkinFormNcMouse::NcPress(const GPoint& screen)
{
    m_form.FocusWindow();
    const GPoint window = ScreenToWindow(screen);
    if (NcButton* hot = m_form.m_buttons->GetHotButton())
    {
        // A button with its own pressHandler is finished within PressButton, so neither the
        // capture nor m_captureTakenByPress is set for it. Other buttons go on to the capture
        // below, which lets DragMouseMove follow the press and DragRelease end it.
        if (hot->pressHandler)
        {
            m_form.m_buttons->PressButton();
            return;
        }
        m_form.m_buttons->PressButton();
    }
    else
    {
        const int width = m_form.GetWidth();
        const int height = m_form.GetHeight();
        switch (m_hitZone)
        {
        case SkinForm::ZoneTopLeft:
        case SkinForm::ZoneLeft:
        case SkinForm::ZoneTop:
        case SkinForm::ZoneTopRight:
        case SkinForm::ZoneRight:
        case SkinForm::ZoneBottomRight:
        case SkinForm::ZoneBottom:
        case SkinForm::ZoneBottomLeft:
        {
            if (!m_form.m_resizable)
                break;
            m_dragMode = SkinForm::DragSize;
            ConfineCursor();
            const uint8_t z = m_hitZone;
            // The anchor is the distance between the cursor and the grabbed edge, which the drag
            // then keeps constant. On the right side with width 400, a border of 4 and a press at
            // x = 398 it is 400 - 4 - 398 = -2.
            if (z == SkinForm::ZoneTopLeft || z == SkinForm::ZoneLeft || z == SkinForm::ZoneBottomLeft)
                m_dragAnchorX = window.x;
            else if (z == SkinForm::ZoneTopRight || z == SkinForm::ZoneRight ||
                     z == SkinForm::ZoneBottomRight)
                m_dragAnchorX = width - m_form.m_formSkin->GetBorderRight() - window.x;
            // Tested apart from the horizontal pair so that a corner sets both anchors. A plain
            // left or right edge leaves m_dragAnchorY stale, which does no harm because
            // DragMouseMove picks its axes by the same zones.
            if (z == SkinForm::ZoneTopLeft || z == SkinForm::ZoneTop || z == SkinForm::ZoneTopRight)
                m_dragAnchorY = window.y;
            else if (z == SkinForm::ZoneBottomRight || z == SkinForm::ZoneBottom ||
                     z == SkinForm::ZoneBottomLeft)
                m_dragAnchorY = height - m_form.m_formSkin->GetBorderBottom() - window.y;
            break;
        }
        case SkinForm::ZoneHorzBefore:
        case SkinForm::ZoneHorzThumb:
        case SkinForm::ZoneHorzAfter:
        case SkinForm::ZoneVertBefore:
        case SkinForm::ZoneVertThumb:
        case SkinForm::ZoneVertAfter:
            m_form.m_scrollBars->Press(m_hitZone, window);
            break;
        case SkinForm::ZoneTitleBar:
            if (!m_form.m_movableByTitleBar)
                break;
            // A move keeps its anchor in screen coordinates, because window coordinates would
            // shift along with the window being moved.
            m_dragAnchorX = screen.x;
            m_dragAnchorY = screen.y;
            m_dragMode = SkinForm::DragMove;
            ConfineCursor();
            break;
        default:
            break;
        }
    }
    // The capture is taken even if the zone started no drag. The flag lets DragRelease give it
    // back in that case, when m_dragMode alone would say there is nothing to end.
    m_form.CaptureMouse(true);
    m_captureTakenByPress = true;
}

// On the title bar, maximizing comes first if the form allows it, then CaptionDoubleClick gets its
// chance. Anything left over counts as one more press, so the second of two quick clicks on a
// scroll track still scrolls.
void SkinFormNcMouse::NcDoubleClick(TMessage& message)
{
    if (m_form.m_titleDoubleClickMaximizes && m_hitZone == SkinForm::ZoneTitleBar)
    {
        m_form.ToggleMaximize();
        return;
    }
    if (m_hitZone == SkinForm::ZoneTitleBar && m_form.CaptionDoubleClick(message))
        return;
    // The coordinates are packed as signed 16 bit values. Without the cast to short, a point at
    // -10 on a monitor left of the primary one would arrive as 65526.
    NcPress(GPoint(static_cast<short>(LOWORD(message.LParam)), static_cast<short>(HIWORD(message.LParam))));
    message.Result = 0;
}

// Applies to KindPicture forms with a parent window; other forms drag without limits.
// m_cursorClipped is set only once the clip is in place, so the later release undoes nothing that
// was not set here.
void SkinFormNcMouse::ConfineCursor()
{
    if (m_form.m_formKind != SkinForm::KindPicture)
        return;
    HWND parent = ::GetParent(m_form.GetHandle());
    if (!parent)
        return;
    RECT r{};
    GetWindowRect(parent, &r);
    ClipCursor(&r);
    m_cursorClipped = true;
}

void SkinFormNcMouse::FreeCursor()
{
    m_cursorClipped = false;
    ClipCursor(nullptr);
}

bool SkinFormNcMouse::DragMouseMove(const GPoint& client)
{
    // Adding the margins returns to window coordinates, in which the sizing anchors and the scroll
    // bar layouts are kept.
    const GPoint window(client.x + m_form.m_marginLeft, client.y + m_form.m_marginTop);
    if (m_form.m_buttons->GetPressedButton())
    {
        m_form.m_buttons->TrackPress(window);
        return true;
    }
    switch (m_dragMode)
    {
    // The page modes have nothing to do on a move: the press itself has already scrolled by a
    // page.
    case SkinForm::DragNone:
    case SkinForm::DragPageLeft:
    case SkinForm::DragPageRight:
    case SkinForm::DragPageUp:
    case SkinForm::DragPageDown:
        return false;
    case SkinForm::DragHorzThumb:
    case SkinForm::DragVertThumb:
        return m_form.m_scrollBars->Drag(window);
    default:
        break;
    }
    // Tested after the buttons and thumbs, which go on working on a maximized form; only moving
    // and sizing are refused.
    if (m_form.m_skinWindowState == SkinForm::StateMaximized)
        return false;
    if (m_dragMode == SkinForm::DragMove)
    {
        POINT s{};
        GetCursorPos(&s);
        // The anchor follows the cursor, so each move adds just the latest step: with left 100,
        // anchor 500 and the cursor at 507, left becomes 107 and the anchor 507.
        const int left = m_form.GetLeft() + s.x - m_dragAnchorX;
        const int top = m_form.GetTop() + s.y - m_dragAnchorY;
        m_dragAnchorX = s.x;
        m_dragAnchorY = s.y;
        m_form.SetPosition(GPoint(left, top));
        return true;
    }
    if (m_dragMode != SkinForm::DragSize)
        return false;
    const GcSizeConstraints limits = m_form.GetMinimumSize();
    int left = m_form.GetLeft();
    int top = m_form.GetTop();
    int width = m_form.GetWidth();
    int height = m_form.GetHeight();
    const uint8_t z = m_hitZone;
    // The width is clamped before left is shifted, so the right edge stays put even at the size
    // limit. With left 100, width 400, anchor 3 and the cursor at window x = 13, the width becomes
    // 390 and left 110; if the limit holds the width at 395, left moves by only 5.
    if (z == SkinForm::ZoneTopLeft || z == SkinForm::ZoneLeft || z == SkinForm::ZoneBottomLeft)
    {
        const int newWidth = limits.ClampWidth(width - (window.x - m_dragAnchorX));
        left += width - newWidth;
        width = newWidth;
    }
    else if (z == SkinForm::ZoneTopRight || z == SkinForm::ZoneRight || z == SkinForm::ZoneBottomRight)
        width = limits.ClampWidth(width -
                                  ((width - m_form.m_formSkin->GetBorderRight() - window.x) - m_dragAnchorX));
    if (z == SkinForm::ZoneTopLeft || z == SkinForm::ZoneTop || z == SkinForm::ZoneTopRight)
    {
        const int newHeight = limits.ClampHeight(height - (window.y - m_dragAnchorY));
        top += height - newHeight;
        height = newHeight;
    }
    else if (z == SkinForm::ZoneBottomRight || z == SkinForm::ZoneBottom || z == SkinForm::ZoneBottomLeft)
        height = limits.ClampHeight(
            height - ((height - m_form.m_formSkin->GetBorderBottom() - window.y) - m_dragAnchorY));
    m_form.SetWindowBounds(left, top, width, height);
    return true;
}

// Returns true if a button press or a drag was ended, and false if there was just a capture to
// give back, or nothing at all.
bool SkinFormNcMouse::DragRelease()
{
    if (m_captureTakenByPress)
    {
        m_captureTakenByPress = false;
        m_form.ReleaseMouse();
    }
    if (m_form.m_buttons->GetPressedButton())
    {
        // Cleared ahead of ReleaseButton, so whatever that call sets off finds no drag under way.
        m_dragMode = SkinForm::DragNone;
        m_form.m_buttons->ReleaseButton();
        return true;
    }
    if (m_dragMode == SkinForm::DragNone)
        return false;
    // Dropping the hot bar repaints a thumb that was drawn as pressed in its normal look.
    m_form.m_scrollBars->SetHot(nullptr);
    m_dragMode = SkinForm::DragNone;
    m_form.ReleaseMouse();
    if (m_cursorClipped)
        FreeCursor();
    return true;
}

// Without a capture on record there is nothing to undo, so a repeated call does nothing. The
// capture flags are only cleared and ReleaseMouse is not called, since the capture has already
// passed to another window.
void SkinFormNcMouse::CancelDrag()
{
    if (!m_form.m_mouseCaptured)
        return;
    m_form.m_mouseCaptured = false;
    m_captureTakenByPress = false;
    m_form.m_buttons->CancelPress();
    m_form.m_scrollBars->SetHot(nullptr);
    m_dragMode = SkinForm::DragNone;
    if (m_cursorClipped)
        FreeCursor();
}
