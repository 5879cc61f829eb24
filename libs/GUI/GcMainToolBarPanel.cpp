#include "GcMainToolBarPanel.h"

#include "GCanvas.h"

namespace
{
// Room kept at the right for the right item, and its top.
constexpr int kRightItemReserve = 91;
constexpr int kRightItemTop = 11;
} // namespace

GcMainToolBarPanel::GcMainToolBarPanel(GcComponent* owner) : GcToolBarPanel(owner) {}

void GcMainToolBarPanel::SetRightItem(GcComponent* item)
{
    m_rightItem = item;
    DoLayout();
}

void GcMainToolBarPanel::DoLayout()
{
    GcToolBarPanel::DoLayout();
    if (!m_rightItem)
        return;
    int others = 0;
    for (GcComponent* child : GetChildren())
        if (child != m_rightItem && child->IsVisible())
            others += child->GetWidth();
    const int x = GetWidth() - kRightItemReserve > others ? GetWidth() - kRightItemReserve : others;
    m_rightItem->SetPosition(x, kRightItemTop);
}

GPoint GcMainToolBarPanel::GetPreferredSize()
{
    GPoint size = GcToolBarPanel::GetPreferredSize();
    if (m_rightItem && m_rightItem->GetHeight() == size.y)
        size.y = 0;
    return size;
}

void GcMainToolBarPanel::Paint(GCanvas* canvas)
{
    GcToolBarPanel::Paint(canvas);
    const int w = GetWidth();
    const int h = GetHeight();
    const GColor line(120, 127, 145, 255);
    canvas->FillRect(GRect(0, 0, w, 1), line);
    canvas->FillRect(GRect(0, h - 1, w, h), line);
}
