/*
 * Measures and paints a button's popup list and carries out its choices. SetItems copies the list
 * and derives one cell size for all rows, which GetItemSize reports; PaintItem draws a row inside
 * the rectangle it is given, and ItemSelected passes a choice back to the button. Measuring and
 * painting share the font and margin constants, so a change to one side needs the same change on
 * the other.
 */
#include "GcItemPopupButtonPanel.h"

#include "GButtonPhases.h"
#include "GCanvas.h"
#include "GSkin.h"
#include "GcIconPopupButton.h"

#include <algorithm>
#include <memory>

namespace
{
const char* const kFontFace = "Norvane Corpid";
constexpr int kDefaultHeight = 30;
} // namespace

GcItemPopupButtonPanel::GcItemPopupButtonPanel(GcIconPopupButton* button, GSkin* skin)
    : GcPopupPanel(nullptr), m_button(button), m_skin(skin)
{
}

GcItemPopupButtonPanel::~GcItemPopupButtonPanel() = default;

GButtonPhases* GcItemPopupButtonPanel::Icon(int index) const
{
    // The index is not checked here, so callers must pass a valid one and be ready for null.
    if (!m_skin || m_items[index].iconName.IsEmpty())
        return nullptr;
    return m_skin->GetButtonPhases(m_items[index].iconName);
}

void GcItemPopupButtonPanel::SetItems(const IPBItemVector& items)
{
    m_items = items;
    GCanvas* canvas = GetCanvas();
    int textWidth = 0;
    // Without a canvas the text counts as 0 wide, leaving only icon and margins.
    if (canvas)
    {
        canvas->SelectFont(kFontFace, kFontHeight, false);
        for (const IPBItem& item : m_items)
            textWidth = std::max(textWidth, canvas->GetTextWidth(item.text));
    }
    // An item without an icon name measures with the icon of an earlier item.
    GButtonPhases* remembered = nullptr;
    int width = 0;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        if (!m_items[i].iconName.IsEmpty())
            if (GButtonPhases* phases = Icon(i))
                remembered = phases;
        int need = textWidth;
        if (remembered && remembered->GetNormal())
            need = textWidth + kIconGap + remembered->GetNormal()->GetWidth();
        // With a widest text of 80 and an icon 24 wide, need is 80 + 5 + 24 = 109 and the width
        // 129; without an icon it is 100.
        width = std::max(width, need + 2 * kMargin);
    }
    // An empty list still gets a width of 1. The last icon found sets the height of every row.
    m_itemWidth = std::max(width, 1);
    m_itemHeight =
        remembered && remembered->GetNormal() ? remembered->GetNormal()->GetHeight() : kDefaultHeight;
}

void GcItemPopupButtonPanel::PaintItem(GCanvas* canvas, int index, const GRect& rect, bool highlighted)
{
    if (index < 0 || index >= GetItemCount())
        return;
    const bool enabled = m_items[index].enabled;
    // A disabled item never lights up.
    highlighted = highlighted && enabled;
    canvas->FillRect(rect, highlighted ? GColor(123, 186, 234, 255) : GColor(235, 237, 243, 255));
    int textLeft = rect.left + kMargin;
    if (GButtonPhases* icon = Icon(index))
    {
        // A disabled item without a disabled picture falls through to the normal one, since its
        // highlight was cleared above.
        GBitmap* image = !enabled && icon->GetDisabled() ? icon->GetDisabled()
                         : highlighted                   ? icon->GetPressed()
                                                         : icon->GetNormal();
        if (image)
        {
            canvas->DrawBitmap(GPoint(rect.left + kIconGap, rect.top), *image);
            textLeft = rect.left + kIconGap + image->GetWidth() + kMargin;
        }
    }
    canvas->SelectFont(kFontFace, kFontHeight, false);
    // Centres the text by the font height: a row of 30 leaves (30 - 15) / 2 = 7 above it.
    canvas->DrawText(m_items[index].text, GPoint(textLeft, rect.top + (rect.GetHeight() - kFontHeight) / 2),
                     enabled ? GColor(0, 0, 0, 255) : GColor(150, 150, 150, 255));
}

void GcItemPopupButtonPanel::ItemSelected(int index)
{
    if (index < 0 || index >= GetItemCount() || !m_items[index].enabled)
        return;
    // Selected before the action runs, so the action already finds the new index in the button.
    m_button->SelectIndex(index, m_button->IsIconMode());
    // Held here: the action may refill the button's list and so this panel's.
    const std::shared_ptr<IPBItem::Action> action = m_items[index].action;
    if (action)
        action->Invoke(m_button);
}
