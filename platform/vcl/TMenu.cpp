/*
 * Keeps a tree of items under one root and answers for it towards the window: commands and
 * shortcuts are looked up in the tree and clicked, and owner-drawn entries are measured and
 * painted here. The root points back to this menu, so an item finds the image list and the
 * owner-draw flag by walking up its parents. When either of these changes, the platform menus
 * already made are filled again, because each entry records whether it is owner-drawn. MeasureItem
 * and DrawItem share the room constants and have to be changed together.
 */
#include "TMenu.h"

#include "TBitmap.h"
#include "TCanvas.h"
#include "TCustomImageList.h"

#include <algorithm>
#include <functional>
#include <string>

namespace
{

// The room left of the text, where the check mark or the picture stands, and right of it for
// the submenu arrow: as the platform lays out its own items.
constexpr int kLeftRoom = 18;
constexpr int kRightRoom = 16;
// The space MeasureItem reserves between the caption and the shortcut text, which DrawItem puts at
// opposite ends of one rectangle.
constexpr int kShortCutGap = 16;

// Goes depth first: an item is tested before its sub-items, and those before its next sibling, so
// the first match in menu order wins. The starting item itself is not tested.
TMenuItem* Search(TMenuItem* item, const std::function<bool(TMenuItem*)>& match)
{
    for (int i = 0; i < item->GetCount(); ++i)
    {
        TMenuItem* sub = item->GetItem(i);
        if (match(sub))
            return sub;
        if (TMenuItem* found = Search(sub, match))
            return found;
    }
    return nullptr;
}

// Returns the font to select. The stock font is shared and not the caller's to delete; owned is
// set only when a bold copy was made, and the caller deletes that one after deselecting it. If the
// copy can't be made, the normal font serves.
HFONT ItemFont(bool bold, HFONT& owned)
{
    HFONT normal = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!bold)
        return normal;
    LOGFONTA lf{};
    GetObjectA(normal, sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    owned = CreateFontIndirectA(&lf);
    return owned ? owned : normal;
}

std::string LabelOf(TMenuItem* item)
{
    return item->GetCaption().c_str();
}

void DrawTick(HDC hdc, int cx, int cy, bool radio, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HBRUSH brush = CreateSolidBrush(colour);
    HGDIOBJ op = SelectObject(hdc, pen), ob = SelectObject(hdc, brush);
    if (radio)
        Ellipse(hdc, cx - 3, cy - 3, cx + 3, cy + 3);
    else
    {
        // Three copies of the same tick, each a pixel lower, make a stroke three pixels high: two
        // steps down to the right, then five up.
        for (int d = 0; d < 3; ++d)
        {
            MoveToEx(hdc, cx - 3, cy - 1 + d, nullptr);
            LineTo(hdc, cx - 1, cy + 1 + d);
            LineTo(hdc, cx + 4, cy - 4 + d);
        }
    }
    // Pen and brush must be out of the DC before they are deleted.
    SelectObject(hdc, op);
    SelectObject(hdc, ob);
    DeleteObject(pen);
    DeleteObject(brush);
}

} // namespace

TMenu::TMenu(TComponent* owner) : TComponent(owner), m_items(std::make_unique<TMenuItem>(nullptr))
{
    // Only the root gets this pointer; GetParentMenu and the bar checks rely on it.
    m_items->m_menu = this;
}

TMenu::~TMenu()
{
    Destroying();
    // Runs after Destroying so that the menus are not rebuilt for the lost images, and before the
    // items go.
    SetImages(nullptr);
    m_items.reset();
}

HMENU TMenu::GetHandle()
{
    return m_items->GetHandle();
}

void TMenu::SetImages(TCustomImageList* images)
{
    if (images == m_images)
        return;
    // The old list's notice is given up before the new one is asked for, so that only the list in
    // use reports its end to Notification.
    if (m_images)
        RemoveFreeNotification(m_images);
    m_images = images;
    if (images)
        FreeNotification(images);
    if (!(GetComponentState() & csDestroying))
        RebuildAll(m_items.get());
}

void TMenu::SetOwnerDraw(bool value)
{
    if (value == m_ownerDraw)
        return;
    m_ownerDraw = value;
    RebuildAll(m_items.get());
}

