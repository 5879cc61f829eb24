// A frame that pops up a column of equal-sized items inside a one-pixel border, highlights the item
// under the mouse and reports the item the mouse is released on. Derived classes give the items.
#pragma once
#include "GcFrame.h"

class GcPopupPanel : public GcFrame
{
  public:
    explicit GcPopupPanel(GcComponent* owner);
    ~GcPopupPanel() override;

    void Paint(GCanvas* canvas) override;
    void MouseDown(TShiftState shift, const GPoint& point) override;
    void MouseUp(TShiftState shift, const GPoint& point) override;
    void MouseMove(TShiftState shift, const GPoint& point) override;
    void Deactivated() override;
    void MouseLeave() override;

    virtual int GetItemCount() = 0;
    // Width and height of every item.
    virtual GPoint GetItemSize() = 0;
    virtual void PaintItem(GCanvas* canvas, int index, const GRect& rect, bool highlighted) = 0;
    // The item released on, or -1 for the border.
    virtual void ItemSelected(int index) = 0;

    // Shows the panel with its top-left corner at the screen position, kept on the virtual screen;
    // nothing without items.
    void Popup(const GPoint& position);
    void Close() { Hide(); }

    int GetHighlight() const { return m_highlight; }
    GRect GetItemRect(int index);
    // The item whose rectangle holds the point, or -1.
    int GetItemAt(const GPoint& point);

  private:
    void PaintHighlight(int index, bool highlighted);

    int m_highlight = -1;
};
