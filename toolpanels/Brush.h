// A painting brush: a name, a parameter block, a square 8-bit tip mask, the working tip built from
// both, and the state of the stroke under way. Dabs stamp the working tip into a layer's paint
// mask (and, with colour, its effect pixels) or into the picture's selection, with dots, orbits,
// fading, smearing and colour variation.
#pragma once
#include "BrushParams.h"
#include "GColor.h"
#include "GFunctor.h"
#include "GPoint.h"
#include "GRect.h"
#include "GString.h"
#include "LayerBrush.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TBitmap;

class Brush : public LayerBrush
{
  public:
    static constexpr int kNameLength = 64;
    // The file gives no bounds; these keep memory, loops and the orbit table in reach.
    static constexpr int kMaxSize = 1024;
    static constexpr int kMaxOrbits = 100;

    using Listener = GFunctorBase1_void<Brush*>;

    // An opaque 1 x 1 brush without a name.
    Brush();
    // Copies the block and the maskSize x maskSize mask; the name is read from the 64-byte header
    // up to its first zero byte. A size of 0 becomes tipSize.
    Brush(const BrushParams& params, const uint8_t* mask, const char* header);
    Brush(Brush&&) noexcept;
    Brush& operator=(Brush&&) noexcept;
    ~Brush() override;

    // A new brush of the same block, mask and name, without stroke state or listener.
    std::unique_ptr<Brush> Clone() const;

    // Up to the first '.' and at most 64 characters.
    void SetName(const GString& name);
    GString GetName() const;
    const BrushParams& GetParams() const { return m_params; }
    const std::vector<uint8_t>& GetTipMask() const { return m_mask; }
    // n x n bytes; maskSize and tipSize become n and the tip is rebuilt. No notification.
    void SetTipMask(const uint8_t* bytes, int n);

    // The working tip, GetTipSize() x GetTipSize() bytes row by row.
    const uint8_t* GetWorkTip() const { return m_tip.data(); }
    int GetTipSize() const { return m_params.tipSize; }
    int GetTipWidth() const override { return m_params.tipSize; }
    int GetTipHeight() const override { return m_params.tipSize; }

    int GetPressure() const { return m_params.pressure; }
    void SetPressure(int v) { SetField(m_params.pressure, v, true); }
    int GetSpray() const { return m_params.spray; }
    void SetSpray(int v) { SetField(m_params.spray, v, false); }
    int GetStep() const { return m_params.step; }
    void SetStep(int v) { SetField(m_params.step, v, false); }
    int GetSoft() const { return m_params.soft; }
    void SetSoft(int v) { SetField(m_params.soft, v, true); }
    int GetFlat() const { return m_params.flat; }
    void SetFlat(int v) { SetField(m_params.flat, v, true); }
    int GetRotate() const { return m_params.rotate; }
    void SetRotate(int v) { SetField(m_params.rotate, v, true); }
    int GetHold() const { return m_params.hold; }
    void SetHold(int v) { SetField(m_params.hold, v, false); }
    int GetChange() const { return m_params.change; }
    void SetChange(int v) { SetField(m_params.change, v, false); }
    bool IsUserBrush() const { return m_params.userBrush != 0; }
    void SetUserBrush(bool v) { m_params.userBrush = v ? 1 : 0; }
    int GetSize() const { return m_params.size; }
    void SetSize(int v) { SetField(m_params.size, v, true); }
    int GetDots() const { return m_params.dots; }
    void SetDots(int v) { SetField(m_params.dots, v, false); }
    int GetDotRadius() const { return m_params.dotRadius; }
    void SetDotRadius(int v) { SetField(m_params.dotRadius, v, false); }
    int GetDotHue() const { return m_params.dotHue; }
    void SetDotHue(int v) { SetField(m_params.dotHue, v, false); }
    int GetDotSat() const { return m_params.dotSat; }
    void SetDotSat(int v) { SetField(m_params.dotSat, v, false); }
    int GetDotBright() const { return m_params.dotBright; }
    void SetDotBright(int v) { SetField(m_params.dotBright, v, false); }
    bool IsDotLinear() const { return m_params.dotLinear != 0; }
    void SetDotLinear(bool v) { SetField(m_params.dotLinear, v ? 1 : 0, false); }
    int GetFader() const { return m_params.fader; }
    void SetFader(int v) { SetField(m_params.fader, v, false); }
    int GetSmear() const { return m_params.smear; }
    void SetSmear(int v) { SetField(m_params.smear, v, false); }
    int GetDotHueMax() const { return m_params.dotHueMax; }
    void SetDotHueMax(int v) { SetField(m_params.dotHueMax, v, false); }
    int GetDotSatMax() const { return m_params.dotSatMax; }
    void SetDotSatMax(int v) { SetField(m_params.dotSatMax, v, false); }
    int GetDotBrightMax() const { return m_params.dotBrightMax; }
    void SetDotBrightMax(int v) { SetField(m_params.dotBrightMax, v, false); }
    bool IsOrbitsActive() const { return m_params.orbitsActive != 0; }
    void SetOrbitsActive(bool v) { SetField(m_params.orbitsActive, v ? 1 : 0, false); }
    int GetOrbitNum() const { return m_params.orbitNum; }
    void SetOrbitNum(int v) { SetField(m_params.orbitNum, v, false); }
    int GetOrbitRadius() const { return m_params.orbitRadius; }
    void SetOrbitRadius(int v) { SetField(m_params.orbitRadius, v, false); }
    int GetOrbitRotSpeed() const { return m_params.orbitRotSpeed; }
    void SetOrbitRotSpeed(int v) { SetField(m_params.orbitRotSpeed, v, false); }
    bool IsCentreExcluded() const { return m_params.centreExcluded != 0; }
    void SetCentreExcluded(bool v) { SetField(m_params.centreExcluded, v ? 1 : 0, false); }
    int GetOrbitSpeedGrow() const { return m_params.orbitSpeedGrow; }
    void SetOrbitSpeedGrow(int v) { SetField(m_params.orbitSpeedGrow, v, false); }
    int GetOrbitGrowAm() const { return m_params.orbitGrowAm; }
    void SetOrbitGrowAm(int v) { SetField(m_params.orbitGrowAm, v, false); }

