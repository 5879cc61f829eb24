// A saturation/brightness rectangle beside a bar and a degree field for the hue.
#pragma once
#include "TCustomPanel.h"

class TColorBar;
class TColorRect;
class TIntEdit;
class TLabel;

class TColorRectPanel : public TCustomPanel
{
  public:
    explicit TColorRectPanel(TComponent* owner);
    ~TColorRectPanel() override;
    AnsiString ClassName() const override { return "TColorRectPanel"; }

    // Brings the parts in step; raises nothing.
    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte display curves of the rectangle and the bar; null for none. Not owned.
    void SetGammaTable(const unsigned char* table);

    TColorRect* GetRect() const { return m_rect; }
    TColorBar* GetBar() const { return m_bar; }
    TIntEdit* GetEdit() const { return m_edit; }

    // Raised after the user changed the rectangle, the bar or the field.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;

  private:
    void FillBar(float saturation, float brightness);
    void RectChange();
    void BarChange();
    void EditChange();

    TColorRect* m_rect = nullptr;
    TColorBar* m_bar = nullptr;
    TIntEdit* m_edit = nullptr;
    TLabel* m_label = nullptr;
    float m_h = 0.0f;
    float m_s = 1.0f;
    float m_b = 1.0f;
};