// Works from the deepest menus upwards. A submenu without a platform menu is passed over; it is
// filled from the current state when GetHandle first makes it.
void TMenu::RebuildAll(TMenuItem* item)
{
    if (!item)
        return;
    for (int i = 0; i < item->GetCount(); ++i)
        RebuildAll(item->GetItem(i));
    if (item->HandleAllocated())
        item->RebuildHandle();
}

void TMenu::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The image list is being destroyed, so the pointer is dropped before the rebuild asks the
    // items whether they have an image.
    if (operation == opRemove && component == m_images)
    {
        m_images = nullptr;
        if (!(GetComponentState() & csDestroying))
            RebuildAll(m_items.get());
    }
}

TMenuItem* TMenu::FindItem(uintptr_t value, TFindItemKind kind) const
{
    switch (kind)
    {
    case fkCommand:
        return Search(m_items.get(), [&](TMenuItem* item) { return item->GetCommand() == value; });
    case fkHandle:
        // Search leaves the root out, so its menu is compared here. The handles are only compared,
        // and none is made by looking.
        if (m_items->m_handle && reinterpret_cast<uintptr_t>(m_items->m_handle) == value)
            return m_items.get();
        return Search(m_items.get(), [&](TMenuItem* item)
                      { return item->m_handle && reinterpret_cast<uintptr_t>(item->m_handle) == value; });
    case fkShortCut:
        // 0 means no shortcut; without this check the first enabled, visible item lacking one
        // would match.
        if (value == 0)
            return nullptr;
        return Search(m_items.get(),
                      [&](TMenuItem* item)
                      {
                          // An item with sub-items opens a submenu and is no target for a key.
                          return item->GetShortCut() == value && item->GetEnabled() && item->GetVisible() &&
                                 item->GetCount() == 0;
                      });
    }
    return nullptr;
}

bool TMenu::IsShortCut(TShortCut shortCut)
{
    TMenuItem* item = FindItem(shortCut, fkShortCut);
    if (!item)
        return false;
    item->Click();
    return true;
}

bool TMenu::DispatchCommand(UINT command)
{
    // 0 is no item's command. A disabled item still counts as found and gives true, though Click
    // then does nothing.
    TMenuItem* item = command ? FindItem(command, fkCommand) : nullptr;
    if (!item)
        return false;
    item->Click();
    return true;
}

bool TMenu::HandleMenuMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result)
{
    if (message == WM_MEASUREITEM)
    {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!mis || mis->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = FindItem(mis->itemID, fkCommand);
        // FillInfo stores the item's address as the entry's data. Comparing it with the item found
        // by command tells this menu's entries from another's with the same number, without
        // following the address in the message.
        if (!item || reinterpret_cast<ULONG_PTR>(item) != mis->itemData)
            return false;
        MeasureItem(item, *mis);
        result = TRUE;
        return true;
    }
    if (message == WM_DRAWITEM)
    {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (!dis || dis->CtlType != ODT_MENU)
            return false;
        TMenuItem* item = FindItem(dis->itemID, fkCommand);
        if (!item || reinterpret_cast<ULONG_PTR>(item) != dis->itemData)
            return false;
        DrawItem(item, *dis);
        result = TRUE;
        return true;
    }
    return false;
}

