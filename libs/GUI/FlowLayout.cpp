/*
 * Measures and places visible children along one axis. Measure serves the three size queries and
 * also DoLayout, which needs the total length of the run before it can align it. Rigid children
 * count with their preferred size; flexible ones are asked for one dimension given the other.
 * DoLayout must therefore size children by the same rules as Measure, or the aligned run would not
 * end where expected. The XML settings replace the constructor's values and affect later calls.
 */
#include "FlowLayout.h"

#include "GcContainer.h"
#include "RStr.h"

#include <algorithm>
#include <tinyxml.h>
#include <vector>

namespace
{
// The offset of an item of `size` in `space` for an alignment: 0 start, 1 end, 2 centre.
int AlignOffset(uint8_t alignment, int space, int size)
{
    if (alignment == 1)
        return space - size;
    // An item larger than the space gets a negative offset: 80 centred in 50 gives -15, so it
    // overhangs both sides.
    if (alignment == 2)
        return (space - size) / 2;
    // Values other than 1 and 2 also align to the start.
    return 0;
}
} // namespace

FlowLayout::FlowLayout(uint8_t orientation, uint8_t hAlign, uint8_t vAlign, int hgap, int vgap)
    : m_orientation(orientation), m_hAlign(hAlign), m_vAlign(vAlign), m_hgap(hgap), m_vgap(vgap)
{
}

GPoint FlowLayout::Measure(GcContainer* container, Question question, int given) const
{
    const bool row = m_orientation == 0;
    int W = 0, H = 0, n = 0;
    std::vector<GcComponent*> flexible;
    for (GcComponent* child : container->GetChildren())
    {
        if (!child->IsVisible())
            continue;
        // Flexible children count too, since each visible child takes a gap.
        ++n;
        if (child->HasHeightForWidth())
        {
            // Put off until the rigid totals are complete, because the space for flexible children
            // may depend on them.
            flexible.push_back(child);
            continue;
        }
        const GPoint p = child->GetPreferredSize();
        if (row)
        {
            W += p.x;
            H = std::max(H, p.y);
        }
        else
        {
            W = std::max(W, p.x);
            H += p.y;
        }
    }
    if (!flexible.empty())
    {
        const int m = static_cast<int>(flexible.size());
        // Copies of the rigid totals, as W and H grow in the loop below while each flexible child
        // must be asked with the same figures.
        const int rigidW = W, rigidH = H;
        for (GcComponent* f : flexible)
        {
            switch (question)
            {
            case Question::Preferred:
                if (row)
                    W += f->GetWidthForHeight(rigidH - 2 * m_vgap);
                else
                    H += f->GetHeightForWidth(rigidW - 2 * m_hgap);
                break;
            case Question::WidthForHeight:
                if (row)
                    W += f->GetWidthForHeight(given - 2 * m_vgap);
                else
                    W = std::max(W, f->GetWidthForHeight((given - rigidH - m * 2 * m_vgap) / m - 2 * m_vgap));
                break;
            case Question::HeightForWidth:
                // Flexible children share equally what the rigid ones leave. With given 300,
                // rigidW 100, two flexible children and hgap 5, each is asked for its height at
                // (300 - 100 - 20) / 2 - 10 = 80.
                if (row)
                    H = std::max(H, f->GetHeightForWidth((given - rigidW - m * 2 * m_hgap) / m - 2 * m_hgap));
                else
                    H += f->GetHeightForWidth(given - 2 * m_hgap);
                break;
            }
        }
    }
    // Without visible children the size stays (0, 0), with no gaps. Three children in a row with
    // hgap 4 add 16 to the width, for the two outer and two inner gaps.
    if (n >= 1)
    {
        if (row)
        {
            W += (n + 1) * m_hgap;
            H += 2 * m_vgap;
        }
        else
        {
            W += 2 * m_hgap;
            H += (n + 1) * m_vgap;
        }
    }
    return GPoint(W, H);
}

