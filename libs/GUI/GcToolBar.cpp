/*
 * Measures, places and paints a strip of children from the same skin sizes, so the three steps
 * must be changed together. GetPreferredSize adds up caps, gaps, children and dividers, DoLayout
 * walks the same sum to set positions, and Paint finds each divider's place from the child after
 * it. All three ask IsVertical first and then use that direction's snippets. Children need their
 * final sizes before the bar is measured or laid out.
 */
#include "GcToolBar.h"

#include "BorderLayout.h"
#include "GBitmap.h"
#include "GCanvas.h"
#include "GSkin.h"

namespace
{
// Free space between a cap and the first or last child.
constexpr int kCapGap = 2;
} // namespace

GcToolBar::GcToolBar(GcComponent* owner, GSkin* skin) : GcContainer(owner, nullptr, 0), m_skin(skin) {}

GcToolBar::~GcToolBar() = default;

GBitmap* GcToolBar::Snippet(const char* name) const
{
    return m_skin ? m_skin->GetSnippet(name) : nullptr;
}

int GcToolBar::SnippetWidth(const char* name) const
{
    const GBitmap* bitmap = Snippet(name);
    return bitmap ? bitmap->GetWidth() : 0;
}

int GcToolBar::SnippetHeight(const char* name) const
{
    const GBitmap* bitmap = Snippet(name);
    return bitmap ? bitmap->GetHeight() : 0;
}

// The region is read from the direct parent, but the border layout belongs to the grandparent. A
// bar lacking either one counts as horizontal. Nothing is cached, so the answer follows a change
// of parent or region.
bool GcToolBar::IsVertical() const
{
    const GcContainer* parent = GetParent();
    if (!parent || !parent->GetParent() || !dynamic_cast<BorderLayout*>(parent->GetParent()->GetLayout()))
        return false;
    const uint8_t region = parent->GetLayoutPosition();
    return region == 0 || region == 2;
}

// With end caps of 4 pixels, dividers of 2 and three children 20 wide, the width is 4 + 4 + 2 * 2
// + 60 + 2 * 2 = 76. DoLayout then puts the children at 6, 28 and 50.
GPoint GcToolBar::GetPreferredSize()
{
    const GcComponentVector& children = GetChildren();
    const int n = static_cast<int>(children.size());
    if (IsVertical())
    {
        int height = SnippetHeight("TopEnd") + SnippetHeight("BottomEnd") + 2 * kCapGap;
        for (GcComponent* child : children)
            height += child->GetHeight();
        if (n >= 1)
            height += SnippetHeight("VertDivider") * (n - 1);
        return GPoint(m_skin ? m_skin->GetIntValue("Width") : 0, height);
    }
    int width = SnippetWidth("LeftEnd") + SnippetWidth("RightEnd") + 2 * kCapGap;
    for (GcComponent* child : children)
        width += child->GetWidth();
    // An empty bar must skip this, as n - 1 would take a divider's width away.
    if (n >= 1)
        width += SnippetWidth("HorzDivider") * (n - 1);
    return GPoint(width, m_skin ? m_skin->GetIntValue("Height") : 0);
}

void GcToolBar::DoLayout()
{
    // Without a skin the children stay where they are.
    if (!m_skin)
        return;
    if (IsVertical())
    {
        const int x = m_skin->GetIntValue("ButtonOffsetX");
        const int divider = SnippetHeight("VertDivider");
        int y = SnippetHeight("TopEnd") + kCapGap;
        for (GcComponent* child : GetChildren())
        {
            child->SetPosition(x, y);
            y += child->GetHeight() + divider;
        }
        return;
    }
    const int height = m_skin->GetIntValue("Height");
    const int divider = SnippetWidth("HorzDivider");
    int x = SnippetWidth("LeftEnd") + kCapGap;
    for (GcComponent* child : GetChildren())
    {
        // Centred across the bar: a child 20 high in a bar of 24 gets y = 2.
        child->SetPosition(x, (height - child->GetHeight()) / 2);
        x += child->GetWidth() + divider;
    }
}

// The background piece drawn at every position along the bar. A piece one pixel thin along the
// bar gives the same pixels stretched, in one call instead of one per line.
void GcToolBar::PaintGradient(GCanvas* canvas, const GBitmap& gradient, bool horizontal, int length)
{
    const GPoint size = gradient.GetSize();
    if ((horizontal ? size.x : size.y) == 1)
    {
        const GRect area = horizontal ? GRect(0, 0, length, size.y) : GRect(0, 0, size.x, length);
        canvas->StretchDib(area, GRect::FromSize(size), gradient.GetPixels(), size);
        return;
    }
    // A thicker piece is drawn once per pixel, each copy lying over all but the first line of the
    // one before.
    for (int i = 0; i < length; ++i)
        canvas->DrawBitmap(horizontal ? GPoint(i, 0) : GPoint(0, i), gradient);
}

void GcToolBar::Paint(GCanvas* canvas)
{
    const int w = GetWidth();
    const int h = GetHeight();
    const GcComponentVector& children = GetChildren();
    if (IsVertical())
    {
        // The gradient covers the whole bar, so it has to come before the caps and dividers.
        if (const GBitmap* gradient = Snippet("VertGradient"))
            PaintGradient(canvas, *gradient, false, h);
        if (const GBitmap* top = Snippet("TopEnd"))
            canvas->DrawBitmap(GPoint(0, 0), *top);
        if (const GBitmap* divider = Snippet("VertDivider"))
            for (size_t i = 1; i < children.size(); ++i)
                canvas->DrawBitmap(GPoint(0, children[i]->GetTop() - divider->GetHeight()), *divider);
        if (const GBitmap* bottom = Snippet("BottomEnd"))
            canvas->DrawBitmap(GPoint(0, h - bottom->GetHeight()), *bottom);
        return;
    }
    if (const GBitmap* gradient = Snippet("HorzGradient"))
        PaintGradient(canvas, *gradient, true, w);
    if (const GBitmap* left = Snippet("LeftEnd"))
        canvas->DrawBitmap(GPoint(0, 0), *left);
    // Starts at 1 because the first child has only the cap before it. The divider ends where its
    // child begins: a child at 28 with a 2-pixel divider has it drawn at 26.
    if (const GBitmap* divider = Snippet("HorzDivider"))
        for (size_t i = 1; i < children.size(); ++i)
            if (!(children[i]->GetFlags() & kNoDividerFlag))
                canvas->DrawBitmap(GPoint(children[i]->GetLeft() - divider->GetWidth(), 0), *divider);
    if (const GBitmap* right = Snippet("RightEnd"))
        canvas->DrawBitmap(GPoint(w - right->GetWidth(), 0), *right);
}