// Works out the size in the item's own font on a screen DC, as there is no menu DC to measure with
// yet. An image list picture goes before the item's own bitmap, as in DrawItem.
void TMenu::MeasureItem(TMenuItem* item, MEASUREITEMSTRUCT& mis)
{
    HDC hdc = GetDC(nullptr);
    HFONT bold = nullptr;
    HGDIOBJ old = SelectObject(hdc, ItemFont(item->GetDefault(), bold));
    int imageW = 0, imageH = 0;
    if (m_images && item->GetImageIndex() >= 0)
    {
        imageW = m_images->GetWidth();
        imageH = m_images->GetHeight();
    }
    else if (item->HasImage())
    {
        imageW = item->GetBitmap()->GetWidth();
        imageH = item->GetBitmap()->GetHeight();
    }
    SIZE text{};
    const std::string label = LabelOf(item);
    GetTextExtentPoint32A(hdc, label.c_str(), static_cast<int>(label.size()), &text);
    // Only what a picture needs beyond the usual left room is added: 16 pixels wide adds 2 (16 + 4
    // - 18), 12 adds nothing.
    int width = text.cx + std::max(0, imageW + 4 - kLeftRoom);
    if (item->GetShortCut())
    {
        const std::string keys = ShortCutToText(item->GetShortCut()).c_str();
        SIZE k{};
        GetTextExtentPoint32A(hdc, keys.c_str(), static_cast<int>(keys.size()), &k);
        width += kShortCutGap + k.cx;
    }
    // The height passed in with the message is a lower bound; text and picture each get 4 pixels
    // of air.
    int height = std::max<int>(static_cast<int>(mis.itemHeight), std::max<int>(text.cy + 4, imageH + 4));
    if (item->OnMeasureItem)
    {
        TCanvas canvas;
        canvas.SetHandle(hdc);
        item->OnMeasureItem(item, &canvas, width, height);
        canvas.SetHandle(nullptr);
    }
    // A negative size would become a huge one as UINT.
    mis.itemWidth = static_cast<UINT>(std::max(width, 0));
    mis.itemHeight = static_cast<UINT>(std::max(height, 0));
    // The old font goes back first, since a font still selected can't be deleted.
    SelectObject(hdc, old);
    if (bold)
        DeleteObject(bold);
    ReleaseDC(nullptr, hdc);
}

void TMenu::DrawItem(TMenuItem* item, const DRAWITEMSTRUCT& dis)
{
    HDC hdc = dis.hDC;
    const RECT& rc = dis.rcItem;
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    // A handler draws the whole entry, background included; nothing below runs.
    if (item->OnDrawItem)
    {
        TCanvas canvas;
        canvas.SetHandle(hdc);
        item->OnDrawItem(item, &canvas, TRect(rc), selected);
        canvas.SetHandle(nullptr);
        return;
    }
    const bool grey = !item->GetEnabled();
    FillRect(hdc, &rc, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    // Grey goes before the highlight colour, so a disabled item looks disabled even when selected.
    const COLORREF ink =
        grey ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const int midY = (rc.top + rc.bottom) / 2;

    int imageW = 0;
    if (m_images && item->GetImageIndex() >= 0 && item->GetImageIndex() < m_images->GetCount())
    {
        imageW = m_images->GetWidth();
        const int ix = rc.left + 2, iy = midY - m_images->GetHeight() / 2;
        if (item->GetChecked())
        {
            // A checked item with a picture shows it pressed in.
            RECT frame{ix - 1, iy - 1, ix + imageW + 1, iy + m_images->GetHeight() + 1};
            DrawEdge(hdc, &frame, BDR_SUNKENOUTER, BF_RECT);
        }
        TCanvas canvas;
        canvas.SetHandle(hdc);
        m_images->Draw(&canvas, ix, iy, item->GetImageIndex(), !grey);
        canvas.SetHandle(nullptr);
    }
    else if (item->HasImage())
    {
        TBitmap* bitmap = item->GetBitmap();
        imageW = bitmap->GetWidth();
        // Through the bitmap's own canvas, which may hold it selected.
        BitBlt(hdc, rc.left + 2, midY - bitmap->GetHeight() / 2, bitmap->GetWidth(), bitmap->GetHeight(),
               bitmap->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    }
    else if (item->GetChecked())
        DrawTick(hdc, rc.left + kLeftRoom / 2, midY, item->GetRadioItem(), ink);

    HFONT bold = nullptr;
    HGDIOBJ oldFont = SelectObject(hdc, ItemFont(item->GetDefault(), bold));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, ink);
    // Text starts after the wider of the standard room and the picture: 16 pixels wide gives 22,
    // no picture gives 18.
    RECT text{rc.left + std::max(kLeftRoom, imageW + 6), rc.top, rc.right - kRightRoom, rc.bottom};
    const std::string label = LabelOf(item);
    DrawTextA(hdc, label.c_str(), static_cast<int>(label.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (item->GetShortCut())
    {
        const std::string keys = ShortCutToText(item->GetShortCut()).c_str();
        DrawTextA(hdc, keys.c_str(), static_cast<int>(keys.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    }
    SelectObject(hdc, oldFont);
    if (bold)
        DeleteObject(bold);
}
