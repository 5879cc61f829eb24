// The skinned form's frame: margins, the client rectangle and the window region.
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

// A maximized picture form counts as frameless whatever its border flags say; other forms need the
// explicit flag, or no border, title bar and menu bar at all.
bool SkinForm::IsFrameless() const
{
    return (m_formKind == KindPicture && m_skinWindowState == StateMaximized) || m_frameless ||
           (!m_hasBorder && !m_hasTitleBar && !m_hasMenuBar);
}

// Stores the new margins and returns true if at least one differs from before. Scroll bars count
// even on a frameless form. With borders of 4, a title bar of 24, a menu bar of 20 and a vertical
// bar of 16, the top is 48 and the right is 20.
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

// The margins already include a visible scroll bar, so leaving it out means subtracting: margins
// of 4 and 20 with a bar of 16 give 24, or 8 without it.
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

// SWP_FRAMECHANGED makes Windows ask for the client area again although size and position stay the
// same; without it changed margins would wait for the next resize.
void SkinForm::FrameChanged()
{
    SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                     SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

void SkinForm::NcCalcSize(TMessage& message)
{
    // LParam points to a RECT or to NCCALCSIZE_PARAMS, whose first member is a RECT, so one cast
    // serves both. The window rectangle comes in and the client rectangle goes out.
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
        // The region leaves out its right and bottom edges, hence the added 1.
        m_windowRegion = CreateRoundRectRgn(0, 0, width + 1, height + 1, 5, 5);
        SetWindowRgn(GetHandle(), m_windowRegion, TRUE);
    }
}
