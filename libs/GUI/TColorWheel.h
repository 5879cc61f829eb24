// A disc for picking hue (angle) and saturation (distance from the centre) at one brightness.
// The picture is computed one row at a time into a one-row DIB and copied row by row, so no
// full-size bitmap is kept; the selected colour is marked by an inverting rectangle that moves by
// drawing it twice instead of repainting.
#pragma once
#include "TColorPickerControl.h"
#include <vector>

class TColorWheel : public TColorPickerControl
{
  public:
    explicit TColorWheel(TComponent* owner);
    AnsiString ClassName() const override { return "TColorWheel"; }

    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte red, green and blue display curves every shown colour goes through; null
    // shows colours unchanged. Not owned.
    void SetGammaTable(const unsigned char* table);
    const unsigned char* GetGammaTable() const { return m_gammaTable; }
    // The colour outside the disc, 0x00RRGGBB.
    void SetBackgroundColor(uint32_t color) { m_backgroundColor = color; }

    TColorPickerPaintEvent OnPaint;

  protected:
    void PickAt(int x, int y) override;
    void Paint() override;

  private:
    void DrawMarker();
    // The hue and saturation of every pixel depend on the size only; a brightness drag repaints
    // the whole disc at every step, so they are worked out once per size.
    void BuildLayout(int width);

    float m_hue = 0.0f;
    float m_saturation = 0.0f;
    float m_brightness = 1.0f;
    const unsigned char* m_gammaTable = nullptr;
    uint32_t m_backgroundColor = 0;
    int m_layoutWidth = 0;
    struct PixelHS
    {
        float hue;
        float saturation; // negative outside the disc
    };
    std::vector<PixelHS> m_layout;
};
