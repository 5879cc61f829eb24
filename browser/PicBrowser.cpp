/*
 * Builds a thumbnail item for each picture added and tracks the current one in m_current. Items
 * are looked up by picture pointer through FindItem, on which removing, renaming and selecting all
 * rest; m_current is a plain pointer to one of the items the base class holds.
 */
#include "PicBrowser.h"

#include "ColorVCL.h"
#include "PicThumbBrowserItem.h"
#include "Picture.h"
#include "RStr.h"
#include "SkinColors.h"

namespace
{

// "Images".
constexpr int kCaptionText = 50278;

} // namespace

PicBrowser::PicBrowser(TComponent*) : TThumbBrowser(nullptr)
{
    // Its title bar names what it shows, as the effect browser's does.
    SetCaption(LoadRStrGString(kCaptionText));
    SetColor(ColorVCL::ToTColor(g_skinColors[kFxBrowserBgColor]));
}

GPoint PicBrowser::GetCellSize()
{
    // A 4:3 cell filling the height: 90 high gives 120 wide.
    const int h = GetContentHeight();
    return GPoint(h * 4 / 3, h);
}

PicThumbBrowserItem* PicBrowser::FindItem(const BV::Picture* picture) const
{
    // An item without a picture would otherwise match null.
    if (!picture)
        return nullptr;
    for (const auto& item : GetItems())
        if (auto* pic = dynamic_cast<PicThumbBrowserItem*>(item.get()); pic && pic->GetPicture() == picture)
            return pic;
    return nullptr;
}

void PicBrowser::AddPicture(BV::Picture* picture)
{
    if (!picture)
        return;
    auto* item = new PicThumbBrowserItem(nullptr);
    item->Hide();
    AppendItem(item);
    item->RegisterDropHandlers();
    // Before SelectPicture, which finds the item by its picture.
    item->SetPicture(picture);
    SelectPicture(picture);
    Arrange();
    item->Show();
}

void PicBrowser::RemovePicture(BV::Picture* picture)
{
    if (PicThumbBrowserItem* item = FindItem(picture))
    {
        // Otherwise the next SelectPicture would unhighlight a deleted item.
        if (item == m_current)
            m_current = nullptr;
        DeleteItem(item);
    }
    Arrange();
}

void PicBrowser::UpdatePictureName(BV::Picture* picture)
{
    PicThumbBrowserItem* item = FindItem(picture);
    if (!item)
        return;
    item->SetHint(picture->GetName());
    item->Repaint();
}

void PicBrowser::SelectPicture(BV::Picture* picture)
{
    if (m_current)
        m_current->SetHighlighted(false);
    m_current = FindItem(picture);
    if (m_current)
        m_current->SetHighlighted(true);
}