    // Replaces (and deletes) the listener; none removes it.
    void SetListener(Listener* listener);
    void NotifyChanged();

    // The working tip from the mask and size, pressure, flat, soft and rotate: scale, flatten,
    // soften (soft > 0), rotate (rotate != 0). Each step keeps the previous tip when it cannot get
    // memory for its new one.
    void RebuildTip();
    void ScaleTip();
    void FlattenTip();
    // Also run on its own by smart erase after a size change.
    void SoftenTip();
    void RotateTip();
    // Bilinear sample of the S x S working tip, neighbours outside counting 0.
    uint8_t SampleRotated(double x, double y) const;
    // The working tip drawn into a 64 x 64 white preview (grey = 255 - value), reduced by an integer
    // factor k when larger; answers k.
    int MakePreviewPixels(std::vector<uint8_t>& grey) const;
    // The preview as a 24-bit bitmap, labelled "<k>x" in red when reduced.
    void MakePreview(TBitmap& bitmap) const;

    void BeginStroke() override;
    bool IsStrokeStart() const override { return !m_hasLastPos; }
    void ResetStrokePos() override { m_hasLastPos = false; }
    // The area one segment between two tip centres can touch, widened by the effect's margin.
    GRect GetSegmentRect(const GPoint& from, const GPoint& to, Effect* effect) const override;
    // Places the dabs of one segment (tip top-left corners in layer coordinates). False only when
    // the mode is unknown or the layer lacks the map the mode writes.
    bool StrokeLine(BV::Layer& layer, int x0, int y0, int x1, int y1, unsigned char mode,
                    bool colour) override;

    // The colour of the next dab as 0x00RRGGBB; advances the colour walk when a range is set.
    uint32_t GetDabColor();
    // The dab opacity in 1/256 units.
    int GetFadeAlpha() const { return m_fadeAlpha; }
    GColor GetBrushColor() const { return m_brushColor; }

  private:
    struct DabTarget;
    struct Orbit
    {
        int32_t angle = 0;
        int32_t radius = 0;
        uint8_t growing = 0;
    };

    void SetField(int32_t& field, int value, bool rebuild);
    bool IsFarEnough(int x, int y) const;
    void DabByMode(const DabTarget& target, int x, int y);
    void Dab(const DabTarget& target, int x, int y);
    void DabSelection(const DabTarget& target, int x, int y);
    GPoint JitterDot(const GPoint& p) const;
    bool NextOrbit(const GPoint& centre, GPoint& position);
    // The positions of one dab: the centre unless excluded, then the orbits.
    template <class Stamp> void ForEachPosition(const GPoint& centre, Stamp stamp);

    char m_header[kNameLength] = {};
    BrushParams m_params;
    std::vector<uint8_t> m_mask;
    std::vector<uint8_t> m_tip;
    std::unique_ptr<Listener> m_listener;

    bool m_hasLastPos = false;
    int m_lastX = 0;
    int m_lastY = 0;
    int m_fadeAlpha = 65280;
    GColor m_brushColor;
    float m_walk[3] = {0, 0, 0};
    bool m_walkUp[3] = {false, false, false};
    int m_orbitIndex = 0;
    std::array<Orbit, kMaxOrbits + 1> m_orbits{};
};
