/*
 * Splits a button's presses into two paths: a click invokes an item's action directly, while an
 * arrow press opens the panel that lists the items. The panel works on its own copy of the list,
 * which OpenPanel renews after running the popup callback. The selected index is shared by
 * clicking, painting and the panel's choices; Clicked and Paint check it against the list's size,
 * because the owner can shrink the list in between.
 */
#include "GcIconPopupButton.h"

#include "GButtonPhases.h"
#include "GCanvas.h"
#include "GSkin.h"
#include "GcItemPopupButtonPanel.h"

GcIconPopupButton::GcIconPopupButton(GcComponent* owner, const IPBItemVector& items, GSkin* skin)
    : GcButton(owner), m_items(items), m_panel(std::make_unique<GcItemPopupButtonPanel>(this, skin)),
      m_skin(skin)
{
    m_panel->SetItems(m_items);
    SetOnClick(new GFunctor1_void<GcIconPopupButton, GcButton*>(this, &GcIconPopupButton::Clicked));
    SetOnArrow(new GFunctor1_void<GcIconPopupButton, GcButton*>(this, &GcIconPopupButton::ArrowPressed));
    // The index starts at -1, so 0 counts as a change here; with an empty list it stays -1.
    SelectIndex(0, true);
}

GcIconPopupButton::~GcIconPopupButton()
{
    m_panel.reset();
    m_onPopup.reset();
}

void GcIconPopupButton::SelectIndex(int index, bool withHint)
{
    if (index == m_selected || index < 0 || index >= static_cast<int>(m_items.size()))
        return;
    m_selected = index;
    if (withHint)
        SetHint(m_items[index].hint);
    Repaint();
}

void GcIconPopupButton::ClearItems()
{
    // The actions go with the last copy of their items: the panel's, while it is shown.
    m_items.clear();
}

void GcIconPopupButton::SetIconPosition(const GPoint& position)
{
    m_iconMode = true;
    m_iconPosition = position;
    SetDoubleBuffered(true);
}

bool GcIconPopupButton::IsInArrowZone(const GPoint& point)
{
    // At a width of 100 the limit is 100 - 14 = 86: x = 87 is in the zone, 86 is not.
    return point.x > GetWidth() - kArrowZone;
}

void GcIconPopupButton::Clicked(GcButton* /*button*/)
{
    // Outside icon mode a click runs the first item, whatever was chosen in the panel; in icon
    // mode it repeats the selected one.
    const int index = m_iconMode ? m_selected : 0;
    if (index < 0 || index >= static_cast<int>(m_items.size()) || !m_items[index].enabled)
        return;
    // Held here: the action may clear the list.
    const std::shared_ptr<IPBItem::Action> action = m_items[index].action;
    if (action)
        action->Invoke(this);
}

void GcIconPopupButton::ArrowPressed(GcButton* /*button*/)
{
    OpenPanel();
}

void GcIconPopupButton::OpenPanel()
{
    if (m_onPopup)
    {
        m_onPopup->Invoke(this);
        m_panel->SetItems(m_items);
    }
    if (m_panel->GetItemCount() < 1)
        return;
    m_panel->Popup(ClientToScreen(GPoint(0, GetHeight())));
}

void GcIconPopupButton::Paint(GCanvas* canvas)
{
    GcButton::Paint(canvas);
    if (!m_iconMode || m_selected < 0 || m_selected >= static_cast<int>(m_items.size()) || !m_skin ||
        m_items[m_selected].iconName.IsEmpty())
        return;
    GButtonPhases* icon = m_skin->GetButtonPhases(m_items[m_selected].iconName);
    if (!icon)
        return;
    GBitmap* image = nullptr;
    if (!IsEnabled())
        image = GetPhases() ? GetPhases()->GetDisabled() : nullptr;
    else
    {
        switch (GetState())
        {
        case Hot:
            image = icon->GetHot();
            break;
        case Pressed:
            image = icon->GetPressed();
            break;
        default:
            // Normal and down both show the latched look.
            image = icon->GetDown();
            break;
        }
    }
    if (image)
        canvas->DrawBitmap(m_iconPosition, *image);
}
