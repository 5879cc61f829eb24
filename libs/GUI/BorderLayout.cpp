/*
 * Measures and places up to five children around a centre. Each calculation first has Collect sort
 * the visible children into region pointers, any of which may be null, and then works from those
 * alone. Nothing is kept between calls, so changes to children count from the next call on.
 */
#include "BorderLayout.h"

#include "GcContainer.h"
#include "RStr.h"

#include <algorithm>

namespace
{
// An empty region counts as 0 by 0 and so drops out of the sums and maxima.
GPoint Preferred(GcComponent* c)
{
    return c ? c->GetPreferredSize() : GPoint(0, 0);
}

int MinWidth(GcComponent* c)
{
    return c ? c->GetSizeConstraints().minWidth : 0;
}
} // namespace

BorderLayout::Regions BorderLayout::Collect(GcContainer* container)
{
    Regions regions;
    // The order of the slots is the meaning of the position numbers, so the two must change
    // together.
    GcComponent** slots[] = {&regions.west, &regions.north, &regions.east, &regions.south, &regions.centre};
    for (GcComponent* child : container->GetChildren())
    {
        const int position = child->GetLayoutPosition();
        if (child->IsVisible() && position <= 4)
            *slots[position] = child;
    }
    return regions;
}

GPoint BorderLayout::GetPreferredSize(GcContainer* container)
{
    const Regions r = Collect(container);
    const GPoint n = Preferred(r.north), s = Preferred(r.south), w = Preferred(r.west),
                 c = Preferred(r.centre), e = Preferred(r.east);
    // The middle row needs the sum of its widths, the bands only their own: 120, 80 and 30 + 60 +
    // 20 give 120.
    const int width = std::max({n.x, s.x, w.x + c.x + e.x});
    const int height = n.y + s.y + std::max({w.y, c.y, e.y});
    return GPoint(width, height);
}

int BorderLayout::GetWidthForHeight(GcContainer* container, int height)
{
    const Regions r = Collect(container);
    int h = height;
    // Bands of fixed height are subtracted in full. Flexible ones reduce what is left to three
    // quarters or three fifths, and the remainder goes to the middle: 103 gives 75 + 3 = 78 with
    // one, 60 + 3 = 63 with two.
    int flexible = 0;
    for (GcComponent* band : {r.north, r.south})
    {
        if (!band)
            continue;
        if (band->HasHeightForWidth())
            ++flexible;
        else
            h -= band->GetPreferredSize().y;
    }
    // Flexible bands keep a share of the height for the middle row.
    if (flexible == 1)
        h = h / 4 * 3 + h % 4;
    else if (flexible == 2)
        h = h / 5 * 3 + h % 5;
    // The centre counts with its minimum width only, the sides with the width they want at height
    // h.
    int width = MinWidth(r.centre);
    for (GcComponent* side : {r.west, r.east})
        if (side)
            width += side->HasHeightForWidth() ? side->GetWidthForHeight(h) : side->GetPreferredSize().x;
    return std::max({width, MinWidth(r.north), MinWidth(r.south)});
}

int BorderLayout::GetHeightForWidth(GcContainer* /*container*/, int /*width*/)
{
    DebugTrace("X", __FILE__, __LINE__);
    return 0;
}

void BorderLayout::DoLayout(GcContainer* container)
{
    const Regions r = Collect(container);
    const int W = container->GetWidth();
    const int H = container->GetHeight();
    int top = 0;
    int bottom = H;
    if (r.north)
    {
        top = r.north->GetPreferredSize().y;
        r.north->SetBounds(0, 0, W, top);
    }
    if (r.south)
    {
        const int height = r.south->GetPreferredSize().y;
        r.south->SetBounds(0, H - height, W, height);
        bottom = H - height;
    }
    // Bands taller than the container leave no middle: with H 50, north 30 and south 40, bottom -
    // top is -20 and becomes 0.
    const int middle = std::max(0, bottom - top);
    int left = 0;
    int right = W;
    if (r.west)
    {
        left = r.west->GetPreferredSize().x;
        r.west->SetBounds(0, top, left, middle);
    }
    if (r.east)
    {
        const int width = r.east->GetPreferredSize().x;
        r.east->SetBounds(W - width, top, width, middle);
        right = W - width;
    }
    // The width is clamped likewise when west and east together exceed W.
    if (r.centre)
        r.centre->SetBounds(left, top, std::max(0, right - left), middle);
}
