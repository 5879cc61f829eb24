/*
 * Holds the state of the form's two scroll bars, decides which of them show, and lays out, scrolls
 * and paints them. UpdateState works in a fixed order, each step building on the last: visibility,
 * positions, the form's margins, bar layouts, arrow places. Scrolling goes through ScrollBy, to
 * which ScrollTo, ScrollStep, Press and Drag hand a distance. The drag mode lives in
 * SkinFormNcMouse: Press sets it, and Drag and PaintBar read it. Painting uses the DC of the
 * form's painter, which has to be held while PaintBar runs.
 */
#include "SkinFormScrollBars.h"

#include "GBitmap.h"
#include "GButtonPhases.h"
#include "GFormSkin.h"
#include "NcGcButton.h"
#include "SkinBands.h"
#include "SkinForm.h"
#include "SkinScrollBar.h"
#include "TBitmap.h"
#include "TCanvas.h"

#include <algorithm>

namespace
{
// Centred while the content is smaller than the client, else clamped into the content.
int PlacedPosition(int range, int client, int requested)
{
    // A range of 300 in a client of 500 gives -100, a negative position that stands for a margin
    // of 100 before the content. A range of 800 limits a request of 400 to 300. This test also
    // keeps the upper bound of the clamp from falling below zero.
    if (range < client)
        return (range - client) / 2;
    return std::clamp(requested, 0, range - client);
}
} // namespace

SkinFormScrollBars::SkinFormScrollBars(SkinForm& form)
    : m_form(form), m_horz(std::make_unique<SkinScrollBar>(&form, SkinScrollBar::Horizontal)),
      m_vert(std::make_unique<SkinScrollBar>(&form, SkinScrollBar::Vertical))
{
}

SkinFormScrollBars::~SkinFormScrollBars() = default;

// m_hot points at one of the two bars, so it is cleared before they go.
void SkinFormScrollBars::Release()
{
    m_hot = nullptr;
    m_horz.reset();
    m_vert.reset();
}

GPoint SkinFormScrollBars::GetRanges() const
{
    return GPoint(m_horz->m_range, m_vert->m_range);
}

// A bar that is not allowed reports 0, whatever position it holds internally.
GPoint SkinFormScrollBars::GetPositions() const
{
    return GPoint(m_horz->m_allowed ? m_horz->m_position : 0, m_vert->m_allowed ? m_vert->m_position : 0);
}

// Only stores the values; visibility, positions and layouts follow with the next UpdateState.
void SkinFormScrollBars::SetRanges(const GPoint& ranges)
{
    m_horz->m_range = ranges.x;
    m_vert->m_range = ranges.y;
}

// The buttons are not owned here. A null one is accepted and passed over when the arrows are
// placed and painted.
void SkinFormScrollBars::SetArrows(NcGcButton* left, NcGcButton* right, NcGcButton* up, NcGcButton* down)
{
    m_arrowLeft = left;
    m_arrowRight = right;
    m_arrowUp = up;
    m_arrowDown = down;
}

// Has to be called before an arrow button is destroyed, or the pointer kept here would be used by
// the next layout or paint.
void SkinFormScrollBars::Forget(const NcButton* button)
{
    for (NcGcButton** arrow : {&m_arrowLeft, &m_arrowRight, &m_arrowUp, &m_arrowDown})
        if (*arrow == button)
            *arrow = nullptr;
}

bool SkinFormScrollBars::IsArrow(const NcButton* button) const
{
    // Without the null test, a null button would match an arrow that is not set.
    return button &&
           (button == m_arrowLeft || button == m_arrowRight || button == m_arrowUp || button == m_arrowDown);
}

