/*
 * Keeps a list of items and makes the button take on the selected one. SelectIndex only changes
 * the button, while ChooseIndex selects and then clicks. The arrow leads through OpenPanel to the
 * panel, which reports a pick back to ChooseIndex; a shortcut reaches ChooseIndex directly.
 */
#include "GcToolPopupButton.h"

#include "GSkin.h"
#include "GcToolPopupButtonPanel.h"

GcToolPopupButton::GcToolPopupButton(GcComponent* owner, const TPBItemVector& items, GSkin* skin)
    : GcButton(owner), m_items(items), m_panel(std::make_unique<GcToolPopupButtonPanel>(this, skin)),
      m_skin(skin)
{
    m_panel->SetItems(m_items);
    SetOnArrow(new GFunctor1_void<GcToolPopupButton, GcButton*>(this, &GcToolPopupButton::ArrowPressed));
    // m_selected is still -1, so index 0 counts as a change and is applied; with an empty list it
    // stays -1.
    SelectIndex(0);
}

GcToolPopupButton::~GcToolPopupButton()
{
    // The panel holds a plain pointer to this button, so it goes while the button is still whole.
    m_panel.reset();
}

void GcToolPopupButton::ArrowPressed(GcButton* /*button*/)
{
    OpenPanel();
}

void GcToolPopupButton::OpenPanel()
{
    if (m_panel->GetItemCount() < 1)
        return;
    // To the right of the button, level with its top.
    m_panel->Popup(ClientToScreen(GPoint(m_panel->GetItemSize().x + 2, 0)));
}

void GcToolPopupButton::SelectIndex(int index)
{
    if (index == m_selected || index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_selected = index;
    const TPBItem& item = m_items[index];
    SetShortCut(item.shortCut);
    SetHint(item.hint);
    if (m_skin && !item.phasesName.IsEmpty())
        SetPhases(m_skin->GetButtonPhases(item.phasesName));
    Repaint();
}

// The order matters: SelectIndex sets the item's shortcut, which is then handed to the base. An
// index outside the list keeps the selection and still clicks.
void GcToolPopupButton::ChooseIndex(int index)
{
    SelectIndex(index);
    // The base's shortcut answer is its click.
    GcButton::HandleShortCut(GetShortCut());
}

bool GcToolPopupButton::SelectItemById(int id)
{
    // Only the low byte counts, so 0x105 finds an item with id 5.
    for (size_t i = 0; i < m_items.size(); ++i)
        if ((m_items[i].id & 0xFF) == (id & 0xFF))
        {
            SelectIndex(static_cast<int>(i));
            return true;
        }
    return false;
}

int GcToolPopupButton::GetSelectedItemId() const
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_items.size()))
        return -1;
    return m_items[m_selected].id & 0xFF;
}

ShortCutVector GcToolPopupButton::GetShortCuts()
{
    ShortCutVector shortCuts;
    for (const TPBItem& item : m_items)
        shortCuts.push_back(item.shortCut);
    return shortCuts;
}

bool GcToolPopupButton::HandleShortCut(uint16_t shortCut)
{
    // 0 is no shortcut: it must not choose the items without one.
    if (shortCut == 0)
        return false;
    bool handled = false;
    // The loop does not stop at a match; of two items sharing a shortcut, the later one stays
    // selected.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].shortCut == shortCut)
        {
            ChooseIndex(static_cast<int>(i));
            handled = true;
        }
    return handled;
}
