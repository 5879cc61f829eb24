// The header bar of a snap panel: its state icon from the tutor skin and the bold title; a click
// opens or closes the panel.
#pragma once
#include "GcComponent.h"

class GcSnapPanel;

class GcSnapPanelHeader : public GcComponent
{
  public:
    static constexpr int kWidth = 283;
    static constexpr int kHeight = 27;

    explicit GcSnapPanelHeader(GcSnapPanel* panel);
    ~GcSnapPanelHeader() override;

    void Paint(GCanvas* canvas) override;
    void MouseDown(TShiftState shift, const GPoint& point) override;
    void MouseUp(TShiftState shift, const GPoint& point) override;
    void MouseEnter() override { Invalidate(); }
    void MouseLeave() override;

    // The tutor skin's snippet the header shows now.
    const char* GetIconName() const;

  private:
    GcSnapPanel* m_panel;
    bool m_pressed = false;
};