// Works for the size passed in, which the form may not have yet. Returns true if a bar appeared or
// went away or the margins changed, which tells the caller that the frame needs refreshing.
bool SkinFormScrollBars::UpdateState(int width, int height, const GPoint& positions)
{
    if (!m_horz || !m_vert)
        return false;
    SkinScrollBar& horz = *m_horz;
    SkinScrollBar& vert = *m_vert;
    const GFormSkin* skin = m_form.m_formSkin;
    const int barSize = skin ? skin->GetScrollBarSize() : 0;
    // The frame the form draws around its client area (none while frameless).
    int fw = 0;
    int fh = 0;
    if (skin && !m_form.IsFrameless())
    {
        fw = skin->GetBorderLeft() + skin->GetBorderRight();
        fh = skin->GetBorderTop() + skin->GetBorderBottom() +
             (m_form.m_hasTitleBar ? skin->GetTitleBarHeight() : 0) +
             (m_form.m_hasMenuBar ? skin->GetMenuBarHeight() : 0);
    }
    const bool wasHorz = horz.m_shown;
    const bool wasVert = vert.m_shown;
    // Bars are drawn from the skin: without one none shows.
    horz.m_shown = skin && horz.m_allowed && width - fw < horz.m_range;
    vert.m_shown = skin && vert.m_allowed && height - fh < vert.m_range;
    // A bar that shows takes room from the other direction and may force the second one to show.
    // With 300 of height left inside the frame, a range of 290 fits, but a horizontal bar of 16
    // leaves 284, so the vertical bar appears too. One check each way is enough, because neither
    // check hides a bar again.
    if (horz.m_shown && vert.m_allowed && height - fh - barSize < vert.m_range)
        vert.m_shown = true;
    if (vert.m_shown && horz.m_allowed && width - fw - barSize < horz.m_range)
        horz.m_shown = true;
    // From here on the frame sizes include the bars, so the positions below are placed against the
    // client area that really remains.
    if (vert.m_shown)
        fw += barSize;
    if (horz.m_shown)
        fh += barSize;
    for (NcGcButton* arrow : {m_arrowLeft, m_arrowRight})
        if (arrow)
            arrow->visible = horz.m_shown;
    for (NcGcButton* arrow : {m_arrowUp, m_arrowDown})
        if (arrow)
            arrow->visible = vert.m_shown;
    bool changed = wasHorz != horz.m_shown || wasVert != vert.m_shown;

    horz.m_position = PlacedPosition(horz.m_range, width - fw, positions.x);
    vert.m_position = PlacedPosition(vert.m_range, height - fh, positions.y);

    // Has to come before the layouts, which take the form's margins as input.
    if (m_form.ComputeMargins())
        changed = true;
    if (skin)
    {
        if (horz.m_shown)
            horz.Layout(*skin, m_form.GetFrameMargins(), width, height);
        if (vert.m_shown)
            vert.Layout(*skin, m_form.GetFrameMargins(), width, height);
        // Reads the arrow positions out of the layouts just made.
        PlaceArrows();
    }
    return changed;
}

// Lays out for the current size of the form, unlike UpdateState; a hidden bar keeps its old
// layout.
void SkinFormScrollBars::LayoutBar(SkinScrollBar* bar)
{
    if (!m_form.m_formSkin || !bar->m_shown)
        return;
    bar->Layout(*m_form.m_formSkin, m_form.GetFrameMargins(), m_form.GetWidth(), m_form.GetHeight());
}

void SkinFormScrollBars::Layout()
{
    LayoutBar(m_horz.get());
    LayoutBar(m_vert.get());
    PlaceArrows();
}

void SkinFormScrollBars::PlaceArrows()
{
    const GFormSkin* skin = m_form.m_formSkin;
    if (!skin)
        return;
    // Centres the arrows across the bar: a bar of 16 with a button height of 12 leaves 2 on each
    // side. Their place along the bar comes from the layout.
    const int across = (skin->GetScrollBarSize() - skin->GetScrollButtonHeight()) / 2;
    if (m_horz->m_shown)
    {
        const ScrollBarLayout& l = m_horz->GetLayout();
        if (m_arrowLeft)
            SetButtonPosition(m_arrowLeft, GPoint(l.firstArrowPos, l.rect.top + across));
        if (m_arrowRight)
            SetButtonPosition(m_arrowRight, GPoint(l.secondArrowPos, l.rect.top + across));
    }
    if (m_vert->m_shown)
    {
        const ScrollBarLayout& l = m_vert->GetLayout();
        if (m_arrowUp)
            SetButtonPosition(m_arrowUp, GPoint(l.rect.left + across, l.firstArrowPos));
        if (m_arrowDown)
            SetButtonPosition(m_arrowDown, GPoint(l.rect.left + across, l.secondArrowPos));
    }
}

