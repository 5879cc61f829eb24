/*
 * Helpers for the standard controls: one numbers child windows, the other frames the painting of
 * an owner-drawn item.
 */
#include "StdCtrls.h"

#include "TCanvas.h"

void AssignControlId(HWND window)
{
    static LONG_PTR next = 0x4000;
    // An identifier already set is kept, so a second call changes nothing. Numbers are not reused.
    if (window && GetWindowLongPtrA(window, GWLP_ID) == 0)
        SetWindowLongPtrA(window, GWLP_ID, next++);
}

void DrawOwnerDrawnItem(TCanvas& canvas, const DRAWITEMSTRUCT& dis, TFont& font, TBrush& brush,
                        const std::function<void(int index, const TRect& rect, TOwnerDrawState state)>& draw)
{
    TOwnerDrawState state = 0;
    if (dis.itemState & ODS_SELECTED)
        state |= odSelected;
    if (dis.itemState & ODS_FOCUS)
        state |= odFocused;
    if (dis.itemState & ODS_DISABLED)
        state |= odDisabled;
    if (dis.itemState & ODS_COMBOBOXEDIT)
        state |= odComboBoxEdit;
    canvas.SetHandle(dis.hDC);
    canvas.GetFont()->Assign(font);
    canvas.GetBrush()->Assign(brush);
    // Comes after the control's own font and brush, which would overwrite the highlight colours.
    if (state & odSelected)
    {
        canvas.GetBrush()->SetColor(clHighlight);
        canvas.GetFont()->SetColor(clHighlightText);
    }
    // An empty list is reported with itemID 0xFFFFFFFF, which arrives as index -1.
    draw(static_cast<int>(dis.itemID),
         TRect(dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom), state);
    if (state & odFocused)
        DrawFocusRect(dis.hDC, &dis.rcItem);
    // The DC is only lent for this message, so the canvas lets go of it.
    canvas.SetHandle(nullptr);
}
