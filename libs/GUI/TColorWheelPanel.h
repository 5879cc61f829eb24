// A colour wheel for hue and saturation beside a bar and a percent field for the brightness.
#pragma once
#include "TCustomPanel.h"

class TColorBar;
class TColorWheel;
class TIntEdit;
class TLabel;

class TColorWheelPanel : public TCustomPanel
{
  public:
    explicit TColorWheelPanel(TComponent* owner);
    ~TColorWheelPanel() override;
    AnsiString ClassName() const override { return "TColorWheelPanel"; }

    // Brings the parts in step; raises nothing.
    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte display curves of the wheel and the bar; null for none. Not owned.
    void SetGammaTable(const unsigned char* table);

    TColorWheel* GetWheel() const { return m_wheel; }
    TColorBar* GetBar() const { return m_bar; }
    TIntEdit* GetEdit() const { return m_edit; }

    // Raised after the user changed the wheel, the bar or the field.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;

  private:
    void FillBar(float hue, float saturation);
    void WheelChange();
    void BarChange();
    void EditChange();

    TColorWheel* m_wheel = nullptr;
    TColorBar* m_bar = nullptr;
    TIntEdit* m_edit = nullptr;
    TLabel* m_label = nullptr;
    float m_h = 0.0f;
    float m_s = 1.0f;
    float m_b = 1.0f;
};