// Moves both positions within their limits, then shifts the window contents by what really
// changed, which may be less than was asked for.
void SkinFormScrollBars::ScrollBy(int dx, int dy)
{
    SkinScrollBar& horz = *m_horz;
    SkinScrollBar& vert = *m_vert;
    int ax = 0;
    int ay = 0;
    const int clientWidth = m_form.GetSkinClientWidth();
    const int clientHeight = m_form.GetSkinClientHeight();
    // Content smaller than the client stays where PlacedPosition centred it and is not scrolled.
    if (horz.m_range >= clientWidth)
    {
        const int old = horz.m_position;
        horz.m_position = std::clamp(old + dx, 0, horz.m_range - clientWidth);
        // The contents move against the position: from 40 with dx = 30 and a limit of 50, the
        // position becomes 50 and ax is -10, a shift of 10 to the left.
        ax = old - horz.m_position;
    }
    if (vert.m_range >= clientHeight)
    {
        const int old = vert.m_position;
        vert.m_position = std::clamp(old + dy, 0, vert.m_range - clientHeight);
        ay = old - vert.m_position;
    }
    if (ax != 0 && horz.m_allowed)
    {
        // The layout goes first, since it moves the thumb that the repaint draws.
        LayoutBar(&horz);
        RepaintBar(&horz);
    }
    if (ay != 0 && vert.m_allowed)
    {
        LayoutBar(&vert);
        RepaintBar(&vert);
    }
    // The form may take over the scroll: if ScrollWindowContents returns true, neither the window
    // scroll nor Scrolled follows.
    if ((ax != 0 || ay != 0) && !m_form.ScrollWindowContents(ax, ay))
    {
        if (m_form.HandleAllocated())
        {
            // The two calls differ for child windows: ScrollWindow moves them along with the
            // contents, while ScrollWindowEx with this flag alone leaves them in place.
            if (m_form.m_scrollWithScrollWindow)
                ::ScrollWindow(m_form.GetHandle(), ax, ay, nullptr, nullptr);
            else
                ::ScrollWindowEx(m_form.GetHandle(), ax, ay, nullptr, nullptr, nullptr, nullptr,
                                 SW_INVALIDATE);
        }
        m_form.Scrolled();
    }
}

void SkinFormScrollBars::ScrollTo(const GPoint& position)
{
    ScrollBy(position.x - m_horz->m_position, position.y - m_vert->m_position);
}

// A step is 1.6 percent of the range in whole pixels: a range of 1000 moves by 16, and a range
// below 63 rounds down to 0. A button that is not one of the arrows is ignored.
void SkinFormScrollBars::ScrollStep(NcButton* arrow)
{
    const int horzStep = m_horz->m_range * 16 / 1000;
    const int vertStep = m_vert->m_range * 16 / 1000;
    if (arrow == m_arrowLeft)
        ScrollBy(-horzStep, 0);
    else if (arrow == m_arrowRight)
        ScrollBy(horzStep, 0);
    else if (arrow == m_arrowUp)
        ScrollBy(0, -vertStep);
    else if (arrow == m_arrowDown)
        ScrollBy(0, vertStep);
}

// A press on the track scrolls by one client size at once, and ScrollBy stops it at the ends.
void SkinFormScrollBars::Press(uint8_t zone, const GPoint& window)
{
    const int clientWidth = m_form.GetSkinClientWidth();
    const int clientHeight = m_form.GetSkinClientHeight();
    switch (zone)
    {
    case SkinForm::ZoneHorzBefore:
        ScrollBy(-clientWidth, 0);
        m_form.m_ncMouse->SetDragMode(SkinForm::DragPageLeft);
        break;
    case SkinForm::ZoneHorzAfter:
        ScrollBy(clientWidth, 0);
        m_form.m_ncMouse->SetDragMode(SkinForm::DragPageRight);
        break;
    case SkinForm::ZoneVertBefore:
        ScrollBy(0, -clientHeight);
        m_form.m_ncMouse->SetDragMode(SkinForm::DragPageUp);
        break;
    case SkinForm::ZoneVertAfter:
        ScrollBy(0, clientHeight);
        m_form.m_ncMouse->SetDragMode(SkinForm::DragPageDown);
        break;
    case SkinForm::ZoneHorzThumb:
        // Remembers where on the thumb it was grabbed, so it does not jump to the cursor. Grabbed
        // at 68 with the thumb at 60 the offset is 8, and a drag to 90 asks for a thumb position
        // of 82.
        m_thumbGrabOffset = window.x - m_horz->GetLayout().thumbPos;
        m_form.m_ncMouse->SetDragMode(SkinForm::DragHorzThumb);
        // Repainted after the mode is set, because PaintBar picks the pressed look from it.
        RepaintBar(m_horz.get());
        break;
    case SkinForm::ZoneVertThumb:
        m_thumbGrabOffset = window.y - m_vert->GetLayout().thumbPos;
        m_form.m_ncMouse->SetDragMode(SkinForm::DragVertThumb);
        RepaintBar(m_vert.get());
        break;
    default:
        break;
    }
}