GPoint FlowLayout::GetPreferredSize(GcContainer* container)
{
    return Measure(container, Question::Preferred, 0);
}

int FlowLayout::GetWidthForHeight(GcContainer* container, int height)
{
    return Measure(container, Question::WidthForHeight, height).x;
}

int FlowLayout::GetHeightForWidth(GcContainer* container, int width)
{
    return Measure(container, Question::HeightForWidth, width).y;
}

void FlowLayout::DoLayout(GcContainer* container)
{
    if (container->GetChildren().empty())
        return;
    const int W = container->GetWidth();
    const int H = container->GetHeight();
    const bool row = m_orientation == 0;
    // The run is measured against the container's actual cross size, and the result already
    // includes the outer gaps. In a row 200 wide with hgap 5, children of 40 and 50 give 105;
    // aligned to the end, x starts at 5 + 95 = 100 and the last child ends at 195.
    const GPoint content = row ? Measure(container, Question::WidthForHeight, H)
                               : Measure(container, Question::HeightForWidth, W);
    // Alignment moves the whole run along its axis and each child across it.
    int x = m_hgap + (row ? AlignOffset(m_hAlign, W, content.x) : 0);
    int y = m_vgap + (row ? 0 : AlignOffset(m_vAlign, H, content.y));
    for (GcComponent* child : container->GetChildren())
    {
        if (!child->IsVisible())
            continue;
        const GcSizeConstraints limits = child->GetSizeConstraints();
        if (row)
        {
            // A child fills the cross space unless its limits forbid it, so cross alignment shows
            // only after clamping: with H 100, vgap 5 and a maximum of 30, a centred child gets y
            // = 5 + 30 = 35.
            const int height = limits.ClampHeight(H - 2 * m_vgap);
            // A flexible child is asked with the unclamped height, the same figure Measure used
            // for the run.
            const int width = child->HasHeightForWidth() ? child->GetWidthForHeight(H - 2 * m_vgap)
                                                         : child->GetPreferredSize().x;
            child->SetBounds(x, y + AlignOffset(m_vAlign, H - 2 * m_vgap, height), width, height);
            x += width + m_hgap;
        }
        else
        {
            const int width = limits.ClampWidth(W - 2 * m_hgap);
            const int height = child->HasHeightForWidth() ? child->GetHeightForWidth(W - 2 * m_hgap)
                                                          : child->GetPreferredSize().y;
            child->SetBounds(x + AlignOffset(m_hAlign, W - 2 * m_hgap, width), y, width, height);
            y += height + m_vgap;
        }
    }
}

// Succeeds in every case: a missing element or attribute keeps the current setting, and a bad
// value is only traced.
bool FlowLayout::LoadFromXml(const TiXmlElement* element)
{
    if (!element)
        return true;
    if (const char* orientation = element->Attribute("orientation"); orientation && *orientation)
    {
        const GString value(orientation);
        if (value == "horizontal")
            m_orientation = 0;
        else if (value == "vertical")
            m_orientation = 1;
        else
            DebugTrace("[FlowLayout] Unknown orientation: " + value, __FILE__, __LINE__);
    }
    struct Gap
    {
        const char* attribute;
        const char* diagnostic;
        // A reference to the member itself, so that one loop can set both gaps.
        int& value;
    };
    for (const Gap& gap : {Gap{"hgap", "[FlowLayout.hgap] Invalid value: ", m_hgap},
                           Gap{"vgap", "[FlowLayout.vgap] Invalid value: ", m_vgap}})
    {
        const char* text = element->Attribute(gap.attribute);
        if (!text || !*text)
            continue;
        // Parsed into a local first, so a failed conversion leaves the member as it was.
        int value = 0;
        if (GString(text).ToInt(value))
            gap.value = value;
        else
            DebugTrace(gap.diagnostic + GString(text), __FILE__, __LINE__);
    }
    return true;
}
