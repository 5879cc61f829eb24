// A square for picking saturation (left to right) and brightness (bottom to top) at one hue,
// inside a 3-pixel frame. Drawn a row at a time through a one-row DIB; the selected colour is
// marked by an inverting rectangle that moves by drawing it twice.
#pragma once
#include "TColorPickerControl.h"

#include <array>

class TColorRect : public TColorPickerControl
{
  public:
    explicit TColorRect(TComponent* owner);
    AnsiString ClassName() const override { return "TColorRect"; }

    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte display curves, or null; not owned.
    void SetGammaTable(const unsigned char* table);
    const unsigned char* GetGammaTable() const { return m_gammaTable; }

    // Published for the panels; this control raises none of OnPaint itself.
    TColorPickerPaintEvent OnPaint;

  protected:
    void PickAt(int x, int y) override;
    void Paint() override;

  private:
    void DrawMarker();

    float m_hue = 0.0f;
    float m_saturation = 1.0f;
    float m_brightness = 1.0f;
    const unsigned char* m_gammaTable = nullptr;
    // 0x00BBGGRR: top left, top right (the pure hue, set at every paint), bottom right, bottom left.
    std::array<uint32_t, 4> m_corners{0xFFFFFF, 0, 0, 0};
};
