// The hue-ring-and-square control on a page of its own.
#pragma once
#include "TCustomPanel.h"

class TColorCombination;

class TColorCombinationPanel : public TCustomPanel
{
  public:
    explicit TColorCombinationPanel(TComponent* owner);
    ~TColorCombinationPanel() override;
    AnsiString ClassName() const override { return "TColorCombinationPanel"; }

    // Brings the control in step; raises nothing.
    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte display curves; null for none. Not owned.
    void SetGammaTable(const unsigned char* table);

    TColorCombination* GetCombination() const { return m_combination; }

    // Raised after the user changed the control.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;

  private:
    TColorCombination* m_combination = nullptr;
    float m_h = 0.0f;
    float m_s = 1.0f;
    float m_b = 1.0f;
};
