// The main window's upper tool-bar panel: a row of tool bars and one right item pinned near the
// right end, with a thin line along the top and bottom edges.
#pragma once
#include "GcToolBarPanel.h"

class GcMainToolBarPanel : public GcToolBarPanel
{
  public:
    explicit GcMainToolBarPanel(GcComponent* owner);

    GPoint GetPreferredSize() override;
    void Paint(GCanvas* canvas) override;
    void DoLayout() override;

    // The item must also be one of the panel's children.
    void SetRightItem(GcComponent* item);
    // None once the item has left the panel.
    GcComponent* GetRightItem() const;

  private:
    GcComponent* m_rightItem = nullptr;
};
