/*
 * Supplies the popup base with the number, size and picture of the items, and passes a pick on to
 * the button. It keeps its own item list, set through SetItems, and looks images up in the skin by
 * name when painting. The button is held by plain pointer and must outlive the panel.
 */
#include "GcToolPopupButtonPanel.h"

#include "GButtonPhases.h"
#include "GCanvas.h"
#include "GSkin.h"
#include "GcToolPopupButton.h"

GcToolPopupButtonPanel::GcToolPopupButtonPanel(GcToolPopupButton* button, GSkin* skin)
    : GcPopupPanel(nullptr), m_button(button), m_skin(skin)
{
}

GcToolPopupButtonPanel::~GcToolPopupButtonPanel() = default;

void GcToolPopupButtonPanel::SetItems(const TPBItemVector& items)
{
    m_items = items;
    m_itemWidth = 1;
    if (m_items.empty() || !m_skin)
        return;
    GButtonPhases* phases = m_skin->GetButtonPhases(m_items.front().phasesName);
    if (phases && phases->GetNormal())
    {
        m_itemWidth = phases->GetNormal()->GetWidth();
        m_itemHeight = phases->GetNormal()->GetHeight();
    }
}

// A highlighted item shows its pressed image. The image is drawn unscaled at the rectangle's top
// left corner.
void GcToolPopupButtonPanel::PaintItem(GCanvas* canvas, int index, const GRect& rect, bool highlighted)
{
    if (index < 0 || index >= GetItemCount() || !m_skin || m_items[index].phasesName.IsEmpty())
        return;
    GButtonPhases* phases = m_skin->GetButtonPhases(m_items[index].phasesName);
    GBitmap* image = phases ? (highlighted ? phases->GetPressed() : phases->GetNormal()) : nullptr;
    if (image)
        canvas->DrawBitmap(GPoint(rect.left, rect.top), *image);
}

void GcToolPopupButtonPanel::ItemSelected(int index)
{
    m_button->ChooseIndex(index);
}