// Meant for the two thumb modes; any mode other than DragHorzThumb is handled as vertical.
bool SkinFormScrollBars::Drag(const GPoint& window)
{
    const bool horizontal = m_form.m_ncMouse->GetDragMode() == SkinForm::DragHorzThumb;
    SkinScrollBar* bar = horizontal ? m_horz.get() : m_vert.get();
    const ScrollBarLayout& l = bar->GetLayout();
    // Without a thumb there is nothing to move, yet the move still counts as handled.
    if (l.thumbLength <= 0)
        return true;
    const int along = horizontal ? window.x : window.y;
    // Keeps the thumb on its track: a track from 16 to 200 and a thumb of 40 allow 16 to 160. The
    // maximum is applied last, so the start of the track wins if the thumb does not fit.
    const int thumbPos =
        std::max(std::min(along - m_thumbGrabOffset, l.trackEnd - l.thumbLength), l.trackStart);
    const int position = bar->PositionForThumb(thumbPos);
    const int current = bar->m_allowed ? bar->m_position : 0;
    if (horizontal)
        ScrollBy(position - current, 0);
    else
        ScrollBy(0, position - current);
    return true;
}

// Null means that no bar is hot. Both bars are repainted, since the old one loses its look as the
// new one gains it.
void SkinFormScrollBars::SetHot(SkinScrollBar* bar)
{
    if (bar == m_hot)
        return;
    m_hot = bar;
    Paint();
}

void SkinFormScrollBars::Paint()
{
    // Called inside a non-client paint or on its own (hot look changes).
    const bool own = !m_form.m_painter->IsPainting();
    // The DC is taken only if no paint holds it, and given back below on the same condition;
    // otherwise the outer paint would lose it halfway through.
    if (own && !m_form.m_painter->Begin())
        return;
    PaintBar(m_horz.get());
    PaintBar(m_vert.get());
    // With both bars showing, neither covers the square between their ends. A frameless form fills
    // it with plain grey, a framed one draws the resize gripper of the skin.
    if (m_horz->IsVisible() && m_vert->IsVisible())
    {
        TCanvas* canvas = m_form.m_painter->GetCanvas();
        const int x = m_horz->GetLayout().rect.right;
        const int y = m_vert->GetLayout().rect.bottom;
        if (m_form.IsFrameless())
        {
            const int size = m_form.m_formSkin->GetScrollBarSize();
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->GetBrush()->SetColor(static_cast<TColor>(228 | 228 << 8 | 228 << 16));
            canvas->FillRect(TRect(x, y, x + size, y + size));
        }
        else if (GBitmap* gripper = SkinBands::Phase(
                     m_form.m_formSkin->GetBorderPiece(GFormSkin::BorderResizeGripper), m_form.DrawnActive()))
            canvas->Draw(x, y, gripper);
    }
    if (own)
        m_form.m_painter->End();
}

// Unlike Paint, this needs the DC to be free: called during another paint, it does nothing.
void SkinFormScrollBars::RepaintBar(SkinScrollBar* bar)
{
    if (!bar->IsVisible() || !m_form.m_painter->Begin())
        return;
    PaintBar(bar);
    m_form.m_painter->End();
}

