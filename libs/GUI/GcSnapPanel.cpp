/*
 * Stacks a header it owns above a content component it only refers to. Expand and Collapse show or
 * hide the content and redraw the header, whose icon depends on IsCollapsed.
 */
#include "GcSnapPanel.h"

#include "FlowLayout.h"
#include "GcSnapPanelHeader.h"

GcSnapPanel::GcSnapPanel(GcComponent* owner, GcComponent* content)
    : GcContainer(owner, new FlowLayout(1, 0, 0, 0, 0), 0),
      m_header(std::make_unique<GcSnapPanelHeader>(this)), m_content(content)
{
    // The preferred size follows the visible children: the header alone while collapsed.
    SetFixedSizeAdaption(false);
    Add(m_header.get());
    if (m_content)
    {
        Add(m_content);
        SetCaption(m_content->GetCaption());
    }
    // Has an effect because m_collapsed is still false here; starting it as true would leave the
    // content visible.
    Collapse();
}

GcSnapPanel::~GcSnapPanel()
{
    m_header.reset();
}

void GcSnapPanel::Expand()
{
    if (!m_collapsed)
        return;
    m_collapsed = false;
    if (m_content)
        m_content->Show();
    m_header->Invalidate();
}

void GcSnapPanel::Collapse()
{
    if (m_collapsed)
        return;
    m_collapsed = true;
    if (m_content)
        m_content->Hide();
    m_header->Invalidate();
}
