// Six colour bars for red, green, blue, hue, saturation and brightness, each previewing what its
// positions would make of the current colour.
#pragma once
#include "TCustomPanel.h"

#include <cstdint>

class TColorBar;
class TGroupBox;

class THSBRGBPanel : public TCustomPanel
{
  public:
    explicit THSBRGBPanel(TComponent* owner);
    ~THSBRGBPanel() override;
    AnsiString ClassName() const override { return "THSBRGBPanel"; }

    // Brings the bars in step; raises nothing.
    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte display curves every shown colour goes through; null for none. Not owned.
    void SetGammaTable(const unsigned char* table);

    TColorBar* GetRedBar() const { return m_red; }
    TColorBar* GetGreenBar() const { return m_green; }
    TColorBar* GetBlueBar() const { return m_blue; }
    TColorBar* GetHueBar() const { return m_hue; }
    TColorBar* GetSaturationBar() const { return m_saturation; }
    TColorBar* GetBrightnessBar() const { return m_brightness; }
    // The colour the triple gives, red in the low byte.
    uint32_t GetColorRef() const { return m_color; }

    // Raised after the user moved one of the bars.
    TNotifyEvent OnChange;

  protected:
    void Paint() override;

  private:
    TColorBar* MakeBar(int left);
    void UpdateBars();
    void Refresh();
    void RgbBarChange(TObject* sender);
    void HsbBarChange(TObject* sender);

    TGroupBox* m_rgbBox = nullptr;
    TGroupBox* m_hsbBox = nullptr;
    TColorBar* m_red = nullptr;
    TColorBar* m_green = nullptr;
    TColorBar* m_blue = nullptr;
    TColorBar* m_hue = nullptr;
    TColorBar* m_saturation = nullptr;
    TColorBar* m_brightness = nullptr;
    float m_h = 0.0f;
    float m_s = 1.0f;
    float m_b = 1.0f;
    uint32_t m_color = 0x0000FF;
    const unsigned char* m_gammaTable = nullptr;
};
