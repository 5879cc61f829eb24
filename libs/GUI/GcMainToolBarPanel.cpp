#include "GcMainToolBarPanel.h"

#include "GCanvas.h"

#include <algorithm>

namespace
{
// Room kept at the right for the right item, and its top.
constexpr int kRightItemReserve = 91;
constexpr int kRightItemTop = 11;
} // namespace

GcMainToolBarPanel::GcMainToolBarPanel(GcComponent* owner) : GcToolBarPanel(owner) {}

GcComponent* GcMainToolBarPanel::GetRightItem() const
{
    // The right item counts only while it is a child: one that left the panel (or was deleted)
    // is never touched again.
    const GcComponentVector& children = GetChildren();
    return std::find(children.begin(), children.end(), m_rightItem) != children.end() ? m_rightItem : nullptr;
}

void GcMainToolBarPanel::SetRightItem(GcComponent* item)
{
    m_rightItem = item;
    DoLayout();
}

void GcMainToolBarPanel::DoLayout()
{
    GcToolBarPanel::DoLayout();
    GcComponent* right = GetRightItem();
    if (!right)
        return;
    int others = 0;
    for (GcComponent* child : GetChildren())
        if (child != right && child->IsVisible())
            others += child->GetWidth();
    const int x = GetWidth() - kRightItemReserve > others ? GetWidth() - kRightItemReserve : others;
    right->SetPosition(x, kRightItemTop);
}

GPoint GcMainToolBarPanel::GetPreferredSize()
{
    GPoint size = GcToolBarPanel::GetPreferredSize();
    GcComponent* right = GetRightItem();
    if (right && right->GetHeight() == size.y)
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
