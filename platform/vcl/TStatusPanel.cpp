/*
 * Holds one panel's properties and reports each real change to its collection, which passes it to
 * the bar. Setting an equal value stops early and causes no redraw.
 */
#include "TStatusPanel.h"

#include "TStatusPanels.h"

#include <algorithm>

void TStatusPanel::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TStatusPanel*>(source);
    if (!other)
    {
        TPersistent::Assign(source);
        return;
    }
    m_text = other->m_text;
    m_width = other->m_width;
    m_alignment = other->m_alignment;
    m_bevel = other->m_bevel;
    m_style = other->m_style;
    // The collection link is not copied, so the panel stays in its own bar; the width may differ,
    // hence a full layout.
    Changed(true);
}

int TStatusPanel::GetIndex() const
{
    return m_collection->IndexOf(this);
}

void TStatusPanel::Changed(bool layout)
{
    m_collection->PanelChanged(this, layout);
}

void TStatusPanel::SetText(const AnsiString& value)
{
    if (value == m_text)
        return;
    m_text = value;
    Changed(false);
}

void TStatusPanel::SetWidth(int value)
{
    // Clamping comes before the comparison, so -5 on a panel of width 0 changes nothing.
    value = std::max(value, 0);
    if (value == m_width)
        return;
    m_width = value;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel value)
{
    if (value == m_bevel)
        return;
    m_bevel = value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    Changed(false);
}
