/*
 * Turns one bar's range, position and the skin's part sizes into pixel geometry, and thumb places
 * back into scroll positions. SetRange and SetVisible change this bar's own fields, then pass the
 * state of both bars to the form. Layout fills m_layout, and PositionForThumb inverts its thumb
 * formula from the stored result, so a changed range needs a new Layout before a thumb place is
 * converted.
 */
#include "SkinScrollBar.h"

#include "GBitmap.h"
#include "GButtonPhases.h"
#include "GFormSkin.h"
#include "SkinForm.h"
#include "TBitmap.h"

#include <algorithm>
#include <cstdint>

SkinScrollBar::SkinScrollBar(SkinForm* form, uint8_t kind) : m_form(form), m_kind(kind)
{
    m_layout.buffer = std::make_unique<TBitmap>();
}

SkinScrollBar::~SkinScrollBar() = default;

// Both bars must exist, since the form takes their state together. The range is stored first so
// that the gathered ranges include it; the new position is only handed to the form, not stored
// here.
void SkinScrollBar::SetRange(int range, int position)
{
    if (!m_allowed)
        return;
    m_range = range;
    SkinScrollBar* horz = m_form->GetHorzScrollBar();
    SkinScrollBar* vert = m_form->GetVertScrollBar();
    const GPoint ranges(horz->m_range, vert->m_range);
    GPoint positions(horz->m_allowed ? horz->m_position : 0, vert->m_allowed ? vert->m_position : 0);
    if (IsHorizontal())
        positions.x = position;
    else
        positions.y = position;
    m_form->SetScrollState(ranges, positions);
}

void SkinScrollBar::SetVisible(bool visible)
{
    if (visible && !m_allowed)
        m_allowed = m_shown = true;
    else if (!visible && m_allowed && m_shown)
        m_allowed = m_shown = false;
    else
        return;
    m_form->SetScrollState(m_form->GetScrollRanges(), m_form->GetScrollPositions());
}

void SkinScrollBar::Layout(const GFormSkin& skin, const GRect& margins, int width, int height)
{
    ScrollBarLayout& l = m_layout;
    const int size = skin.GetScrollBarSize();
    const int endPart = skin.GetScrollEndPartSize();
    const int buttonWidth = skin.GetScrollButtonWidth();
    const int gripperEnd = skin.GetScrollGripperEndSize();
    int length;
    if (IsHorizontal())
    {
        l.rect = GRect(margins.left, height - margins.bottom, width - margins.right,
                       height - margins.bottom + size);
        length = l.rect.right - l.rect.left;
    }
    else
    {
        l.rect =
            GRect(width - margins.right, margins.top, width - margins.right + size, height - margins.bottom);
        length = l.rect.bottom - l.rect.top;
    }
    // The 4 is the one-pixel gap on either side of both arrow buttons. Length 200, end parts of 5
    // and buttons of 15 give 200 - 4 - 10 - 30 = 156, the same as trackEnd - trackStart below (178
    // - 22).
    int track = length - 4 - 2 * endPart - 2 * buttonWidth;
    // Without content or without room the bar has no thumb: nothing to divide by.
    const bool thumb = m_range > 0 && track > 0;
    l.thumbExtension = 0;
    l.thumbLength = 0;
    if (thumb)
    {
        // The thumb's share of the track is the bar length's share of the range: 200 * 156 / 400 =
        // 78. A range of 4000 gives 7, raised to 10, and the 3 added pixels come off the track
        // that positions are scaled to.
        l.thumbLength = static_cast<int>(static_cast<int64_t>(length) * track / m_range);
        if (l.thumbLength < kMinThumbLength)
        {
            l.thumbExtension = kMinThumbLength - l.thumbLength;
            l.thumbLength = kMinThumbLength;
            track -= l.thumbExtension;
        }
    }
    l.start = IsHorizontal() ? l.rect.left : l.rect.top;
    l.trackPieceStart = l.start + endPart;
    l.firstArrowPos = l.trackPieceStart + 1;
    l.firstArrowEnd = l.firstArrowPos + buttonWidth;
    l.trackStart = l.firstArrowEnd + 1;
    const int end = IsHorizontal() ? l.rect.right : l.rect.bottom;
    l.trackEnd = end - endPart - buttonWidth - 2;
    l.secondArrowPos = l.trackEnd + 1;
    l.secondArrowEnd = l.secondArrowPos + buttonWidth;
    l.endPiecePos = l.secondArrowEnd + 1;
    l.barEnd = l.endPiecePos + endPart;

    // Lengthening can use up a short track: 6 pixels less an extension of 10 leaves -4.
    if (thumb && track > 0)
    {
        const int position = m_allowed ? m_position : 0;
        l.thumbPos = static_cast<int>(static_cast<int64_t>(position) * track / m_range) + l.trackStart;
    }
    else
    {
        // An empty thumb at the track's start: no point of the bar is on it.
        l.thumbLength = 0;
        l.thumbExtension = 0;
        l.thumbPos = l.trackStart;
    }
    const GButtonPhases* center = IsHorizontal() ? skin.GetHorzScrollButton(GFormSkin::ScrollGripperCenter)
                                                 : skin.GetVertScrollButton(GFormSkin::ScrollGripperCenter);
    const GBitmap* centerImage = center ? center->GetNormal() : nullptr;
    const int centerLength =
        centerImage ? (IsHorizontal() ? centerImage->GetWidth() : centerImage->GetHeight()) : 0;
    l.thumbStart = l.thumbPos;
    l.thumbPieceStart = l.thumbStart + gripperEnd;
    l.centerPieceStart = (l.thumbLength - 2 * gripperEnd - centerLength) / 2 + l.thumbPieceStart;
    l.centerPieceEnd = l.centerPieceStart + centerLength;
    l.thumbEndPiecePos = l.thumbStart + l.thumbLength - gripperEnd;
    l.thumbEnd = l.thumbEndPiecePos + gripperEnd;

    const int w = l.rect.right - l.rect.left;
    const int h = l.rect.bottom - l.rect.top;
    if (l.buffer->GetWidth() != w || l.buffer->GetHeight() != h)
        l.buffer->SetSize(std::max(w, 0), std::max(h, 0));
}

// Undoes Layout's scaling over the same shortened track: with trackStart 22, 153 usable pixels and
// a range of 4000, place 98 gives 76 * 4000 / 153 = 1986. A place before trackStart gives a
// negative result.
int SkinScrollBar::PositionForThumb(int thumbPos) const
{
    const ScrollBarLayout& l = m_layout;
    const int usable = l.trackEnd - l.trackStart - l.thumbExtension;
    if (l.thumbLength <= 0 || usable <= 0 || m_range <= 0)
        return m_allowed ? m_position : 0;
    return static_cast<int>(static_cast<int64_t>(thumbPos - l.trackStart) * m_range / usable);
}
