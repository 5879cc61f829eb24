/*
 * Owns the ordered panels and turns their changes into updates of the bar. Adding or removing a
 * panel moves the parts, so it asks for a full layout, while a panel's own change may refresh just
 * its part. An open update count holds both back.
 */
#include "TStatusPanels.h"

#include "EListError.h"
#include "TStatusBar.h"

void TStatusPanels::Assign(TPersistent* source)
{
    auto* other = dynamic_cast<TStatusPanels*>(source);
    if (!other)
    {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    // The old panels are freed here, so pointers to them end; the new ones are copies.
    m_panels.clear();
    for (const auto& panel : other->m_panels)
        Add()->Assign(panel.get());
    EndUpdate();
}

TStatusPanel* TStatusPanels::Add()
{
    return Insert(GetCount());
}

TStatusPanel* TStatusPanels::Insert(int index)
{
    if (index < 0 || index > GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto* panel = new TStatusPanel(this);
    // The vector holds pointers, so panels keep their address when others are inserted.
    m_panels.insert(m_panels.begin() + index, std::unique_ptr<TStatusPanel>(panel));
    Changed();
    return panel;
}

void TStatusPanels::Delete(int index)
{
    // Called for its range check, which throws before anything is erased.
    GetItem(index);
    m_panels.erase(m_panels.begin() + index);
    Changed();
}

void TStatusPanels::Clear()
{
    m_panels.clear();
    Changed();
}

TStatusPanel* TStatusPanels::GetItem(int index) const
{
    if (index < 0 || index >= GetCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return m_panels[size_t(index)].get();
}

int TStatusPanels::IndexOf(const TStatusPanel* panel) const
{
    for (size_t i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].get() == panel)
            return int(i);
    return -1;
}

void TStatusPanels::EndUpdate()
{
    // With two nested BeginUpdate calls the first EndUpdate shows nothing; a surplus one is
    // ignored.
    if (m_updating > 0 && --m_updating == 0)
        Changed();
}

void TStatusPanels::PanelChanged(TStatusPanel* panel, bool layout)
{
    if (m_updating)
        return;
    if (layout)
        m_bar->UpdatePanels();
    else
        m_bar->UpdatePanel(panel->GetIndex());
}

void TStatusPanels::Changed()
{
    if (!m_updating)
        m_bar->UpdatePanels();
}
