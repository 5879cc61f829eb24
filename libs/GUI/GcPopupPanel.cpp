/*
 * Opens a column of items, follows the mouse with a highlight and closes on a release inside, a
 * press outside or deactivation. Item positions all come from GetItemRect, so painting and hit
 * testing agree. Moves keep m_highlight up to date, and the release reports that index rather than
 * testing the point again.
 */
#include "GcPopupPanel.h"

#include "GCanvas.h"
#include "GSystem.h"

GcPopupPanel::GcPopupPanel(GcComponent* owner) : GcFrame(owner)
{
    // The panel captures on its own press, and must see a press outside it to close.
    SetAutoCapture(false);
}

GcPopupPanel::~GcPopupPanel() = default;

GRect GcPopupPanel::GetItemRect(int index)
{
    const GPoint size = GetItemSize();
    // The 1 skips the border. For items of 100 by 20, index 2 gives left 1, top 41, right 101,
    // bottom 61.
    return GRect(1, 1 + index * size.y, 1 + size.x, 1 + (index + 1) * size.y);
}

int GcPopupPanel::GetItemAt(const GPoint& point)
{
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (GetItemRect(i).Contains(point))
            return i;
    return -1;
}

void GcPopupPanel::Popup(const GPoint& position)
{
    // Clears what an earlier popup left highlighted.
    m_highlight = -1;
    const int count = GetItemCount();
    if (count < 1)
        return;
    const GPoint item = GetItemSize();
    // The 2 is the border on both sides: three items of 100 by 20 make a panel of 102 by 62.
    const GRect wanted(position.x, position.y, position.x + item.x + 2, position.y + count * item.y + 2);
    SetBoundsRect(FitRectToVirtualScreen(wanted));
    Show();
}

void GcPopupPanel::Paint(GCanvas* canvas)
{
    const int w = GetWidth();
    const int h = GetHeight();
    const GColor light(255, 255, 255, 255);
    const GColor shade(100, 100, 100, 255);
    canvas->FillRect(GRect(0, 0, w, 1), light);
    canvas->FillRect(GRect(0, 0, 1, h), light);
    // Drawn after the light edges, so the shade takes the top-right and bottom-left corner pixels.
    canvas->FillRect(GRect(w - 1, 0, w, h), shade);
    canvas->FillRect(GRect(0, h - 1, w, h), shade);
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        PaintItem(canvas, i, GetItemRect(i), false);
}

void GcPopupPanel::PaintHighlight(int index, bool highlighted)
{
    if (index < 0)
        return;
    if (GCanvas* canvas = GetCanvas())
        PaintItem(canvas, index, GetItemRect(index), highlighted);
}

void GcPopupPanel::MouseMove(TShiftState /*shift*/, const GPoint& point)
{
    const int index = GetItemAt(point);
    if (index == m_highlight)
        return;
    // Only the item left and the item entered are redrawn, straight to the canvas; PaintHighlight
    // ignores -1.
    PaintHighlight(m_highlight, false);
    m_highlight = index;
    PaintHighlight(m_highlight, true);
}

void GcPopupPanel::MouseLeave()
{
    GcFrame::MouseLeave();
    PaintHighlight(m_highlight, false);
    m_highlight = -1;
}

void GcPopupPanel::MouseDown(TShiftState /*shift*/, const GPoint& point)
{
    if (GetClientRect().Contains(point))
        CaptureMouse();
    else
        Close();
}

void GcPopupPanel::MouseUp(TShiftState /*shift*/, const GPoint& point)
{
    ReleaseMouse();
    if (!GetClientRect().Contains(point))
        return;
    // Hidden before the item is reported, so the handler runs with the popup gone.
    Close();
    ItemSelected(m_highlight);
}

void GcPopupPanel::Deactivated()
{
    Close();
}