// Composes the bar in its own buffer and copies it to the window once complete, so the half drawn
// stages do not flicker on screen.
void SkinFormScrollBars::PaintBar(SkinScrollBar* bar)
{
    const GFormSkin* skin = m_form.m_formSkin;
    if (!bar->IsVisible() || !skin)
        return;
    const ScrollBarLayout& l = bar->GetLayout();
    const int width = l.rect.right - l.rect.left;
    const int height = l.rect.bottom - l.rect.top;
    // The buffer is copied whole, so it has to match the rectangle exactly; a bar that is empty or
    // out of step with its buffer is left out.
    if (width <= 0 || height <= 0 || l.buffer->GetWidth() != width || l.buffer->GetHeight() != height)
        return;
    const bool horizontal = bar->IsHorizontal();
    TCanvas* canvas = l.buffer->GetCanvas();
    canvas->GetBrush()->SetStyle(bsSolid);
    // Everything below is placed in window coordinates less the bar's corner.
    const int ox = -l.rect.left;
    const int oy = -l.rect.top;
    auto snippet = [&](int which)
    { return horizontal ? skin->GetHorzScrollSnippet(which) : skin->GetVertScrollSnippet(which); };
    // Takes the position along the bar in window coordinates. Across the bar the offset cancels
    // the corner, so the pieces start at 0 there.
    auto draw = [&](GBitmap* image, int along)
    {
        if (!image)
            return;
        if (horizontal)
            canvas->Draw(along + ox, l.rect.top + oy, image);
        else
            canvas->Draw(l.rect.left + ox, along + oy, image);
    };
    draw(snippet(GFormSkin::ScrollBarLeft), l.start);
    if (horizontal)
        SkinBands::Horizontal(canvas, snippet(GFormSkin::ScrollBarGradient), l.trackPieceStart + ox,
                              l.endPiecePos + ox, 0);
    else
        SkinBands::Vertical(canvas, snippet(GFormSkin::ScrollBarGradient), l.trackPieceStart + oy,
                            l.endPiecePos + oy, 0);
    draw(snippet(GFormSkin::ScrollBarRight), l.endPiecePos);

    // PlaceArrows gave the arrows window positions, so they need the same shift as the pieces.
    const GPoint offset(ox, oy);
    NcGcButton* const arrows[] = {horizontal ? m_arrowLeft : m_arrowUp,
                                  horizontal ? m_arrowRight : m_arrowDown};
    for (NcGcButton* arrow : arrows)
        if (arrow)
            arrow->Paint(canvas, m_form.DrawnActive(), offset);

    if (l.thumbLength > 0)
    {
        // The thumb looks pressed only if its bar is hot and its own drag mode is on; a hot bar
        // without that drag gets the hover look, and any other bar the normal one.
        uint8_t phase = NcButton::StateNormal;
        if (m_hot == bar)
            phase = m_form.m_ncMouse->GetDragMode() ==
                            (horizontal ? SkinForm::DragHorzThumb : SkinForm::DragVertThumb)
                        ? NcButton::StatePressed
                        : NcButton::StateMouseOver;
        auto piece = [&](int which) -> GBitmap*
        {
            const GButtonPhases* phases =
                horizontal ? skin->GetHorzScrollButton(which) : skin->GetVertScrollButton(which);
            if (!phases)
                return nullptr;
            return phase == NcButton::StatePressed     ? phases->GetPressed()
                   : phase == NcButton::StateMouseOver ? phases->GetHot()
                                                       : phases->GetNormal();
        };
        draw(piece(GFormSkin::ScrollGripperLeft), l.thumbStart);
        if (horizontal)
            SkinBands::Horizontal(canvas, piece(GFormSkin::ScrollGripperGradient), l.thumbPieceStart + ox,
                                  l.thumbEndPiecePos + ox, 0);
        else
            SkinBands::Vertical(canvas, piece(GFormSkin::ScrollGripperGradient), l.thumbPieceStart + oy,
                                l.thumbEndPiecePos + oy, 0);
        // The centre piece is drawn only if it is shorter than the stretch between the thumb's end
        // pieces, such as 10 within 30; on a short thumb it would run into them.
        if (l.centerPieceEnd - l.centerPieceStart < l.thumbEndPiecePos - l.thumbPieceStart)
            draw(piece(GFormSkin::ScrollGripperCenter), l.centerPieceStart);
        draw(piece(GFormSkin::ScrollGripperRight), l.thumbEndPiecePos);
    }
    m_form.m_painter->GetCanvas()->Draw(l.rect.left, l.rect.top, l.buffer.get());
}
