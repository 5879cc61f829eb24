// A hue ring around a saturation/brightness square: a press in the ring or in the square chooses
// which of them the drag that follows picks from. Only the clip rectangle is computed at a paint,
// a row at a time through a one-row DIB; a hue change repaints only the square, and the two
// markers move by drawing them twice with an inverting pen.
#pragma once
#include "TColorPickerControl.h"

#include <vector>

class TColorCombination : public TColorPickerControl
{
  public:
    explicit TColorCombination(TComponent* owner);
    AnsiString ClassName() const override { return "TColorCombination"; }

    void SetHSB(float hue, float saturation, float brightness);
    void GetHSB(float& hue, float& saturation, float& brightness) const;
    // The 768-byte display curves, or null; not owned.
    void SetGammaTable(const unsigned char* table);
    const unsigned char* GetGammaTable() const { return m_gammaTable; }

    TColorPickerPaintEvent OnPaint;

  protected:
    // A press in the square drags in the square, one elsewhere drags round the ring.
    void PressAt(int x, int y) override;
    void PickAt(int x, int y) override;
    void Paint() override;

  private:
    enum class Zone
    {
        Ring,
        Square,
    };

    void DrawMarkers();
    // The ring's colours (before the gamma curves) and where the square and the background lie
    // depend on the size only, so they are worked out once per size instead of at every paint.
    void BuildLayout(int width);

    Zone m_zone = Zone::Ring;
    float m_hue = 0.0f;
    float m_saturation = 1.0f;
    float m_brightness = 1.0f;
    const unsigned char* m_gammaTable = nullptr;
    int m_layoutWidth = 0;
    std::vector<uint32_t> m_layout;

    // The colour outside the ring and the square, 0x00RRGGBB; one for every instance.
    static uint32_t s_backgroundColor;
};
